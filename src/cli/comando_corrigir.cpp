// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli corrigir": the copy of SPED files with their totals right.
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "cli/copias.h"
#include "verificacao/correcao.h"

#include <memory>

namespace tabulon::cli {
namespace {

// The repair's progress on the bar: bytes read of the file's size.
class ObservadorComBarra : public ObservadorCorrecao {
public:
    explicit ObservadorComBarra(BarraDeProgresso& barra) : barra_(barra) {}
    // Forwards the repair's byte counts to the bar unchanged.
    void Pulso(std::size_t feitos, std::size_t total) override { barra_.Mostra(feitos, total); }

private:
    BarraDeProgresso& barra_;
};

struct OpcoesCorrigir {
    std::string saida;
    std::vector<std::string> arquivos;
};

int Corrigir(const OpcoesCorrigir& opcoes, Terminal& terminal) {
    // Each file goes through the lambda with its own bar, and the lambda returns that file's
    // summary line.
    return ProcessaArquivos(opcoes.arquivos, opcoes.saida, terminal,
                            [&](const std::string& arquivo, BarraDeProgresso& barra) {
                                ObservadorComBarra observador(barra);
                                ResultadoCorrecao r;
                                try {
                                    // opcoes.saida is passed both to ProcessaArquivos and to the
                                    // repair itself, which reports the path of the copy in
                                    // r.saida.
                                    r = CorrigeTotaisSped(arquivo, observador, opcoes.saida);
                                } catch (const ErroNaoSped& e) {
                                    throw ErroEntrada(e.what());
                                }
                                // For example "dados.txt -> " + r.saida + ": " followed by
                                // ResumoCorrecao's text, one line per file.
                                return arquivo + " -> " + r.saida + ": " + ResumoCorrecao(r) + "\n";
                            });
}

ExecucaoComando Monta(CLI::App& comando) {
    // Shared ownership keeps the option fields alive for CLI11 to fill and for the returned
    // function to read.
    auto opcoes = std::make_shared<OpcoesCorrigir>();
    AdicionaOpcaoSaida(comando, opcoes->saida);
    comando
        .add_option("ARQUIVO", opcoes->arquivos,
                    "os arquivos SPED cujos totais serão corrigidos; um arquivo sem o bloco 9 "
                    "ganha o bloco inteiro (9001, lista 9900, 9990 e 9999)")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Corrigir(*opcoes, terminal); };
}

const RegistroComando registro(
    "corrigir",
    "grava a cópia \"acertado_\" + nome de arquivos SPED com a lista 9900 e os totais X990, 9990 "
    "e 9999 certos (saída 2 quando um arquivo não pode ser lido ou não é SPED, 1 quando falha)",
    Monta);

} // namespace
} // namespace tabulon::cli
