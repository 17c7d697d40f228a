// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "plataforma/sinais.h"
#include "plataforma/sistema.h"

#include <iostream>

// Installs the cleanup that runs on interruption, then runs the command line without the program
// name on the standard streams and returns its exit status.
int main(int argc, char** argv) {
    tabulon::InstalaLimpezaAoInterromper();
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    return tabulon::cli::Executa(argumentos, std::cout, std::cerr, tabulon::ErroPadraoEhTerminal());
}
