// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/copias.h"

#include "base/arquivos.h"
#include "base/conferencia.h"
#include "plataforma/sistema.h"

#include <algorithm>
#include <new>
#include <ostream>

namespace tabulon::cli {

// Runs a per-file operation for the commands that write copies. ProcessaArquivos first validates
// --saida: there must be one file, and it cannot be the input itself. For each file it checks that
// the file can be opened, calls the callback with a progress bar, and prints the returned text or
// the failure message. No failure stops the loop, and the exit code keeps the highest code met.
// AdicionaOpcaoSaida only declares the option, bound to the caller's string.
void AdicionaOpcaoSaida(CLI::App& comando, std::string& saida) {
    comando
        .add_option("--saida", saida,
                    "grava a cópia com este nome em vez de \"acertado_\" + nome (um arquivo de "
                    "cada vez; nunca o próprio arquivo de entrada)")
        ->type_name("ARQUIVO");
}

namespace {

// The reason a file cannot be read, or empty when it can.
std::string Ilegivel(const std::string& arquivo) {
    // Opens the file for reading and closes it at once; the system's error text becomes the
    // reason, and an empty string means readable.
    Descritor fd = kSemDescritor;
    if (const int codigo = AbreLeitura(arquivo, fd)) {
        return "Não foi possível ler o arquivo \"" + arquivo +
               "\": " + DescreveErroSistema(codigo) + ".";
    }
    Fecha(fd);
    return {};
}

} // namespace

int ProcessaArquivos(
    const std::vector<std::string>& arquivos, const std::string& saida, Terminal& terminal,
    const std::function<std::string(const std::string&, BarraDeProgresso&)>& processa) {
    if (!saida.empty()) {
        if (arquivos.size() != 1) {
            throw ErroUso("A opção --saida vale para um arquivo só, e foram informados " +
                          std::to_string(arquivos.size()) + ".");
        }
        // The same-file check runs only for a readable input; an unreadable one is reported by the
        // loop below instead.
        if (Ilegivel(arquivos[0]).empty()) {
            try {
                ConferenciaArquivo(arquivos[0], {}).RecusaComoSaida(saida);
            } catch (const ErroArquivo& e) {
                throw ErroUso(e.what());
            }
        }
    }
    int codigo = kSucesso;
    // The larger code wins, so an unreadable file's 2 is kept even when a later file fails with 1.
    auto falha = [&](const std::string& mensagem, int comCodigo) {
        terminal.erros << mensagem << "\n";
        codigo = std::max(codigo, comCodigo);
    };
    for (const std::string& arquivo : arquivos) {
        if (const std::string motivo = Ilegivel(arquivo); !motivo.empty()) {
            falha(motivo, kUsoIncorreto);
            continue;
        }
        BarraDeProgresso barra(terminal.erros, NomeDe(arquivo), terminal.progresso);
        try {
            const std::string resultado = processa(arquivo, barra);
            barra.Apaga();
            // The callback's text is written only after the bar is cleared.
            terminal.saida << resultado;
        } catch (const ErroEntrada& e) {
            barra.Apaga();
            falha(e.what(), kUsoIncorreto);
        } catch (const Erro& e) {
            barra.Apaga();
            falha(e.what(), kFalha);
        } catch (const std::bad_alloc&) {
            barra.Apaga();
            falha("Memória insuficiente para processar o arquivo \"" + arquivo +
                      "\". Nenhum arquivo foi gravado.",
                  kFalha);
        }
    }
    return codigo;
}

} // namespace tabulon::cli
