// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/erros.h"
#include "registros/grade.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

using Tabela = std::vector<std::vector<std::string>>;

// The grid's contract holds whatever kind of row the data lives in: every case below runs once
// with rows written cell by cell and once with rows backed by a data file.
enum class Preenchimento { Celulas, Arquivo };

// Every TEST_P below builds its grid through Cria and compares it cell by cell through Conteudo,
// so the rows written cell by cell and the rows backed by a data file must give exactly the same
// table.
class ContratoGrade : public ::testing::TestWithParam<Preenchimento> {
protected:
    // A grid with a header row, one data row per entry of `dados` (column 0 = line number,
    // then the fields) and the trailing empty row, filled the way the parameter says.
    StringGrid Cria(const std::vector<std::vector<std::string>>& dados, int colunas = 4) {
        // The two starting rows are the header and the trailing empty row. Column 0 of the header
        // is never written, which is why every expected table starts with "".
        StringGrid g(colunas, 2);
        for (int c = 1; c < colunas; ++c) {
            g.SetCells(c, 0, "h" + std::to_string(c));
        }
        // Each entry fills the current last row and then the grid grows by one, so the empty row
        // stays at the bottom. With three entries, RowCount goes from 2 to 5, which is what
        // LinhasEscritasSaoLidas expects.
        if (GetParam() == Preenchimento::Celulas) {
            for (std::size_t i = 0; i < dados.size(); ++i) {
                const int row = g.RowCount() - 1;
                g.SetCells(0, row, std::to_string(i + 1));
                for (std::size_t j = 0; j < dados[i].size(); ++j) {
                    g.SetCells(static_cast<int>(j) + 1, row, dados[i][j]);
                }
                g.SetRowCount(g.RowCount() + 1);
            }
            return g;
        }
        // Each line gets a leading "|" and a "|" after every field. The recorded length stops
        // before "\r\n": {"C100","b","c"} becomes "|C100|b|c|" at offset 0 with length 10, and the
        // next line starts at offset 12.
        std::string bytes;
        std::vector<std::pair<std::size_t, std::size_t>> posicoes;
        for (const auto& campos : dados) {
            std::string linha = "|";
            for (const auto& c : campos) {
                linha += c + "|";
            }
            posicoes.emplace_back(bytes.size(), linha.size());
            bytes += linha + "\r\n";
        }
        // With 1, the empty text before the leading "|" is skipped, so the record code lands in
        // column 1. SemIgnorarAPrimeiraColuna shows what 0 does instead.
        g.DefineFonte(ArquivoDados::DeTexto(bytes), '|', 1);
        for (std::size_t i = 0; i < posicoes.size(); ++i) {
            // Each append takes the grid's last row and leaves a new empty row after it, as the
            // Celulas branch does. The number i + 1 is what column 0 then reads.
            g.AcrescentaLinhaArquivo(posicoes[i].first,
                                     static_cast<std::uint32_t>(posicoes[i].second),
                                     static_cast<std::uint32_t>(i + 1));
        }
        return g;
    }

    // Every cell is read through Cells, so file-backed rows are compared by their split fields and
    // not by their raw bytes.
    static Tabela Conteudo(const StringGrid& g) {
        Tabela t;
        for (int r = 0; r < g.RowCount(); ++r) {
            std::vector<std::string> linha;
            for (int c = 0; c < g.ColCount(); ++c) {
                linha.push_back(g.Cells(c, r));
            }
            t.push_back(linha);
        }
        return t;
    }
};

TEST_P(ContratoGrade, LinhasEscritasSaoLidas) {
    // The third entry has only one field, so the columns it lacks must read as "" in both modes.
    const StringGrid g = Cria({{"C100", "b", "c"}, {"C100", "", "d"}, {"C100"}});
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 4);
    EXPECT_EQ(Conteudo(g), (Tabela{{"", "h1", "h2", "h3"},
                                   {"1", "C100", "b", "c"},
                                   {"2", "C100", "", "d"},
                                   {"3", "C100", "", ""},
                                   {"", "", "", ""}}));
}

