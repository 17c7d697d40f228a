// SPDX-License-Identifier: GPL-3.0-or-later
// The option sets shared by the commands that read data files: the reading settings of the main
// window (delimiter, record column, "Ignora coluna 1", or --sped for all three) and the layout.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace tabulon {
struct TabelasLayout;
}

namespace tabulon::cli {

// The options as given on the command line.
struct OpcoesLeitura {
    std::string delimitador;
    std::string coluna; // empty: not given
    bool ignora = false;
    bool sped = false;
};

// The settings they amount to.
struct Leitura {
    char delimitador = '|';
    int coluna = 0; // item of "Contém os Registros": 0 = "Nenhum", N = column N
    bool ignora = false;
};

// Adds -d/--delimitador, -c/--coluna, -i/--ignora-coluna1 and --sped to `comando`.
void AdicionaOpcoesLeitura(CLI::App& comando, OpcoesLeitura& opcoes);

// The settings of the options; throws ErroUso when no delimiter was given.
Leitura ResolveLeitura(const OpcoesLeitura& opcoes);

// Adds --layout CHAVE to `comando`.
void AdicionaOpcaoLayout(CLI::App& comando, std::string& chave);

// Loads the layout `chave` of the program's folder into `tabelas`, telling its warnings on
// `erros`. Throws ErroUso when the folder has no such layout, Erro when it cannot be read.
void CarregaLayoutLocal(TabelasLayout& tabelas, const std::string& chave, std::ostream& erros);

} // namespace tabulon::cli
