// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool: the program's engine without a window.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tabulon::cli {

// Exit codes.
inline constexpr int kSucesso = 0;
inline constexpr int kFalha = 1;
inline constexpr int kUsoIncorreto = 2;

// Runs the tool with `argumentos` (without the program name). `progresso`: stderr is a terminal,
// where progress bars are drawn. `entrada`: what "-" reads; nullptr for the process's standard
// input.
int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
            bool progresso = false, std::istream* entrada = nullptr);

} // namespace tabulon::cli
