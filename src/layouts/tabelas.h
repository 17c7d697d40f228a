// SPDX-License-Identifier: GPL-3.0-or-later
// The layout tables: the one current layout (records and their fields) that every window reads,
// and the catalogue of the layouts that exist.
#pragma once

#include "base/texto.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

inline constexpr int MAX_REGISTROS = 300;
inline constexpr int MAX_CAMPOS = 90;

// 300 strings indexed 1..300 by record.
class TabelaRegistros {
public:
    TabelaRegistros() : v_(MAX_REGISTROS + 1) {}
    std::string& operator[](int r) { return v_[Indice(r)]; }
    const std::string& operator[](int r) const { return v_[Indice(r)]; }
    void Esvazia();

private:
    static std::size_t Indice(int r);
    std::vector<std::string> v_;
};

// 300 x 90 strings indexed [record 1..300][field 1..90].
class TabelaCampos {
public:
    class Registro {
    public:
        std::string& operator[](int f) const { return p_[Indice(f)]; }

    private:
        friend class TabelaCampos;
        explicit Registro(std::string* p) : p_(p) {}
        static std::size_t Indice(int f);
        std::string* p_;
    };
    class RegistroConst {
    public:
        const std::string& operator[](int f) const { return p_[Registro::Indice(f)]; }

    private:
        friend class TabelaCampos;
        explicit RegistroConst(const std::string* p) : p_(p) {}
        const std::string* p_;
    };

    TabelaCampos() : v_(static_cast<std::size_t>(MAX_REGISTROS) * MAX_CAMPOS) {}
    Registro operator[](int r) { return Registro(&v_[Base(r)]); }
    RegistroConst operator[](int r) const { return RegistroConst(&v_[Base(r)]); }
    void Esvazia();

private:
    static std::size_t Base(int r);
    std::vector<std::string> v_;
};

struct TabelasLayout {
    TabelaRegistros SPED_REG_C; // record codes, as the layout gives them
    TabelaRegistros SPED_REG_D; // record descriptions
    TabelaCampos SPED_CMP_N;    // field numbers, as written
    TabelaCampos SPED_CMP_C;    // field names
    TabelaCampos SPED_CMP_D;    // field descriptions
    TabelaCampos SPED_CMP_T;    // field types
    TabelaCampos SPED_CMP_B;    // the fifth documentation column

    // Empties every entry of the seven tables.
    void EsvaziaTudo();
};

struct CatalogoLayouts {
    ListaTextos LAYOUTS_DISPONIVEIS;   // keys of the local layout files, in drop-down order
    ListaTextos LAYOUTS_DISPONIVEIS_C; // lines of "layouts_disponiveis.txt", unchanged
    std::int32_t LAYOUT_ATUAL = 0;     // index of the layout last asked of the loader
};

// Record index (1..300) of `codigo` in SPED_REG_C, 0 when absent. The code is upper-cased
// (ASCII) and trimmed; the stored codes are compared as stored.
std::int32_t LocalizaRegistroSped(const TabelasLayout& tabelas, std::string_view codigo);

} // namespace tabulon
