// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED check ("Verificar arquivo") with every rule, timed next to an awk count of the record
// codes of the same file and to the check of form alone, with the memory it takes beyond the
// loaded file; the core load of the same file; and the repair of the totals ("Corrigir totais do
// SPED") timed next to `cp` of it.
//
//   bench_verificacao ARQUIVO
//   bench_verificacao --linhas-ruins N PASTA   (a 0000 line and N one-byte lines that are all
//                                              problems: the peak memory of a check that hands
//                                              them out as found, as `verificar` does)
#include "carga_sped.h"
#include "medicao.h"
#include "verificacao/correcao.h"
#include "verificacao/verificacao.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tabulon;

namespace {

// Takes every problem as it is found and keeps none, as the command line does.
class Descarta : public ObservadorVerificacao {
public:
    bool RecebeProblemas() const override { return true; }
    void Achado(const Problema& p) override { tamanho += p.mensagem.size(); }
    std::size_t tamanho = 0;
};

int LinhasRuins(long long linhas, const std::string& pasta) {
    const std::string arquivo = pasta + "/linhas_ruins.txt";
    {
        std::FILE* f = std::fopen(arquivo.c_str(), "wb");
        if (f == nullptr) {
            std::perror(arquivo.c_str());
            return 1;
        }
        std::fputs("|0000|017|0|01012023|31012023|EMPRESA|12345678000195||SP|1|3550308|||A|1|\n",
                   f);
        for (long long i = 0; i < linhas; ++i) {
            std::fputs("x\n", f);
        }
        std::fclose(f);
    }
    const long long tamanho = bench::TamanhoArquivo(arquivo);
    const long long antes = bench::PicoMemoria();
    Descarta descarta;
    OpcoesVerificacao opcoes;
    opcoes.maxProblemas = 0;
    ResultadoVerificacao r;
    const double tempo =
        bench::TempoFuncao([&] { r = VerificaArquivoSped(arquivo, descarta, opcoes); }, 1);
    const long long pico = bench::PicoMemoria();
    std::remove(arquivo.c_str());
    std::printf("Verificação de %lld linhas que são todas problemas (%s)\n", linhas,
                bench::Megabytes(tamanho).c_str());
    std::printf("  verificar, problemas entregues à medida ... %s (%zu problemas)\n",
                bench::Segundos(tempo).c_str(), r.totalProblemas);
    std::printf("  memória além do arquivo ................... %s (pico %s, antes %s; meta: "
                "constante, até 64 MB)\n",
                bench::Megabytes(pico - antes - tamanho).c_str(), bench::Megabytes(pico).c_str(),
                bench::Megabytes(antes).c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--linhas-ruins") {
        return LinhasRuins(std::atoll(argv[2]), argv[3]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "uso: bench_verificacao ARQUIVO\n"
                             "     bench_verificacao --linhas-ruins N PASTA\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string copia = arquivo + ".copia";
    const long long tamanho = bench::TamanhoArquivo(arquivo);

    // The memory first, while nothing else has been loaded: the check keeps the file in memory
    // and what its rules need (codes of 0150/0190/0200, keys of documents, sums by day).
    const long long antes = bench::PicoMemoria();
    ResultadoVerificacao verificado;
    Descarta descarta;
    OpcoesVerificacao opcoes;
    opcoes.maxProblemas = 0;
    const double verificacao =
        bench::TempoFuncao([&] { verificado = VerificaArquivoSped(arquivo, descarta, opcoes); });
    const long long pico = bench::PicoMemoria();
    OpcoesVerificacao soForma = opcoes;
    soForma.conteudo = false;
    const double forma =
        bench::TempoFuncao([&] { VerificaArquivoSped(arquivo, descarta, soForma); });
    const double mawk = bench::TempoComando({"mawk", "-F|", "{n[$2]++}", arquivo});

    bench::CargaSped carga;
    const double leitura = bench::TempoFuncao([&] { carga.Executa(arquivo); });
    const double cp = bench::TempoComando({"cp", arquivo, copia});
    ResultadoCorrecao corrigido;
    const double correcao = bench::TempoFuncao([&] {
        ObservadorCorrecao observador;
        corrigido = CorrigeTotaisSped(arquivo, observador);
    });
    std::remove(copia.c_str());
    std::remove(corrigido.saida.c_str());

    std::printf("Verificação e correção dos totais do SPED em %s (%s)\n", arquivo.c_str(),
                bench::Megabytes(tamanho).c_str());
    std::printf("  verificar (todas as regras) %s (%zu linhas, %s)\n",
                bench::Segundos(verificacao).c_str(), verificado.linhas,
                ResumoVerificacao(verificado).c_str());
    std::printf("  mawk -F'|' '{n[$2]++}' ..... %s  -> verificar = %.2f x mawk (meta: até 1 x)\n",
                bench::Segundos(mawk).c_str(), verificacao / mawk);
    std::printf("  só a forma (sem conteúdo) .. %s  -> %.2f x mawk; as regras de conteúdo "
                "somam %.2f x mawk\n",
                bench::Segundos(forma).c_str(), forma / mawk, (verificacao - forma) / mawk);
    std::printf("  memória além do arquivo .... %s (pico %s, antes %s; meta: até 64 MB)\n",
                bench::Megabytes(pico - antes - tamanho).c_str(), bench::Megabytes(pico).c_str(),
                bench::Megabytes(antes).c_str());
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
