// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion between the code pages the program meets: UTF-8 (screens, tables, rule files) and
// Windows-1252 (SPED files, layout files, spreadsheets). iconv on POSIX, the Windows API on
// Windows; one implementation per system beside this header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

enum class CodigoPagina { Utf8, Windows1252 };

// Converts `texto` from `de` to `para`. A character that cannot be converted (a byte
// Windows-1252 leaves undefined, a broken UTF-8 sequence, a character Windows-1252 cannot hold)
// becomes `substituto`, and the conversion goes on after it. Throws std::runtime_error when the
// system offers no such conversion at all.
std::string ConverteTexto(std::string_view texto, CodigoPagina de, CodigoPagina para,
                          std::string_view substituto);

// The bytes of the one UTF-8 character at the start of `resto` (not empty): 1 for a stray byte,
// and never past continuation bytes that are not there.
std::size_t TamanhoCaractereUtf8(std::string_view resto) noexcept;

} // namespace tabulon
