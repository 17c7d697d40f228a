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
// log line "hh:mm:ss" + text on the output. Exit 1 when any file was not updated.
int Atualizar(Terminal& terminal) {
    const PastasLayout pastas(PastaDadosDoUsuario("Tabulon"), PastaDosLayoutsDoPrograma());
    auto registra = [&terminal](const std::string& texto) {
        terminal.saida << Hora() << texto << "\n" << std::flush;
    };
    const ResultadoAtualizacao resultado =
        AtualizaArquivosLayout(pastas, EnderecoServidor(), registra);
    if (resultado.fim == FimAtualizacao::ErroNaLista) {
        return kFalha;
    }
    registra(" " + TextoFimAtualizacao(resultado.falhas));
    const bool nadaBuscado = resultado.fim != FimAtualizacao::Atualizada;
    return resultado.falhas > 0 || nadaBuscado ? kFalha : kSucesso;
}

ExecucaoComando Monta(CLI::App&) {
    return [](Terminal& terminal) { return Atualizar(terminal); };
}

const RegistroComando registro("atualizar", "baixa de novo do site a lista e os arquivos de layout",
                               Monta);

} // namespace
} // namespace tabulon::cli
