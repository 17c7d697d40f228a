// SPDX-License-Identifier: GPL-3.0-or-later
// The database export of a build made without SQLite (the Windows build, until it has the
// library): a database export is refused with a message before anything is written.
#include "export/escritor.h"

namespace tabulon {

std::unique_ptr<EscritorExportacao> EscritorSqlite(const OpcoesExportacao& /*opcoes*/) {
    throw ErroExportacao(kSqliteIndisponivel, {});
}

bool SqliteDisponivel() {
    return false;
}

} // namespace tabulon
