// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/pasta_dados.h"

#include <cstdlib>

namespace tabulon {

// Only an absolute XDG_DATA_HOME counts; a relative one, or an unset or empty one, falls through
// to HOME.
std::string PastaDadosDoUsuario(const std::string& programa) {
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* casa = std::getenv("HOME"); casa && *casa) {
        base = std::string(casa) + "/.local/share";
    } else {
        return {};
    }
    // Trailing slashes are dropped but a lone "/" is kept, so "/dados//" gives "/dados/programa/"
    // and "/" gives "//programa/".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/" + programa + "/";
}

} // namespace tabulon
