// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/abas.h"

namespace tabulon {

// Every AbasRegistro starts with one tab.
AbasRegistro::AbasRegistro() {
    Acrescenta();
}

// A new grid starts at 5 by 2; once PreparaGrades has run, a tab added later is prepared at once,
// so every grid matches.
int AbasRegistro::Acrescenta() {
    StringGrid& grade = grades_.emplace_back(5, 2);
    abas_.emplace_back();
    if (preparadas_) {
        Prepara(grade);
    }
    return Quantidade() - 1;
}

void AbasRegistro::PreparaGrades() {
    preparadas_ = true;
    for (StringGrid& grade : grades_) {
        Prepara(grade);
    }
}

// Header cells of columns 1 to NUM_COLUNAS - 1 get their numbers; column 0 is left as it is.
void AbasRegistro::Prepara(StringGrid& grade) {
    grade.SetColCount(NUM_COLUNAS);
    for (int c = 1; c < NUM_COLUNAS; ++c) {
        grade.SetCells(c, 0, std::to_string(c));
    }
}

} // namespace tabulon
