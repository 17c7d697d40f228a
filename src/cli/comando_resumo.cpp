// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli resumo": the apuração of a SPED Fiscal file (the C190 totals by CST, CFOP and
// rate; E110 as declared beside E110 as recomputed from the documents), as text or exported as
// the record tabs are (CSV or XLSX).
#include "base/arquivos.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "plataforma/relogio.h"
#include "verificacao/resumo_apuracao.h"

#include <ctime>
#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Implements "resumo". It checks that the input can be read, then runs ApuraArquivoSped with a
// progress bar, which yields the apuração summary and a check result. A file whose detected type
// is not "EFD ICMS/IPI" is refused with exit 2. Otherwise the tables from TabelasApuracao are
// printed as text, or, with --pasta, written by ExportaApuracao as CSV or xlsx. In both cases a
// one-line tally of the problems the check found goes to the error stream, and the exit is
// kSucesso unless the export fails.
struct OpcoesResumo {
    std::string arquivo;
    std::string pasta;
    std::string formato = "csv";
    bool unico = false;
};

class ObservadorResumo : public ObservadorVerificacao {
public:
    explicit ObservadorResumo(BarraDeProgresso& barra) : barra_(barra) {}
    // The line count is ignored; the bar is redrawn from documents done and total, and every pulse
    // returns true.
    bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) override {
        (void)linhas;
        barra_.Mostra(feitos, total);
        return true;
    }

private:
    BarraDeProgresso& barra_;
};

int Resumo(const OpcoesResumo& opcoes, Terminal& terminal) {
    if (!VerificaEntradas({opcoes.arquivo}, terminal.erros)) {
        // A file that cannot be read exits with 2, the same code as a non-SPED file.
        return 2;
    }
    ResultadoVerificacao r;
    ResumoApuracao resumo;
    {
        BarraDeProgresso barra(terminal.erros, NomeDe(opcoes.arquivo), terminal.progresso);
        ObservadorResumo observador(barra);
        resumo = ApuraArquivoSped(opcoes.arquivo, observador, r);
    }
    // An empty type means the file was not recognised as SPED; any other type is named in the
    // refusal.
    if (r.tipoArquivo != "EFD ICMS/IPI") {
        terminal.erros << opcoes.arquivo << ": "
                       << (r.tipoArquivo.empty() ? std::string("não é um arquivo SPED")
                                                 : "arquivo " + r.tipoArquivo)
                       << "; o resumo da apuração é do SPED Fiscal (EFD ICMS/IPI)\n";
        return 2;
    }
    const std::vector<TabelaApuracao> tabelas = TabelasApuracao(resumo);
    if (opcoes.pasta.empty()) {
        terminal.saida << TextoApuracao(tabelas);
    } else {
        PreparaPastaExportacao(opcoes.pasta);
        // A trailing '/' is added so that returned file names can be appended to the folder.
        const std::string destino = opcoes.pasta.ends_with('/') ? opcoes.pasta : opcoes.pasta + "/";
        ObservadorExportacao observador;
        try {
            const ResultadoExportacao feito =
                ExportaApuracao(tabelas, destino, opcoes.formato == "xlsx", opcoes.unico,
                                HoraLocal(std::time(nullptr)), observador);
            for (const std::string& nome : feito.arquivos) {
                terminal.saida << destino << nome << "\n";
            }
        } catch (const ErroExportacao& e) {
            terminal.erros << e.motivo << "\n";
            return kFalha;
        }
    }
    terminal.erros << opcoes.arquivo << ": ";
    if (r.totalProblemas == 0) {
        terminal.erros << "a verificação não achou problemas\n";
    } else {
        // Singular or plural is chosen per count. For example, 3 problems with 1 error and 2
        // warnings prints "3 problemas (1 erro, 2 avisos)".
        terminal.erros << "a verificação achou " << r.totalProblemas
                       << (r.totalProblemas == 1 ? " problema" : " problemas") << " ("
                       << r.TotalErros() << (r.TotalErros() == 1 ? " erro, " : " erros, ")
                       << r.totalAvisos << (r.totalAvisos == 1 ? " aviso" : " avisos")
                       << "): \"tabulon-cli verificar\" os mostra\n";
    }
    return kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesResumo>();
    comando
        .add_option("-o,--pasta", opcoes->pasta,
                    "grava as tabelas nesta pasta (criada se não existir), como a exportação dos "
                    "registros, em vez de mostrá-las")
        ->type_name("PASTA");
    comando
        .add_option("--formato", opcoes->formato,
                    "com --pasta: csv, texto separado por \";\" (padrão); xlsx, planilha Excel")
        ->type_name("csv|xlsx")
        ->check(CLI::IsMember({"csv", "xlsx"}));
    // Only meaningful with --pasta: one file for both tables instead of one per table.
    comando.add_flag("--unico", opcoes->unico,
                     "com --pasta: as duas tabelas num único arquivo em vez de um por tabela");
    comando.add_option("ARQUIVO", opcoes->arquivo, "o arquivo SPED Fiscal")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Resumo(*opcoes, terminal); };
}

const RegistroComando registro(
    "resumo",
    "mostra a apuração de um arquivo SPED Fiscal: os totais dos C190 por CST, CFOP e alíquota, "
    "das entradas e das saídas, e o E110 declarado ao lado do calculado dos documentos, campo "
    "a campo, com as diferenças marcadas (ou grava essas tabelas em CSV ou Excel)",
    Monta);

} // namespace
} // namespace tabulon::cli
