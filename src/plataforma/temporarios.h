// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files alive right now, so that an interrupted run can remove them. The atomic
// writer registers its temporary file as soon as it has created it and unregisters it once the
// file is renamed or removed; the handlers of sinais.h remove what is still registered.
//
// The names of temporary files: each is named after its target and the process that writes it,
// so that a run that finds one left by a killed process (which no handler could remove) knows
// whose it was and may remove it.
//
// Registering takes no lock and no memory: a fixed table of slots, each with its own path
// buffer and an atomic state, which a signal handler (or, on Windows, the console handler's
// thread) may walk at any moment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// The name of a temporary file for the target named `nome` (a name, no folder):
// "." + nome + ".tabulon-" + machine + "-" + process + "-" + `aleatorio` + ".tmp" (machine and
// random part in 8 hex digits, the process in decimal). A long `nome` is cut (never inside a UTF-8
// character) so that the whole name stays within 255 bytes.
std::string NomeTemporario(std::string_view nome, std::uint32_t maquina, std::uint32_t processo,
                           std::uint32_t aleatorio);
// What every temporary name of the target `nome` starts with.
std::string PrefixoTemporario(std::string_view nome);
// The machine and process written in a temporary name that starts with `prefixo`; false for a
// name that is not one.
bool DonoDoTemporario(std::string_view temporario, std::string_view prefixo, std::uint32_t& maquina,
                      std::uint32_t& processo);
// A short code for a machine's name, the same in every run.
std::uint32_t CodigoDaMaquina(std::string_view nome);

// Registers `caminho`; returns the slot to pass to DesregistraTemporario, or -1 when the table
// is full or the path too long (the file is then not removed on an interruption).
int RegistraTemporario(const std::string& caminho) noexcept;
// Forgets a slot; -1 is ignored.
void DesregistraTemporario(int vaga) noexcept;

// Calls `acao` with the path of every registered temporary file. Async-signal-safe as long as
// `acao` is.
void ParaCadaTemporario(void (*acao)(const char* caminho)) noexcept;

} // namespace tabulon
