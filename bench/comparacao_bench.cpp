// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of two returns ("tabulon-cli comparar") timed next to the core load of both
// files and next to GNU diff of the same two files, and its peak memory next to their size.
// The second file is a copy of the first with 1,000 item lines changed, 100 invoices (C100 with
// their children) removed and 100 new ones added.
//
//   bench_comparacao ARQUIVO
#include "base/arquivos.h"
#include "carga_sped.h"
#include "comparacao/comparacao.h"
#include "medicao.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace tabulon;

namespace {

struct Alteracoes {
    std::size_t alteradas = 0;
    std::size_t removidos = 0;
    std::size_t incluidos = 0;
};

// The copy: every n-th C170 gets another description, every m-th invoice is left out, and as
// many invoices are repeated with another key and number.
Alteracoes EscreveCopia(const std::string& arquivo, const std::string& copia) {
    const std::string bytes = LeArquivo(arquivo);
    std::vector<std::string_view> linhas;
    for (std::size_t inicio = 0; inicio < bytes.size();) {
        std::size_t fim = bytes.find('\n', inicio);
        fim = fim == std::string::npos ? bytes.size() : fim + 1;
        linhas.push_back(std::string_view(bytes).substr(inicio, fim - inicio));
        inicio = fim;
    }
    const auto eh = [](std::string_view linha, std::string_view codigo) {
        return linha.size() > 6 && linha.substr(1, 4) == codigo && linha[5] == '|';
    };
    std::size_t c170 = 0;
    std::size_t c100 = 0;
    for (std::string_view l : linhas) {
        c170 += eh(l, "C170") ? 1 : 0;
        c100 += eh(l, "C100") ? 1 : 0;
    }
    const std::size_t passoItem = std::max<std::size_t>(1, c170 / 1000);
    const std::size_t passoNota = std::max<std::size_t>(2, c100 / 100);

    Alteracoes feitas;
    std::string saida;
    saida.reserve(bytes.size() + bytes.size() / 50);
    std::size_t item = 0;
    std::size_t nota = 0;
    bool pulando = false;
    std::string repetida; // the invoice being repeated as a new one
    for (std::string_view l : linhas) {
        const bool ehNota = eh(l, "C100");
        if (ehNota || eh(l, "C990")) {
            if (!repetida.empty()) {
                saida += repetida;
                repetida.clear();
                ++feitas.incluidos;
            }
            pulando = false;
        }
        if (ehNota) {
            ++nota;
            if (nota % passoNota == 0 && feitas.removidos < 100) {
                pulando = true;
                ++feitas.removidos;
            } else if (nota % passoNota == passoNota / 2 && feitas.incluidos < 100) {
                // Fields 8 and 9 (NUM_DOC, CHV_NFE) made unique.
                std::string nova(l);
                std::size_t p = 0;
                for (int campo = 0; campo < 8 && p != std::string::npos; ++campo) {
                    p = nova.find('|', p + 1);
                }
                if (p != std::string::npos) {
                    nova.insert(p + 1, "9" + std::to_string(nota));
                }
                repetida = nova;
            }
        } else if (!repetida.empty() && !pulando) {
            repetida += std::string(l);
        }
        if (pulando) {
            continue;
        }
        if (eh(l, "C170") && ++item % passoItem == 0 && feitas.alteradas < 1000) {
            std::string alterada(l);
            const std::size_t p = alterada.find('|', alterada.find('|', 6) + 1); // DESCR_COMPL
            alterada.insert(p + 1, "ALTERADO ");
            saida += alterada;
            ++feitas.alteradas;
            continue;
        }
        saida += l;
    }
    GravaArquivoAtomico(copia, saida);
    return feitas;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_comparacao ARQUIVO\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string copia = arquivo + ".comparacao";
    const Alteracoes feitas = EscreveCopia(arquivo, copia);
    const long long tamanhos = bench::TamanhoArquivo(arquivo) + bench::TamanhoArquivo(copia);

    // The comparison first, so that the peak memory is its own.
    ResultadoComparacao resultado;
    const double comparacao = bench::TempoFuncao([&] {
        ObservadorComparacao observador;
        resultado = ResultadoComparacao(); // the previous run's files are not kept meanwhile
        resultado = ComparaArquivos(arquivo, copia, observador);
    });
    const long long pico = bench::PicoMemoria();

    bench::CargaSped carga;
    const double leitura = bench::TempoFuncao([&] {
        carga.Executa(arquivo);
        carga.Executa(copia);
    });
    // diff exits 1 when the files differ: only a failure to run counts.
    const double diff = bench::TempoComando(
        {"sh", "-c", "diff \"$0\" \"$1\" > /dev/null; test $? -le 1", arquivo, copia});
    std::remove(copia.c_str());

    std::printf("Comparação de %s (%s) com uma cópia: %zu linhas alteradas, %zu C100 removidos, "
                "%zu incluídos\n",
                arquivo.c_str(), bench::Megabytes(bench::TamanhoArquivo(arquivo)).c_str(),
                feitas.alteradas, feitas.removidos, feitas.incluidos);
    std::printf("  comparar ................... %s (%s)\n", bench::Segundos(comparacao).c_str(),
                ResumoComparacao(resultado).c_str());
    std::printf("  leitura do núcleo (os 2) ... %s  -> comparar = %.2f x leitura (meta: até 2 x)\n",
                bench::Segundos(leitura).c_str(), comparacao / leitura);
    std::printf(
        "  diff ....................... %s  -> comparar = %.2f x diff (meta: menos de 1 x)\n",
        bench::Segundos(diff).c_str(), diff > 0 ? comparacao / diff : 0.0);
    std::printf("  memória da comparação ...... %s  -> %.2f x os 2 arquivos (%s; meta: menos de 2 "
                "x)\n",
                bench::Megabytes(pico).c_str(),
                static_cast<double>(pico) / static_cast<double>(tamanhos),
                bench::Megabytes(tamanhos).c_str());
    return resultado.Iguais() ? 1 : 0;
}
