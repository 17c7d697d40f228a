// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli atualizar": the layout files update from the command line, with the update
// window's log lines.
#include "base/arquivos.h"
#include "cli/comando.h"
#include "layouts/instalacao.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"

#include <ctime>
#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

std::string Hora() {
    const std::time_t agora = std::time(nullptr);
    char texto[16] = "";
    std::strftime(texto, sizeof texto, "%H:%M:%S", std::localtime(&agora));
    return texto;
}

// Fetches the layout list and every listed layout's files into the user's data folder, each
// log line "hh:mm:ss " + text on the output. Exit 1 when any file was not updated. With
// --quiet, only what went wrong is told.
int Atualizar(Terminal& terminal, const std::string& servidor) {
    const PastasLayout pastas(PastaDadosDoUsuario("Tabulon"), PastaDosLayoutsDoPrograma());
    auto registra = [&terminal](const std::string& texto) {
        if (terminal.silencioso &&
            (texto.starts_with(" Atualização iniciada") || texto.starts_with(" Atualizando "))) {
            return;
        }
        // The update's own lines start with a blank; its error lines do not.
        terminal.saida << Hora() << (texto.starts_with(' ') ? "" : " ") << texto << "\n"
                       << std::flush;
    };
    const ResultadoAtualizacao resultado = AtualizaArquivosLayout(
        pastas, servidor.empty() ? EnderecoServidor() : NormalizaEndereco(servidor), registra);
    if (resultado.fim == FimAtualizacao::ErroNaLista) {
        return kFalha;
    }
    if (!terminal.silencioso || resultado.falhas > 0) {
        registra(" " + TextoFimAtualizacao(resultado.falhas));
    }
    const bool nadaBuscado = resultado.fim != FimAtualizacao::Atualizada;
    return resultado.falhas > 0 || nadaBuscado ? kFalha : kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto servidor = std::make_shared<std::string>();
    comando
        .add_option("--servidor", *servidor,
                    "o endereço do site de onde baixar (padrão: a variável TABULON_SERVIDOR, "
                    "senão o endereço das Configurações do programa, senão " +
                        EnderecoPadrao() + ")")
        ->type_name("ENDEREÇO")
        ->check(
            CLI::Validator([](const std::string& valor) { return ProblemaNoEndereco(valor); }, ""));
    return [servidor](Terminal& terminal) { return Atualizar(terminal, *servidor); };
}

const RegistroComando registro("atualizar", "baixa de novo do site a lista e os arquivos de layout",
                               Monta);

} // namespace
} // namespace tabulon::cli
