// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED Fiscal layout (EFD ICMS/IPI) that the program carries inside itself, so that SPED
// files have field names and hints even without any layout file.
#pragma once

#include "layouts/tabelas.h"

namespace tabulon {

// Writes the built-in layout's record codes and descriptions and its field names and
// descriptions over the tables; numbers, types and the fifth column are left as they are.
void CarregaLayout(TabelasLayout& tabelas);

} // namespace tabulon
