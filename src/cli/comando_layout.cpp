// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli layout": the documentation page (HTML) of a local layout, or of the built-in one.
#include "cli/comando.h"
#include "cli/opcoes_leitura.h"
#include "layouts/cargadados.h"
#include "layouts/documentacao.h"
#include "layouts/tabelas.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

int Layout(const std::string& chave, Terminal& terminal) {
    auto tabelas = std::make_unique<TabelasLayout>();
    if (chave.empty()) {
        CarregaLayout(*tabelas);
    } else {
        CarregaLayoutLocal(*tabelas, chave, terminal.erros);
    }
    for (const std::string& linha : PaginaDocumentacao(*tabelas)) {
        terminal.saida << linha << "\n";
    }
    return kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto chave = std::make_shared<std::string>();
    comando
        .add_option("CHAVE", *chave,
                    "a chave de um layout da pasta do programa, como sped_fiscal (padrão: o "
                    "layout SPED Fiscal embutido)")
        ->type_name("");
    return [chave](Terminal& terminal) { return Layout(*chave, terminal); };
}

const RegistroComando registro("layout", "mostra a documentação de um layout como página HTML",
                               Monta);

} // namespace
} // namespace tabulon::cli
