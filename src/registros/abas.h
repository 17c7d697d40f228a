// SPDX-License-Identifier: GPL-3.0-or-later
// The record tabs: 90 tabs, each with its record grid, caption and visibility, and the list of
// the record codes of the current load (one tab per code, in order of first appearance).
#pragma once

#include "layouts/leiautes_sped.h"
#include "registros/estado.h"
#include "registros/grade.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace tabulon {

struct AbaRegistro {
    std::string legenda;
    bool visivel = false;
    // Record index whose layout header the grid shows (0: none), and a counter that changes
    // whenever a layout header is written, so that the window sizes the columns again.
    int registroLayout = 0;
    std::uint32_t geracaoCabecalho = 0;
    // The record of the file's own SPED layout version whose fields title the grid
    // (null: none); it also gives the column hints.
    const RegistroSped* registroSped = nullptr;
    // Data columns (from 1) that the lines of the tab fill, the widest line's count.
    int colunasUsadas = 0;
};

class AbasRegistro {
public:
    AbasRegistro();

    StringGrid& Grade(int aba) { return *grades_.at(static_cast<std::size_t>(aba)); }
    const StringGrid& Grade(int aba) const { return *grades_.at(static_cast<std::size_t>(aba)); }
    AbaRegistro& Aba(int aba) { return abas_.at(static_cast<std::size_t>(aba)); }
    const AbaRegistro& Aba(int aba) const { return abas_.at(static_cast<std::size_t>(aba)); }

    // Every grid as the program starts: 500 columns, header cells numbered 1 to 499.
    void PreparaGrades();

    // The record codes of the current load: item i is the code of tab i.
    ListaTextos ListBox1;
    // The SPED layout version whose fields title the tabs of the current load (0: none, the
    // file is not a SPED file of a type with built-in layouts, or the SPED Fiscal layout is not
    // chosen), and the file's SPED type (NaoSped: not a SPED file).
    int versaoSped = 0;
    TipoSped tipoSped = TipoSped::NaoSped;
    // The layout chosen does not apply to this kind of SPED file: its columns are numbered.
    bool colunasNumeradas = false;

private:
    std::array<std::unique_ptr<StringGrid>, NUM_ABAS> grades_;
    std::array<AbaRegistro, NUM_ABAS> abas_;
};

} // namespace tabulon
