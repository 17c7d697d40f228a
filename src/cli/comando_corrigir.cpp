// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli corrigir": the copy of SPED files with their totals right.
#include "base/arquivos.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "verificacao/correcao.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// The repair's progress on the bar: bytes read of the file's size.
class ObservadorComBarra : public ObservadorCorrecao {
public:
    explicit ObservadorComBarra(BarraDeProgresso& barra) : barra_(barra) {}
    void Pulso(std::size_t feitos, std::size_t total) override { barra_.Mostra(feitos, total); }

private:
    BarraDeProgresso& barra_;
};

int Corrigir(const std::vector<std::string>& arquivos, Terminal& terminal) {
    if (!VerificaEntradas(arquivos, terminal.erros)) {
        return kFalha;
    }
    int codigo = kSucesso;
    for (const std::string& arquivo : arquivos) {
        BarraDeProgresso barra(terminal.erros, NomeDe(arquivo), terminal.progresso);
        try {
            ObservadorComBarra observador(barra);
            const ResultadoCorrecao r = CorrigeTotaisSped(arquivo, observador);
            barra.Apaga();
            terminal.saida << arquivo << " -> " << r.saida << ": " << ResumoCorrecao(r) << "\n";
        } catch (const Erro& e) {
            barra.Apaga();
            terminal.erros << e.what() << "\n";
            codigo = kFalha;
        }
    }
    return codigo;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto arquivos = std::make_shared<std::vector<std::string>>();
    comando.add_option("ARQUIVO", *arquivos, "os arquivos SPED cujos totais serão corrigidos")
        ->type_name("")
        ->required();
    return [arquivos](Terminal& terminal) { return Corrigir(*arquivos, terminal); };
}

const RegistroComando registro(
    "corrigir",
    "grava a cópia \"acertado_\" + nome de arquivos SPED com a lista 9900 e os totais X990, 9990 "
    "e 9999 certos",
    Monta);

} // namespace
} // namespace tabulon::cli
