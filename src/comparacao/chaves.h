// SPDX-License-Identifier: GPL-3.0-or-later
// The natural key of the records of each SPED file type: the fields that tell a record from its
// siblings of the same code under the same parent (0150 by COD_PART, C170 by NUM_ITEM, C190 by
// CST_ICMS, CFOP and ALIQ_ICMS). Data, one row per record and stretch of layout versions
// (chaves_tabela.inc). A record without a row is told from its siblings by its position.
#pragma once

#include "layouts/arquivo_sped.h"

#include <string_view>
#include <vector>

namespace tabulon {

struct ChaveDoRegistro {
    TipoSped tipo;
    int versaoInicial; // the layout versions the row holds for; 0: from the first / to the last
    int versaoFinal;
    std::string_view registro;
    // Alternatives in order of preference, separated by " | ", each a list of field names
    // separated by ",": "CHV_NFE | IND_OPER,IND_EMIT,COD_PART,COD_MOD,SER,NUM_DOC". An
    // alternative holds for a line when every one of its fields has a value; the last always
    // holds.
    std::string_view campos;
};

// The row of `codigo` in files of `tipo` and layout `versao`; nullptr when the table has none.
const ChaveDoRegistro* ChaveDoRegistroSped(TipoSped tipo, int versao, std::string_view codigo);

// The alternatives of a row, each as its field names.
std::vector<std::vector<std::string_view>> AlternativasDaChave(const ChaveDoRegistro& chave);

// Every row, for the table's own checks.
const std::vector<ChaveDoRegistro>& TabelaDeChaves();

} // namespace tabulon
