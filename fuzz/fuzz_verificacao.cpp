// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the check of a SPED file: any bytes are checked whole. The check must not
// fail, and what it tells must hold together: problems in line order, within the file's lines,
// counted, and a summary.
#include "apoio.h"
#include "verificacao/verificacao.h"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes = fuzz::Bytes(dados, tamanho);
    ObservadorVerificacao observador;
    OpcoesVerificacao opcoes;
    opcoes.maxProblemas = 1000;
    const ResultadoVerificacao r = VerificaSped(bytes, observador, opcoes);
    if (r.totalProblemas < r.problemas.size() || r.problemas.size() > opcoes.maxProblemas) {
        fuzz::Falha("problemas contados a menos, ou além do limite");
    }
    std::size_t anterior = 0;
    for (const Problema& p : r.problemas) {
        if (p.linha < anterior || p.linha == 0 || p.linha > std::max<std::size_t>(r.linhas, 1)) {
            fuzz::Falha("problema fora de ordem ou fora das linhas do arquivo: linha " +
                        std::to_string(p.linha) + " de " + std::to_string(r.linhas));
        }
        if (p.mensagem.empty()) {
            fuzz::Falha("problema sem mensagem");
        }
        anterior = p.linha;
    }
    if (r.bytesDepoisDe9999 > bytes.size() || ResumoVerificacao(r).empty()) {
        fuzz::Falha("resumo ou trailer impossível");
    }
    return 0;
}
