// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the command line: the input's lines are the arguments of tabulon-cli, run in
// a scratch folder that holds a few files to work on (a SPED return, a rule file, a text file).
// Any arguments must end in an exit code of the tool, with the message of a failure in
// Portuguese, never in a crash or an exception out of it. Arguments never leave the folder:
// "/", "\" and ".." are taken out of them, and the network goes to a closed local port.
#include "apoio.h"
#include "cli/cli.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tabulon;

namespace {

namespace fs = std::filesystem;

const char* const kSped =
    "|0000|017|0|01012023|31012023|EMPRESA|11222333000181||SP|1|3550308|||A|1|\r\n"
    "|0001|0|\r\n|0990|3|\r\n|C001|0|\r\n|C100|0|1|F001|55|00|1|123|\r\n"
    "|C990|3|\r\n|9001|0|\r\n|9900|0000|1|\r\n|9900|0001|1|\r\n"
    "|9900|0990|1|\r\n|9900|C001|1|\r\n|9900|C100|2|\r\n|9900|9900|7|\r\n"
    "|9990|9|\r\n|9999|15|\r\n";

void PreparaPasta() {
    const fs::path& pasta = fuzz::PastaTemporaria();
    for (const auto& e : fs::directory_iterator(pasta)) {
        fs::remove_all(e.path());
    }
    std::ofstream(pasta / "s.txt", std::ios::binary) << kSped;
    std::ofstream(pasta / "r.aud", std::ios::binary)
        << "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;"
           "0;"
           "0;2;;\r\n";
    std::ofstream(pasta / "t.txt", std::ios::binary) << "A;B\r\n1;2\r\n";
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path& pasta = fuzz::PastaTemporaria();
    fs::create_directories(pasta / "dados");
    fs::current_path(pasta);
    ::setenv("TABULON_SERVIDOR", "http://127.0.0.1:9", 1);
    ::setenv("XDG_DATA_HOME", (pasta / "dados").c_str(), 1);
    ::setenv("HOME", pasta.c_str(), 1);
    // A command that reads standard input finds it empty.
    if (std::freopen("/dev/null", "r", stdin) == nullptr) {
        fuzz::Falha("sem /dev/null");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes = fuzz::Bytes(dados, tamanho);
    std::vector<std::string> argumentos;
    std::size_t inicio = 0;
    while (inicio <= bytes.size() && argumentos.size() < 24) {
        const std::size_t fim =
            std::min(bytes.find_first_of(std::string_view("\n\0", 2), inicio), bytes.size());
        std::string argumento(bytes.substr(inicio, std::min<std::size_t>(fim - inicio, 256)));
        for (char& c : argumento) {
            if (c == '/' || c == '\\') {
                c = '_';
            }
        }
        if (argumento.find("..") != std::string::npos) {
            argumento = "x";
        }
        argumentos.push_back(std::move(argumento));
        inicio = fim + 1;
    }
    PreparaPasta();
    std::ostringstream saida;
    std::ostringstream erros;
    const int codigo = cli::Executa(argumentos, saida, erros);
    if (codigo < 0 || codigo > 2) {
        fuzz::Falha("código de saída " + std::to_string(codigo));
    }
    if (codigo != 0 && erros.str().empty()) {
        fuzz::Falha("falhou sem dizer por quê");
    }
    if (erros.str().find("Erro inesperado") != std::string::npos) {
        fuzz::Falha("exceção que nenhum comando tratou: " + erros.str());
    }
    return 0;
}
