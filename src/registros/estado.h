// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide state of the program. The program keeps one instance for its whole run
// (made in main); windows are given it, and tests build their own.
#pragma once

#include "layouts/arquivos_layout.h"
#include "layouts/tabelas.h"
#include "rules/regras.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tabulon {

// Program name and version: window caption, compared with the published version.
inline constexpr std::string_view PRG_VERSAO = "Tabulon v1.0.11";

// Colours as 0x00BBGGRR values.
inline constexpr std::uint32_t clNivelSuperior = 15132410;      // E6E6FA: fill of marked rows
inline constexpr std::uint32_t corLinhaAtualMarcada = 0xFAC7CE; // marked row that is current

inline constexpr int NUM_COLUNAS = 500; // columns of a record grid, line number included

// One value per record tab, for as many tabs as a load makes: a tab that has no value yet reads
// the default, and writing one grows the list. A reference to a tab's value stays valid as the
// list grows.
template <class T>
class PorAba {
public:
    T operator[](std::size_t aba) const { return aba < valores_.size() ? valores_[aba] : T{}; }
    T& operator[](std::size_t aba) {
        if (aba >= valores_.size()) {
            valores_.resize(aba + 1);
        }
        return valores_[aba];
    }
    void fill(const T& valor) { std::fill(valores_.begin(), valores_.end(), valor); }
    std::size_t size() const noexcept { return valores_.size(); }
    auto begin() const { return valores_.begin(); }
    auto end() const { return valores_.end(); }

private:
    std::deque<T> valores_; // not a vector: vector<bool> hands out no references
};

struct EstadoPrograma {
    // Load control: stop request, load running, restart request.
    bool PARAR = false;
    bool EM_EXECUCAO = false;
    bool REINICIAR = false;

    PorAba<bool> TABS_ESCONDE;        // per tab: hide the marked rows
    PorAba<std::int32_t> REGS_BLOCOS; // per tab: lines loaded
    std::int32_t INICIO_CAMPOS = 0;   // leading fields skipped: 1 with "Ignora coluna 1"

    // Rule vocabularies: OPCCONDICAO, OPCCONECTOR, OPCACAO.
    Vocabularios vocabularios;

    TabelasLayout tabelas;
    CatalogoLayouts catalogo;

    // Directory of the program file, with its trailing separator: the shipped layout set.
    std::string diretorioPrograma;
    // The user's data folder for this program, with its trailing separator: downloaded layouts
    // and list, looked up before the program's directory. Created when first written.
    std::string diretorioDados;

    // Where layouts are looked up, downloads first.
    PastasLayout Pastas() const { return {diretorioDados, diretorioPrograma}; }
};

} // namespace tabulon
