// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli ajustar": runs the rules of a rule file over data files, as "Processar" does,
// writing an adjusted copy ("acertado_" + name) of each next to it.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "cli/copias.h"
#include "cli/opcoes_leitura.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Filled by CLI11 in Monta and read only afterwards by Ajustar; `regras` and `sugeridas` are to be
// used one at a time, which LeRegras enforces.
struct OpcoesAjustar {
    std::string regras;
    bool sugeridas = false;
    OpcoesLeitura leitura;
    std::string saida;
    std::vector<std::string> arquivos;
};

// The rules of the rule file (read as the window reads it), or the SPED suggested rules; a rule
// file that cannot be used is a wrong argument.
std::vector<RegraCompilada> LeRegras(const OpcoesAjustar& opcoes) {
    // The --sugeridas flag is checked first, so giving both options is reported as a conflict
    // before any file is read; giving neither reaches the second message below.
    if (opcoes.sugeridas) {
        if (!opcoes.regras.empty()) {
            throw ErroUso("Use --regras ou --sugeridas, não os dois.");
        }
        return CompilaRegras(RegrasSugeridasSped());
    }
    if (opcoes.regras.empty()) {
        throw ErroUso("Informe o arquivo de ajustes (--regras) ou use --sugeridas.");
    }
    const std::string& arquivo = opcoes.regras;
    Vocabularios vocabularios;
    PreencheVocabularios(vocabularios);
    ListaTextos linhas;
    try {
        // Only the first problem in the rule file is reported, as the one-line usage error.
        const ArquivoRegras lido = LeArquivoRegras(LeArquivo(arquivo), arquivo, vocabularios);
        if (!lido.erros.empty()) {
            throw ErroUso(lido.erros[0]);
        }
        for (const RegraDoArquivo& r : lido.regras) {
            linhas.push_back(r.regra);
        }
    } catch (const ErroUso&) {
        throw;
    } catch (const Erro& e) {
        throw ErroUso(e.what());
    }
    // A rule file that parses but holds no rules is refused too, since there would be no action to
    // apply.
    if (linhas.empty()) {
        throw ErroUso("O arquivo de ajustes \"" + arquivo + "\" não tem nenhuma ação.");
    }
    return CompilaRegras(linhas);
}

int Ajustar(const OpcoesAjustar& opcoes, Terminal& terminal) {
    const Leitura leitura = ResolveLeitura(opcoes.leitura);
    // The rules are compiled once, and the lambda below captures them by reference, so every data
    // file is processed with the same compiled list.
    const std::vector<RegraCompilada> regras = LeRegras(opcoes);
    ConfiguracaoLote config;
    config.delimitador = leitura.delimitador;
    config.colunaRegistro = ColunaRegistro(leitura.coluna, leitura.ignora);
    config.saida = opcoes.saida;
    return ProcessaArquivos(opcoes.arquivos, opcoes.saida, terminal,
                            [&](const std::string& arquivo, BarraDeProgresso& barra) {
                                const ResultadoLote r =
                                    ProcessaArquivo(arquivo, regras, config, barra);
                                // One summary line per file: with r.linhas 120, r.acertos 8 and
                                // r.alteradas 5 it reads "dados.txt: 120 linhas, 8 atendem às
                                // ações, 5 linhas alteradas -> " followed by r.saida; each note
                                // from NotasLote then adds its own line with the same file prefix.
                                std::string texto = arquivo + ": " + std::to_string(r.linhas) +
                                                    " linhas, " + std::to_string(r.acertos) +
                                                    " atendem às ações, " +
                                                    std::to_string(r.alteradas) +
                                                    " linhas alteradas -> " + r.saida + "\n";
                                for (const std::string& nota : NotasLote(r)) {
                                    texto += arquivo + ": " + nota + "\n";
                                }
                                return texto;
                            });
}

ExecucaoComando Monta(CLI::App& comando) {
    // The options live in a shared_ptr because CLI11 writes into these fields when the arguments
    // are parsed, after Monta returns; the returned function keeps them alive.
    auto opcoes = std::make_shared<OpcoesAjustar>();
    comando.add_option("-r,--regras", opcoes->regras, "o arquivo de ajustes (.aud) a aplicar")
        ->type_name("REGRAS.aud");
    comando.add_flag("--sugeridas", opcoes->sugeridas,
                     "aplica as ações sugeridas para os totais do SPED (linhas de cada bloco, de "
                     "cada registro no 9900 e do arquivo no 9999), sem arquivo de ajustes");
    AdicionaOpcoesLeitura(comando, opcoes->leitura);
    AdicionaOpcaoSaida(comando, opcoes->saida);
    comando
        .add_option("ARQUIVO", opcoes->arquivos,
                    "os arquivos de dados; a cópia ajustada de cada um é gravada ao lado dele "
                    "como \"acertado_\" + nome, e o arquivo nunca é alterado")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Ajustar(*opcoes, terminal); };
}

// Registration happens when this static object is constructed; the anonymous namespace lets every
// command file use the same names Monta and registro.
const RegistroComando
    registro("ajustar", "aplica as ações de um arquivo de ajustes a cada arquivo de dados", Monta);

} // namespace
} // namespace tabulon::cli
