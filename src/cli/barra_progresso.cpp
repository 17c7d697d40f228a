// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/barra_progresso.h"

#include <algorithm>
#include <ostream>
#include <sstream>

namespace tabulon::cli {

BarraDeProgresso::BarraDeProgresso(std::ostream& erros, std::string nome, bool ativa)
    : erros_(erros), nome_(std::move(nome)), ativa_(ativa) {}

BarraDeProgresso::~BarraDeProgresso() {
    // The bar is cleared when it goes, so later messages on stderr do not share its line.
    Apaga();
}

void BarraDeProgresso::Progresso(const ProgressoLote& p) {
    Mostra(p.linha, p.total);
}

void BarraDeProgresso::Mostra(std::size_t feitos, std::size_t total) {
    // A zero total would divide by zero below, so nothing is drawn.
    if (!ativa_ || total == 0) {
        return;
    }
    // The clamp keeps the bar from overfilling. feitos 50 of 200 gives 30 × 50 / 200 = 7 marks
    // (7.5 truncated) and 25%.
    feitos = std::min(feitos, total);
    const std::size_t largura = 30;
    const std::size_t cheio = largura * feitos / total;
    std::ostringstream linha;
    linha << "[" << std::string(cheio, '#') << std::string(largura - cheio, ' ') << "] "
          << 100 * feitos / total << "% " << nome_.substr(0, 30);
    const std::string texto = linha.str();
    erros_ << "\r" << texto;
    // After "\r" the cursor is at the start of the line. Blanks cover the tail of a longer earlier
    // text, and largura_ keeps the widest width so Apaga can clear it.
    if (texto.size() < largura_) {
        erros_ << std::string(largura_ - texto.size(), ' ');
    }
    erros_ << std::flush;
    largura_ = std::max(largura_, texto.size());
}

void BarraDeProgresso::Apaga() {
    if (largura_ == 0) {
        return;
    }
    erros_ << "\r" << std::string(largura_, ' ') << "\r" << std::flush;
    largura_ = 0;
}

} // namespace tabulon::cli
