// SPDX-License-Identifier: GPL-3.0-or-later
// The numeric columns of a record tab for the selection's sum, told by the export's column
// description (kept apart: the export and the record order each name a TipoColuna).
#include "export/colunas.h"
#include "janelas/selecao_grade.h"

#include <memory>

namespace tabulon {

std::vector<bool> ColunasNumericas(const AbasRegistro& abas, const TabelasLayout& tabelas, int aba,
                                   const std::vector<int>& colunas) {
    std::vector<bool> numericas(colunas.size(), true);
    const AbaRegistro& dados = abas.Aba(aba);
    std::unique_ptr<DescricaoColunas> descricao;
    if (abas.versaoSped > 0 && dados.registroSped != nullptr) {
        descricao = std::make_unique<ColunasSpedFiscal>(abas.versaoSped);
    } else if (dados.registroLayout > 0) {
        descricao = std::make_unique<ColunasDasTabelas>(tabelas);
    }
    if (!descricao || static_cast<std::size_t>(aba) >= abas.ListBox1.size()) {
        return numericas; // no layout: every cell that reads as a number
    }
    const std::string& codigo = abas.ListBox1[static_cast<std::size_t>(aba)];
    for (std::size_t k = 0; k < colunas.size(); ++k) {
        const auto coluna = descricao->Coluna(codigo, colunas[k]);
        numericas[k] = coluna && coluna->tipo == TipoColuna::Numero;
    }
    return numericas;
}

} // namespace tabulon
