// "tabulon-cli atualizar": the layout files update from the command line.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tabulon::cli {

// Fetches the layout list and every listed layout's files into the user's data folder, printing
// the update window's log lines ("hh:mm:ss" + text) on `saida`. Exit code 1 when any file was
// not updated.
int Atualizar(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros);

} // namespace tabulon::cli
