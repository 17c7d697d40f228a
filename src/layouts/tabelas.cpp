// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/tabelas.h"

#include "base/erros.h"

namespace tabulon {

// Returns r unchanged: v_ holds 301 strings, and slot 0 is never reached.
std::size_t TabelaRegistros::Indice(int r) {
    if (r < 1 || r > MAX_REGISTROS) {
        throw ErroIndice("Índice de registro fora dos limites: " + std::to_string(r) + ".");
    }
    return static_cast<std::size_t>(r);
}

void TabelaRegistros::Esvazia() {
    for (auto& s : v_) {
        s.clear();
    }
}

// Fields are stored from 0, so field 1 is slot 0 of its record's row.
std::size_t TabelaCampos::Registro::Indice(int f) {
    if (f < 1 || f > MAX_CAMPOS) {
        throw ErroIndice("Índice de campo fora dos limites: " + std::to_string(f) + ".");
    }
    return static_cast<std::size_t>(f - 1);
}

// Start of record r's row of MAX_CAMPOS strings: r = 2 gives 90, so field 1 of record 2 is slot
// 90.
std::size_t TabelaCampos::Base(int r) {
    if (r < 1 || r > MAX_REGISTROS) {
        throw ErroIndice("Índice de registro fora dos limites: " + std::to_string(r) + ".");
    }
    return static_cast<std::size_t>(r - 1) * MAX_CAMPOS;
}

void TabelaCampos::Esvazia() {
    for (auto& s : v_) {
        s.clear();
    }
}

void TabelasLayout::EsvaziaTudo() {
    SPED_REG_C.Esvazia();
    SPED_REG_D.Esvazia();
    SPED_CMP_N.Esvazia();
    SPED_CMP_C.Esvazia();
    SPED_CMP_D.Esvazia();
    SPED_CMP_T.Esvazia();
    SPED_CMP_B.Esvazia();
}

// Scans from record 1 and returns the first match; 0 is free to mean absent because no record has
// that index.
std::int32_t LocalizaRegistroSped(const TabelasLayout& tabelas, std::string_view codigo) {
    const std::string procurado = Apara(MaiusculasAscii(codigo));
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        // Only the searched code is trimmed and upper-cased, so a stored " c100" never matches.
        if (tabelas.SPED_REG_C[r] == procurado) {
            return r;
        }
    }
    return 0;
}

} // namespace tabulon
