// SPDX-License-Identifier: GPL-3.0-or-later
// Export of record tabs as ";"-separated text: one block per tab ("Registro: " line, "#Reg."
// heading line, one line per data row), written one file per record or all into one file.
// A value holding ";", a double quote, CR or LF is quoted as spreadsheets read it. The parent
// fields asked for come right after the line number.
#pragma once

#include "export/exportador.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Appends the block of a record tab: "Registro: " + code, then the headings and the data rows
// up to the first row whose column 1 is blank, every column of the grid, CR LF line ends, in
// Windows-1252 (cells that are not UTF-8 go byte for byte).
void AcrescentaBloco(const StringGrid& grade, std::string_view codigo, std::string& saida);
// The same, handed out in pieces of whole lines (a record's block may be larger than memory
// should hold twice).
void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve);

// Exporta in this format (see exportador.h).
ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora);
ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora,
                               ObservadorExportacao& observador);

} // namespace tabulon
