// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED check ("Verificar arquivo") timed next to the core load of the same file, and the
// repair of the totals ("Corrigir totais do SPED") timed next to `cp` of it.
//
//   bench_verificacao ARQUIVO
#include "carga_sped.h"
#include "medicao.h"
#include "verificacao/correcao.h"
#include "verificacao/verificacao.h"

#include <cstdio>
#include <string>

using namespace tabulon;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_verificacao ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string copia = arquivo + ".copia";

    bench::CargaSped carga;
    const double leitura = bench::TempoFuncao([&] { carga.Executa(arquivo); });
    ResultadoVerificacao verificado;
    const double verificacao = bench::TempoFuncao([&] {
        ObservadorVerificacao observador;
        verificado = VerificaArquivoSped(arquivo, observador);
    });
    const double cp = bench::TempoComando({"cp", arquivo, copia});
    ResultadoCorrecao corrigido;
    const double correcao = bench::TempoFuncao([&] {
        ObservadorCorrecao observador;
        corrigido = CorrigeTotaisSped(arquivo, observador);
    });
    std::remove(copia.c_str());
    std::remove(corrigido.saida.c_str());

    std::printf("Verificação e correção dos totais do SPED em %s (%s)\n", arquivo.c_str(),
                bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str());
    std::printf("  verificar .................. %s (%zu linhas, %s)\n",
                bench::Segundos(verificacao).c_str(), verificado.linhas,
                ResumoVerificacao(verificado).c_str());
    std::printf(
        "  leitura do núcleo .......... %s  -> verificar = %.2f x leitura (meta: até 3 x)\n",
        bench::Segundos(leitura).c_str(), verificacao / leitura);
    std::printf("  corrigir ................... %s (%s)\n", bench::Segundos(correcao).c_str(),
                ResumoCorrecao(corrigido).c_str());
    std::printf("  cp ......................... %s  -> corrigir = %.2f x cp (meta: até 4 x)\n",
                bench::Segundos(cp).c_str(), correcao / cp);
    // The synthetic file is right: a problem found there is a fault of the check.
    return verificado.totalProblemas == 0 ? 0 : 1;
}
