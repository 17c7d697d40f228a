// SPDX-License-Identifier: GPL-3.0-or-later
// The "Comparação" view exported as record tabs are: its tables ("Diferenças", one row per
// changed field or added or removed record; "Resumo", the counts per record code; "Totais", the
// main totals in each file) handed as plain tables to the one export loop, in any of its
// formats, with their columns named and the numbers typed.
#pragma once

#include "comparacao/comparacao.h"
#include "export/exportador.h"

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The tables' captions: what names their files, sheets and database tables.
inline constexpr std::string_view kTabelaDiferencas = "Diferenças";
inline constexpr std::string_view kTabelaResumo = "Resumo";
inline constexpr std::string_view kTabelaTotais = "Totais";

// A table as the export takes it: the column headers in row 0, the row numbers in column 0, the
// cells from column 1.
struct TabelaComparacao {
    std::string nome; // kTabelaDiferencas, …
    StringGrid grade;
    std::size_t linhas = 0;
};

// The tables that have rows (a comparison without differences has no "Diferenças").
std::vector<TabelaComparacao> TabelasComparacao(const ResultadoComparacao& resultado);

// Writes the tables into `pasta` (ending with "/") through the export loop: one file per table,
// or one workbook of three sheets when `opcoes.unicoArquivo` (a database is always one file).
// `opcoes.colunas` is set here. Throws ErroExportacao like Exporta.
ResultadoExportacao ExportaComparacao(const ResultadoComparacao& resultado,
                                      const std::string& pasta, OpcoesExportacao opcoes,
                                      ObservadorExportacao& observador);

} // namespace tabulon
