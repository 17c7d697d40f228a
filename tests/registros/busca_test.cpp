// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/busca.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// A record grid as a load leaves it: header row, data rows numbered by file line, the
// trailing empty row. Rows whose number is in `arquivo` are backed by a data file line.
StringGrid Grade(const std::vector<std::vector<std::string>>& linhas, bool arquivo) {
    StringGrid g(5, 2);
    for (int c = 1; c < 5; ++c) {
        g.SetCells(c, 0, "[" + std::to_string(c) + "] C" + std::to_string(c));
    }
    if (!arquivo) {
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            const int row = g.RowCount() - 1;
            g.SetCells(0, row, std::to_string(10 + i));
            for (std::size_t j = 0; j < linhas[i].size(); ++j) {
                g.SetCells(static_cast<int>(j) + 1, row, linhas[i][j]);
            }
            g.SetRowCount(g.RowCount() + 1);
        }
        return g;
    }
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> pos;
    for (const auto& campos : linhas) {
        std::string linha;
        for (const auto& c : campos) {
            linha += "|" + c;
        }
        linha += "|";
        pos.emplace_back(bytes.size(), linha.size());
        bytes += linha + "\n";
    }
    g.DefineFonte(ArquivoDados::DeTexto(bytes), '|', 1);
    for (std::size_t i = 0; i < pos.size(); ++i) {
        g.AcrescentaLinhaArquivo(pos[i].first, static_cast<std::uint32_t>(pos[i].second),
                                 static_cast<std::uint32_t>(10 + i));
    }
    return g;
}

std::vector<int> Marcadas(const StringGrid& g) {
    std::vector<int> rows;
    for (int r = 1; r < g.RowCount(); ++r) {
        if (g.Marcada(r)) {
            rows.push_back(r);
        }
    }
    return rows;
}

class Busca : public ::testing::TestWithParam<bool> {};

TEST_P(Busca, MarcaTodasEAndaDeUmaEmUma) {
    // Column 3 holds 'ABC' in rows 2 and 5 and 'xabcx' in row 7.
    std::vector<std::vector<std::string>> linhas(7, {"R", "x", "nada", "y"});
    linhas[1][2] = "ABC";
    linhas[4][2] = "ABC";
    linhas[6][2] = "xabcx";
    StringGrid g = Grade(linhas, GetParam());

    EXPECT_EQ(tabulon::Busca(g, 3, "abc"), 2);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(g.Cells(0, 2), "[11]");
    EXPECT_EQ(g.Cells(0, 1), "10");
    EXPECT_EQ(ProximaOcorrencia(g, 3, "abc", 2), 5);
    EXPECT_EQ(ProximaOcorrencia(g, 3, "abc", 5), 7);
    EXPECT_EQ(ProximaOcorrencia(g, 3, "abc", 7), -1); // the window starts over with "Buscar"

    // A new search clears the old marks first.
    EXPECT_EQ(tabulon::Busca(g, 3, "nada"), 1);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ(g.Cells(0, 2), "11");
    // Blanks only find nothing, and clear the marks.
    EXPECT_EQ(tabulon::Busca(g, 3, "   "), -1);
    EXPECT_TRUE(Marcadas(g).empty());
    // Column 0 is the line number.
    EXPECT_EQ(tabulon::Busca(g, 0, "1"), 1);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(tabulon::Busca(g, 0, "6"), 7);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{7}));
}

