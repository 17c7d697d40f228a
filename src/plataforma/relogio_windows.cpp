// SPDX-License-Identifier: GPL-3.0-or-later
// The local time on Windows.
#include "plataforma/relogio.h"

namespace tabulon {

std::tm HoraLocal(std::time_t instante) {
    std::tm partes{};
    ::localtime_s(&partes, &instante);
    return partes;
}

} // namespace tabulon