TEST_P(ContratoGrade, EscritaDeCelulaSoMudaAquelaCelula) {
    StringGrid g = Cria({{"C100", "b", "c"}, {"C170", "x", "y"}});
    // Writing one cell of a file-backed row must keep its other fields and its line number. Row 3
    // is the trailing empty row.
    g.SetCells(2, 1, "novo");
    g.SetCells(3, 3, "na vazia");
    EXPECT_EQ(Conteudo(g), (Tabela{{"", "h1", "h2", "h3"},
                                   {"1", "C100", "novo", "c"},
                                   {"2", "C170", "x", "y"},
                                   {"", "", "", "na vazia"}}));
}

// Column 0 holds the line number, but any text can be written over it. Writing "2" back reads as
// "2" again.
TEST_P(ContratoGrade, MarcaNaColunaDoNumero) {
    StringGrid g = Cria({{"a"}, {"b"}});
    g.SetCells(0, 2, "[2]");
    EXPECT_EQ(g.Cells(0, 2), "[2]");
    EXPECT_EQ(g.Cells(0, 1), "1");
    g.SetCells(0, 2, "2");
    EXPECT_EQ(g.Cells(0, 2), "2");
    g.SetCells(0, 1, "outro texto");
    EXPECT_EQ(g.Cells(0, 1), "outro texto");
    EXPECT_EQ(g.Cells(1, 1), "a");
}

TEST_P(ContratoGrade, NumeroDeLinhas) {
    StringGrid g = Cria({{"a", "b"}, {"c", "d"}, {"e", "f"}});
    // Shrinking to 2 drops the data rows after the first and also the trailing empty row.
    g.SetRowCount(2);
    EXPECT_EQ(Conteudo(g), (Tabela{{"", "h1", "h2", "h3"}, {"1", "a", "b", ""}}));
    g.SetRowCount(4);
    // Rows that come back are new, empty rows.
    EXPECT_EQ(
        Conteudo(g),
        (Tabela{{"", "h1", "h2", "h3"}, {"1", "a", "b", ""}, {"", "", "", ""}, {"", "", "", ""}}));
    // Zero rows is accepted, and it removes the header as well.
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 0);
}

TEST_P(ContratoGrade, NumeroDeColunas) {
    StringGrid g = Cria({{"a", "b", "c"}});
    // Columns that are cut off do not come back when the grid grows again: header column 2 reads
    // "" after the return to 4 columns.
    g.SetColCount(2);
    EXPECT_EQ(Conteudo(g), (Tabela{{"", "h1"}, {"1", "a"}, {"", ""}}));
    g.SetColCount(4);
    EXPECT_EQ(g.Cells(1, 1), "a");
    EXPECT_EQ(g.Cells(2, 0), "");
}

TEST_P(ContratoGrade, IndiceForaDosLimites) {
    StringGrid g = Cria({{"a"}});
    // Cria({{"a"}}) gives 4 columns and 3 rows, so each pair lies one step past an edge. Both
    // reading and writing must throw.
    for (auto [c, r] : std::vector<std::pair<int, int>>{{-1, 0}, {4, 0}, {0, -1}, {0, 3}}) {
        EXPECT_THROW(g.Cells(c, r), ErroIndice) << c << "," << r;
        EXPECT_THROW(g.SetCells(c, r, "x"), ErroIndice) << c << "," << r;
    }
    EXPECT_THROW(g.SetRowCount(-1), ErroIndice);
}

// linhas counts every row, header and trailing row included, and apagar is the index of the row to
// delete. For {5, 2}, the rows h1 r1 r2 r3 r4 lose r2.
struct CasoDeleteRow {
    int linhas;
    int apagar;
    std::vector<std::string> restantes; // column 1 of what is left
};

