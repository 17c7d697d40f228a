// SPDX-License-Identifier: GPL-3.0-or-later
// What the commands that write a copy of each data file ("corrigir", "ajustar") share: the option
// --saida, and the run over the files one after another, where a file that cannot be used is
// told and the others still run.
#pragma once

#include "base/erros.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"

#include <functional>
#include <string>
#include <vector>

namespace tabulon::cli {

// A data file that cannot be used as one (not a SPED file where one is needed): exit 2, as for a
// file that cannot be read.
class ErroEntrada : public Erro {
public:
    using Erro::Erro;
};

// Adds "--saida ARQUIVO" to `comando`, bound to `saida`.
void AdicionaOpcaoSaida(CLI::App& comando, std::string& saida);

// Runs `processa` for each file in turn with its progress bar, and writes what it returns (whole
// lines) to the output stream once the bar is cleared, or the message of a file that fails to
// the error stream. A file that cannot be
// read, or for which `processa` throws ErroEntrada, makes the exit code 2; another failure
// (Erro) makes it 1 unless it is already 2. With `saida`, there must be just one file and
// `saida` must not name it: ErroUso otherwise.
int ProcessaArquivos(
    const std::vector<std::string>& arquivos, const std::string& saida, Terminal& terminal,
    const std::function<std::string(const std::string&, BarraDeProgresso&)>& processa);

} // namespace tabulon::cli
