// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/sinais.h"

#include "plataforma/temporarios.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace tabulon {

namespace {

// Deletes one registered file; the path is UTF-8, the call wants UTF-16. No allocation: the
// handler may run while the main thread holds the heap's lock.
void Remove(const char* caminho) {
    static wchar_t amplo[4096];
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, caminho, -1, amplo,
                                        static_cast<int>(sizeof amplo / sizeof amplo[0]));
    if (n > 0) {
        ::DeleteFileW(amplo);
    }
}

BOOL WINAPI AoEventoDoConsole(DWORD evento) {
    UINT codigo = 0;
    switch (evento) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        codigo = 130;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        codigo = 143;
        break;
    default:
        return FALSE;
    }
    // Two events at once (Ctrl+C, then the window closed): the files are removed once.
    static volatile LONG emAndamento = 0;
    if (::InterlockedExchange(&emAndamento, 1) != 0) {
        ::Sleep(INFINITE);
    }
    ParaCadaTemporario(Remove);
    static const char kMensagem[] = "\nInterrompido; os arquivos temporários foram removidos.\n";
    const HANDLE erro = ::GetStdHandle(STD_ERROR_HANDLE);
    if (erro != nullptr && erro != INVALID_HANDLE_VALUE) {
        DWORD escritos = 0;
        ::WriteFile(erro, kMensagem, static_cast<DWORD>(sizeof kMensagem - 1), &escritos, nullptr);
    }
    ::ExitProcess(codigo);
    return TRUE;
}

} // namespace

void InstalaLimpezaAoInterromper() {
    ::SetConsoleCtrlHandler(AoEventoDoConsole, TRUE);
}

} // namespace tabulon
