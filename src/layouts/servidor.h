// SPDX-License-Identifier: GPL-3.0-or-later
// The publisher's web server: where layout files, the published version and the help pages are.
#pragma once

#include <string>

namespace tabulon {

// "http://" + host, without a final "/": the environment variable TABULON_SERVIDOR when set,
// else the address the program was built with.
std::string EnderecoServidor();

} // namespace tabulon
