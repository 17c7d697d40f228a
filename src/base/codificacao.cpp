// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codificacao.h"

#include "base/erros.h"

#include "plataforma/conversao.h"

#include <cstdint>
#include <cstring>

namespace tabulon {

bool EhAscii(std::string_view texto) noexcept {
    // Eight bytes at a time: this runs over every line of big files.
    constexpr std::uint64_t kAltos = 0x8080808080808080ULL;
    // A byte is outside ASCII exactly when its top bit is set, and kAltos holds that bit in each
    // of its eight byte lanes. memcpy loads eight bytes whatever their alignment. For 45 bytes the
    // loops take one 32-byte block, then one 8-byte block, then 5 single bytes.
    const char* p = texto.data();
    std::size_t n = texto.size();
    // Four words are ORed together so that a single test covers 32 bytes; which of them held the
    // high byte does not matter, only whether one did.
    for (; n >= 32; p += 32, n -= 32) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::uint64_t c = 0;
        std::uint64_t d = 0;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        std::memcpy(&c, p + 16, 8);
        std::memcpy(&d, p + 24, 8);
        if (((a | b | c | d) & kAltos) != 0) {
            return false;
        }
    }
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t a = 0;
        std::memcpy(&a, p, 8);
        if ((a & kAltos) != 0) {
            return false;
        }
    }
    for (; n > 0; ++p, --n) {
        if (static_cast<unsigned char>(*p) >= 0x80) {
            return false;
        }
    }
    return true;
}

bool EhUtf8Valido(std::string_view texto) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        // n counts the continuation bytes after the lead byte, and minimo is the smallest code
        // point that needs that many, so overlong forms fail below.
        int n;
        unsigned int minimo;
        unsigned int cp;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            minimo = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            minimo = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            minimo = 0x10000;
            cp = c & 0x07;
        } else {
            // A continuation byte (10xxxxxx) in lead position, or a byte from 0xF8 up, starts no
            // sequence.
            return false;
        }
        // Fewer than n bytes follow the lead byte, so the text ends inside a sequence.
        if (fim - p <= n) {
            return false;
        }
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Example: C0 80 decodes to 0, which is under minimo 0x80, so it fails; surrogates and
        // code points past U+10FFFF fail as well.
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += n + 1;
    }
    return true;
}

std::string Cp1252ParaUtf8(std::string_view texto) {
    // ASCII bytes read the same in both encodings, so the text is copied without a conversion
    // call.
    if (EhAscii(texto)) {
        return std::string(texto);
    }
    return ConverteTexto(texto, CodigoPagina::Windows1252, CodigoPagina::Utf8, "\xEF\xBF\xBD");
}

std::string Utf8ParaCp1252(std::string_view texto, char substituto) {
    if (EhAscii(texto)) {
        return std::string(texto);
    }
    return ConverteTexto(texto, CodigoPagina::Utf8, CodigoPagina::Windows1252,
                         std::string_view(&substituto, 1));
}

std::string ParaExibicao(std::string_view bytes, bool comoUtf8) {
    if (comoUtf8) {
        return std::string(bytes);
    }
    return Cp1252ParaUtf8(bytes);
}

} // namespace tabulon
