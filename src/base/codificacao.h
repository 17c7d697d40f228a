// SPDX-License-Identifier: GPL-3.0-or-later
// Text encodings: data files are bytes, screens and tables are UTF-8, and layout files, CSV
// exports and Brazilian spreadsheets speak Windows-1252. The platform layer converts.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

bool EhUtf8Valido(std::string_view texto) noexcept;
bool EhAscii(std::string_view texto) noexcept;

// Windows-1252 to UTF-8. The five bytes Windows-1252 leaves undefined become U+FFFD.
std::string Cp1252ParaUtf8(std::string_view texto);

// UTF-8 to Windows-1252; a character it cannot hold becomes `substituto`.
std::string Utf8ParaCp1252(std::string_view texto, char substituto = '?');

// Bytes from a data file as UTF-8 text for the screen: kept when they are valid UTF-8, read as
// Windows-1252 otherwise. `comoUtf8` lets a caller decide once for a whole line.
std::string ParaExibicao(std::string_view bytes, bool comoUtf8);
inline std::string ParaExibicao(std::string_view bytes) {
    return ParaExibicao(bytes, EhUtf8Valido(bytes));
}

} // namespace tabulon
