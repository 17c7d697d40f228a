// SPDX-License-Identifier: GPL-3.0-or-later
// The local time of the system clock, broken into its parts (thread-safe on every system).
#pragma once

#include <ctime>

namespace tabulon {

// `instante` in the user's time zone.
std::tm HoraLocal(std::time_t instante);

} // namespace tabulon
