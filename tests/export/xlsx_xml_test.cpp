// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of workbook XML: cell text escaping, numbers, dates, columns.
#include "export/xlsx_xml.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(XmlPlanilha, TextoDaCelula) {
    struct Caso {
        std::string texto;
        bool utf8;
        std::string xml;
    };
    const std::vector<Caso> casos = {
        {"simples 123", true, "simples 123"},
        {"a&b<c>d\"e'", true, "a&amp;b&lt;c&gt;d\"e'"},
        // An escape look-alike keeps its text; a lone "_x" is left alone.
        {"_x0041_ e _x00e9_", true, "_x005F_x0041_ e _x005F_x00e9_"},
        {"_x004_ _x_ _xGHIJ_ fim_x0041", true, "_x004_ _x_ _xGHIJ_ fim_x0041"},
        // Controls XML cannot hold, and CR, which reading would turn into LF; tab and LF stay.
        {std::string("\x01|\x1F|\r|\t|\n|", 10) + std::string(1, '\0'), true,
         "_x0001_|_x001F_|_x000D_|\t|\n|_x0000_"},
        {"\xEF\xBF\xBF \xEF\xBF\xBE \xEF\xBB\xBF \xE2\x82\xAC", true,
         "_xFFFF_ _xFFFE_ \xEF\xBB\xBF \xE2\x82\xAC"},
        {"\xEF\xBF", true, "\xEF\xBF"}, // cut short: not one of them
        // Windows-1252 to UTF-8 (its undefined bytes as U+FFFD), escaping as above.
        {"A\xC7\xDA\x80&\x01\x81", false, "A\xC3\x87\xC3\x9A\xE2\x82\xAC&amp;_x0001_\xEF\xBF\xBD"},
    };
    for (const Caso& c : casos) {
        std::string xml = "<t>";
        AnexaTextoCelula(xml, c.texto, c.utf8);
        EXPECT_EQ(xml, "<t>" + c.xml) << c.texto;
    }
    EXPECT_TRUE(PreservaEspacos(" a"));
    EXPECT_TRUE(PreservaEspacos("a\t"));
    EXPECT_FALSE(PreservaEspacos("a b"));
    EXPECT_FALSE(PreservaEspacos(""));
}

TEST(XmlPlanilha, NumerosDatasEColunas) {
    const std::vector<std::pair<double, std::string>> numeros = {
        {1234.56, "1234.56"},      {-7.5, "-7.5"},         {12, "12"},
        {1e14, "100000000000000"}, {0.000001, "0.000001"}, {123456789012345, "123456789012345"},
    };
    for (const auto& [valor, texto] : numeros) {
        std::string saida;
        AnexaNumero(saida, valor);
        EXPECT_EQ(saida, texto);
    }
    // 1900 has a 29 February in spreadsheets: day 60.
    const std::vector<std::pair<DataCampo, int>> datas = {
        {{1900, 1, 1}, 1},         {{1900, 2, 28}, 59},    {{1900, 3, 1}, 61},
        {{2024, 1, 31}, 45322},    {{2024, 2, 29}, 45351}, {{2000, 1, 1}, 36526},
        {{9999, 12, 31}, 2958465},
    };
    for (const auto& [data, serial] : datas) {
        EXPECT_EQ(SerialDaData(data), serial) << data.ano << "-" << data.mes << "-" << data.dia;
    }
    const std::vector<std::pair<std::size_t, std::string>> letras = {
        {0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
        {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [coluna, texto] : letras) {
        EXPECT_EQ(LetrasDaColuna(coluna), texto);
    }
    EXPECT_EQ(FaixaDeCelulas(2, 13), "A1:N3");
    EXPECT_EQ(FaixaDeCelulas(0, 0), "A1");
    // Calibri 11: 7-pixel digits, 5 pixels of margin, in 256ths.
    EXPECT_DOUBLE_EQ(LarguraColuna(9), 9.7109375);
    EXPECT_DOUBLE_EQ(LarguraColuna(45), 45.7109375);
}

TEST(XmlPlanilha, EstilosPorCasasDecimais) {
    EstilosDoLivro estilos;
    EXPECT_EQ(estilos.Numero(-1), 0);
    EXPECT_EQ(estilos.Numero(0), kEstiloInteiro);
    EXPECT_EQ(estilos.Numero(2), kEstiloData + 1);
    EXPECT_EQ(estilos.Numero(3), kEstiloData + 2);
    EXPECT_EQ(estilos.Numero(2), kEstiloData + 1);
    const std::string xml = estilos.Xml();
    EXPECT_NE(xml.find("<numFmt numFmtId=\"165\" formatCode=\"#,##0.00\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<numFmt numFmtId=\"166\" formatCode=\"#,##0.000\"/>"), std::string::npos);
    EXPECT_NE(xml.find("<cellXfs count=\"6\">"), std::string::npos);
}

} // namespace
} // namespace tabulon
