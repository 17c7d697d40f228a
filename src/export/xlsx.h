// SPDX-License-Identifier: GPL-3.0-or-later
// Export of record tabs as Excel workbooks (.xlsx), streamed: each sheet's XML is deflated into
// the zip as its rows are made, so memory stays flat whatever the size. One sheet per record
// named by its code ("C170", then "C170 (2)" past the sheet's row limit), "#Reg." (the line
// number) and the columns the record's lines use, the header row frozen and filtered, column
// widths from the content, cells typed by the layout, text as the window shows it. The parent
// fields asked for come right after "#Reg.".
#pragma once

#include "export/colunas.h"
#include "export/exportador.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tabulon {

struct OpcoesPlanilha {
    // Names and kinds of the columns; null: numbered headers and every cell text.
    const DescricaoColunas* colunas = nullptr;
    std::size_t linhasPorPlanilha = kLinhasPorPlanilha;
};

// Writes the tabs into `pasta` (ending with "/"): one workbook per tab
// ("orvane_export_registro_" + code + ".xlsx"), or one workbook with a sheet per tab
// ("orvane_export_registros_" + YYYYMMDD_HHMM + ".xlsx"): Exporta in this format.
ResultadoExportacao ExportaXlsx(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                                bool unicoArquivo, const std::tm& agora,
                                ObservadorExportacao& observador,
                                const OpcoesPlanilha& opcoes = {});

// The sheet name a record code gets: the code as the window shows it, with the characters a
// sheet name cannot hold ([ ] : * ? / \, control characters, U+FFFE and U+FFFF) as "_", at most
// 31 characters with `sufixo`.
std::string NomePlanilha(std::string_view codigo, std::string_view sufixo = {});

// The most characters a cell holds, and whether a text of `caracteres` characters passes it.
// Sizes are 64-bit all the way: a cell of 2^31 characters or more is still too long.
inline constexpr std::uint64_t kMaximoCelula = 32767;
constexpr bool ExcedeCelula(std::uint64_t caracteres) {
    return caracteres > kMaximoCelula;
}
// Characters of UTF-8 text (continuation bytes not counted).
std::uint64_t Caracteres(std::string_view texto);

} // namespace tabulon
