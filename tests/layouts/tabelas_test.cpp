// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/erros.h"
#include "layouts/tabelas.h"

#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

TEST(TabelasLayout, IndicesDe1A300EDe1A90) {
    // Held on the heap: the object holds five tables of 300 by 90 strings and two of 300.
    auto t = std::make_unique<TabelasLayout>();
    t->SPED_REG_C[1] = "0000";
    t->SPED_REG_C[300] = "9999";
    t->SPED_CMP_C[300][90] = "ULTIMO";
    EXPECT_EQ(t->SPED_CMP_C[300][90], "ULTIMO");
    EXPECT_EQ(t->SPED_CMP_D[300][90], "");
    // Indexing is 1-based, so 0 and 301 sit just outside each end of the register table, and 0 and
    // 91 just outside the field range.
    EXPECT_THROW(t->SPED_REG_C[0], ErroIndice);
    EXPECT_THROW(t->SPED_REG_C[301], ErroIndice);
    EXPECT_THROW(t->SPED_CMP_C[1][0], ErroIndice);
    EXPECT_THROW(t->SPED_CMP_C[1][91], ErroIndice);
    // The row index of a field table is checked too, not only the field index.
    EXPECT_THROW(t->SPED_CMP_C[301][1], ErroIndice);
}

// Fills the first and last position of each of the seven tables, then checks that EsvaziaTudo
// leaves every one of them empty; joining the cells lets one check cover several tables at once.
TEST(TabelasLayout, EsvaziaTudoApagaAsSeteTabelas) {
    auto t = std::make_unique<TabelasLayout>();
    for (int r : {1, 300}) {
        t->SPED_REG_C[r] = "c";
        t->SPED_REG_D[r] = "d";
        for (int f : {1, 90}) {
            t->SPED_CMP_N[r][f] = "n";
            t->SPED_CMP_C[r][f] = "c";
            t->SPED_CMP_D[r][f] = "d";
            t->SPED_CMP_T[r][f] = "t";
            t->SPED_CMP_B[r][f] = "b";
        }
    }
    t->EsvaziaTudo();
    for (int r : {1, 300}) {
        EXPECT_EQ(t->SPED_REG_C[r] + t->SPED_REG_D[r], "");
        for (int f : {1, 90}) {
            EXPECT_EQ(t->SPED_CMP_N[r][f] + t->SPED_CMP_C[r][f] + t->SPED_CMP_D[r][f] +
                          t->SPED_CMP_T[r][f] + t->SPED_CMP_B[r][f],
                      "");
        }
    }
}

// The searched code is trimmed and compared without regard to case, but stored entries are not, so
// "c170" and " D100" never match. The result is the first matching position, 0 when none matches,
// and a blank code gives the first empty position (6 here, after 1 to 5).
TEST(LocalizaRegistroSped, CasosDeBorda) {
    auto t = std::make_unique<TabelasLayout>();
    t->SPED_REG_C[1] = "0000";
    t->SPED_REG_C[2] = "C100";
    t->SPED_REG_C[3] = "c170";  // stored in lower case: never found
    t->SPED_REG_C[4] = " D100"; // stored with a blank: never found
    t->SPED_REG_C[5] = "C100";  // repeated: the first wins
    const std::vector<std::pair<std::string, int>> casos = {
        {"C100", 2}, {" c100 ", 2}, {"c100\t", 2}, {"c170", 0}, {"C170", 0},
        {"D100", 0}, {" D100", 0},  {"9999", 0},   {"", 6},     {"  ", 6},
    };
    for (const auto& [codigo, r] : casos) {
        EXPECT_EQ(LocalizaRegistroSped(*t, codigo), r) << "'" << codigo << "'";
    }
}

// With all MAX_REGISTROS positions filled, a blank code finds no empty one and gives 0. "r300"
// matches "R300" at the last position, so the search reaches the end.
TEST(LocalizaRegistroSped, CodigoVazioComTodasAsPosicoesOcupadas) {
    auto t = std::make_unique<TabelasLayout>();
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        t->SPED_REG_C[r] = "R" + std::to_string(r);
    }
    EXPECT_EQ(LocalizaRegistroSped(*t, ""), 0);
    EXPECT_EQ(LocalizaRegistroSped(*t, "r300"), 300);
}

} // namespace
} // namespace tabulon
