// SPDX-License-Identifier: GPL-3.0-or-later
// The XML of an .xlsx workbook, written by hand for speed: cell text escaped as spreadsheets
// read it back, numbers and dates as cell values, column letters and widths, the cell styles
// and the small parts that tie the sheets together ([Content_Types].xml, workbook.xml, rels).
#pragma once

#include "export/colunas.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Column letters of the 0-based column `coluna`: 0 -> "A", 26 -> "AA".
std::string LetrasDaColuna(std::size_t coluna);

// Appends `texto` as the content of a cell's <t> element: XML's "&", "<", ">" as entities; a
// "_xHHHH_" look-alike with its "_" escaped ("_x005F_"); characters XML 1.0 cannot hold (control
// characters but tab and line feed; carriage return, which XML reading would turn into a line
// feed; U+FFFE, U+FFFF) as "_xHHHH_", as spreadsheets write them. `utf8` false: `texto` is
// Windows-1252 and is converted to UTF-8 on the way.
void AnexaTextoCelula(std::string& saida, std::string_view texto, bool utf8);

// Whether a <t> holding `texto` needs xml:space="preserve" (blank at either end).
bool PreservaEspacos(std::string_view texto);

// Appends a number as a cell value: the shortest text that reads back as the same double,
// never in exponent form.
void AnexaNumero(std::string& saida, double valor);

// The spreadsheet's day number of a date (1900 date system, 1 = 1 January 1900, with its
// 29 February 1900 that never was).
int SerialDaData(const DataCampo& data);

// The <col> width of a column `caracteres` characters wide (Calibri 11: 7-pixel digits and
// 5 pixels of margin, in 1/256ths of a character).
double LarguraColuna(int caracteres);

// The cell styles of a workbook: 0 plain, kEstiloNegrito, kEstiloInteiro ("0"), kEstiloData
// ("dd/mm/yyyy"), and "#,##0.00…" per count of decimals, added on first use.
inline constexpr int kEstiloNegrito = 1;
inline constexpr int kEstiloInteiro = 2;
inline constexpr int kEstiloData = 3;
class EstilosDoLivro {
public:
    // The style of a number column: kEstiloInteiro for no decimals, 0 (general) for -1.
    int Numero(int decimais);
    std::string Xml() const;

private:
    std::vector<int> decimais_; // the "#,##0.0…" styles, from kEstiloData + 1
};

// A sheet as the workbook lists it.
struct PlanilhaDoLivro {
    std::string nome;
    std::string filtro; // the autofilter range, "A1:N3"
};

std::string TiposDoConteudo(std::size_t planilhas);
std::string RelacoesDoPacote();
std::string LivroXml(const std::vector<PlanilhaDoLivro>& planilhas);
std::string RelacoesDoLivro(std::size_t planilhas);
// "xl/worksheets/sheet1.xml" for 0
std::string ParteDaPlanilha(std::size_t indice);

// A sheet's XML up to the opening of its rows: its range ("A1:N3"), the header row frozen (the
// first sheet selected), the width of each column in characters (see LarguraColuna).
std::string InicioPlanilha(std::string_view faixa, bool primeira, const std::vector<int>& larguras);
// The rest of a sheet's XML after its last row.
std::string FimPlanilha(std::string_view filtro);

// "A1:N3", or "A1" when the range is one cell (rows and columns from 0).
std::string FaixaDeCelulas(std::size_t ultimaLinha, std::size_t ultimaColuna);

} // namespace tabulon
