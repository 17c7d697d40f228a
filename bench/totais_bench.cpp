// SPDX-License-Identifier: GPL-3.0-or-later
// The check and the repair of the totals on 9900 lists of many distinct record codes (100 k to
// 1 M codes the file does not have), timed next to `wc -l` of the same file: a search per code
// would make the time grow with the square of the codes; hashing keeps it in line with the file.
//
//   bench_totais PASTA
#include "medicao.h"

#include "base/arquivos.h"
#include "verificacao/correcao.h"
#include "verificacao/verificacao.h"

#include <cstdio>
#include <string>

using namespace tabulon;

namespace {

// A small right return whose 9900 list also names `codigos` records it does not have.
std::string Arquivo(std::size_t codigos) {
    std::string texto = "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|"
                        "\r\n|0001|1|\r\n|0990|3|\r\n|9001|0|\r\n";
    const char* const digitos = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i < codigos; ++i) {
        // Four characters, as the layout asks, starting with a character no block has.
        std::string codigo(1, "2345678AFIJLMNOPQRSTUVWXYZ"[i / (36 * 36 * 36)]);
        for (std::size_t n = i, k = 0; k < 3; ++k, n /= 36) {
            codigo += digitos[n % 36];
        }
        texto += "|9900|" + codigo + "|1|\r\n";
    }
    return texto + "|9990|2|\r\n|9999|6|\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_totais PASTA\n");
        return 2;
    }
    const std::string pasta = std::string(argv[1]) + "/";
    std::printf(
        "Totais com listas 9900 de muitos códigos (verificar e corrigir / wc -l do arquivo)\n");
    double anterior = 0;
    for (const std::size_t codigos : {100000u, 200000u, 400000u, 1000000u}) {
        const std::string caminho = pasta + "totais_" + std::to_string(codigos) + ".txt";
        GravaArquivoAtomico(caminho, Arquivo(codigos));
        const double wc = bench::TempoComando({"wc", "-l", caminho});
        ResultadoVerificacao verificado;
        const double verificar = bench::TempoFuncao([&] {
            ObservadorVerificacao observador;
            verificado = VerificaArquivoSped(caminho, observador);
        });
        ResultadoCorrecao corrigido;
        const double corrigir = bench::TempoFuncao([&] {
            ObservadorCorrecao observador;
            corrigido = CorrigeTotaisSped(caminho, observador);
        });
        const double porCodigo = (verificar + corrigir) / static_cast<double>(codigos);
        std::printf("  %7zu códigos: verificar %s = %.1f x wc, corrigir %s = %.1f x wc%s\n",
                    codigos, bench::Segundos(verificar).c_str(), verificar / wc,
                    bench::Segundos(corrigir).c_str(), corrigir / wc,
                    anterior > 0 ? (" (tempo por código: " +
                                    std::to_string(porCodigo / anterior).substr(0, 4) +
                                    " x o da lista anterior)")
                                       .c_str()
                                 : "");
        anterior = porCodigo;
        std::remove(corrigido.saida.c_str());
        std::remove(caminho.c_str());
        if (verificado.totalProblemas < codigos || corrigido.removidas.size() != codigos) {
            std::fprintf(stderr, "resultado errado com %zu códigos\n", codigos);
            return 1;
        }
    }
    return 0;
}
