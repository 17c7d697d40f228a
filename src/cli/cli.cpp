#include "cli/cli.h"

#include "app/arquivos.h"
#include "app/estado.h"
#include "rules/regras.h"

#include <ostream>

namespace tabulon::cli {

namespace {

void Ajuda(std::ostream& saida) {
    saida << PRG_VERSAO << " - visualização e ajuste de arquivos delimitados (SPED)\n"
          << "\n"
          << "Uso: tabulon-cli COMANDO [ARGUMENTOS]\n"
          << "\n"
          << "Comandos:\n"
          << "  traduzir ARQUIVO.aud   mostra a frase de cada ação do arquivo de ajustes\n"
          << "  --version              mostra a versão do programa\n"
          << "  --help                 mostra esta ajuda\n";
}

void UsoIncorreto(std::ostream& erros, const std::string& texto) {
    erros << texto << " Use \"tabulon-cli --help\" para ver os comandos.\n";
}

// Prints the sentence of every rule of a rule file; blank lines are skipped, and a line that is
// not a rule is told on stderr with its number.
int Traduzir(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.size() != 2) {
        UsoIncorreto(erros, "Uso: tabulon-cli traduzir ARQUIVO.aud.");
        return kUsoIncorreto;
    }
    std::string conteudo;
    try {
        conteudo = LeArquivo(argumentos[1]);
    } catch (const Erro& e) {
        erros << e.what() << "\n";
        return kFalha;
    }
    Vocabularios vocabularios;
    PreencheVocabularios(vocabularios);
    int codigo = kSucesso;
    const ListaTextos linhas = LinhasArquivoRegras(conteudo);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (EmBranco(linhas[i])) {
            continue;
        }
        try {
            saida << Traduz(vocabularios, linhas[i]) << "\n";
        } catch (const ErroRegra& e) {
            erros << argumentos[1] << ", linha " << i + 1 << ": não é uma ação. " << e.what()
                  << "\n";
            codigo = kFalha;
        }
    }
    return codigo;
}

} // namespace

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.empty()) {
        UsoIncorreto(erros, "Nenhum comando informado.");
        return kUsoIncorreto;
    }
    const std::string& comando = argumentos[0];
    if (comando == "traduzir") {
        return Traduzir(argumentos, saida, erros);
    }
    const bool versao = comando == "--version" || comando == "-v";
    const bool ajuda = comando == "--help" || comando == "-h";
    if (!versao && !ajuda) {
        UsoIncorreto(erros, "Argumento desconhecido: \"" + comando + "\".");
        return kUsoIncorreto;
    }
    if (argumentos.size() > 1) {
        UsoIncorreto(erros, "Argumento desconhecido: \"" + argumentos[1] + "\" (\"" + comando +
                                "\" não aceita outros argumentos).");
        return kUsoIncorreto;
    }
    if (versao) {
        saida << PRG_VERSAO << "\n";
    } else {
        Ajuda(saida);
    }
    return kSucesso;
}

} // namespace tabulon::cli
