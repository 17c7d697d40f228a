#include "cli/cli.h"

#include <iostream>
#include "plataforma/sistema.h"

int main(int argc, char** argv) {
    std::vector<std::string> argumentos(argv + 1, argv + argc);
    return tabulon::cli::Executa(argumentos, std::cout, std::cerr, tabulon::ErroPadraoEhTerminal());
}
