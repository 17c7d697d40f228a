// SPDX-License-Identifier: GPL-3.0-or-later
// The selection of a record grid: its text for the clipboard, the sum of its numbers, and the
// rows that hold or lack one value.
#include "base/arquivo_dados.h"
#include "registros/selecao.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// A grid over `bytes` (lines separated by "\r\n", fields by "|" after a leading one), with a
// header row "h1".."h4", one file row per line, and the trailing empty row.
StringGrid GradeDoArquivo(const std::string& bytes) {
    // Five columns: column 0 for the line number, then four fields, headed "h1" to "h4".
    StringGrid g(5, 2);
    for (int c = 1; c < 5; ++c) {
        g.SetCells(c, 0, "h" + std::to_string(c));
    }
    g.DefineFonte(ArquivoDados::DeTexto(bytes), '|', 1);
    std::size_t inicio = 0;
    std::uint32_t numero = 1;
    // Every line, the last one included, must end in "\r\n". The length is measured up to it, the
    // next line starts two bytes later, and the line numbers run 1, 2, 3 in step with the rows.
    while (inicio < bytes.size()) {
        const std::size_t fim = bytes.find("\r\n", inicio);
        g.AcrescentaLinhaArquivo(inicio, static_cast<std::uint32_t>(fim - inicio), numero++);
        inicio = fim + 2;
    }
    return g;
}

// linhaDaGrade maps a position in the range to a grid row, and -1 stands for a hidden row. The
// lambda captures the vector by value, so it outlives the parameter.
FaixaGrade Faixa(std::vector<int> linhas, std::vector<int> colunas) {
    FaixaGrade f;
    f.linhas = linhas.size();
    f.linhaDaGrade = [linhas](std::size_t i) { return linhas[i]; };
    f.colunas = std::move(colunas);
    return f;
}

TEST(TextoDaFaixa, CelulasInteirasEmUtf8SemQuebrasNemTabulacoes) {
    const std::string enorme(5000, 'Z');
    StringGrid g = GradeDoArquivo("|C170|1|\xC1GUA|9,5|\r\n" // Windows-1252
                                  "|C170|2|AÇÚCAR|10|\r\n"   // UTF-8
                                  "|C170|3|a\tb|" +
                                  enorme + "|\r\n"); // a tab, a huge cell
    // A row written cell by cell (an edited row), with a line break in a cell.
    g.SetRowCount(g.RowCount() + 1);
    // After the growth, RowCount() - 2 is the row that used to be the trailing empty row. Here
    // that is row 4, after three file rows.
    const int escrita = g.RowCount() - 2;
    g.SetCells(2, escrita, "x\ny");
    g.SetCells(3, escrita, "€");

    struct Caso {
        const char* nome;
        std::vector<int> linhas;
        std::vector<int> colunas;
        bool cabecalho;
        std::string esperado;
    };
    // The expectations trace the conversions: Windows-1252 "\xC1" comes out as UTF-8 "Á", tabs and
    // line breaks inside a cell become spaces, column 0 gives the line number, and the empty last
    // row still yields its tab.
    const std::vector<Caso> casos = {
        {"duas colunas", {1, 2}, {3, 4}, false, "ÁGUA\t9,5\nAÇÚCAR\t10\n"},
        {"com cabeçalho, outra ordem", {2}, {4, 1}, true, "h4\th1\n10\tC170\n"},
        {"linha oculta fica de fora", {1, -1, 2}, {3}, false, "ÁGUA\nAÇÚCAR\n"},
        {"tabulação e célula enorme", {3}, {3, 4}, false, "a b\t" + enorme + "\n"},
        {"linha escrita", {escrita}, {2, 3}, false, "x y\t€\n"},
        {"número da linha", {2}, {0, 1}, false, "2\tC170\n"},
        {"linha final vazia", {g.RowCount() - 1}, {1, 2}, false, "\t\n"},
    };
    for (const Caso& caso : casos) {
        const auto texto = TextoDaFaixa(g, Faixa(caso.linhas, caso.colunas), caso.cabecalho);
        ASSERT_TRUE(texto.has_value()) << caso.nome;
        EXPECT_EQ(*texto, caso.esperado) << caso.nome;
        // Measured before it was written: one allocation of the exact size (past the
        // string's own small buffer, which the library grows to twice its size at least).
        if (texto->size() > 2 * std::string().capacity()) {
            EXPECT_EQ(texto->capacity(), texto->size()) << caso.nome;
        }
    }
}

