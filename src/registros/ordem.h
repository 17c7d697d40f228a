// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which a record tab shows its rows: sorted by a column, filtered by a search, or
// as the file has them. The grid itself never moves a row: a view keeps a list of grid rows,
// so line numbers, search marks and parent links stay where they are.
#pragma once

#include "registros/busca.h"
#include "registros/grade.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tabulon {

// How the cells of a column compare.
enum class TipoColuna {
    Texto,  // as the screen shows them, without regard to case or accents
    Numero, // numbers with a decimal comma ("1234,56", "-0,5")
    Data,   // DDMMAAAA dates
};

// Reads a number with an optional sign and a decimal comma, blanks around it allowed.
bool LeNumeroVirgula(std::string_view texto, double& valor) noexcept;
// Reads a DDMMAAAA date as the number AAAAMMDD.
bool LeDataDDMMAAAA(std::string_view texto, std::uint32_t& valor) noexcept;

// The data rows of `grade` (1 to the last but the trailing empty one) sorted by `coluna`:
// dates when `ehData`, numbers when every filled cell of the column is a number, text
// otherwise. Equal cells keep file order; empty cells (and, for dates, cells that are no date)
// come last in either direction. The work is cut into steps with `pulso` between them, so a
// window stays alive on a tab of a million rows.
std::vector<std::uint32_t> OrdenaLinhas(const StringGrid& grade, int coluna, bool ehData,
                                        bool decrescente, const PulsoBusca& pulso = {},
                                        TipoColuna* tipoUsado = nullptr);

// The rows one record tab shows, in order: every grid row from 1 on when nothing is sorted or
// filtered, else the sorted rows (and the trailing empty row) that pass the filter.
class VisaoLinhas {
public:
    // Back to file order, no filter (a new load).
    void Reinicia();

    bool Ativa() const noexcept { return ordenada_ || filtrada_; }
    bool Ordenada() const noexcept { return ordenada_; }
    bool Filtrada() const noexcept { return filtrada_; }
    int ColunaOrdem() const noexcept { return ordenada_ ? coluna_ : -1; }
    bool Decrescente() const noexcept { return decrescente_; }

    // `ordem`: every data row once, as OrdenaLinhas gives them.
    void DefineOrdem(std::vector<std::uint32_t> ordem, int coluna, bool decrescente,
                     const StringGrid& grade);
    void LimpaOrdem(const StringGrid& grade);
    // `linhas`: the rows that pass, as FiltraLinhas gives them.
    void DefineFiltro(const std::vector<std::uint32_t>& linhas, const StringGrid& grade);
    void LimpaFiltro(const StringGrid& grade);

    // Rows shown (for a grid of `linhasGrade` rows when the view is not active).
    int Quantidade(int linhasGrade) const noexcept;
    // Grid row of the shown row `i` (0-based).
    int LinhaDaGrade(int i) const noexcept;
    // Shown position of grid row `row`, or -1 when the filter hides it.
    int Posicao(int row) const;

private:
    void Recalcula(const StringGrid& grade);

    bool ordenada_ = false;
    bool filtrada_ = false;
    int coluna_ = -1;
    bool decrescente_ = false;
    std::vector<std::uint32_t> ordem_;           // sorted data rows
    std::vector<std::uint8_t> passa_;            // per grid row, when filtered
    std::vector<std::uint32_t> linhas_;          // rows shown, when active
    mutable std::vector<std::int32_t> posicoes_; // inverse of linhas_, built when first asked
};

} // namespace tabulon
