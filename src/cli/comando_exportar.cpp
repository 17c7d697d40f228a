// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli exportar": loads a data file into record tabs as the window does and writes them
// as CSV (the ";" one or the standard one), Excel workbooks or a SQLite database, as the export
// dialog does, with the parent fields asked for.
#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "cli/opcoes_leitura.h"
#include "export/colunas.h"
#include "export/csv.h"
#include "export/exportador.h"
#include "layouts/cargadados.h"
#include "layouts/leiautes_sped.h"
#include "plataforma/relogio.h"
#include "registros/abas.h"
#include "registros/carga.h"
#include "registros/estado.h"
#include "registros/vinculos.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Implements the "exportar" subcommand. Monta binds the command-line options into a shared
// OpcoesExportar and returns a closure that calls Exportar. Exportar first checks the option
// combinations: Formato picks the format, then exactly one destination must be given (a folder, a
// database or --saida). It then loads the layout tables and the data file into record tabs and
// keeps the visible tabs whose codes --registros asks for. A single tab can go to
// ExportaUmRegistro; otherwise all the kept tabs go to Exporta, with the bar drawn through
// ProgressoExportacao. Written paths go to standard output and failures to the error stream.
struct OpcoesExportar {
    OpcoesLeitura leitura;
    std::string layout;
    std::string pasta;
    std::string saida; // "--saida": one record's CSV into this file, "-" the standard output
    // Comma-separated record codes, compared with CodigoParaExportacao of each tab caption; empty
    // means every visible tab.
    std::string registros;
    bool unico = false;
    std::string formato = "csv";
    // Only valid with formato "csv"; Formato throws ErroUso on any other combination.
    bool csvPadrao = false;
    // Each entry is parsed by LeCamposDoPai in Exportar; the option can be repeated.
    std::vector<std::string> comPai;
    // A database path: it forces the Sqlite format, and its folder (PastaDe) becomes the
    // destination.
    std::string acrescentar;
    // "-" stands for standard input, which is why the same-file check in ExportaUmRegistro is
    // skipped for it.
    std::string arquivo;
};

// Precedence: a database to add to, or formato "sqlite", gives Sqlite; then --csv-padrao gives
// CsvPadrao; then "xlsx" gives Xlsx, and anything else Csv. For example, --acrescentar b.db with
// the default "csv" passes the check below and returns Sqlite, while adding --formato xlsx throws
// ErroUso.
FormatoExportacao Formato(const OpcoesExportar& opcoes) {
    if (!opcoes.acrescentar.empty() || opcoes.formato == "sqlite") {
        if (opcoes.formato != "csv" && opcoes.formato != "sqlite") {
            throw ErroUso("--acrescentar grava num banco SQLite: não vale com --formato " +
                          opcoes.formato + ".");
        }
        if (opcoes.csvPadrao) {
            throw ErroUso("--csv-padrao vale só para o formato csv.");
        }
        return FormatoExportacao::Sqlite;
    }
    if (opcoes.csvPadrao) {
        if (opcoes.formato != "csv") {
            throw ErroUso("--csv-padrao vale só para o formato csv.");
        }
        return FormatoExportacao::CsvPadrao;
    }
    return opcoes.formato == "xlsx" ? FormatoExportacao::Xlsx : FormatoExportacao::Csv;
}

// Export progress as a bar on stderr.
class ProgressoExportacao : public ObservadorExportacao {
public:
    explicit ProgressoExportacao(BarraDeProgresso& barra) : barra_(barra) {}
    // Copies each (done, total) pulse into a ProgressoLote's linha and total for the bar, and
    // returns true on every pulse.
    bool Progresso(std::size_t feitas, std::size_t total) override {
        ProgressoLote p;
        p.linha = feitas;
        p.total = total;
        barra_.Progresso(p);
        return true;
    }

private:
    BarraDeProgresso& barra_;
};

