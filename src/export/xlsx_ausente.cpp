// The workbook export of a build made without libxlsxwriter (the Windows cross build): it
// refuses with a clear message instead of writing anything.
#include "export/xlsx.h"

namespace tabulon {

bool ExportacaoXlsxDisponivel() {
    return false;
}

ResultadoExportacao ExportaXlsx(const std::vector<AbaParaExportar>&, const std::string&, bool,
                                const std::tm&, ObservadorExportacao&, const OpcoesPlanilha&) {
    throw ErroExportacao(kSemExportacaoXlsx, {});
}

} // namespace tabulon
