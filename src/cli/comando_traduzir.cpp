// "tabulon-cli traduzir": the sentence of every rule of a rule file.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/comando.h"
#include "rules/regras.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Blank lines are skipped; a line that is not a rule is told on stderr with its number.
int Traduzir(const std::string& arquivo, Terminal& terminal) {
    const std::string conteudo = LeArquivo(arquivo);
    Vocabularios vocabularios;
    PreencheVocabularios(vocabularios);
    int codigo = kSucesso;
    const ListaTextos linhas = LinhasArquivoRegras(conteudo);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (EmBranco(linhas[i])) {
            continue;
        }
        try {
            terminal.saida << Traduz(vocabularios, linhas[i]) << "\n";
        } catch (const ErroRegra& e) {
            terminal.erros << arquivo << ", linha " << i + 1 << ": não é uma ação. " << e.what()
                           << "\n";
            codigo = kFalha;
        }
    }
    return codigo;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto arquivo = std::make_shared<std::string>();
    comando.add_option("ARQUIVO.aud", *arquivo, "o arquivo de ajustes (.aud)")
        ->type_name("")
        ->required();
    return [arquivo](Terminal& terminal) {
        if (!VerificaEntradas({*arquivo}, terminal.erros)) {
            return kFalha;
        }
        return Traduzir(*arquivo, terminal);
    };
}

const RegistroComando registro("traduzir", "mostra a frase de cada ação de um arquivo de ajustes",
                               Monta);

} // namespace
} // namespace tabulon::cli