TEST_P(ContratoGrade, DeleteRow) {
    const std::vector<CasoDeleteRow> casos = {
        {5, 2, {"h1", "r1", "r3", "r4"}},
        {5, 4, {"h1", "r1", "r2", "r3"}},
        {5, 0, {"r1", "r2", "r3", "r4"}},
        {1, 0, {}},
    };
    for (const auto& caso : casos) {
        std::vector<std::vector<std::string>> dados;
        for (int i = 1; i < caso.linhas - 1; ++i) {
            dados.push_back({"r" + std::to_string(i)});
        }
        // Cria always yields at least two rows, so the one-row case is built by hand, with only a
        // header.
        StringGrid g = caso.linhas == 1 ? StringGrid(4, 1) : Cria(dados);
        if (caso.linhas == 1) {
            g.SetCells(1, 0, "h1");
        } else {
            // Give the trailing row content too, so that it can be seen moving up.
            g.SetCells(1, g.RowCount() - 1, "r" + std::to_string(caso.linhas - 1));
        }
        ASSERT_EQ(g.RowCount(), caso.linhas);
        DeleteRow(g, caso.apagar);
        std::vector<std::string> coluna1;
        for (int r = 0; r < g.RowCount(); ++r) {
            coluna1.push_back(g.Cells(1, r));
        }
        EXPECT_EQ(coluna1, caso.restantes) << caso.linhas << " linhas, apagando " << caso.apagar;
    }
}

// The name generator gives each instance a readable suffix instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(TodosOsTiposDeLinha, ContratoGrade,
                         ::testing::Values(Preenchimento::Celulas, Preenchimento::Arquivo),
                         [](const auto& info) {
                             return info.param == Preenchimento::Celulas ? std::string("Celulas")
                                                                         : std::string("Arquivo");
                         });

// Index 0 is the text before the first "|". For "|C100|x||" the fields are "", "C100", "x", "" and
// "", and any index past them or below zero reads "".
TEST(GradeArquivo, CamposCortadosComoExplode) {
    const std::vector<std::tuple<std::string, int, std::string>> casos = {
        {"|C100|x||", 0, ""},  {"|C100|x||", 1, "C100"},
        {"|C100|x||", 2, "x"}, {"|C100|x||", 3, ""},
        {"|C100|x||", 4, ""},  {"a", 0, "a"},
        {"a", 1, ""},          {"", 0, ""},
        {"a|b", -1, ""},
    };
    for (const auto& [linha, indice, campo] : casos) {
        EXPECT_EQ(CampoDaLinha(linha, '|', indice), campo) << linha << " [" << indice << "]";
    }
}

// With 0, column 1 gets the empty text before the leading "|" and the codes shift right, so "5" no
// longer fits in 4 columns. LinhaArquivo still returns the whole line.
TEST(GradeArquivo, SemIgnorarAPrimeiraColuna) {
    StringGrid g(4, 1);
    const std::string bytes = "|9900|C100|5|";
    g.DefineFonte(ArquivoDados::DeTexto(bytes), '|', 0);
    g.AcrescentaLinhaArquivo(0, static_cast<std::uint32_t>(bytes.size()), 7);
    EXPECT_EQ(g.Cells(0, 0), "7");
    EXPECT_EQ(g.Cells(1, 0), "");
    EXPECT_EQ(g.Cells(2, 0), "9900");
    EXPECT_EQ(g.Cells(3, 0), "C100");
    EXPECT_EQ(g.LinhaArquivo(0), bytes);
}

// Both rows point at offset 0 with length 5, yet each keeps the source that was set when it was
// appended.
TEST(GradeArquivo, NovaFonteNaoMudaLinhasAntigas) {
    StringGrid g(3, 1);
    g.DefineFonte(ArquivoDados::DeTexto("|A|B|"), '|', 1);
    g.AcrescentaLinhaArquivo(0, 5, 1);
    g.DefineFonte(ArquivoDados::DeTexto("|X|Y|"), '|', 1);
    g.AcrescentaLinhaArquivo(0, 5, 1);
    EXPECT_EQ(g.Cells(1, 0), "A");
    EXPECT_EQ(g.Cells(2, 0), "B");
    EXPECT_EQ(g.Cells(1, 1), "X");
}

} // namespace
} // namespace tabulon
