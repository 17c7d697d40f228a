// SPDX-License-Identifier: GPL-3.0-or-later
// The repair of the totals of a SPED file ("Corrigir totais do SPED", `tabulon-cli corrigir`):
// an adjusted copy in which the 9900 list holds exactly one line per record code present, with
// its real count, and every X990, 9990 and 9999 states the real count. Every other line is
// copied byte for byte; the file itself is never written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tabulon {

class ObservadorCorrecao {
public:
    virtual ~ObservadorCorrecao() = default;
    // About every 30 ms while the file is read: bytes read so far and the file's size.
    virtual void Pulso(std::size_t feitos, std::size_t total) {
        (void)feitos;
        (void)total;
    }
};

struct ResultadoCorrecao {
    std::string saida; // the adjusted copy
    std::size_t linhas = 0;
    std::vector<std::string> acrescentadas;   // record codes whose 9900 line was added
    std::vector<std::string> removidas;       // record codes whose 9900 line was removed
    std::vector<std::size_t> corrigidas;      // lines of the file whose count was set right
    std::size_t bytesAssinaturaRemovidos = 0; // the trailer after 9999, dropped since lines changed

    bool AlgumaMudanca() const {
        return !acrescentadas.empty() || !removidas.empty() || !corrigidas.empty();
    }
};

// Writes the adjusted copy of `caminho` ("acertado_" + its name, next to it) atomically.
// Throws ErroArquivo when it cannot be read or written, and Erro when the file is not a SPED
// file (its first line is not a 0000 record); no copy is left then.
ResultadoCorrecao CorrigeTotaisSped(const std::string& caminho, ObservadorCorrecao& observador);

// What changed, for the user: "2 linhas 9900 acrescentadas (C171, C195), 1 removida (M200),
// 4 totais corrigidos", or "nenhuma linha mudou", and the note on a removed signature.
std::string ResumoCorrecao(const ResultadoCorrecao& resultado);

} // namespace tabulon
