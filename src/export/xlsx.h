// SPDX-License-Identifier: GPL-3.0-or-later
// Export of record tabs as Excel workbooks (.xlsx), streamed: each sheet's XML is deflated into
// the zip as its rows are made, so memory stays flat whatever the size. One sheet per record
// named by its code ("C170", then "C170 (2)" past the sheet's row limit), "#Reg." (the line
// number) and the columns the record's lines use, the header row frozen and filtered, column
// widths from the content, cells typed by the layout, text as the window shows it.
#pragma once

#include "export/colunas.h"
#include "export/exportacao.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace tabulon {

// Data rows a sheet holds below its header row.
inline constexpr std::size_t kLinhasPorPlanilha = 1048575;

struct OpcoesPlanilha {
    // Names and kinds of the columns; null: numbered headers and every cell text.
    const DescricaoColunas* colunas = nullptr;
    std::size_t linhasPorPlanilha = kLinhasPorPlanilha;
};

// Writes the tabs into `pasta` (ending with "/"): one workbook per tab
// ("orvane_export_registro_" + code + ".xlsx"), or one workbook with a sheet per tab
// ("orvane_export_registros_" + YYYYMMDD_HHMM + ".xlsx"). Names already taken get "_2", "_3"…
// Each workbook is written whole or not at all. An export without data rows is refused. A
// failure or a stop throws ErroExportacao naming the workbooks completed before it.
ResultadoExportacao ExportaXlsx(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                                bool unicoArquivo, const std::tm& agora,
                                ObservadorExportacao& observador,
                                const OpcoesPlanilha& opcoes = {});

// The sheet name a record code gets: the code as the window shows it, with the characters a
// sheet name cannot hold ([ ] : * ? / \) as "_", at most 31 characters with `sufixo`.
std::string NomePlanilha(std::string_view codigo, std::string_view sufixo = {});

} // namespace tabulon
