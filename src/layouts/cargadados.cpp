// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/cargadados.h"

namespace tabulon {

namespace {

// One flat list: a record entry opens a record, and the field entries that follow belong to it
// until the next record entry.
struct Entrada {
    bool registro;
    const char* texto;     // record code, or field name
    const char* descricao; // record or field description
};

constexpr Entrada R(const char* codigo, const char* descricao) {
    return {true, codigo, descricao};
}
constexpr Entrada F(const char* nome, const char* descricao) {
    return {false, nome, descricao};
}

constexpr Entrada kSpedFiscal[] = {
#include "layouts/cargadados_tabela.inc"
};

} // namespace

void CarregaLayout(TabelasLayout& tabelas) {
    int r = 0;
    int f = 0;
    // r and f are incremented before use, so the first record goes to slot 1 and each record's
    // first field to slot 1, the same counting from 1 that AScan and the file loader use.
    for (const Entrada& e : kSpedFiscal) {
        if (e.registro) {
            ++r;
            f = 0;
            tabelas.SPED_REG_C[r] = e.texto;
            tabelas.SPED_REG_D[r] = e.descricao;
        } else {
            ++f;
            tabelas.SPED_CMP_C[r][f] = e.texto;
            tabelas.SPED_CMP_D[r][f] = e.descricao;
        }
    }
}

} // namespace tabulon
