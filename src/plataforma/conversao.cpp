// SPDX-License-Identifier: GPL-3.0-or-later
// What the code-page conversions of every system share.
#include "plataforma/conversao.h"

namespace tabulon {

std::size_t TamanhoCaractereUtf8(std::string_view resto) noexcept {
    const auto c = static_cast<unsigned char>(resto[0]);
    std::size_t n = 1;
    if (c >= 0xF0) {
        n = 4;
    } else if (c >= 0xE0) {
        n = 3;
    } else if (c >= 0xC0) {
        n = 2;
    }
    std::size_t i = 1;
    while (i < n && i < resto.size() && (static_cast<unsigned char>(resto[i]) & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

} // namespace tabulon