// "--saida": the CSV block of the one record to export, into a file (whole or not at all) or
// onto the standard output.
int ExportaUmRegistro(const std::vector<AbaParaExportar>& exportar, const OpcoesExportar& opcoes,
                      Terminal& terminal) {
    // After the --registros filter, exactly one tab must remain; zero or several is a usage error
    // that states the count.
    if (exportar.size() != 1) {
        throw ErroUso("--saida grava um único registro, e o arquivo tem " +
                      std::to_string(exportar.size()) + ": escolha um com --registros.");
    }
    const AbaParaExportar& aba = exportar.front();
    const std::string codigo = CodigoParaExportacao(aba.legenda);
    // The "-" target streams the block through the binary output; the result reads the stream
    // state after the flush, so a failed write gives kFalha.
    if (opcoes.saida == "-") {
        std::ostream& saida = terminal.SaidaBinaria();
        EscreveBloco(*aba.grade, codigo, [&saida](std::string_view texto) {
            saida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
        });
        saida.flush();
        return saida ? kSucesso : kFalha;
    }
    // Refuses to write over the data file itself. This cannot be checked when the data came from
    // standard input.
    if (opcoes.arquivo != "-" && MesmoArquivo(opcoes.saida, opcoes.arquivo)) {
        throw ErroUso("--saida não pode ser o próprio arquivo de dados (\"" + opcoes.arquivo +
                      "\").");
    }
    // The block goes through the atomic writer and is committed only by Conclui; the path is
    // echoed on standard output after that.
    GravadorAtomico gravador(opcoes.saida);
    EscreveBloco(*aba.grade, codigo,
                 [&gravador](std::string_view texto) { gravador.Escreve(texto); });
    gravador.Conclui();
    terminal.saida << opcoes.saida << "\n";
    return kSucesso;
}

