// The three suggested SPED rules run over a file (what "Processar" runs), timed next to `cp` of
// the file and to a two-pass awk script that writes the same totals.
//
//   bench_ajuste ARQUIVO PASTA_DO_SCRIPT
#include "medicao.h"
#include "runner/lote.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tabulon;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: bench_ajuste ARQUIVO PASTA_DO_SCRIPT\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string script = std::string(argv[2]) + "/totais.awk";
    const std::vector<RegraCompilada> regras = CompilaRegras({
        "0;0;-1;-1;-1;0;1;-1;-1;-1;?990;9990;;;;1;-1;-1;-1;;9;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;"
        "0;0;2;;",
        "0;1;1;-1;-1;0;1;1;-1;-1;9900;9990;9999;;;1;1;-1;-1;;7;-1;-1;-1;-1;2;;;;;2;-1;-1;-1;-1;0;"
        "0;0;0;2;;",
        "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;"
        "0;2;;",
    });
    const std::string copia = arquivo + ".copia";
    const std::string saidaAwk = arquivo + ".awk";

    const double cp = bench::TempoComando({"cp", arquivo, copia});
    const double mawk = bench::TempoComando(
        {"sh", "-c", "mawk -f \"$0\" \"$1\" \"$1\" > \"$2\"", script, arquivo, saidaAwk});
    ResultadoLote resultado;
    const double ajuste = bench::TempoFuncao([&] {
        ObservadorLote observador;
        resultado = ProcessaArquivo(arquivo, regras, {'|', 1}, observador);
    });

    // Both ways must give the same file.
    const bool iguais = bench::TempoComando({"cmp", "-s", resultado.saida, saidaAwk}, 0) >= 0;
    ::unlink(copia.c_str());
    ::unlink(saidaAwk.c_str());

    std::printf("Ajuste com as três ações sugeridas (totais do SPED) em %s (%s)\n", arquivo.c_str(),
                bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str());
    std::printf("  ajuste ..................... %s (%zu linhas, %zu acertadas)\n",
                bench::Segundos(ajuste).c_str(), resultado.linhas, resultado.acertos);
    std::printf("  cp ......................... %s  -> ajuste = %.2f x cp (meta: até 4 x)\n",
                bench::Segundos(cp).c_str(), ajuste / cp);
    std::printf("  mawk, duas passadas ........ %s  -> ajuste %.2f x mais rápido (meta: 4 x)\n",
                bench::Segundos(mawk).c_str(), mawk / ajuste);
    std::printf("  mesmo resultado que o mawk . %s\n", iguais ? "sim" : "NÃO");
    ::unlink(resultado.saida.c_str());
    return iguais ? 0 : 1;
}
