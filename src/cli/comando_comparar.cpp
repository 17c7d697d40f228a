// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli comparar ANTES DEPOIS": what was added, removed and changed between two returns,
// record by record and field by field, as text, CSV or JSON.
#include "base/arquivos.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "comparacao/relatorio.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// formato starts as "texto", so the plain-text report is written when --formato is not given.
struct OpcoesComparar {
    std::string formato = "texto";
    std::string antes;
    std::string depois;
};

// The reading and the comparison on one bar: bytes of both files, then the comparison's work.
class ObservadorComBarra : public ObservadorComparacao {
public:
    explicit ObservadorComBarra(BarraDeProgresso& barra) : barra_(barra) {}
    // Passes the counters straight to the bar, narrowed to size_t, and returns true on every
    // pulse.
    bool Pulso(std::uint64_t feitos, std::uint64_t total) override {
        barra_.Mostra(static_cast<std::size_t>(feitos), static_cast<std::size_t>(total));
        return true;
    }

private:
    BarraDeProgresso& barra_;
};

int Comparar(const OpcoesComparar& opcoes, Terminal& terminal) {
    // Both files are checked before the bar is drawn, so a missing or unreadable file ends with
    // exit 2 and no work done.
    if (!VerificaEntradas({opcoes.antes, opcoes.depois}, terminal.erros)) {
        return kUsoIncorreto;
    }
    ResultadoComparacao resultado;
    {
        // The bar's label joins both names, e.g. "a.txt × b.txt".
        BarraDeProgresso barra(terminal.erros, NomeDe(opcoes.antes) + " × " + NomeDe(opcoes.depois),
                               terminal.progresso);
        try {
            ObservadorComBarra observador(barra);
            resultado = ComparaArquivos(opcoes.antes, opcoes.depois, observador);
        } catch (const Erro& e) {
            // The bar is erased before the message so the error line is not written over a
            // half-drawn bar.
            barra.Apaga();
            terminal.erros << e.what() << "\n";
            return kUsoIncorreto; // a file that cannot be read: neither "same" nor "different"
        }
    } // the bar is cleared before the result
    // --formato is limited to texto, csv and json by IsMember, so the final branch serves texto.
    if (opcoes.formato == "csv") {
        EscreveCsv(resultado, terminal.saida);
    } else if (opcoes.formato == "json") {
        EscreveJson(resultado, terminal.saida);
    } else {
        EscreveTexto(resultado, terminal.saida);
    }
    // The summary goes to the error stream, which keeps the standard output for the chosen report
    // format alone.
    EscreveResumo(resultado, terminal.erros);
    // Exit 0 only when Iguais holds; any difference gives 1, so scripts can test the result
    // without reading the report.
    return resultado.Iguais() ? kSucesso : kFalha;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesComparar>();
    comando
        .add_option("--formato", opcoes->formato,
                    "texto: ARQUIVO:LINHA: REGISTRO CAMPO: antes -> depois, uma diferença por "
                    "linha; csv: uma tabela separada por \";\" com cabeçalho; json: um documento "
                    "com os arquivos, os avisos, o resumo por registro, os totais e as "
                    "diferenças")
        ->type_name("texto|csv|json")
        ->check(CLI::IsMember({"texto", "csv", "json"}));
    // ANTES and DEPOIS are positional and required, so CLI11 rejects a call with fewer than two
    // files before Comparar runs.
    comando.add_option("ANTES", opcoes->antes, "o arquivo SPED de antes (o original)")
        ->type_name("")
        ->required();
    comando.add_option("DEPOIS", opcoes->depois, "o arquivo SPED de depois (o retificador)")
        ->type_name("")
        ->required();
    // This footer is shown under the command's --help and documents the key matching, what is left
    // out of the comparison, and the three exit codes.
    comando.footer(
        "Os registros são casados pela chave (0150 pelo COD_PART, C100 pela CHV_NFE, C170\n"
        "pelo NUM_ITEM sob o seu C100...), não pelo número da linha. As quebras de linha,\n"
        "a assinatura digital e as linhas de totais (9900, X990, 9999) não entram na\n"
        "comparação. O resumo (por registro, totais e avisos) vai para a saída de erros.\n"
        "Códigos de saída: 0 quando os dois arquivos têm os mesmos dados; 1 quando\n"
        "diferem; 2 quando um arquivo não pôde ser lido ou para argumentos errados.");
    return [opcoes](Terminal& terminal) { return Comparar(*opcoes, terminal); };
}

const RegistroComando registro(
    "comparar",
    "compara dois arquivos SPED registro a registro: incluídos, removidos e alterados, campo a "
    "campo (saída 1 quando diferem)",
    Monta);

} // namespace
} // namespace tabulon::cli