// The callback gets (done, total). A total of 2000 for 1000 rows means one count per row in each
// of the two passes, and returning false stops the work.
TEST(TextoDaFaixa, PulsoContaAsDuasPassadasEPara) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) {
        bytes += "|C170|" + std::to_string(i) + "|\r\n";
    }
    const StringGrid g = GradeDoArquivo(bytes);
    std::vector<int> linhas;
    for (int row = 1; row <= 1000; ++row) {
        linhas.push_back(row);
    }
    std::vector<std::size_t> vistos;
    const auto inteiro =
        TextoDaFaixa(g, Faixa(linhas, {2}), false, [&](std::size_t f, std::size_t t) {
            EXPECT_EQ(t, 2000u);
            vistos.push_back(f);
            return true;
        });
    ASSERT_TRUE(inteiro.has_value());
    EXPECT_EQ(inteiro->substr(0, 6), "0\n1\n2\n");
    ASSERT_FALSE(vistos.empty());
    EXPECT_EQ(vistos.front(), 0u);
    EXPECT_GE(vistos.back(), 1000u); // the writing pass reported too
    EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));

    // Stopped in the writing pass: no text.
    const auto parado = TextoDaFaixa(g, Faixa(linhas, {2}), false,
                                     [](std::size_t f, std::size_t) { return f < 1200; });
    // Returning false at 1200 falls 200 rows into the writing pass, and then no partial text is
    // returned.
    EXPECT_FALSE(parado.has_value());
}

