// SPDX-License-Identifier: GPL-3.0-or-later
// Parent links between the lines of a SPED file loaded by record: which line each line belongs
// to (a C170 to its C100), and which lines belong to a line. Built once per load from the
// record tabs' line numbers, without reading the file's text again.
#pragma once

#include "registros/abas.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tabulon {

// Where a record code stands in the hierarchy of its file type: its level (0 for the file's
// opening record) and the code of its parent record (empty for none). False for a code that the
// hierarchy does not know.
using ConsultaHierarquia =
    std::function<bool(std::string_view codigo, int& nivel, std::string_view& pai)>;

// A line of a record tab: tab index and grid row.
struct LinhaAba {
    int aba = -1;
    int row = -1;
    bool Valida() const noexcept { return aba >= 0 && row > 0; }
    friend bool operator==(const LinhaAba&, const LinhaAba&) = default;
};

// The children of one line that sit in one record tab: grid rows primeira..ultima.
struct FilhosNaAba {
    int aba = -1;
    int primeira = 0;
    int ultima = -1;
    int Quantidade() const noexcept { return ultima - primeira + 1; }
};

class VinculosRegistro {
public:
    // Forgets every link (a new load begins).
    void Limpa();
    // Builds the links of the record tabs as a load by record left them (tab i holds the
    // lines of code abas.ListBox1[i], in file order). A line's parent is the nearest line above
    // it, among the lines it sits under, whose code is its record's parent code.
    void Constroi(const AbasRegistro& abas, const ConsultaHierarquia& hierarquia);

    bool Vazio() const noexcept { return !construido_; }
    // The line that `linha` belongs to; invalid when it has none.
    LinhaAba Pai(const AbasRegistro& abas, LinhaAba linha) const;
    // The lines that belong to `linha`, one entry per record tab that has any, in tab order.
    std::vector<FilhosNaAba> Filhos(const AbasRegistro& abas, LinhaAba linha) const;
    // Memory held by the links.
    std::size_t MemoriaUsada() const noexcept;

private:
    static constexpr std::uint32_t kOrfa = 0x80000000u;
    bool construido_ = false;
    // Per tab: the tab of the parent record (-1 none).
    std::vector<int> abaPai_;
    // Per tab and data row (row - 1): the file line of the parent. A line without a parent
    // holds kOrfa plus the largest parent line before it, so that the values never decrease
    // and the children of a line are found by binary search. Tabs whose record the hierarchy
    // does not know have no entries.
    std::vector<std::vector<std::uint32_t>> pais_;
};

// The grid row of `grade` that holds file line `numero`, or -1 (rows are in file order).
int RowDaLinhaArquivo(const StringGrid& grade, std::uint32_t numero);
// The record tab and row that hold file line `numero` among the `abas` shown.
LinhaAba LocalizaLinhaArquivo(const AbasRegistro& abas, std::uint32_t numero);

} // namespace tabulon
