// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/sinais.h"

#include "plataforma/temporarios.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace tabulon {

namespace {

// Called once per registered path; a failed unlink is ignored because the process ends right
// after.
void Remove(const char* caminho) {
    ::unlink(caminho);
}

extern "C" void AoInterromper(int sinal) {
    ParaCadaTemporario(Remove);
    static const char kMensagem[] = "\nInterrompido; os arquivos temporários foram removidos.\n";
    // The size minus one leaves out the string's terminating zero; the write result is kept only
    // so it is not discarded, since a failed message cannot be reported anywhere.
    [[maybe_unused]] const ssize_t escritos =
        ::write(STDERR_FILENO, kMensagem, sizeof kMensagem - 1);
    ::_exit(128 + sinal);
}

} // namespace

void InstalaLimpezaAoInterromper() {
    for (const int sinal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction atual {};
        // When the current action cannot be queried, the handler is installed anyway; only a
        // signal found set to SIG_IGN is skipped.
        if (::sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction acao {};
        acao.sa_handler = AoInterromper;
        sigemptyset(&acao.sa_mask);
        // While one handler runs, the others wait: the files are removed once.
        sigaddset(&acao.sa_mask, SIGINT);
        sigaddset(&acao.sa_mask, SIGTERM);
        sigaddset(&acao.sa_mask, SIGHUP);
        sigaddset(&acao.sa_mask, SIGQUIT);
        ::sigaction(sinal, &acao, nullptr);
    }
}

} // namespace tabulon
