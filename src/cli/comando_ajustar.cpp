// "tabulon-cli ajustar": runs the rules of a rule file over data files, as "Processar" does,
// writing an adjusted copy ("acertado_" + name) of each next to it.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "cli/opcoes_leitura.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

struct OpcoesAjustar {
    std::string regras;
    OpcoesLeitura leitura;
    std::vector<std::string> arquivos;
};

// The rules of the rule file, blank lines skipped; a rule file that cannot be used is a wrong
// argument.
std::vector<RegraCompilada> LeRegras(const std::string& arquivo) {
    std::vector<RegraCompilada> regras;
    try {
        ListaTextos linhas;
        for (const std::string& l : LinhasArquivoRegras(LeArquivo(arquivo))) {
            if (!EmBranco(l)) {
                linhas.push_back(l);
            }
        }
        regras = CompilaRegras(linhas);
    } catch (const Erro& e) {
        throw ErroUso(e.what());
    }
    if (regras.empty()) {
        throw ErroUso("O arquivo de ajustes \"" + arquivo + "\" não tem nenhuma ação.");
    }
    return regras;
}

int Ajustar(const OpcoesAjustar& opcoes, Terminal& terminal) {
    const Leitura leitura = ResolveLeitura(opcoes.leitura);
    const std::vector<RegraCompilada> regras = LeRegras(opcoes.regras);
    if (!VerificaEntradas(opcoes.arquivos, terminal.erros)) {
        return kFalha;
    }
    ConfiguracaoLote config;
    config.delimitador = leitura.delimitador;
    config.colunaRegistro = ColunaRegistro(leitura.coluna, leitura.ignora);
    for (const std::string& arquivo : opcoes.arquivos) {
        BarraDeProgresso barra(terminal.erros, NomeDe(arquivo), terminal.progresso);
        ResultadoLote r;
        try {
            r = ProcessaArquivo(arquivo, regras, config, barra);
        } catch (...) {
            barra.Apaga();
            throw;
        }
        barra.Apaga();
        terminal.saida << arquivo << ": " << r.linhas << " linhas, " << r.acertos
                       << " linhas acertadas -> " << r.saida << "\n";
    }
    return kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesAjustar>();
    comando.add_option("-r,--regras", opcoes->regras, "o arquivo de ajustes (.aud) a aplicar")
        ->type_name("REGRAS.aud")
        ->required();
    AdicionaOpcoesLeitura(comando, opcoes->leitura);
    comando
        .add_option("ARQUIVO", opcoes->arquivos,
                    "os arquivos de dados; a cópia ajustada de cada um é gravada ao lado dele "
                    "como \"acertado_\" + nome, e o arquivo nunca é alterado")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Ajustar(*opcoes, terminal); };
}

const RegistroComando
    registro("ajustar", "aplica as ações de um arquivo de ajustes a cada arquivo de dados", Monta);

} // namespace
} // namespace tabulon::cli