// fracao is scaled to twelve places: "56" gives 560'000'000'000 and casas gives 2. At most 18
// integer digits and 12 decimals are accepted. Unlike LeNumeroVirgula, "1," is rejected.
TEST(NumeroDecimal, LeComoOsArquivosEscrevem) {
    struct Caso {
        const char* texto;
        bool numero;
        bool negativo;
        std::int64_t inteiro;
        std::int64_t fracao;
        int casas;
    };
    const std::vector<Caso> casos = {
        {"1234,56", true, false, 1234, 560'000'000'000, 2},
        {"-0,5", true, true, 0, 500'000'000'000, 1},
        {" 7 ", true, false, 7, 0, 0},
        {"+3", true, false, 3, 0, 0},
        {"0001", true, false, 1, 0, 0},
        {",25", true, false, 0, 250'000'000'000, 2},
        {"999999999999999999,000000000001", true, false, 999999999999999999, 1, 12},
        {"", false, false, 0, 0, 0},
        {"-", false, false, 0, 0, 0},
        {",", false, false, 0, 0, 0},
        {"1,", false, false, 0, 0, 0},
        {"1.234,56", false, false, 0, 0, 0},
        {"12a", false, false, 0, 0, 0},
        {"1,2,3", false, false, 0, 0, 0},
        {"01012024x", false, false, 0, 0, 0},
        {"1234567890123456789", false, false, 0, 0, 0}, // 19 digits
        {"0,1234567890123", false, false, 0, 0, 0},     // 13 decimals
    };
    for (const Caso& caso : casos) {
        NumeroDecimal n;
        ASSERT_EQ(LeNumeroDecimal(caso.texto, n), caso.numero) << caso.texto;
        if (caso.numero) {
            EXPECT_EQ(n.negativo, caso.negativo) << caso.texto;
            EXPECT_EQ(n.inteiro, caso.inteiro) << caso.texto;
            EXPECT_EQ(n.fracao, caso.fracao) << caso.texto;
            EXPECT_EQ(n.casas, caso.casas) << caso.texto;
        }
    }
}

// Quantidade counts only the values that read as numbers. Soma keeps the most decimal places seen
// ("1,5" + "2" gives "3,5"). Media uses at least two places and rounds -0,625 to "-0,63".
// Thousands are grouped with ".", and an overflowing sum shows "–".
TEST(SomaDecimal, SomaEMediaExatas) {
    struct Caso {
        std::vector<const char*> valores;
        std::size_t quantidade;
        const char* soma;
        const char* media;
    };
    const std::vector<Caso> casos = {
        {{"0,10", "0,10", "0,10", "0,10", "0,10", "0,10", "0,10", "0,10", "0,10", "0,10"},
         10,
         "1,00",
         "0,10"},
        {{"1,5", "2", "texto", ""}, 2, "3,5", "1,75"},
        {{"1", "-2,25"}, 2, "-1,25", "-0,63"},
        {{"-0,5", "0,5"}, 2, "0,0", "0,00"},
        {{"1234567,891"}, 1, "1.234.567,891", "1.234.567,891"},
        {{"10", "20", "20"}, 3, "50", "16,67"},
        {{"-1", "-2"}, 2, "-3", "-1,50"},
        {{"-3"}, 1, "-3", "-3,00"},
        {std::vector<const char*>(10, "999999999999999999"), 10, "–", "–"},
        {{}, 0, "0", ""},
    };
    for (const Caso& caso : casos) {
        SomaDecimal s;
        for (const char* v : caso.valores) {
            s.Acrescenta(std::string_view(v));
        }
        EXPECT_EQ(s.Quantidade(), caso.quantidade) << caso.soma;
        EXPECT_EQ(s.Soma(), caso.soma);
        EXPECT_EQ(s.Media(), caso.media) << caso.soma;
    }
}

TEST(SomaFaixa, SoAsColunasNumericasDasLinhasPedidas) {
    const StringGrid g = GradeDoArquivo("|C170|0001|10,50|x|\r\n"
                                        "|C170|0002|-0,25|9|\r\n"
                                        "|C170|0003||1|\r\n");
    // Range index 1 is the hidden row -1. The flags line up with the columns {2, 3, 4}.
    const FaixaGrade faixa = Faixa({1, -1, 2, 3}, {2, 3, 4});
    SomaDecimal s;
    // Column 2 holds codes (text in the layout): not summed.
    SomaFaixa(g, faixa, {false, true, true}, 0, 4, s);
    EXPECT_EQ(s.Quantidade(), 4u); // 10,50 -0,25 9 1 ("x" and the empty cell are no numbers)
    EXPECT_EQ(s.Soma(), "20,25");
    SomaDecimal parte;
    // The range is half-open: 2 to 3 covers only row 2, so the sum is -0,25 + 9 = 8,75.
    SomaFaixa(g, faixa, {false, true, true}, 2, 3, parte);
    EXPECT_EQ(parte.Soma(), "8,75");
}

TEST(FiltraPorValor, IgualOuDiferenteDentroDoQuePassa) {
    const StringGrid g = GradeDoArquivo("|C170|A|\xC1GUA|\r\n"
                                        "|C170|B|AGUA|\r\n"
                                        "|C170|A|\xC1GUA|\r\n"
                                        "|C170|C||\r\n");
    // ValorDaCelula returns the cell's raw bytes, without the UTF-8 conversion of TextoDaFaixa.
    EXPECT_EQ(ValorDaCelula(g, 3, 1), "\xC1GUA");
    // Matching is on exact bytes, so "AGUA" does not match "\xC1GUA", and an empty value picks the
    // row whose cell is empty.
    EXPECT_EQ(FiltraPorValor(g, 3, "\xC1GUA", true, {}), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(FiltraPorValor(g, 3, "\xC1GUA", false, {}), (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(FiltraPorValor(g, 3, "", true, {}), (std::vector<std::uint32_t>{4}));
    // Within what an earlier filter lets through.
    EXPECT_EQ(FiltraPorValor(g, 2, "A", false, [](int row) { return row != 2; }),
              (std::vector<std::uint32_t>{4}));
}

} // namespace
} // namespace tabulon
