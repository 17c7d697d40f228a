// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli traduzir": the sentence of every rule of a rule file.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/comando.h"
#include "rules/regras.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Read as the window and "ajustar" read rule files: blank lines are skipped, a line that is not
// a rule is told on stderr naming the file line.
int Traduzir(const std::string& arquivo, Terminal& terminal) {
    Vocabularios vocabularios;
    PreencheVocabularios(vocabularios);
    const ArquivoRegras lido = LeArquivoRegras(LeArquivo(arquivo), arquivo, vocabularios);
    for (const RegraDoArquivo& r : lido.regras) {
        terminal.saida << Traduz(vocabularios, r.regra) << "\n";
    }
    for (const std::string& erro : lido.erros) {
        terminal.erros << erro << "\n";
    }
    return lido.erros.empty() ? kSucesso : kFalha;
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
