// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/ordem.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// A record grid as a load leaves it, its rows backed by the lines "|R|<a>|<b>|" numbered 10, 11…
StringGrid Grade(const std::vector<std::pair<std::string, std::string>>& valores) {
    StringGrid g(4, 2);
    std::string bytes;
    std::vector<std::pair<std::size_t, std::size_t>> pos;
    for (const auto& [a, b] : valores) {
        const std::string linha = "|R|" + a + "|" + b + "|";
        pos.emplace_back(bytes.size(), linha.size());
        bytes += linha + "\r\n";
    }
    g.DefineFonte(ArquivoDados::DeTexto(bytes), '|', 1);
    for (std::size_t i = 0; i < pos.size(); ++i) {
        g.AcrescentaLinhaArquivo(pos[i].first, static_cast<std::uint32_t>(pos[i].second),
                                 static_cast<std::uint32_t>(10 + i));
    }
    return g;
}

std::vector<std::uint32_t> Rows(std::initializer_list<std::uint32_t> r) {
    return r;
}

TEST(Ordem, LeNumerosEDatas) {
    const std::vector<std::tuple<std::string, bool, double>> numeros = {
        {"1234,56", true, 1234.56}, {"-0,5", true, -0.5}, {" 7 ", true, 7},
        {",25", true, 0.25},        {"10,", true, 10},    {"1.234,5", false, 0},
        {"12a", false, 0},          {"-", false, 0},      {"", false, 0},
        {"1,2,3", false, 0},
    };
    for (const auto& [texto, ok, valor] : numeros) {
        double v = -99;
        EXPECT_EQ(LeNumeroVirgula(texto, v), ok) << texto;
        if (ok) {
            EXPECT_DOUBLE_EQ(v, valor) << texto;
        }
    }
    std::uint32_t d = 0;
    EXPECT_TRUE(LeDataDDMMAAAA("31012024", d));
    EXPECT_EQ(d, 20240131u);
    EXPECT_FALSE(LeDataDDMMAAAA("32012024", d));
    EXPECT_FALSE(LeDataDDMMAAAA("0101202", d));
    EXPECT_FALSE(LeDataDDMMAAAA("01132024", d));
}

TEST(Ordem, NumerosDatasETextoComVaziasNoFim) {
    // Rows 1..6; column 2 holds numbers with comma decimals (and a blank), column 3 dates.
    StringGrid g = Grade({{"10,5", "01022024"},
                          {"9", "31012024"},
                          {"", "15012023"},
                          {"100", ""},
                          {"9,0", "xx"},
                          {"-1", "01022024"}});
    TipoColuna tipo{};
    // Numbers compare as numbers (9 < 10,5 < 100), equal values keep file order, blanks last.
    EXPECT_EQ(OrdenaLinhas(g, 2, false, false, {}, &tipo), Rows({6, 2, 5, 1, 4, 3}));
    EXPECT_EQ(tipo, TipoColuna::Numero);
    EXPECT_EQ(OrdenaLinhas(g, 2, false, true), Rows({4, 1, 2, 5, 6, 3}));
    // As text, "31012024" would come before "15012023"… the layout says it is a date.
    EXPECT_EQ(OrdenaLinhas(g, 3, true, false, {}, &tipo), Rows({3, 2, 1, 6, 4, 5}));
    EXPECT_EQ(tipo, TipoColuna::Data);
    EXPECT_EQ(OrdenaLinhas(g, 3, true, true), Rows({1, 6, 2, 3, 4, 5}));
    // One cell that is no number makes the whole column text.
    StringGrid t = Grade({{"b", ""}, {"10", ""}, {"Á", ""}, {"9", ""}, {"A\xC7", ""}, {"ab", ""}});
    // Without regard to case or accents, in either encoding ("A\xC7" is Windows-1252 "AÇ").
    EXPECT_EQ(OrdenaLinhas(t, 2, false, false, {}, &tipo), Rows({2, 4, 3, 6, 5, 1}));
    EXPECT_EQ(tipo, TipoColuna::Texto);
}

TEST(Ordem, GrandeEmPassosIgualAOrdenacaoEstavel) {
    // More rows than one sorting step holds, with many equal keys: the steps must give exactly
    // what one stable sort gives.
    std::vector<std::pair<std::string, std::string>> valores;
    for (int i = 0; i < 70000; ++i) {
        valores.emplace_back(std::to_string((i * 7919) % 1000) + ",5", "");
    }
    StringGrid g = Grade(valores);
    int pulsos = 0;
    const auto ordem = OrdenaLinhas(g, 2, false, true, [&] { ++pulsos; });
    std::vector<std::uint32_t> esperado(valores.size());
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        esperado[i] = static_cast<std::uint32_t>(i + 1);
    }
    std::stable_sort(esperado.begin(), esperado.end(), [&](std::uint32_t a, std::uint32_t b) {
        return (a - 1) * 7919 % 1000 > (b - 1) * 7919 % 1000;
    });
    EXPECT_EQ(ordem, esperado);
}

TEST(Ordem, VisaoOrdenaFiltraERestaura) {
    StringGrid g = Grade({{"3", ""}, {"1", ""}, {"2", ""}, {"1", ""}});
    VisaoLinhas v;
    EXPECT_FALSE(v.Ativa());
    EXPECT_EQ(v.Quantidade(g.RowCount()), 5); // four rows and the trailing empty one
    EXPECT_EQ(v.LinhaDaGrade(0), 1);

    v.DefineOrdem(OrdenaLinhas(g, 2, false, false), 2, false, g);
    std::vector<int> vistas;
    for (int i = 0; i < v.Quantidade(g.RowCount()); ++i) {
        vistas.push_back(v.LinhaDaGrade(i));
    }
    EXPECT_EQ(vistas, (std::vector<int>{2, 4, 3, 1, 5}));
    EXPECT_EQ(v.Posicao(1), 3);
    EXPECT_EQ(g.Cells(0, v.LinhaDaGrade(0)), "11"); // the line number goes with its row

    // A filter keeps the order and drops the trailing row.
    v.DefineFiltro({1, 2}, g);
    EXPECT_EQ(v.Quantidade(g.RowCount()), 2);
    EXPECT_EQ(v.LinhaDaGrade(0), 2);
    EXPECT_EQ(v.LinhaDaGrade(1), 1);
    EXPECT_EQ(v.Posicao(3), -1);

    v.LimpaOrdem(g);
    EXPECT_TRUE(v.Filtrada());
    EXPECT_EQ(v.LinhaDaGrade(0), 1);
    v.LimpaFiltro(g);
    EXPECT_FALSE(v.Ativa());
    EXPECT_EQ(v.Posicao(3), 2);
}

} // namespace
} // namespace tabulon
