// SPDX-License-Identifier: GPL-3.0-or-later
// The temporary files alive right now, so that an interrupted run can remove them. The atomic
// writer registers its temporary file as soon as it has created it and unregisters it once the
// file is renamed or removed; the handlers of sinais.h remove what is still registered.
//
// Registering takes no lock and no memory: a fixed table of slots, each with its own path
// buffer and an atomic state, which a signal handler (or, on Windows, the console handler's
// thread) may walk at any moment.
#pragma once

#include <string>

namespace tabulon {

// Registers `caminho`; returns the slot to pass to DesregistraTemporario, or -1 when the table
// is full or the path too long (the file is then not removed on an interruption).
int RegistraTemporario(const std::string& caminho) noexcept;
// Forgets a slot; -1 is ignored.
void DesregistraTemporario(int vaga) noexcept;

// Calls `acao` with the path of every registered temporary file. Async-signal-safe as long as
// `acao` is.
void ParaCadaTemporario(void (*acao)(const char* caminho)) noexcept;

} // namespace tabulon
