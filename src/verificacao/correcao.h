// SPDX-License-Identifier: GPL-3.0-or-later
// The repair of the totals of a SPED file ("Corrigir totais do SPED", `tabulon-cli corrigir`):
// an adjusted copy in which the 9900 list holds exactly one line per record code present, with
// its real count, and every X990, 9990 and 9999 states the real count. A file without its block
// 9 (cut off before 9001, or made by hand) gets the block built: 9001, the 9900 list, 9990 and
// 9999, in the guide's order, at the end of the data. Every other line is copied byte for byte,
// its line end included; the file itself is never written.
#pragma once

#include "base/erros.h"

#include <cstddef>
#include <string>
#include <string_view>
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

// The file is not a SPED file (its first line is not a 0000 record).
class ErroNaoSped : public Erro {
public:
    using Erro::Erro;
};

struct ResultadoCorrecao {
    std::string saida; // the adjusted copy
    std::size_t linhas = 0;
    std::vector<std::string> acrescentadas; // record codes whose 9900 line was added
    std::vector<std::string> removidas;     // record codes whose 9900 line was removed
    std::vector<std::size_t> corrigidas;    // lines of the file whose count was set right
    std::vector<std::string> bloco9;        // 9001, 9990 and 9999 lines added, in that order
    // The trailer after 9999, dropped since lines changed, and whether it held a signature
    // (more than blank lines and Ctrl-Z).
    std::size_t bytesAssinaturaRemovidos = 0;
    bool assinatura = false;

    bool AlgumaMudanca() const {
        return !acrescentadas.empty() || !removidas.empty() || !corrigidas.empty() ||
               !bloco9.empty();
    }
};

// Writes the adjusted copy of `caminho` atomically, as `saida` (empty: "acertado_" + its name,
// next to it). Throws ErroNaoSped when the file is not a SPED file, and ErroArquivo when it
// cannot be read, changes during the run, `saida` is the file itself, or the copy cannot be
// written; no copy is left then.
ResultadoCorrecao CorrigeTotaisSped(const std::string& caminho, ObservadorCorrecao& observador,
                                    const std::string& saida = {});

// The same repair of a file's bytes, the copy made in `copia` (`saida` stays empty). Throws
// ErroNaoSped when they are not a SPED file.
ResultadoCorrecao CorrigeTotaisSpedEmMemoria(std::string_view bytes, std::string& copia);

// What changed, for the user: "2 linhas 9900 acrescentadas (C171, C195), 1 removida (M200),
// 4 totais corrigidos", or "nenhuma linha mudou", and the note on a removed signature.
std::string ResumoCorrecao(const ResultadoCorrecao& resultado);

} // namespace tabulon
