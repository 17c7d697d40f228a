// SPDX-License-Identifier: GPL-3.0-or-later
// The line counts of a SPED file that its totalling records must match, gathered in one pass:
// lines per record code, per block (first letter of the code) and in all, and where every 9900,
// X990 and 9999 line stands with the value it states. The check and the repair of the totals
// both build on it.
#pragma once

#include "base/texto.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabulon {

// The record code of a SPED line: the text between its first and second "|" (up to the end of
// the line when there is no second one); empty when the line does not start with "|".
inline std::string_view CodigoSped(std::string_view linha) noexcept {
    if (linha.empty() || linha[0] != '|') {
        return {};
    }
    const std::size_t fim = linha.find('|', 1);
    return linha.substr(1, (fim == std::string_view::npos ? linha.size() : fim) - 1);
}

// A line as it stands in the file: its bytes start at `inicio`, are `tamanho` long without the
// line end, and the next line starts at `proxima`.
struct PosicaoLinha {
    std::size_t numero = 0;
    std::size_t inicio = 0;
    std::size_t tamanho = 0;
    std::size_t proxima = 0;
};

// A totalling line: 9900 (`codigo` = the record it counts), X990 or 9999 (`codigo` empty), with
// the count it states as written in the file.
struct LinhaTotal {
    PosicaoLinha posicao;
    std::string codigo;
    std::string valor;
    bool temCampoValor = false; // false when the line ends before the count field
};

struct InfoRegistro {
    std::string codigo;
    std::size_t linhas = 0;   // lines with this code
    std::size_t primeira = 0; // its first line
};

class ContagemSped {
public:
    ContagemSped();

    // Counts one line of the data (`codigo` as CodigoSped gives it); notes the totalling lines.
    // Gives the code's slot: its index in Registros().
    int Conta(std::string_view linha, std::string_view codigo, const PosicaoLinha& posicao) {
        ++total_;
        if (!codigo.empty()) {
            ++porBloco_[static_cast<unsigned char>(codigo[0])];
        }
        const int slot = Slot(codigo);
        InfoRegistro& r = registros_[static_cast<std::size_t>(slot)];
        if (r.linhas++ == 0) {
            r.primeira = posicao.numero;
        }
        if (codigo.size() == 4 && codigo[1] == '9' &&
            ((codigo[2] == '9' && codigo[3] == '0') || Iguais(codigo, "9900") ||
             Iguais(codigo, "9999"))) {
            NotaTotal(linha, codigo, posicao);
        }
        return slot;
    }

    std::size_t Total() const noexcept { return total_; }
    std::size_t LinhasDoBloco(char letra) const noexcept {
        return porBloco_[static_cast<unsigned char>(letra)];
    }
    // Lines with `codigo`; 0 when it never occurs.
    std::size_t LinhasDe(std::string_view codigo) const;
    // Every code met, in order of first appearance (the empty code of lines that do not start
    // with "|" included).
    const std::vector<InfoRegistro>& Registros() const noexcept { return registros_; }

    const std::vector<LinhaTotal>& Linhas9900() const noexcept { return linhas9900_; }
    const std::vector<LinhaTotal>& LinhasX990() const noexcept { return linhasX990_; }
    const std::vector<LinhaTotal>& Linhas9999() const noexcept { return linhas9999_; }

private:
    int Slot(std::string_view codigo) {
        if (codigo.size() == 4) {
            std::uint32_t chave;
            __builtin_memcpy(&chave, codigo.data(), 4);
            if (chave == ultimaChave_ && ultimoSlot_ >= 0) {
                return ultimoSlot_;
            }
            ultimaChave_ = chave;
            ultimoSlot_ = SlotCurto(chave, codigo);
            return ultimoSlot_;
        }
        ultimoSlot_ = -1;
        return SlotLongo(codigo);
    }
    int SlotCurto(std::uint32_t chave, std::string_view codigo);
    int SlotLongo(std::string_view codigo);
    int Novo(std::string_view codigo);
    void NotaTotal(std::string_view linha, std::string_view codigo, const PosicaoLinha& posicao);

    static constexpr std::size_t kEspacos = 4096; // open addressing over 4-byte codes
    std::array<std::uint32_t, kEspacos> chaves_{};
    std::array<std::int32_t, kEspacos> slots_;
    std::size_t ocupados_ = 0;
    // Codes of other lengths, or beyond the table: hashed, so that a file with a million
    // distinct codes is still counted in one linear pass.
    struct Espalhamento {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, int, Espalhamento, std::equal_to<>> outros_;
    std::uint32_t ultimaChave_ = 0;
    int ultimoSlot_ = -1;

    std::vector<InfoRegistro> registros_;
    std::array<std::size_t, 256> porBloco_{};
    std::size_t total_ = 0;
    std::vector<LinhaTotal> linhas9900_;
    std::vector<LinhaTotal> linhasX990_;
    std::vector<LinhaTotal> linhas9999_;
};

// Where a block stands among the SPED Fiscal blocks (0, B, C, D, E, G, H, K, 1, 9); -1 for any
// other letter.
int OrdemBloco(char letra) noexcept;

// Orders record codes as the guide lists them: by block, then by code.
bool AntesNoGuia(std::string_view a, std::string_view b) noexcept;

// The element `indice` of a line split at "|" (0 = before the first "|"); false when the line
// has no such element.
bool ElementoSped(std::string_view linha, int indice, std::string_view& campo) noexcept;

} // namespace tabulon
