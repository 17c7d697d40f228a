// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codificacao.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(Codificacao, ValidaUtf8) {
    EXPECT_TRUE(EhUtf8Valido(""));
    EXPECT_TRUE(EhUtf8Valido("AÇÚCAR “x” – €"));
    EXPECT_FALSE(EhUtf8Valido("A\xC7\xDA"
                              "CAR"));              // Windows-1252
    EXPECT_FALSE(EhUtf8Valido("\xC3"));             // cut sequence
    EXPECT_FALSE(EhUtf8Valido("\xC0\xAF"));         // overlong
    EXPECT_FALSE(EhUtf8Valido("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(EhUtf8Valido("\xF4\x90\x80\x80")); // beyond U+10FFFF
}

TEST(Codificacao, Windows1252ParaUtf8) {
    EXPECT_EQ(Cp1252ParaUtf8("A\xC7\xDA"
                             "CAR"),
              "AÇÚCAR");
    EXPECT_EQ(Cp1252ParaUtf8("\x93x\x94 \x96 \x80"), "“x” – €");
    EXPECT_EQ(Cp1252ParaUtf8("\xA0"), "\xC2\xA0");
    EXPECT_EQ(Cp1252ParaUtf8("a\x81"
                             "b"),
              "a\xEF\xBF\xBD"
              "b"); // undefined byte
}

TEST(Codificacao, Utf8ParaWindows1252) {
    EXPECT_EQ(Utf8ParaCp1252("AÇÚCAR “x” €"), "A\xC7\xDA"
                                              "CAR \x93x\x94 \x80");
    EXPECT_EQ(Utf8ParaCp1252("a✓b"), "a?b"); // not in Windows-1252
    EXPECT_EQ(Utf8ParaCp1252("a\xFF"
                             "b"),
              "a?b"); // not UTF-8 at all
}

TEST(Codificacao, ExibicaoDecidePelaValidadeUtf8) {
    EXPECT_EQ(ParaExibicao("AÇÚCAR"), "AÇÚCAR");
    EXPECT_EQ(ParaExibicao("A\xC7\xDA"
                           "CAR"),
              "AÇÚCAR");
    // A whole line decides: a cell that is valid alone follows its line.
    EXPECT_EQ(ParaExibicao("\xC3\x87", false), "Ã‡");
}

} // namespace
} // namespace tabulon
