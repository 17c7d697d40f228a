// SPDX-License-Identifier: GPL-3.0-or-later
// The "Apuração" of a SPED Fiscal file as tables, for the window, `tabulon-cli resumo` and the
// export: the C190 totals by CST, CFOP and rate, entradas then saídas, each with its total; and
// every E110 as declared beside what the documents and its E111 give, field by field, the
// differences marked. The tables export as record tabs do (CSV or XLSX, through src/export).
#pragma once

#include "export/exportacao.h"
#include "verificacao/apuracao.h"
#include "verificacao/verificacao.h"

#include <cstddef>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace tabulon {

class StringGrid;

// A column of a table: its header and whether it holds numbers (right-aligned, numbers in a
// workbook, with `decimais` digits after the comma; -1 as written) or text.
struct ColunaApuracao {
    std::string nome;
    bool numero = false;
    int decimais = 0;
};

struct TabelaApuracao {
    std::string codigo; // "APURACAO_C190", "APURACAO_E110": the name of its export
    std::string titulo; // "Totais dos C190 por CST, CFOP e alíquota"
    std::vector<ColunaApuracao> colunas;
    std::vector<std::vector<std::string>> linhas; // cells as the file writes them ("1234,56")
    std::vector<std::size_t> linhaArquivo;        // the file line a row stands for; 0 for none
    std::vector<bool> difere;                     // rows whose values disagree (E110)
};

// The two tables of a summary (the E110 one empty when the file has no E110).
std::vector<TabelaApuracao> TabelasApuracao(const ResumoApuracao& resumo);

// Checks the file (all its rules) and gives its summary; `resultado` gets the check's result.
ResumoApuracao ApuraArquivoSped(const std::string& caminho, ObservadorVerificacao& observador,
                                ResultadoVerificacao& resultado);

// The tables as aligned text, for a terminal: a title line, a header line, the rows; a "*"
// after a row whose values disagree.
std::string TextoApuracao(const std::vector<TabelaApuracao>& tabelas);

// A table as a record tab's grid: headers in row 0, the file line in column 0, an empty last
// row.
std::unique_ptr<StringGrid> GradeApuracao(const TabelaApuracao& tabela);

// Writes the tables into `pasta` (ending with "/") as the export of record tabs does: CSV
// (`xlsx` false) or XLSX, one file per table or all in one.
ResultadoExportacao ExportaApuracao(const std::vector<TabelaApuracao>& tabelas,
                                    const std::string& pasta, bool xlsx, bool unicoArquivo,
                                    const std::tm& agora, ObservadorExportacao& observador);

} // namespace tabulon
