// Export of record tabs as ";"-separated text: one block per tab ("Registro: " line, "#Reg."
// heading line, one line per data row), written one file per record or all into one file.
#pragma once

#include "registros/grade.h"

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The record code of a tab caption: what stands before the first " ["; empty without one.
std::string CodigoParaExportacao(std::string_view legenda);

// Appends the block of a record tab: "Registro: " + code, then the headings and the data rows
// up to the first row whose column 1 is blank, every column of the grid, CR LF line ends, in
// Windows-1252 (cells that are not UTF-8 go byte for byte).
void AcrescentaBloco(const StringGrid& grade, std::string_view codigo, std::string& saida);
void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve);

// "orvane_export_registro_" + code + ".csv"; characters a file name cannot hold become "_".
std::string NomeExportacaoRegistro(std::string_view codigo);
// "orvane_export_registros_" + YYYYMMDD_HHMM + ".csv"
std::string NomeExportacaoUnica(const std::tm& quando);

struct AbaParaExportar {
    const StringGrid* grade;
    std::string legenda;
};

struct ResultadoExportacao {
    std::vector<std::string> arquivos; // names written, in order
    std::string caminhoUnico;          // the single file's full path, when one file was asked
};

// Writes the tabs into `pasta` (ending with "/"): one file per tab, or all into one. Each file
// is written whole or not at all; a failure throws ErroArquivo naming the file, and the files
// written before it stay.
ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora);

// The final message of an export (`pasta` as the user chose it).
std::string MensagemFimExportacao(const ResultadoExportacao& r, const std::string& pasta,
                                  bool unicoArquivo);

} // namespace tabulon
