// SPDX-License-Identifier: GPL-3.0-or-later
// What the comparison needs of a file's layout: the names of a record's fields and where the
// record hangs in the file's tree, for the file's own type and version. The one place that asks
// the built-in layouts, so that a file type the program learns is compared by name at once.
#pragma once

#include "layouts/arquivo_sped.h"
#include "layouts/leiautes_sped.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The elements of a line split at "|" (0 = before the first "|", 1 = REG), up to `maximo`; a
// line that ends in "|" has no element after it.
void ElementosDaLinha(std::string_view linha, std::vector<std::string_view>& elementos,
                      std::size_t maximo = static_cast<std::size_t>(-1));
// Element `i` (from 1); empty when the line has none.
inline std::string_view ElementoDaLinha(const std::vector<std::string_view>& elementos, int i) {
    return i > 0 && static_cast<std::size_t>(i) < elementos.size()
               ? elementos[static_cast<std::size_t>(i)]
               : std::string_view{};
}

class LeiauteComparacao {
public:
    explicit LeiauteComparacao(const IdentificacaoSped& id);

    TipoSped Tipo() const { return id_.tipo; }
    int Versao() const { return id_.versao; }
    // The program carries the layouts of the file's type (its fields have names).
    bool TemLeiaute() const { return temLeiaute_; }

    // The record `codigo` as the file's version has it, or as the nearest version that has it
    // (the load titles its tab the same way); nullptr when no version has it.
    const RegistroSped* Registro(std::string_view codigo) const;
    // The names of its fields, REG first; empty when the layout does not know the record.
    std::vector<std::string_view> Campos(std::string_view codigo) const;
    // Its level (0 for the file's opening record) and its parent's code; false for a code that
    // the hierarchy of the file's type does not know.
    bool Hierarquia(std::string_view codigo, int& nivel, std::string_view& pai) const;

    // "EFD ICMS/IPI, leiaute 017"; the kind alone without a layout; "arquivo que não é SPED".
    std::string Descricao() const;

private:
    IdentificacaoSped id_;
    bool temLeiaute_ = false;
};

} // namespace tabulon
