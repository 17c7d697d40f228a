// SPDX-License-Identifier: GPL-3.0-or-later
// How record tabs present their lines: the header row a record gets, the column hints, and the
// status bar texts of a load.
#pragma once

#include "layouts/leiautes_sped.h"
#include "layouts/tabelas.h"
#include "registros/grade.h"

#include <string>
#include <string_view>

namespace tabulon {

// Rewrites header row 0 of `grade` for a line whose record code is `codigo` (`r` its record
// index in the layout tables, `comLayout` when a layout is chosen), by the first rule that
// applies: the layout's field names; a block closing record ("?990"); a block opening record
// ("?001"); numbered columns. Returns true when the layout's names were used.
bool EscreveCabecalho(StringGrid& grade, const TabelasLayout& tabelas, std::string_view codigo,
                      int r, bool comLayout);

// Header row 0 from the fields of a record of a SPED Fiscal layout version: "[c] " + name in
// columns 1 to its field count, empty up to column 90.
void EscreveCabecalhoSped(StringGrid& grade, const RegistroSped& registro);

// The record code in a tab caption such as "C100 [12]": what stands before the blank that
// precedes the first "[" (empty without "[").
std::string CodigoDaLegenda(std::string_view legenda);

// The hint of column `n` of the tab captioned `legenda`: three lines joined by CR LF.
std::string ExibeHint(const TabelasLayout& tabelas, std::string_view legenda, int n);

// The same from the record of a SPED Fiscal layout version.
std::string ExibeHintSped(const RegistroSped& registro, std::string_view legenda, int n);

// The hint of a cell of `grade` in column `coluna`: empty unless the column's header holds "[".
// A tab titled from a SPED Fiscal layout version (`registroSped`) takes the hint from it.
std::string DicaDaCelula(const StringGrid& grade, const TabelasLayout& tabelas,
                         std::string_view legenda, int coluna,
                         const RegistroSped* registroSped = nullptr);

// Durations as the status bar shows them, in seconds: "hh:nn:ss" and "hh:nn"; 24 hours or more
// wrap around.
std::string FormataDecorrido(double segundos);
std::string FormataEstimado(double segundos);

// "Estimado E. Decorridos D. Lendo linha N/T do arquivo "F". Pressione "ESC" para interromper."
std::string TextoProgresso(double decorrido, double estimado, std::size_t linha, std::size_t total,
                           std::string_view arquivo);
// " Decorridos D. Lidas N/T linhas do arquivo "F"."
std::string TextoInterrupcao(double decorrido, std::size_t lidas, std::size_t total,
                             std::string_view arquivo);

} // namespace tabulon
