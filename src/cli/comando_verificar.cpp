// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli verificar": the check of SPED files. Problems are printed as they are found (the
// memory stays flat whatever their number), one per line: text, CSV or JSON.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "verificacao/verificacao.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// An unreadable file, or one that is not a SPED file.
constexpr int kArquivoInvalido = 2;

// Implements "verificar". Each named file is checked in turn by VerificaArquivoSped, with an
// Impressor observer. The Impressor writes every problem to standard output as soon as it is
// found, as text, CSV or one JSON object per line, and drives a progress bar on the error stream.
// After each file a summary line goes to the terminal's Acompanhamento stream. Unreadable and
// non-SPED files raise the invalid flag; errors, or any problem under --estrito, raise the
// problems flag. The exit code is 2, then 1, then 0, in that priority.
struct OpcoesVerificar {
    std::string formato = "texto";
    bool estrito = false;
    std::vector<std::string> arquivos;
};

// A JSON string.
std::string Json(std::string_view valor) {
    std::string texto = "\"";
    for (char c : valor) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            texto += '\\';
            texto += c;
        } else if (b < 0x20) {
            static constexpr char kHex[] = "0123456789abcdef";
            texto += "\\u00";
            // The high nibble, then the low nibble, each turned into a hex digit.
            texto += kHex[b >> 4];
            texto += kHex[b & 0xF];
        } else {
            texto += c;
        }
    }
    return texto + "\"";
}

// Prints each problem as the check finds it, wiping the progress bar first, and draws the
// bar on the pulses.
class Impressor : public ObservadorVerificacao {
public:
    // Only references are stored to the file name and to opcoes.formato, so both must outlive the
    // printer; in Verificar they are the loop variable and the options.
    Impressor(const std::string& arquivo, const OpcoesVerificar& opcoes, Terminal& terminal,
              BarraDeProgresso& barra)
        : arquivo_(arquivo), formato_(opcoes.formato), terminal_(terminal), barra_(barra) {}

    bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) override {
        (void)linhas;
        barra_.Mostra(feitos, total);
        return true;
    }
    // Returning true asks the check to deliver each problem through Achado.
    bool RecebeProblemas() const override { return true; }
    void Achado(const Problema& p) override {
        // The bar is wiped before each line so that a problem never shares a line with the bar.
        barra_.Apaga();
        std::ostream& s = terminal_.saida;
        const std::string_view gravidade = NomeGravidade(p.gravidade);
        if (formato_ == "csv") {
            // The column order must match the header written once in Verificar.
            s << CelulaCsv(arquivo_) << ';' << p.linha << ';' << gravidade << ';'
              << CelulaCsv(p.regra) << ';' << CelulaCsv(p.registro) << ';'
              << CelulaCsv(DescreveCampo(p)) << ';' << NomeTipo(p.tipo) << ';'
              << CelulaCsv(p.mensagem) << '\n';
        } else if (formato_ == "json") {
            s << "{\"arquivo\":" << Json(arquivo_) << ",\"linha\":" << p.linha
              << ",\"gravidade\":" << Json(gravidade) << ",\"regra\":" << Json(p.regra)
              << ",\"registro\":" << Json(p.registro) << ",\"campo\":";
            // A field number of 0 or below is written as JSON null.
            if (p.campo > 0) {
                s << p.campo;
            } else {
                s << "null";
            }
            s << ",\"nome_campo\":" << Json(p.nomeCampo) << ",\"tipo\":" << Json(NomeTipo(p.tipo))
              << ",\"mensagem\":" << Json(p.mensagem) << "}\n";
        } else {
            // The text form is "arquivo:linha: gravidade REGISTRO CAMPO: mensagem"; the space
            // before the location is dropped when it is empty.
            const std::string onde = RegistroECampo(p);
            s << arquivo_ << ':' << p.linha << ": " << gravidade << (onde.empty() ? "" : " ")
              << onde << ": " << p.mensagem << '\n';
        }
    }

private:
    const std::string& arquivo_;
    const std::string& formato_;
    Terminal& terminal_;
    BarraDeProgresso& barra_;
};

int Verificar(const OpcoesVerificar& opcoes, Terminal& terminal) {
    // The CSV header is written once, before any file, so the rows of several files form one
    // table.
    if (opcoes.formato == "csv") {
        terminal.saida << "Arquivo;Linha;Gravidade;Regra;Registro;Campo;Tipo;Mensagem\n";
    }
    OpcoesVerificacao limites;
    limites.maxProblemas = 0; // printed as found, none kept
    bool invalido = false;
    bool problemas = false;
    for (const std::string& arquivo : opcoes.arquivos) {
        // A file that cannot be read is told and skipped; the others are still checked.
        if (!VerificaEntradas({arquivo}, terminal.erros)) {
            invalido = true;
            continue;
        }
        ResultadoVerificacao r;
        {
            BarraDeProgresso barra(terminal.erros, NomeDe(arquivo), terminal.progresso);
            // An Erro thrown by the check wipes the bar, prints the message, marks the run invalid
            // and skips this file's summary.
            try {
                Impressor impressor(arquivo, opcoes, terminal, barra);
                r = VerificaArquivoSped(terminal.Caminho(arquivo), impressor, limites);
            } catch (const Erro& e) {
                barra.Apaga();
                terminal.erros << e.what() << "\n";
                invalido = true;
                continue;
            }
        } // the bar is cleared before the summary
        std::ostream& resumo = terminal.Acompanhamento();
        resumo << arquivo << ": " << ResumoVerificacao(r);
        if (!r.leiaute.empty()) {
            resumo << " (leiaute " << r.leiaute << ")";
        }
        for (const std::string& aviso : r.avisos) {
            resumo << "; " << aviso;
        }
        resumo << "\n";
        // A check that found no file type counts as invalid, even if it reported no problems.
        if (r.tipoArquivo.empty()) {
            invalido = true; // not a SPED file
        } else if (r.TotalErros() > 0 || (opcoes.estrito && r.totalProblemas > 0)) {
            problemas = true;
        }
    }
    // For example, one non-SPED file and one file with errors exit with 2; errors alone give 1.
    return invalido ? kArquivoInvalido : problemas ? kFalha : kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesVerificar>();
    comando
        .add_option("--formato", opcoes->formato,
                    "texto: ARQUIVO:LINHA: erro|aviso REGISTRO CAMPO: mensagem, um problema por "
                    "linha; csv: uma tabela separada por \";\" com cabeçalho, com a gravidade e a "
                    "regra; json: um objeto por linha para cada problema")
        ->type_name("texto|csv|json")
        ->check(CLI::IsMember({"texto", "csv", "json"}));
    // With --estrito, warnings count in the exit code as well as errors.
    comando.add_flag("--estrito", opcoes->estrito,
                     "os avisos também contam como erros no código de saída");
    comando
        .add_option("ARQUIVO", opcoes->arquivos,
                    "os arquivos SPED a verificar (\"-\": a entrada padrão)")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Verificar(*opcoes, terminal); };
}

const RegistroComando registro(
    "verificar",
    "verifica a estrutura, os campos, os totais e, no SPED Fiscal, as regras de conteúdo do "
    "guia (somas, códigos, chaves, apuração); os problemas saem à medida que são achados. "
    "Saída 0 sem erros (só avisos), 1 quando algum arquivo tem erro, 2 quando um arquivo não "
    "pôde ser lido ou não é um arquivo SPED",
    Monta);

} // namespace
} // namespace tabulon::cli
