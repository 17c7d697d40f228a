// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet columns of a SPED Fiscal layout version.
#include "export/colunas.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

TEST(ColunasSpedFiscal, NomesETiposDaVersao) {
    struct Caso {
        int versao;
        const char* codigo;
        int campo;
        const char* nome; // nullptr: the version does not describe the column
        TipoColuna tipo;
        int decimais;
    };
    const Caso casos[] = {
        {19, "0200", 13, "CEST", TipoColuna::Texto, 0}, // type N code
        {2, "0200", 13, nullptr, TipoColuna::Texto, 0}, // not yet in 002
        {2, "0200", 12, "ALIQ_ICMS", TipoColuna::Numero, 2},
        {19, " c100 ", 12, "VL_DOC", TipoColuna::Numero, 2}, // code as a tab caption may write it
        {19, "C100", 9, "CHV_NFE", TipoColuna::Texto, 0},
        {19, "C100", 10, "DT_DOC", TipoColuna::Data, 0},
        {19, "0000", 7, "CNPJ", TipoColuna::Texto, 0},
        {19, "C170", 6, "UNID", TipoColuna::Texto, 0},
        {19, "C170", 11, "CFOP", TipoColuna::Texto, 0},
        {19, "K200", 4, "QTD", TipoColuna::Numero, 3},
        {19, "0990", 2, "QTD_LIN_0", TipoColuna::Numero, 0}, // a count without decimals
        {2, "K200", 2, "DT_EST", TipoColuna::Data, 0},       // from 010, the nearest having it
        {19, "0200", 0, nullptr, TipoColuna::Texto, 0},
        {19, "0200", 14, nullptr, TipoColuna::Texto, 0},
        {19, "Z999", 1, nullptr, TipoColuna::Texto, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.versao) + " " + c.codigo + " " + std::to_string(c.campo));
        const auto coluna = ColunasSpedFiscal(c.versao).Coluna(c.codigo, c.campo);
        if (c.nome == nullptr) {
            EXPECT_FALSE(coluna.has_value());
            continue;
        }
        ASSERT_TRUE(coluna.has_value());
        EXPECT_EQ(coluna->nome, c.nome);
        EXPECT_EQ(coluna->tipo, c.tipo);
        if (c.tipo == TipoColuna::Numero) {
            EXPECT_EQ(coluna->decimais, c.decimais);
        }
    }
}

} // namespace
} // namespace tabulon
