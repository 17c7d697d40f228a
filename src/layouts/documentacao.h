// SPDX-License-Identifier: GPL-3.0-or-later
// The documentation page of the layout in the tables: an HTML page with a heading per block, a
// table per record and a row per field.
#pragma once

#include "base/texto.h"
#include "layouts/tabelas.h"

namespace tabulon {

// The page's lines, in order (the viewer joins them with CR LF): UTF-8, as its head declares.
// Every text from the tables is escaped, so a layout file can bring no markup into the page.
ListaTextos PaginaDocumentacao(const TabelasLayout& tabelas);

} // namespace tabulon
