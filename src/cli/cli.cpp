#include "cli/cli.h"

#include "app/estado.h"

#include <ostream>

namespace tabulon::cli {

namespace {

void Ajuda(std::ostream& saida) {
    saida << PRG_VERSAO << " - visualização e ajuste de arquivos delimitados (SPED)\n"
          << "\n"
          << "Uso: tabulon-cli OPÇÃO\n"
          << "\n"
          << "Opções:\n"
          << "  --version   mostra a versão do programa\n"
          << "  --help      mostra esta ajuda\n";
}

} // namespace

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.empty()) {
        erros << "Nenhum comando informado. Use \"tabulon-cli --help\" para ver os comandos.\n";
        return kUsoIncorreto;
    }
    const std::string& comando = argumentos[0];
    const bool opcaoSimples =
        comando == "--version" || comando == "-v" || comando == "--help" || comando == "-h";
    if (opcaoSimples && argumentos.size() > 1) {
        erros << "Argumento desconhecido: \"" << argumentos[1] << "\" (\"" << comando
              << "\" não aceita outros argumentos). Use \"tabulon-cli --help\" para ver os "
                 "comandos.\n";
        return kUsoIncorreto;
    }
    if (comando == "--version" || comando == "-v") {
        saida << PRG_VERSAO << "\n";
        return kSucesso;
    }
    if (comando == "--help" || comando == "-h") {
        Ajuda(saida);
        return kSucesso;
    }
    erros << "Argumento desconhecido: \"" << comando
          << "\". Use \"tabulon-cli --help\" para ver os comandos.\n";
    return kUsoIncorreto;
}

} // namespace tabulon::cli
