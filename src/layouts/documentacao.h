// SPDX-License-Identifier: GPL-3.0-or-later
// The documentation page of a layout: an HTML page with a heading per block, a table per record
// and a row per field, of the layout in the tables or of a built-in SPED layout version.
#pragma once

#include "base/texto.h"
#include "layouts/leiautes_sped.h"
#include "layouts/tabelas.h"

#include <string>
#include <vector>

namespace tabulon {

// The page's lines, in order (the viewer joins them with CR LF): UTF-8, as its head declares.
// Every text from the tables is escaped, so a layout file can bring no markup into the page.
ListaTextos PaginaDocumentacao(const TabelasLayout& tabelas);

// The page of version `versao` of the built-in layouts of `tipo` (a type with layouts, a
// version of its table), under a heading that names both: the guide's type, size and decimals
// of each field, and when a field is not always there.
ListaTextos PaginaDocumentacaoSped(TipoSped tipo, int versao);

// What a page shows of one record: its code, title and fields (number, name, description, and
// two short columns, the type and the size).
struct CampoDocumentado {
    std::string numero, nome, descricao, tipo, tamanho;
};
struct RegistroDocumentado {
    std::string codigo, descricao;
    std::vector<CampoDocumentado> campos;
};

// The page of `registros`, with `titulo` (when not empty) as its first heading.
ListaTextos PaginaDeRegistros(const std::vector<RegistroDocumentado>& registros,
                              const std::string& titulo = {});

} // namespace tabulon
