// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by every part of the program. All strings are byte strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

using ListaTextos = std::vector<std::string>;

// Splits `texto` at every occurrence of `separador`. Empty pieces between separators stay, a
// single trailing empty piece is dropped, nothing is trimmed. An empty separator splits nothing.
ListaTextos Explode(std::string_view texto, std::string_view separador);

// True for the bytes 0..32, the ones that trimming removes.
constexpr bool EhBrancoAscii(unsigned char c) {
    return c <= 32;
}

// `texto` without its leading and trailing bytes of codes 0 to 32.
std::string_view Aparado(std::string_view texto);
std::string Apara(std::string_view texto);

// True when `texto` is empty once trimmed.
bool EmBranco(std::string_view texto);

// ASCII-only case changes: every other byte (accented letters included) stays as it is.
std::string MaiusculasAscii(std::string_view texto);
std::string MinusculasAscii(std::string_view texto);
bool IguaisSemCaixaAscii(std::string_view a, std::string_view b);

// Equal texts, compared here: record codes are short, and a call to memcmp costs more.
inline bool Iguais(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// Display name of a layout key: "_" becomes a blank and each word starts with a capital.
std::string ConverteNomeLayout(std::string_view chave);

// The items joined with `separador` between them.
std::string Junta(const ListaTextos& itens, std::string_view separador);
// The items joined with ", " for a message, at most `maximo` of them: "C170, C100", or
// "A, B, C, … e mais 997" when there are more.
std::string ListaCurta(const ListaTextos& itens, std::size_t maximo = 10);

// `texto` for a page or an XML document, in element text or in an attribute: & < > " ' become
// entities.
std::string EscapaMarcacao(std::string_view texto);

// Reads a whole decimal integer with an optional minus sign (no blanks, no plus sign).
bool LeInteiro(std::string_view texto, long long& valor);

// The field with index `indice` (0-based) of `linha` split at `delimitador`, as Explode would
// give it; empty when the line has no such field.
std::string_view CampoDaLinha(std::string_view linha, char delimitador, int indice) noexcept;
// The same, telling whether Explode would give the line such a field at all.
bool LocalizaCampo(std::string_view linha, char delimitador, int indice,
                   std::string_view& campo) noexcept;

// The lines of a text: a line ends at CR, LF or CR LF, and a line end at the very end of the text
// adds no empty line.
ListaTextos DivideLinhas(std::string_view texto);

} // namespace tabulon
