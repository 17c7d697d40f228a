// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/contagem.h"

#include "base/texto.h"
#include "layouts/leiautes_sped.h"

namespace tabulon {

namespace {

// Multiplicative hash: the 32-bit product wraps, and shifting by 20 keeps its top 12 bits, one of
// the 4096 entries of the table.
std::size_t Espalha(std::uint32_t chave) noexcept {
    return static_cast<std::size_t>((chave * 2654435761u) >> 20);
}

} // namespace

bool ElementoSped(std::string_view linha, int indice, std::string_view& campo) noexcept {
    return LocalizaCampo(linha, '|', indice, campo);
}

int OrdemBloco(char letra) noexcept {
    return OrdemDoBlocoSped(TipoSped::Fiscal, letra);
}

bool AntesNoGuia(std::string_view a, std::string_view b) noexcept {
    return AntesNoGuiaSped(TipoSped::Fiscal, a, b);
}

ContagemSped::ContagemSped() {
    // -1 marks an empty entry; keys are zero-initialised, so a key alone cannot tell whether an
    // entry is free.
    slots_.fill(-1);
    registros_.reserve(512);
    linhas9900_.reserve(512);
}

int ContagemSped::Novo(std::string_view codigo) {
    registros_.push_back(InfoRegistro{std::string(codigo), 0, 0});
    return static_cast<int>(registros_.size() - 1);
}

int ContagemSped::SlotCurto(std::uint32_t chave, std::string_view codigo) {
    // Linear probing: the search goes on to the next entry, wrapping at 4096, until it finds the
    // key or an empty entry.
    std::size_t i = Espalha(chave) & (kEspacos - 1);
    while (slots_[i] >= 0) {
        if (chaves_[i] == chave) {
            return slots_[i];
        }
        i = (i + 1) & (kEspacos - 1);
    }
    // Once 2048 entries hold codes, new 4-byte codes go to `outros_`. Codes already in the table
    // are still found by the probe above.
    if (ocupados_ * 2 >= kEspacos) {
        return SlotLongo(codigo); // the table stays half empty; the rest go to the map
    }
    ++ocupados_;
    chaves_[i] = chave;
    slots_[i] = Novo(codigo);
    return slots_[i];
}

int ContagemSped::SlotLongo(std::string_view codigo) {
    auto it = outros_.find(codigo);
    if (it != outros_.end()) {
        return it->second;
    }
    const int slot = Novo(codigo);
    outros_.emplace(std::string(codigo), slot);
    return slot;
}

std::size_t ContagemSped::LinhasDe(std::string_view codigo) const {
    if (codigo.size() == 4) {
        std::uint32_t chave;
        __builtin_memcpy(&chave, codigo.data(), 4);
        // The probe matches the one in SlotCurto. A 4-byte code not in the table falls through to
        // `outros_`, where codes added after the table filled are kept.
        std::size_t i = Espalha(chave) & (kEspacos - 1);
        while (slots_[i] >= 0) {
            if (chaves_[i] == chave) {
                return registros_[static_cast<std::size_t>(slots_[i])].linhas;
            }
            i = (i + 1) & (kEspacos - 1);
        }
    }
    auto it = outros_.find(codigo);
    return it == outros_.end() ? 0 : registros_[static_cast<std::size_t>(it->second)].linhas;
}

void ContagemSped::NotaTotal(std::string_view linha, std::string_view codigo,
                             const PosicaoLinha& posicao) {
    LinhaTotal total;
    total.posicao = posicao;
    std::string_view valor;
    // In 9900, element 2 is the record counted and element 3 the count; the other totalling lines
    // carry their count in element 2.
    if (codigo == "9900") {
        std::string_view registro;
        ElementoSped(linha, 2, registro);
        total.codigo.assign(registro);
        total.temCampoValor = ElementoSped(linha, 3, valor);
        total.valor.assign(valor);
        linhas9900_.push_back(std::move(total));
        return;
    }
    total.temCampoValor = ElementoSped(linha, 2, valor);
    total.valor.assign(valor);
    if (codigo == "9999") {
        linhas9999_.push_back(std::move(total));
    } else if (codigo[3] == '0') {
        linhasX990_.push_back(std::move(total));
    }
}

} // namespace tabulon
