// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/chaves.h"

#include "base/texto.h"

namespace tabulon {

namespace {

// Splits at `separador`, each piece without its blanks.
std::vector<std::string_view> Partes(std::string_view texto, char separador) {
    // Every separator yields one more piece, so "A | B,C" split at '|' gives "A" and "B,C", a text
    // without the separator gives one piece, and an empty text or a trailing separator gives an
    // empty piece.
    std::vector<std::string_view> partes;
    while (true) {
        const std::size_t fim = texto.find(separador);
        partes.push_back(Aparado(texto.substr(0, fim)));
        if (fim == std::string_view::npos) {
            return partes;
        }
        // Drops the piece and its separator so that the next find starts after it.
        texto.remove_prefix(fim + 1);
    }
}

} // namespace

const std::vector<ChaveDoRegistro>& TabelaDeChaves() {
    // Built once, on the first call, from the rows in the included table.
    static const std::vector<ChaveDoRegistro> tabela = {
#include "comparacao/chaves_tabela.inc"
    };
    return tabela;
}

const ChaveDoRegistro* ChaveDoRegistroSped(TipoSped tipo, int versao, std::string_view codigo) {
    // Linear scan in table order; the first row of the type and code whose version range holds
    // wins. A row with versaoInicial 3 and versaoFinal 0 holds for version 3 and every later one.
    for (const ChaveDoRegistro& chave : TabelaDeChaves()) {
        if (chave.tipo == tipo && chave.registro == codigo &&
            (chave.versaoInicial == 0 || versao >= chave.versaoInicial) &&
            (chave.versaoFinal == 0 || versao <= chave.versaoFinal)) {
            return &chave;
        }
    }
    return nullptr;
}

std::vector<std::vector<std::string_view>> AlternativasDaChave(const ChaveDoRegistro& chave) {
    std::vector<std::vector<std::string_view>> alternativas;
    // Each alternative between '|' becomes its list of field names split at ','.
    for (std::string_view alternativa : Partes(chave.campos, '|')) {
        alternativas.push_back(Partes(alternativa, ','));
    }
    return alternativas;
}

} // namespace tabulon
