// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/texto.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

// One row of the table: the text, the separator, and the pieces Explode should return.
struct CasoExplode {
    std::string texto;
    std::string separador;
    ListaTextos esperado;
};

TEST(Explode, CasosDeBorda) {
    // A leading separator gives an empty first piece, but one trailing separator gives no empty
    // last piece; "||" still ends in one empty piece. Empty text gives no pieces, and an empty
    // separator returns the whole text. Matching runs left to right without overlap, so "a;;;b"
    // with ";;" gives "a" and ";b".
    const std::vector<CasoExplode> casos = {
        {"", "|", {}},
        {"abc", "|", {"abc"}},
        {"|", "|", {""}},
        {"a||b", "|", {"a", "", "b"}},
        {"|C100|x||", "|", {"", "C100", "x", ""}},
        {"|0000|017|", "|", {"", "0000", "017"}},
        {"a|b||", "|", {"a", "b", ""}},
        {"a;;b;;c", ";;", {"a", "b", "c"}},
        {"a;;;b", ";;", {"a", ";b"}},
        {"abc", "", {"abc"}},
        {" a | b ", "|", {" a ", " b "}},
        {"||", "|", {"", ""}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Explode(c.texto, c.separador), c.esperado)
            << "Explode('" << c.texto << "', '" << c.separador << "')";
    }
}

TEST(ConverteNomeLayout, CasosDeBorda) {
    // Underscores become spaces, and only the first character after each one is made uppercase,
    // and only if it is an ASCII letter. The other letters keep their case.
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"sped_fiscal", "Sped Fiscal"},
        {"sped_pis_cofins", "Sped Pis Cofins"},
        {"SPED_fiscal", "SPED Fiscal"},
        {"a__b", "A  B"},
        {"", ""},
        {"_x", " X"},
        {"sped_éfd", "Sped éfd"}, // only ASCII letters change case
        {"notaFiscal_eletronica", "NotaFiscal Eletronica"},
    };
    for (const auto& [chave, nome] : casos) {
        EXPECT_EQ(ConverteNomeLayout(chave), nome) << chave;
    }
}

TEST(Aparado, RemoveCodigos0a32NasPontas) {
    // The explicit length of 10 keeps the leading NUL byte, which is code 0 and must be trimmed
    // like the tab, CR, LF, 0x1F and spaces.
    EXPECT_EQ(Aparado(std::string("\0\t a b\r\n\x1f ", 10)), "a b");
    EXPECT_EQ(Aparado("\x21x\x21"), "\x21x\x21"); // 33 is not a blank
    EXPECT_EQ(Aparado("\xA0x"), "\xA0x");         // nor is a no-break space byte
    EXPECT_TRUE(EmBranco(""));
    EXPECT_TRUE(EmBranco(" \t\r\n"));
    EXPECT_FALSE(EmBranco(" . "));
}

TEST(CaixaAscii, SoLetrasAscii) {
    EXPECT_EQ(MaiusculasAscii("c100 çã"), "C100 çã");
    EXPECT_EQ(MinusculasAscii("C100 ÇÃ"), "c100 ÇÃ");
    EXPECT_TRUE(IguaisSemCaixaAscii("c100", "C100"));
    EXPECT_FALSE(IguaisSemCaixaAscii("c100", "C1000"));
    EXPECT_FALSE(IguaisSemCaixaAscii("ç", "Ç"));
}

TEST(LeInteiro, SoInteirosInteiros) {
    long long v = 0;
    EXPECT_TRUE(LeInteiro("-12", v));
    EXPECT_EQ(v, -12);
    EXPECT_TRUE(LeInteiro("007", v));
    EXPECT_EQ(v, 7);
    // Only an optional '-' followed by digits is accepted. A sign alone, a '+', blanks, commas and
    // empty text are all refused.
    for (const char* ruim : {"", " 1", "1 ", "+1", "1,0", "x", "-"}) {
        EXPECT_FALSE(LeInteiro(ruim, v)) << ruim;
    }
}

TEST(DivideLinhas, TodosOsFinsDeLinha) {
    EXPECT_EQ(DivideLinhas("a\r\nb\nc\rd"), (ListaTextos{"a", "b", "c", "d"}));
    EXPECT_EQ(DivideLinhas("a\r\n"), (ListaTextos{"a"}));
    EXPECT_EQ(DivideLinhas("a\n\nb"), (ListaTextos{"a", "", "b"}));
    // A CR followed by CRLF is two line ends, which leaves one empty line between "a" and "b".
    EXPECT_EQ(DivideLinhas("a\r\r\nb"), (ListaTextos{"a", "", "b"}));
    EXPECT_EQ(DivideLinhas(""), ListaTextos{});
}

} // namespace
} // namespace tabulon
