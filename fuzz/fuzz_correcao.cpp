// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the repair of the totals: any bytes are corrected, in memory and through a
// file. The copy may differ from them only as the repair may change a file
// (tests/verificacao/propriedade_correcao.h), both ways give the same copy, and the file stays as
// it was; bytes that are not a SPED file are refused.
#include "apoio.h"
#include "base/arquivos.h"
#include "verificacao/correcao.h"
#include "verificacao/propriedade_correcao.h"

using namespace tabulon;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view entrada = fuzz::Bytes(dados, tamanho);
    std::string copia;
    ResultadoCorrecao r;
    try {
        r = CorrigeTotaisSpedEmMemoria(entrada, copia);
    } catch (const ErroNaoSped&) {
        if (entrada.starts_with("|0000|")) {
            fuzz::Falha("arquivo SPED recusado");
        }
        return 0;
    }
    if (const std::string motivo = teste::ConfereCorrecao(entrada, copia, r); !motivo.empty()) {
        fuzz::Falha(motivo);
    }

    // Through a file (one input in eight, for speed): the same copy, and the file as it was.
    if (tamanho % 8 != 0) {
        return 0;
    }
    const std::string caminho = (fuzz::PastaTemporaria() / "sped.txt").string();
    GravaArquivoAtomico(caminho, entrada);
    ObservadorCorrecao observador;
    try {
        const ResultadoCorrecao noArquivo = CorrigeTotaisSped(caminho, observador);
        if (LeArquivo(noArquivo.saida) != copia || LeArquivo(caminho) != entrada ||
            ResumoCorrecao(noArquivo) != ResumoCorrecao(r)) {
            fuzz::Falha("a cópia no arquivo difere da cópia em memória, ou o arquivo mudou");
        }
    } catch (const Erro& e) {
        fuzz::Falha(std::string("erro inesperado: ") + e.what());
    }
    return 0;
}
