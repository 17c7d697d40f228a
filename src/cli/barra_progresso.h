// SPDX-License-Identifier: GPL-3.0-or-later
// A progress bar on stderr for the runs over data files (adjusting, checking, repairing), drawn
// only when stderr is a terminal.
#pragma once

#include "runner/lote.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace tabulon::cli {

class BarraDeProgresso : public ObservadorLote {
public:
    // Draws nothing unless `ativa`.
    BarraDeProgresso(std::ostream& erros, std::string nome, bool ativa);
    ~BarraDeProgresso() override;
    BarraDeProgresso(const BarraDeProgresso&) = delete;
    BarraDeProgresso& operator=(const BarraDeProgresso&) = delete;

    void Progresso(const ProgressoLote& p) override;
    // Draws the bar at `feitos` of `total` (lines, bytes...).
    void Mostra(std::size_t feitos, std::size_t total);
    // Clears the bar's line, so that what follows starts on a clean line.
    void Apaga();

private:
    std::ostream& erros_;
    std::string nome_;
    bool ativa_;
    std::size_t largura_ = 0; // characters drawn on the line, 0: nothing to clear
};

} // namespace tabulon::cli
