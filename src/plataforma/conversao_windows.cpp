// SPDX-License-Identifier: GPL-3.0-or-later
// Code-page conversion on Windows, through MultiByteToWideChar and WideCharToMultiByte. Gives
// the same bytes as iconv on Linux: the five bytes Windows-1252 leaves undefined, broken UTF-8
// sequences and characters Windows-1252 cannot hold each become the replacement text.
#include "plataforma/conversao.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <stdexcept>

namespace tabulon {

namespace {

constexpr UINT kWindows1252 = 1252;

// The bytes Windows-1252 leaves without a character (the system maps them to C1 controls,
// iconv refuses them).
bool IndefinidoEm1252(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// UTF-16 of `texto` in `pagina`; false when `texto` is not valid in it.
bool ParaUtf16(std::string_view texto, UINT pagina, std::wstring& saida) {
    saida.clear();
    if (texto.empty()) {
        return true;
    }
    const DWORD flags = pagina == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int n = ::MultiByteToWideChar(pagina, flags, texto.data(), static_cast<int>(texto.size()),
                                        nullptr, 0);
    if (n <= 0) {
        return false;
    }
    saida.resize(static_cast<std::size_t>(n));
    ::MultiByteToWideChar(pagina, flags, texto.data(), static_cast<int>(texto.size()), saida.data(),
                          n);
    return true;
}

// `texto` in `pagina`; false when a character has no place in it.
bool DeUtf16(const std::wstring& texto, UINT pagina, std::string& saida) {
    saida.clear();
    if (texto.empty()) {
        return true;
    }
    BOOL usouSubstituto = FALSE;
    BOOL* aviso = pagina == CP_UTF8 ? nullptr : &usouSubstituto;
    const DWORD flags = pagina == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = ::WideCharToMultiByte(pagina, flags, texto.data(), static_cast<int>(texto.size()),
                                        nullptr, 0, nullptr, aviso);
    if (n <= 0 || usouSubstituto) {
        return false;
    }
    saida.resize(static_cast<std::size_t>(n));
    ::WideCharToMultiByte(pagina, flags, texto.data(), static_cast<int>(texto.size()), saida.data(),
                          n, nullptr, nullptr);
    return true;
}

std::string DeWindows1252(std::string_view texto, std::string_view substituto) {
    std::string saida;
    saida.reserve(texto.size() + texto.size() / 4);
    std::wstring largo;
    std::string pedaco;
    std::size_t inicio = 0;
    // Runs of defined bytes in one call each; the undefined bytes between them replaced.
    for (std::size_t i = 0; i <= texto.size(); ++i) {
        if (i < texto.size() && !IndefinidoEm1252(static_cast<unsigned char>(texto[i]))) {
            continue;
        }
        ParaUtf16(texto.substr(inicio, i - inicio), kWindows1252, largo);
        DeUtf16(largo, CP_UTF8, pedaco);
        saida += pedaco;
        if (i < texto.size()) {
            saida += substituto;
        }
        inicio = i + 1;
    }
    return saida;
}

std::string ParaWindows1252(std::string_view texto, std::string_view substituto) {
    std::wstring largo;
    std::string saida;
    // Most texts convert whole; only one that does not is taken character by character.
    if (ParaUtf16(texto, CP_UTF8, largo) && DeUtf16(largo, kWindows1252, saida)) {
        return saida;
    }
    saida.clear();
    std::string pedaco;
    while (!texto.empty()) {
        const std::size_t n = TamanhoCaractereUtf8(texto);
        if (ParaUtf16(texto.substr(0, n), CP_UTF8, largo) && DeUtf16(largo, kWindows1252, pedaco)) {
            saida += pedaco;
        } else {
            saida += substituto;
        }
        texto.remove_prefix(n);
    }
    return saida;
}

} // namespace

std::string ConverteTexto(std::string_view texto, CodigoPagina de, CodigoPagina para,
                          std::string_view substituto) {
    if (de == para) {
        return std::string(texto);
    }
    if (!::IsValidCodePage(kWindows1252)) {
        throw std::runtime_error("Conversão de texto indisponível: a página de código 1252 não "
                                 "está instalada.");
    }
    return de == CodigoPagina::Windows1252 ? DeWindows1252(texto, substituto)
                                           : ParaWindows1252(texto, substituto);
}

} // namespace tabulon
