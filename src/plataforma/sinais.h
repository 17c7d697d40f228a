// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping the command-line tool without leftovers: when the user interrupts it (Ctrl+C, or the
// system asks it to end), every temporary file still registered in temporarios.h is removed and
// the process ends at once with 128 + the signal's number: 130 for an interruption, 143 for a
// request to end. Files already complete stay as they are; the data files are never touched.
//
// sinais_posix.cpp: SIGINT, SIGTERM (and SIGHUP, SIGQUIT) through sigaction; the handler only
// calls async-signal-safe functions (unlink, write, _exit). A signal the tool was started with
// ignored (a background job of a shell without job control, nohup) stays ignored.
//
// sinais_windows.cpp:
// SetConsoleCtrlHandler with a handler for CTRL_C_EVENT and CTRL_BREAK_EVENT (exit code 130)
// and CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT (143). The handler runs on a
// thread of its own while the main thread goes on writing, so it walks the registry with
// ParaCadaTemporario, deletes each file with DeleteFileW on its UTF-16 path (the writer opens
// its temporary file with FILE_SHARE_DELETE, so the deletion works while it is open), writes the
// message with WriteFile on the standard error handle and ends with ExitProcess(code), which
// stops the writing thread before it can create anything more.
#pragma once

namespace tabulon {

// Installs the handlers; once, at the start of the command-line tool.
void InstalaLimpezaAoInterromper();

} // namespace tabulon
