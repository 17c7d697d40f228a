// SPDX-License-Identifier: GPL-3.0-or-later
// The workbook export of every record tab of a loaded SPED file into one .xlsx (no layout:
// numbered headers, text cells), timed next to a reference that writes the same cells with
// Python's standard library (zipfile + XML strings), and its peak memory above the loaded file.
//
//   bench_xlsx ARQUIVO PASTA_DO_SCRIPT
#include "carga_sped.h"
#include "export/xlsx.h"
#include "medicao.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

long long MemoriaResidente() {
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha)) {
        if (linha.rfind("VmRSS:", 0) == 0) {
            return std::stoll(linha.substr(6)) * 1024;
        }
    }
    return -1;
}

// Starts the peak (VmHWM) again from the memory in use now.
void ZeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: bench_xlsx ARQUIVO PASTA_DO_SCRIPT\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string script = std::string(argv[2]) + "/xlsx_referencia.py";
    const std::string pasta = arquivo + ".xlsx.d/";
    bench::TempoComando({"mkdir", "-p", pasta}, 0);

    bench::CargaSped carga;
    carga.Executa(arquivo);
    std::vector<tabulon::AbaParaExportar> abas;
    std::size_t linhas = 0;
    for (int i = 0; i < carga.Abas().Quantidade() && carga.Abas().Aba(i).visivel; ++i) {
        abas.push_back({&carga.Abas().Grade(i), carga.Abas().Aba(i).legenda});
        linhas += tabulon::ContaLinhasDeDados(carga.Abas().Grade(i));
    }
    const long long carregado = MemoriaResidente();
    ZeraPico();
    std::tm quando{};
    quando.tm_year = 124;
    tabulon::ResultadoExportacao r;
    const double planilha = bench::TempoFuncao(
        [&] {
            tabulon::ObservadorExportacao observador;
            r = tabulon::ExportaXlsx(abas, pasta, true, quando, observador);
        },
        1);
    const long long acima = bench::PicoMemoria() - carregado;
    const long long tamanho = bench::TamanhoArquivo(r.caminhoUnico);

    const std::string referencia = pasta + "referencia.xlsx";
    const double python = bench::TempoComando({"python3", script, arquivo, referencia}, 1);

    std::printf("Exportação para planilha Excel (.xlsx) de %s (%s, %zu linhas, %zu abas)\n",
                arquivo.c_str(), bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str(), linhas,
                abas.size());
    std::printf("  exportação ................. %s (%s gravados)\n",
                bench::Segundos(planilha).c_str(), bench::Megabytes(tamanho).c_str());
    std::printf("  memória acima do arquivo carregado: %s (meta: até 64 MB)\n",
                bench::Megabytes(acima).c_str());
    if (python > 0) {
        std::printf("  referência em Python ....... %s (%s gravados) -> exportação %.2f x mais "
                    "rápida (meta: 5 x)\n",
                    bench::Segundos(python).c_str(),
                    bench::Megabytes(bench::TamanhoArquivo(referencia)).c_str(), python / planilha);
    } else {
        std::printf("  referência em Python ....... não executada (python3 ausente)\n");
    }
    ::unlink(r.caminhoUnico.c_str());
    ::unlink(referencia.c_str());
    ::rmdir(pasta.c_str());
    return acima <= 64LL * 1000 * 1000 ? 0 : 1;
}
