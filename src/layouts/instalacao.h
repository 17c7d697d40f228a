// SPDX-License-Identifier: GPL-3.0-or-later
// Where the shipped layout set is: next to the program in a build folder or a Windows install,
// in "share/tabulon" of the installation prefix when installed on Linux.
#pragma once

#include <string>

namespace tabulon {

// The folder (ending with "/") of the shipped layout files for a program in `pastaPrograma`
// (ending with "/"): the program's own folder when it holds the layout list, else the data
// folder of the installation beside it ("../share/tabulon/" from "bin/") when that holds it,
// else the program's folder.
std::string PastaDosLayoutsDistribuidos(const std::string& pastaPrograma);

// The same for the running program.
std::string PastaDosLayoutsDoPrograma();

} // namespace tabulon
