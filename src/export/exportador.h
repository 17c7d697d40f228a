// SPDX-License-Identifier: GPL-3.0-or-later
// The one export loop. It plans the output files (one per record, or one for all), walks each
// chosen record's data rows once, joins to every row its parent's line and the fields asked of an
// ancestor record (`--com-pai C100:NUM_DOC,CHV_NFE`), and hands records and rows to the writer of
// the chosen format: the ";" CSV, the standard CSV, the workbook, the database. A new format is a
// new EscritorExportacao (escritor.h). This header is what callers need: the options and the
// entry points.
#pragma once

#include "export/exportacao.h"
#include "registros/abas.h"
#include "registros/vinculos.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class DescricaoColunas;
struct TabelasLayout;

enum class FormatoExportacao {
    Csv,       // ";"-separated, Windows-1252, a "Registro:" line per block, every grid column
    CsvPadrao, // RFC 4180, UTF-8, one header line of field names, ISO dates, decimal points
    Xlsx,      // an Excel workbook
    Sqlite,    // a SQLite database, one table per record
};

// Fields of an ancestor record to add to each exported row below it.
struct CamposDoPai {
    std::string registro;            // "C100"
    std::vector<std::string> campos; // field names ("NUM_DOC") or column numbers ("8")
};

// Reads "C100:NUM_DOC,CHV_NFE,DT_DOC" (blanks around the parts ignored). Throws ErroArquivo with
// the reason when the text is not so made.
CamposDoPai LeCamposDoPai(std::string_view texto);

// Where the rows of the load hang in the file's tree: every record tab of the load and the links
// between their lines (from the record hierarchy of the file's type). Without them, rows have no
// parent: no `linha_pai`, no parent fields.
// The record hierarchy of EFD ICMS/IPI (the guide's parent of each record).
ConsultaHierarquia HierarquiaSpedFiscal();
// The record hierarchy of a SPED file of type `tipo`, as the window links the rows of a load: a
// file that does not say its type is taken for EFD ICMS/IPI.
ConsultaHierarquia HierarquiaDoTipo(TipoSped tipo);

// The records of the load that stand above another record of the load: the records whose fields
// a row can take from its ancestors, in tab order.
std::vector<std::string> RegistrosComFilhos(const AbasRegistro& abas,
                                            const ConsultaHierarquia& hierarquia);

struct ParentescoExportacao {
    const AbasRegistro* abas = nullptr;
    const VinculosRegistro* vinculos = nullptr;
    // The parent record of a record code, as the file type's hierarchy has it.
    ConsultaHierarquia hierarquia;
};

inline constexpr std::size_t kLinhasPorPlanilha = 1048575; // data rows a sheet holds

struct OpcoesExportacao {
    FormatoExportacao formato = FormatoExportacao::Csv;
    bool unicoArquivo = false; // all records into one file (always so for a database)
    std::tm quando{};          // the moment of the export, in single files' names
    // Names and kinds of the columns; null: numbered columns, every cell text.
    const DescricaoColunas* colunas = nullptr;
    std::vector<CamposDoPai> comPai;
    ParentescoExportacao parentesco;
    // Permission bits of the data file; every file written takes them (0: the system's default).
    std::uint32_t permissoes = 0;
    // The data file's path, as the database's `arquivo` table names it.
    std::string arquivoDados;
    // Database: add to this database (made when missing) instead of a new one in the folder.
    std::string banco;
    std::size_t linhasPorPlanilha = kLinhasPorPlanilha;
};

// Writes the tabs into `pasta` (ending with "/") in the chosen format. Each file is written
// whole under a temporary name and takes its name only when complete: its own, or with "_2",
// "_3"… when a file has it, never replacing one. An export without data rows is refused, writing
// nothing. A failure or a stop throws ErroExportacao naming the files completed before it.
ResultadoExportacao Exporta(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                            const OpcoesExportacao& opcoes, ObservadorExportacao& observador);

// A plain table (a view's rows, not a record tab): `cabecalho` the column names, each row its
// cells. A grid that Exporta takes: row numbers 1, 2, … in column 0.
StringGrid GradeDeTabela(const std::vector<std::string>& cabecalho,
                         const std::vector<std::vector<std::string>>& linhas);

// The names and kinds of the columns of a load, as ColunasDaCarga gives them, for a caller that
// keeps them (null: numbered columns whose cells are all text).
std::shared_ptr<const DescricaoColunas> DescricaoDaCarga(const AbasRegistro& abas, bool comLayout,
                                                         const TabelasLayout& tabelas);
// The field names a description gives the record `codigo`, in column order (empty when none).
std::vector<std::string> NomesDosCampos(const DescricaoColunas* colunas, std::string_view codigo);

} // namespace tabulon
