// SPDX-License-Identifier: GPL-3.0-or-later
// The commands of the command-line tool and how they join it.
//
// Adding a command: write src/cli/comando_NOME.cpp (CMake finds it by itself) that
//   1. describes its options on the CLI11 subcommand it is given, each with its meaning in
//      Portuguese (that text is the "--help" of the command and its part of the man page), and
//      returns what runs the command once the arguments are read;
//   2. registers itself with one line at the end of the file:
//        const RegistroComando registro("nome", "o que o comando faz", Monta);
// The tool lists the commands in the order of their names. A command reports wrong arguments by
// throwing ErroUso (exit 2), a failure by throwing Erro or returning kFalha (exit 1); any other
// exception is caught at the command boundary too (exit 1), so a command never ends the process.
// Files a command reads are checked at once with VerificaEntradas before any work starts.
// See comando_traduzir.cpp for the smallest example, comando_ajustar.cpp for one with the
// reading settings of opcoes_leitura.h.
#pragma once

#include "base/erros.h"
#include "cli/cli.h"

#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace tabulon::cli {

class CopiaEntrada;

// Where a command writes: results on `saida`, messages and progress on `erros`; progress bars
// only when `progresso` (stderr is a terminal).
struct Terminal {
    std::ostream& saida;
    std::ostream& erros;
    bool progresso = false;
    // The standard input; nullptr: the process's own.
    std::istream* entrada = nullptr;
    // "--quiet": no progress bars and no follow-up lines; errors are still told.
    bool silencioso = false;
    // `saida` is the process's standard output.
    bool saidaDoProcesso = false;

    // The file to read for the file argument `argumento`: "-" stands for the standard input,
    // copied once into a temporary file that goes when the command ends; any other argument is
    // the file itself. Throws ErroArquivo when the input cannot be copied.
    std::string Caminho(const std::string& argumento);
    // Where follow-up lines go (summaries, the update log): `erros`, or nowhere with --quiet.
    std::ostream& Acompanhamento();
    // `saida`, ready for bytes that must reach it unchanged (a CSV with CR LF line ends).
    std::ostream& SaidaBinaria();

    std::shared_ptr<CopiaEntrada> copiaEntrada = nullptr;
};

// What runs a command, once its options have been read; returns the exit code.
using ExecucaoComando = std::function<int(Terminal& terminal)>;

// Declares the options of a command on `comando` (the subcommand, already named and described),
// bound to storage the returned function owns, and returns that function.
using MontaComando = ExecucaoComando (*)(CLI::App& comando);

// Adds a command to the tool; one static instance per command file.
class RegistroComando {
public:
    RegistroComando(const char* nome, const char* descricao, MontaComando monta);
};

struct ComandoRegistrado {
    std::string nome;
    std::string descricao;
    MontaComando monta;
};

// Every registered command, in the order of their names.
std::vector<ComandoRegistrado> ComandosRegistrados();

// Wrong arguments: the text says why, in one line (exit 2).
class ErroUso : public Erro {
public:
    using Erro::Erro;
};

// Checks that every file in `arquivos` exists and is a regular file that can be opened for
// reading ("-", the standard input, is always fine). Writes one line per bad file to `erros`
// and returns false when any is bad.
bool VerificaEntradas(const std::vector<std::string>& arquivos, std::ostream& erros);

} // namespace tabulon::cli
