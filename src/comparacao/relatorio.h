// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison as the user reads it: one difference per line of text ("ARQUIVO:LINHA: …"),
// a ";"-separated table, a JSON document, the summary, and the rows of the table that the
// window lists and exports. Every text is UTF-8: the files' bytes are shown as the window shows
// them (UTF-8 when the line is, Windows-1252 otherwise).
#pragma once

#include "comparacao/comparacao.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tabulon {

// One row of the table: one per changed field, one per added or removed record.
struct LinhaRelatorio {
    const Diferenca* diferenca = nullptr;
    std::string tipo;            // "alterado", "incluído", "removido"
    std::string registro;        // "C100"
    std::size_t linhaAntes = 0;  // 0 when ANTES lacks the record
    std::size_t linhaDepois = 0; // 0 when DEPOIS lacks it
    std::string chave;           // "CHV_NFE=3523…"
    std::string campo;           // "[12] VL_DOC"; empty for an added or removed record
    int campoAntes = 0;          // the field's number in each file (0: none, or the whole record)
    int campoDepois = 0;
    std::string antes;
    std::string depois;
};

// The names of the table's columns.
const std::vector<std::string>& ColunasRelatorio();
// The cells of a row, in the order of the columns.
std::vector<std::string> CelulasRelatorio(const LinhaRelatorio& linha);

// Calls `visita` for every row, in the order of the differences; false stops.
void PercorreRelatorio(const ResultadoComparacao& resultado,
                       const std::function<bool(const LinhaRelatorio&)>& visita);

// A field as the lists name it: "[12] VL_DOC", "[13]" without a name.
std::string DescreveCampo(const CampoComparado& campo);

// A field's bytes for the screen, as its line is shown (UTF-8 or Windows-1252).
std::string ValorParaExibicao(const ResultadoComparacao& resultado, bool depois,
                              std::uint32_t registro, std::string_view valor);

// The differences, one a line:
//   antes.txt:7: C100 [12] VL_DOC: 100,00 -> 150,00 (depois.txt:7)
//   antes.txt:9: C170 removido (NUM_ITEM=2)
//   depois.txt:12: C100 incluído (CHV_NFE=3523…)
void EscreveTexto(const ResultadoComparacao& resultado, std::ostream& saida);
// The table with its header line, ";"-separated, values quoted as spreadsheets read them.
void EscreveCsv(const ResultadoComparacao& resultado, std::ostream& saida);
// Everything in one JSON document: files, notes, summary, totals, differences with their
// fields.
void EscreveJson(const ResultadoComparacao& resultado, std::ostream& saida);
// The files, the notes, the summary of each record code that differs, the totals and the
// result, as lines of text.
void EscreveResumo(const ResultadoComparacao& resultado, std::ostream& saida);

// A total as one line: "ICMS a recolher (E110 VL_ICMS_RECOLHER): 27,00 -> 36,00 (+9,00)".
std::string DescreveTotal(const TotalComparado& total);
// A record code's counts: "1 incluído, 2 alterados, 5 iguais".
std::string DescreveResumo(const ResumoRegistro& resumo);

} // namespace tabulon
