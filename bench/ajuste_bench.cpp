// SPDX-License-Identifier: GPL-3.0-or-later
// The three suggested SPED rules run over a file (what "Processar" runs), timed next to `cp` of
// the file and to a two-pass awk script that writes the same totals. Then a rule that rewrites
// every C170 line, run on the file as it is (CR LF) and on the same content with LF line ends.
//
//   bench_ajuste ARQUIVO PASTA_DO_SCRIPT
#include "medicao.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace tabulon;

namespace {

// A rule that holds for every C170 line and writes "5405" into its CFOP (element 11).
std::string RegraC170() {
    CamposRegra campos;
    campos.colunaCondicao[0] = 0; // the record code
    campos.operador[0] = 0;       // "for igual a"
    campos.valorCondicao[0] = "C170";
    campos.tipoAcao[0] = 1; // "Escrever o texto"
    campos.valorAcao[0] = "5405";
    campos.colunaAcao[0] = 10;
    return ComponeRegra(campos);
}

// The C170 rule over the file with CR LF line ends and over a copy with LF line ends. Returns
// whether both runs saw the same lines and matched the same ones.
bool CrLfContraLf(const std::string& arquivo) {
    const std::vector<RegraCompilada> regras = CompilaRegras({RegraC170()});
    const std::string lf = arquivo + ".lf";
    if (bench::TempoComando({"sh", "-c", "tr -d '\\r' < \"$0\" > \"$1\"", arquivo, lf}, 0) < 0) {
        std::fprintf(stderr, "não foi possível gerar a cópia com LF de %s\n", arquivo.c_str());
        return false;
    }
    ResultadoLote crlf;
    const double tempoCrLf = bench::TempoFuncao([&] {
        ObservadorLote observador;
        crlf = ProcessaArquivo(arquivo, regras, {'|', 1}, observador);
    });
    ResultadoLote soLf;
    const double tempoLf = bench::TempoFuncao([&] {
        ObservadorLote observador;
        soLf = ProcessaArquivo(lf, regras, {'|', 1}, observador);
    });
    ::unlink(crlf.saida.c_str());
    ::unlink(soLf.saida.c_str());
    ::unlink(lf.c_str());

    const bool iguais = crlf.linhas == soLf.linhas && crlf.acertos == soLf.acertos &&
                        crlf.alteradas == soLf.alteradas;
    std::printf("\nAjuste com uma ação que vale para toda linha C170 (escreve o CFOP), mesmo "
                "conteúdo\n");
    std::printf("  linhas CR LF ............... %s (%zu linhas, %zu acertadas, %zu alteradas)\n",
                bench::Segundos(tempoCrLf).c_str(), crlf.linhas, crlf.acertos, crlf.alteradas);
    std::printf("  linhas LF .................. %s (%zu linhas, %zu acertadas, %zu alteradas)\n",
                bench::Segundos(tempoLf).c_str(), soLf.linhas, soLf.acertos, soLf.alteradas);
    std::printf("  CR LF / LF ................. %.2f x (meta: até 1 x)\n", tempoCrLf / tempoLf);
    std::printf("  mesmas linhas nos dois ..... %s\n", iguais ? "sim" : "NÃO");
    return iguais;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: bench_ajuste ARQUIVO PASTA_DO_SCRIPT\n");
        return 2;
    }
    const std::string arquivo = argv[1];
    const std::string script = std::string(argv[2]) + "/totais.awk";
    const std::vector<RegraCompilada> regras = CompilaRegras(RegrasSugeridasSped());
    const std::string copia = arquivo + ".copia";
    const std::string saidaAwk = arquivo + ".awk";

    const double cp = bench::TempoComando({"cp", arquivo, copia});
    ::unlink(copia.c_str());
    // The adjusted copy is flushed to disk before it takes its name; so is this copy.
    const double cpSync =
        bench::TempoComando({"sh", "-c", "cp \"$0\" \"$1\" && sync \"$1\"", arquivo, copia});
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
    std::printf(
        "  cp + sync da cópia ......... %s  -> ajuste = %.2f x (a cópia também vai ao disco)\n",
        bench::Segundos(cpSync).c_str(), ajuste / cpSync);
    std::printf("  mawk, duas passadas ........ %s  -> ajuste %.2f x mais rápido (meta: 4 x)\n",
                bench::Segundos(mawk).c_str(), mawk / ajuste);
    std::printf("  mesmo resultado que o mawk . %s\n", iguais ? "sim" : "NÃO");
    ::unlink(resultado.saida.c_str());

    const bool linhasIguais = CrLfContraLf(arquivo);
    return iguais && linhasIguais ? 0 : 1;
}
