// SPDX-License-Identifier: GPL-3.0-or-later
// The core load of a SPED file into record tabs (what the window runs), timed next to `wc -l`
// and an awk count of the record codes on the same file, and its peak memory.
//
//   bench_carga ARQUIVO
#include "carga_sped.h"
#include "medicao.h"

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_carga ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const long long tamanho = bench::TamanhoArquivo(arquivo);

    const double wc = bench::TempoComando({"wc", "-l", arquivo});
    const double mawk = bench::TempoComando({"mawk", "-F|", "{n[$2]++}", arquivo});
    const long long antes = bench::PicoMemoria();
    bench::CargaSped nucleo;
    const double carga = bench::TempoFuncao([&] { nucleo.Executa(arquivo); });
    const long long pico = bench::PicoMemoria();
    const long long limite = tamanho * 13 / 10 + 64'000'000;

    std::printf("Carga do núcleo (abas por registro) em %s (%s)\n", arquivo.c_str(),
                bench::Megabytes(tamanho).c_str());
    std::printf("  carga do núcleo ............ %s\n", bench::Segundos(carga).c_str());
    std::printf("  wc -l ...................... %s  -> carga = %.2f x wc -l (meta: até 10 x)\n",
                bench::Segundos(wc).c_str(), carga / wc);
    std::printf("  mawk -F'|' '{n[$2]++}' ..... %s  -> carga %.2f x mais rápida (meta: 3 x)\n",
                bench::Segundos(mawk).c_str(), mawk / carga);
    std::printf("  pico de memória ............ %s (antes da carga: %s; meta: até 1,3 x arquivo + "
                "64 MB = %s) -> %.2f x arquivo\n",
                bench::Megabytes(pico).c_str(), bench::Megabytes(antes).c_str(),
                bench::Megabytes(limite).c_str(),
                static_cast<double>(pico) / static_cast<double>(tamanho));
    return 0;
}