TEST_P(Busca, TodasAsColunasSemAcentosEFiltro) {
    const std::vector<std::vector<std::string>> linhas = {
        {"0200", "AÇÚCAR", "kg"},   // 1
        {"0200", "sal", "acucar"},  // 2: in another column
        {"0200", "farinha", "sc"},  // 3
        {"0200", "ACUCAR", "saco"}, // 4
    };
    StringGrid g = Grade(linhas, GetParam());
    // Exact accents: only the accented cell, in its own column or in any column.
    EXPECT_EQ(tabulon::Busca(g, 2, "açúcar"), 1);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{1}));
    EXPECT_EQ(tabulon::Busca(g, kTodasAsColunas, "acucar"), 2);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{2, 4}));
    // Ignoring accents, "acucar" finds "AÇÚCAR" too, and the other way round.
    EXPECT_EQ(tabulon::Busca(g, kTodasAsColunas, "acucar", {}, true), 1);
    EXPECT_EQ(Marcadas(g), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(ProximaOcorrencia(g, kTodasAsColunas, "AÇUCAR", 1, {}, true), 2);
    EXPECT_EQ(ProximaOcorrencia(g, 2, "AÇUCAR", 1, {}, true), 4);
    // The filter gives the rows and leaves the marks alone.
    EXPECT_EQ(FiltraLinhas(g, 3, "S", false), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_EQ(FiltraLinhas(g, kTodasAsColunas, "çú", true), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_TRUE(FiltraLinhas(g, 2, "  ", true).empty());
    EXPECT_EQ(Marcadas(g), (std::vector<int>{1, 2, 4}));
}

INSTANTIATE_TEST_SUITE_P(LinhasDeArquivoECelulas, Busca, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Arquivo" : "Celulas");
                         });

// "Todas as colunas" over lines of a file, as the bytes stand: a match counts only inside one
// cell of the grid's columns, whatever the line holds around them.
TEST(BuscaTexto, TodasAsColunasSoDentroDeUmaCelula) {
    struct Caso {
        const char* linha;
        const char* procurado;
        bool semAcentos;
        bool acha;
    };
    const Caso casos[] = {
        {"|C170|ab|cd|", "ab", false, true},
        {"|C170|xa|bx|", "ab", false, false},           // "a" and "b" sit in two cells
        {"|C170|x|y|", "x|y", false, false},            // across the delimiter
        {"|C170|1|2|QUATRO|", "quatro", false, true},   // column 4, the grid's last
        {"|C170|1|2|3|CINCO|", "cinco", false, false},  // past the grid's last column
        {"CAFE|C170|x|", "cafe", false, false},         // in the field before the first cell
        {"|C170|CAF\xC9 TORRADO|", "cafe", true, true}, // Windows-1252
        {"|C170|CAF\xC9 TORRADO|", "café", false, true},
        {"|C170|CAF\xC3\x89|", "cafe", true, true}, // UTF-8
        {"|C170|CAF\xC3\x89|", "cafe", false, false},
    };
    for (const Caso& caso : casos) {
        const std::string linha = caso.linha;
        StringGrid g(5, 2);
        g.DefineFonte(ArquivoDados::DeTexto(linha + "\n"), '|', 1);
        g.AcrescentaLinhaArquivo(0, static_cast<std::uint32_t>(linha.size()), 1);
        const bool achou =
            !FiltraLinhas(g, kTodasAsColunas, caso.procurado, caso.semAcentos).empty();
        EXPECT_EQ(achou, caso.acha) << caso.linha << " / " << caso.procurado;
    }
}

TEST(BuscaTexto, AcentosSemDiferencaDeCaixa) {
    const std::vector<std::tuple<std::string, bool, std::string, bool>> casos = {
        {"AÇÚCAR CRISTAL", true, "açúcar", true},
        {"A\xC7\xDA"
         "CAR CRISTAL",
         false, "açúcar", true}, // Windows-1252 line
        {"INFORMAÇÃO", true, "ção", true},
        {"INFORMA\xC7\xC3O", false, "ção", true},
        {"INFORMACAO", true, "ção", false},
        {"ÀÉÎÕÜ", true, "àéîõü", true},
        {"abc", true, "", false},
    };
    for (const auto& [celula, utf8, texto, resultado] : casos) {
        EXPECT_EQ(CelulaCorresponde(celula, utf8, TextoDeBusca(texto)), resultado)
            << texto << " em " << celula;
    }
    EXPECT_EQ(TextoDeBusca("  ÇÃO x "), "ção x");
    EXPECT_EQ(TextoDeBusca("  ÇÃO Ñ ÿ É x ", true), "cao n y e x");
}

TEST(BuscaTexto, ListaDeColunas) {
    StringGrid g(6, 2);
    g.SetCells(1, 0, "[1] REG");
    g.SetCells(2, 0, "[2] IND_MOV");
    g.SetCells(4, 0, "depois do vazio");
    EXPECT_EQ(ColunasDeBusca(g), (ListaTextos{"Selecione a coluna", "[1] REG", "[2] IND_MOV"}));
}

} // namespace
} // namespace tabulon
