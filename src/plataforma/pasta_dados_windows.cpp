// SPDX-License-Identifier: GPL-3.0-or-later
#include "plataforma/pasta_dados.h"

#include <cstdlib>
#include <windows.h>

namespace tabulon {

std::string PastaDadosDoUsuario(const std::string& programa) {
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    if (appdata == nullptr || *appdata == L'\0') {
        return {};
    }
    // With no buffer, the call only measures; length -1 makes the count include the terminating
    // zero, so 0 means failure and 1 means an empty value.
    const int n = WideCharToMultiByte(CP_UTF8, 0, appdata, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1) {
        return {};
    }
    std::string base(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, appdata, -1, base.data(), n, nullptr, nullptr);
    // Drops the terminating zero the conversion wrote, then trailing separators of either kind, so
    // "C:\Dados\" ends as "C:\Dados\programa\".
    base.resize(static_cast<std::size_t>(n - 1));
    while (!base.empty() && (base.back() == '\\' || base.back() == '/')) {
        base.pop_back();
    }
    return base + "\\" + programa + "\\";
}

} // namespace tabulon
