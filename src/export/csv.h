// SPDX-License-Identifier: GPL-3.0-or-later
// Export of record tabs as ";"-separated text: one block per tab ("Registro: " line, "#Reg."
// heading line, one line per data row), written one file per record or all into one file.
// A value holding ";", a double quote, CR or LF is quoted as spreadsheets read it.
#pragma once

#include "export/exportacao.h"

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
// The same, handing the text out line by line; `linha` is called after every data row.
void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve,
                  const std::function<void()>& linha = {});

// Writes the tabs into `pasta` (ending with "/"): one file per tab, or all into one. A name
// already taken, on disk or by this export, gets "_2", "_3"… before ".csv". Each file is
// written whole or not at all. An export without data rows is refused, writing nothing. A
// failure or a stop throws ErroExportacao naming the files completed before it, which stay.
ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora);
ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora,
                               ObservadorExportacao& observador);

} // namespace tabulon
