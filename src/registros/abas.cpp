// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/abas.h"

namespace tabulon {

AbasRegistro::AbasRegistro() {
    for (auto& g : grades_) {
        g = std::make_unique<StringGrid>(5, 2);
    }
}

void AbasRegistro::PreparaGrades() {
    for (auto& g : grades_) {
        g->SetColCount(NUM_COLUNAS);
        for (int c = 1; c < NUM_COLUNAS; ++c) {
            g->SetCells(c, 0, std::to_string(c));
        }
    }
}

} // namespace tabulon
