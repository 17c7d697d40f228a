// SPDX-License-Identifier: GPL-3.0-or-later
// The export pipeline on a loaded SPED file (the SPED Fiscal layout chosen, parent links built):
//  - the whole file into a SQLite database, timed next to what a user would otherwise do: the
//    sqlite3 shell's ".import" of the per-record standard CSV files of the same export; and the
//    export's peak memory above the loaded file (goal: under 64 MB);
//  - the cost of the parent fields (C100:NUM_DOC,CHV_NFE,DT_DOC,COD_PART on the rows below each
//    C100) in each format: the records under C100, with and without them, the best of three runs
//    each (goal: at most +20 %).
//
//   bench_exportacao ARQUIVO
#include "carga_sped.h"
#include "export/colunas.h"
#include "export/exportador.h"
#include "medicao.h"
#include "registros/vinculos.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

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

// Processor time of this process so far (user and system), in seconds: on a shared machine it
// varies less than the wall time.
double TempoDeProcessador(int quem = RUSAGE_SELF) {
    rusage uso{};
    ::getrusage(quem, &uso);
    return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Wall and processor time of one run.
struct Tempo {
    double parede = 0;
    double processador = 0;
};

// Starts the peak (VmHWM) again from the memory in use now.
void ZeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Runs of each format with and without the parent fields.
constexpr int kVezesPai = 3;

long long TamanhoPasta(const std::string& pasta) {
    long long total = 0;
    for (const auto& e : fs::directory_iterator(pasta)) {
        total += static_cast<long long>(e.file_size());
    }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_exportacao ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string pasta = arquivo + ".exportacao.d/";
    fs::remove_all(pasta);
    fs::create_directories(pasta);

    bench::CargaSped carga;
    carga.Executa(arquivo, true);
    tabulon::AbasRegistro& abas = carga.Abas();
    tabulon::VinculosRegistro vinculos;
    vinculos.Constroi(abas, tabulon::HierarquiaSpedFiscal());
    const tabulon::ColunasDaCarga colunas(abas, true, carga.Estado().tabelas);
    std::vector<tabulon::AbaParaExportar> todas;
    std::vector<tabulon::AbaParaExportar> abaixoDoC100;
    std::size_t linhas = 0;
    int nivel = 0;
    std::string_view pai;
    for (int i = 0; i < abas.Quantidade() && abas.Aba(i).visivel; ++i) {
        const tabulon::AbaParaExportar aba{&abas.Grade(i), abas.Aba(i).legenda, i};
        todas.push_back(aba);
        linhas += tabulon::ContaLinhasDeDados(abas.Grade(i));
        const std::string codigo = tabulon::CodigoParaExportacao(aba.legenda);
        if (tabulon::HierarquiaSpedFiscal()(codigo, nivel, pai) && pai == "C100") {
            abaixoDoC100.push_back(aba);
        }
    }
    const auto opcoes = [&](tabulon::FormatoExportacao formato) {
        tabulon::OpcoesExportacao o;
        o.formato = formato;
        o.colunas = colunas.Descricao();
        o.parentesco = {&abas, &vinculos, tabulon::HierarquiaSpedFiscal()};
        o.arquivoDados = arquivo;
        o.quando.tm_year = 124;
        return o;
    };
    const auto exporta = [&](const std::vector<tabulon::AbaParaExportar>& quais,
                             const tabulon::OpcoesExportacao& o, const std::string& destino) {
        fs::remove_all(destino);
        fs::create_directories(destino);
        tabulon::ObservadorExportacao observador;
        Tempo t;
        const double antes = TempoDeProcessador();
        t.parede = bench::TempoFuncao([&] { tabulon::Exporta(quais, destino, o, observador); }, 1);
        t.processador = TempoDeProcessador() - antes;
        return t;
    };

    std::printf("Exportação de %s (%s, %zu linhas, %zu registros); máquina compartilhada\n",
                arquivo.c_str(), bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str(), linhas,
                todas.size());

    // The whole file into a database, and its memory above the loaded file.
    const long long carregado = MemoriaResidente();
    ZeraPico();
    const std::string banco = pasta + "banco/";
    const Tempo sqlite = exporta(todas, opcoes(tabulon::FormatoExportacao::Sqlite), banco);
    const long long acima = bench::PicoMemoria() - carregado;

    // The reference: the per-record standard CSV files, imported by the sqlite3 shell.
    const std::string csvs = pasta + "csv/";
    const Tempo csvPadrao = exporta(todas, opcoes(tabulon::FormatoExportacao::CsvPadrao), csvs);
    const std::string script = pasta + "importa.sql";
    {
        std::ofstream sql(script);
        for (const auto& e : fs::directory_iterator(csvs)) {
            const std::string nome = e.path().filename().string();
            const std::string tabela =
                nome.substr(nome.find("registro_") + 9, nome.size() - nome.find("registro_") - 13);
            sql << ".import --csv '" << e.path().string() << "' '" << tabela << "'\n";
        }
    }
    const std::string referencia = pasta + "referencia.sqlite";
    // The shell's messages about the guide's repeated names (C170's ALIQ_PIS) go nowhere.
    const double filhosAntes = TempoDeProcessador(RUSAGE_CHILDREN);
    const double importa =
        bench::TempoComando({"sh", "-c",
                             "rm -f '" + referencia + "' && sqlite3 '" + referencia + "' < '" +
                                 script + "' 2>/dev/null"},
                            1);
    // A warm-up run and the timed one.
    const double importaProcessador = (TempoDeProcessador(RUSAGE_CHILDREN) - filhosAntes) / 2;
    std::printf("  SQLite, o arquivo inteiro ........ %s, processador %s (%s)\n",
                bench::Segundos(sqlite.parede).c_str(), bench::Segundos(sqlite.processador).c_str(),
                bench::Megabytes(TamanhoPasta(banco)).c_str());
    std::printf("  memória acima do arquivo carregado: %s (meta: até 64 MB)\n",
                bench::Megabytes(acima).c_str());
    std::printf("  CSV padrão, um por registro ...... %s (%s)\n",
                bench::Segundos(csvPadrao.parede).c_str(),
                bench::Megabytes(TamanhoPasta(csvs)).c_str());
    if (importa > 0) {
        std::printf("  referência: .import do sqlite3 ... %s, processador %s -> exportação %.2f x "
                    "mais rápida (processador: %.2f x) (meta: mais rápida)\n",
                    bench::Segundos(importa).c_str(), bench::Segundos(importaProcessador).c_str(),
                    importa / sqlite.parede, importaProcessador / sqlite.processador);
    } else {
        std::printf("  referência: sqlite3 não executado (ausente?)\n");
    }

    // The parent fields' cost, per format.
    std::printf("  Campos do pai (C100:NUM_DOC,CHV_NFE,DT_DOC,COD_PART) nos %zu registros "
                "abaixo do C100 (meta: até +20 %%):\n",
                abaixoDoC100.size());
    bool dentro = acima <= 64LL * 1000 * 1000;
    for (const auto& [formato, nome] :
         std::vector<std::pair<tabulon::FormatoExportacao, const char*>>{
             {tabulon::FormatoExportacao::Csv, "CSV (;)"},
             {tabulon::FormatoExportacao::CsvPadrao, "CSV padrão"},
             {tabulon::FormatoExportacao::Xlsx, "XLSX"},
             {tabulon::FormatoExportacao::Sqlite, "SQLite"}}) {
        const std::string destino = pasta + "pai/";
        auto sem = opcoes(formato);
        sem.unicoArquivo = formato != tabulon::FormatoExportacao::CsvPadrao;
        auto com = sem;
        com.comPai = {tabulon::LeCamposDoPai("C100:NUM_DOC,CHV_NFE,DT_DOC,COD_PART")};
        // Runs of one and the other in turn, the best of each: the machine is shared.
        Tempo semPai{1e9, 1e9};
        Tempo comPai{1e9, 1e9};
        for (int vez = 0; vez < kVezesPai; ++vez) {
            for (auto [o, melhor] : {std::pair{&sem, &semPai}, std::pair{&com, &comPai}}) {
                const Tempo t = exporta(abaixoDoC100, *o, destino);
                melhor->parede = std::min(melhor->parede, t.parede);
                melhor->processador = std::min(melhor->processador, t.processador);
            }
        }
        const double acrescimo = (comPai.parede / semPai.parede - 1) * 100;
        const double noProcessador = (comPai.processador / semPai.processador - 1) * 100;
        std::printf("    %-11s sem %s, com %s: %+.0f %% (processador: %+.0f %%)\n", nome,
                    bench::Segundos(semPai.parede).c_str(), bench::Segundos(comPai.parede).c_str(),
                    acrescimo, noProcessador);
        dentro = dentro && noProcessador <= 20;
    }
    fs::remove_all(pasta);
    return dentro ? 0 : 1;
}