// Order matters: all usage errors are raised before anything is loaded, and nothing is written
// until every requested record is confirmed present.
int Exportar(const OpcoesExportar& opcoes, Terminal& terminal) {
    const FormatoExportacao formato = Formato(opcoes);
    // One destination: a folder, a database to add to, or one record's CSV.
    const bool paraPasta = !opcoes.pasta.empty() || !opcoes.acrescentar.empty();
    // XOR of destinations: both false (no -o, --acrescentar or --saida) asks for one, and both
    // true (-o plus --saida) refuses both. --acrescentar counts as a folder destination.
    if (paraPasta == !opcoes.saida.empty()) {
        throw ErroUso(!paraPasta ? "Informe a pasta (-o) ou o arquivo (--saida)."
                                 : "Use -o ou --saida, não os dois.");
    }
    // This tests the raw options, so --saida with --formato sqlite passes Formato but is refused
    // here.
    if (!opcoes.saida.empty() && (opcoes.formato != "csv" || opcoes.csvPadrao)) {
        throw ErroUso("--saida grava só CSV; para planilhas, use -o PASTA.");
    }
    std::vector<CamposDoPai> comPai;
    for (const std::string& texto : opcoes.comPai) {
        try {
            comPai.push_back(LeCamposDoPai(texto));
        } catch (const ErroArquivo& e) {
            // LeCamposDoPai's file errors are rethrown as ErroUso, so a malformed --com-pai is
            // reported as misuse before any loading.
            throw ErroUso(e.what());
        }
    }
    const Leitura leitura = ResolveLeitura(opcoes.leitura);
    const ListaTextos registros =
        opcoes.registros.empty() ? ListaTextos{} : Explode(opcoes.registros, ",");

    auto estado = std::make_unique<EstadoPrograma>();
    // The built-in layout is loaded first, then an optional local layout on top of it, with its
    // messages sent to the error stream.
    CarregaLayout(estado->tabelas);
    if (!opcoes.layout.empty()) {
        CarregaLayoutLocal(estado->tabelas, opcoes.layout, terminal.erros);
    }
    if (!VerificaEntradas({opcoes.arquivo}, terminal.erros)) {
        return kFalha;
    }
    auto abas = std::make_unique<AbasRegistro>();
    abas->PreparaGrades();
    ConfiguracaoCarga config;
    config.arquivo = terminal.Caminho(opcoes.arquivo);
    config.delimitador = leitura.delimitador;
    config.colunaRegistros = leitura.coluna;
    // Field reading starts at index 1 when leitura.ignora is set.
    config.inicioCampos = leitura.ignora ? 1 : 0;
    // --sped without --layout uses the SPED Fiscal layout: the built-in tables of every layout
    // version title a SPED file (EFD ICMS/IPI, EFD Contribuições, ECD) with its own fields.
    config.comLayout = !opcoes.layout.empty() || opcoes.leitura.sped;
    // Without --layout this follows --sped; with a layout key, ChaveSpedFiscal of that key
    // decides.
    config.leiauteSpedFiscal =
        opcoes.layout.empty() ? opcoes.leitura.sped : ChaveSpedFiscal(opcoes.layout);
    ObservadorCarga observador;
    ReiniciaVisao(*abas, *estado);
    const ResultadoCarga r = CarregaRegistros(*abas, *estado, config, observador);
    // Any end other than Concluida aborts with the loader's message, and no file is written.
    if (r.fim != FimCarga::Concluida) {
        terminal.erros << r.mensagem << " Nada foi exportado.\n";
        return kFalha;
    }
    // The SPED warning is reported, and the export continues.
    if (!r.avisoSped.empty()) {
        terminal.erros << opcoes.arquivo << ": " << r.avisoSped << "\n";
    }

    std::vector<AbaParaExportar> exportar;
    // The loop condition ends at the first tab that is not visible, so only the leading run of
    // visible tabs is considered.
    for (int i = 0; i < abas->Quantidade() && abas->Aba(i).visivel; ++i) {
        const std::string& legenda = abas->Aba(i).legenda;
        if (registros.empty() || std::find(registros.begin(), registros.end(),
                                           CodigoParaExportacao(legenda)) != registros.end()) {
            exportar.push_back({&abas->Grade(i), legenda, i});
        }
    }
    // Every requested code must match a collected tab. One missing code aborts the whole export,
    // before any destination is touched.
    for (const std::string& codigo : registros) {
        const bool achou = std::any_of(exportar.begin(), exportar.end(), [&](const auto& a) {
            return CodigoParaExportacao(a.legenda) == codigo;
        });
        if (!achou) {
            terminal.erros << "O registro \"" << codigo << "\" não está no arquivo \""
                           << opcoes.arquivo << "\". Nada foi exportado.\n";
            return kFalha;
        }
    }

    if (!opcoes.saida.empty()) {
        return ExportaUmRegistro(exportar, opcoes, terminal);
    }
    const std::string pasta =
        opcoes.acrescentar.empty() ? opcoes.pasta : PastaDe(opcoes.acrescentar);
    if (!pasta.empty()) {
        PreparaPastaExportacao(pasta);
    }
    // This ensures a trailing '/' so that returned file names can be appended. For example, "out"
    // becomes "out/", "out/" stays, and an empty folder stays empty.
    const std::string destino = pasta.empty() || pasta.ends_with('/') ? pasta : pasta + "/";
    // A SPED file: the parent links of its type's record hierarchy.
    // The columns as the load titled the tabs (a SPED file: its own type and layout version).
    const ColunasDaCarga colunas(*abas, config.comLayout, estado->tabelas);
    OpcoesExportacao exportacao;
    exportacao.formato = formato;
    exportacao.unicoArquivo = opcoes.unico;
    // The current local time, used for time-stamped names such as the single-file name described
    // in --unico.
    exportacao.quando = HoraLocal(std::time(nullptr));
    exportacao.comPai = std::move(comPai);
    // The written files get the permissions of the data file.
    exportacao.permissoes = PermissoesDe(opcoes.arquivo);
    exportacao.arquivoDados = opcoes.arquivo;
    exportacao.banco = opcoes.acrescentar;
    exportacao.colunas = colunas.Descricao();
    // vinculos lives in this frame, and parentesco keeps raw pointers to it and to abas, so both
    // must outlive the Exporta call below.
    VinculosRegistro vinculos;
    // Parent links are built only for a file the load recognised as SPED (versaoSped > 0), using
    // its type's hierarchy.
    if (abas->versaoSped > 0) {
        exportacao.parentesco.hierarquia = HierarquiaDoTipo(abas->tipoSped);
        vinculos.Constroi(*abas, exportacao.parentesco.hierarquia);
        exportacao.parentesco.abas = abas.get();
        exportacao.parentesco.vinculos = &vinculos;
    }
    BarraDeProgresso barra(terminal.erros, NomeDe(opcoes.arquivo), terminal.progresso);
    ProgressoExportacao progresso(barra);
    ResultadoExportacao resultado;
    try {
        resultado = Exporta(exportar, destino, exportacao, progresso);
    } catch (const ErroExportacao& e) {
        barra.Apaga();
        terminal.erros << e.motivo << "\n";
        if (!e.arquivos.empty()) {
            terminal.erros << "Arquivos gravados antes da falha:\n";
            for (const auto& nome : e.arquivos) {
                terminal.erros << destino << nome << "\n";
            }
        }
        return kFalha;
    }
    barra.Apaga();
    // Each created file is printed as destination folder plus name, one per line.
    for (const auto& nome : resultado.arquivos) {
        terminal.saida << destino << nome << "\n";
    }
    return kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    // The options live in a shared_ptr captured by the returned closure, so the values parsed into
    // them survive until the command runs.
    auto opcoes = std::make_shared<OpcoesExportar>();
    AdicionaOpcoesLeitura(comando, opcoes->leitura);
    AdicionaOpcaoLayout(comando, opcoes->layout);
    comando
        .add_option("-o,--pasta", opcoes->pasta,
                    "a pasta onde gravar os arquivos (criada se não existir)")
        ->type_name("PASTA");
    comando
        .add_option("--saida", opcoes->saida,
                    "em vez de -o: grava o CSV de um único registro neste arquivo; \"-\" é a "
                    "saída padrão")
        ->type_name("ARQUIVO");
    comando
        .add_option("--registros", opcoes->registros,
                    "exporta só estes registros, separados por vírgula (padrão: todos)")
        ->type_name("C100,C170");
    comando.add_flag("--unico", opcoes->unico,
                     "grava todos os registros num único arquivo "
                     "(orvane_export_registros_DATA.csv ou .xlsx) em vez de um por registro "
                     "(orvane_export_registro_CÓDIGO.csv ou .xlsx); um nome já usado ganha "
                     "\"_2\", \"_3\"...");
    comando
        .add_option("--formato", opcoes->formato,
                    "csv: texto separado por \";\" (padrão); xlsx: planilha Excel, uma aba por "
                    "registro; sqlite: banco SQLite, uma tabela por registro, com linha, "
                    "linha_pai e a tabela arquivo (implica --unico)")
        ->type_name("csv|xlsx|sqlite")
        ->check(CLI::IsMember({"csv", "xlsx", "sqlite"}));
    comando.add_flag("--csv-padrao", opcoes->csvPadrao,
                     "CSV para outras ferramentas: UTF-8, separado por vírgula com aspas como "
                     "na RFC 4180, uma linha de cabeçalho com os nomes dos campos (\"linha\" "
                     "primeiro), números com ponto decimal e datas AAAA-MM-DD; um arquivo por "
                     "registro");
    comando
        .add_option("--com-pai", opcoes->comPai,
                    "acrescenta a cada linha exportada, logo após o número da linha, estes "
                    "campos do registro acima dela (C170, C190... sob o C100); pode ser repetida")
        ->type_name("C100:NUM_DOC,CHV_NFE");
    comando
        .add_option("--acrescentar", opcoes->acrescentar,
                    "acrescenta os registros a este banco SQLite (criado se não existir), que "
                    "pode reunir vários arquivos; recusa um arquivo que o banco já tem e deixa o "
                    "banco como estava")
        ->type_name("BANCO");
    // The required positional data file; "-" reads standard input.
    comando.add_option("ARQUIVO", opcoes->arquivo, "o arquivo de dados (\"-\": a entrada padrão)")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Exportar(*opcoes, terminal); };
}

// This namespace-scope object ties the name "exportar" and its description to Monta.
const RegistroComando registro("exportar",
                               "grava os registros de um arquivo de dados em arquivos CSV, "
                               "planilhas Excel (.xlsx) ou num banco SQLite",
                               Monta);

} // namespace
} // namespace tabulon::cli
