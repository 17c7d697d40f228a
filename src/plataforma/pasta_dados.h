// SPDX-License-Identifier: GPL-3.0-or-later
// The user's data folder of the program, where downloaded files go: the same folder the windows
// get from Qt (QStandardPaths::AppDataLocation with no organisation name), so that the
// command-line tool and the windows share the downloads.
#pragma once

#include <string>

namespace tabulon {

// "$XDG_DATA_HOME/<programa>/" (or "~/.local/share/<programa>/") on Linux,
// "%APPDATA%\<programa>\" on Windows, with its final separator; empty when the system will not
// say. The folder may not exist yet.
std::string PastaDadosDoUsuario(const std::string& programa);

} // namespace tabulon
