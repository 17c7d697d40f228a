// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide state of the program. The program keeps one instance for its whole run
// (made in main); windows are given it, and tests build their own.
#pragma once

#include "layouts/arquivos_layout.h"
#include "layouts/tabelas.h"
#include "rules/regras.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// Program name and version: window caption, compared with the published version.
inline constexpr std::string_view PRG_VERSAO = "Tabulon v1.0.11";

// Colours as 0x00BBGGRR values.
inline constexpr std::uint32_t clNivelSuperior = 15132410;      // E6E6FA: fill of marked rows
inline constexpr std::uint32_t corLinhaAtualMarcada = 0xFAC7CE; // marked row that is current

inline constexpr int NUM_ABAS = 90;     // record tabs
inline constexpr int NUM_COLUNAS = 500; // columns of a record grid, line number included

struct EstadoPrograma {
    // Load control: stop request, load running, restart request.
    bool PARAR = false;
    bool EM_EXECUCAO = false;
    bool REINICIAR = false;

    std::array<bool, NUM_ABAS + 1> TABS_ESCONDE{};        // per tab: hide the marked rows
    std::array<std::int32_t, NUM_ABAS + 1> REGS_BLOCOS{}; // per tab: lines loaded
    std::int32_t INICIO_CAMPOS = 0; // leading fields skipped: 1 with "Ignora coluna 1"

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
