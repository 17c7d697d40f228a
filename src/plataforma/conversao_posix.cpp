// SPDX-License-Identifier: GPL-3.0-or-later
// Code-page conversion on POSIX systems, through iconv.
#include "plataforma/conversao.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tabulon {

namespace {

// Any value other than Utf8 gives the Windows-1252 name, so the two enumerators are the only pages
// this can name.
const char* NomeIconv(CodigoPagina c) {
    return c == CodigoPagina::Utf8 ? "UTF-8" : "WINDOWS-1252";
}

// One iconv descriptor per direction and thread, opened on first use.
class Conversor {
public:
    // iconv_open takes the target first and the source second; its failure value (iconv_t)-1
    // becomes the runtime_error that ConverteTexto promises.
    Conversor(CodigoPagina de, CodigoPagina para)
        : de_(de), cd_(iconv_open(NomeIconv(para), NomeIconv(de))) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("Conversão de texto indisponível: ") +
                                     NomeIconv(de) + " para " + NomeIconv(para) + ".");
        }
    }
    ~Conversor() { iconv_close(cd_); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    std::string Converte(std::string_view texto, std::string_view substituto) {
        std::string saida;
        // Room for some growth, as Windows-1252 bytes above 0x7F take two or three bytes in UTF-8:
        // 100 input bytes reserve 129.
        saida.reserve(texto.size() + texto.size() / 4 + 4);
        // The descriptor is reused by every call on the thread, so its state is reset before each
        // text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* entrada = const_cast<char*>(texto.data());
        std::size_t resta = texto.size();
        char buffer[4096];
        while (resta > 0) {
            char* out = buffer;
            std::size_t livre = sizeof buffer;
            const std::size_t r = iconv(cd_, &entrada, &resta, &out, &livre);
            saida.append(buffer, static_cast<std::size_t>(out - buffer));
            if (r == static_cast<std::size_t>(-1)) {
                if (errno == E2BIG) {
                    // E2BIG only means the 4096-byte buffer filled; what it held is already
                    // appended, so the loop goes on with the rest.
                    continue;
                }
                // EILSEQ or EINVAL: one character that cannot be converted.
                saida.append(substituto);
                // From UTF-8, a whole broken sequence is skipped at once: input E9 41 skips only
                // E9 (41 is no continuation byte), so one substituto is written and "A" follows.
                const std::size_t n = de_ == CodigoPagina::Utf8
                                          ? TamanhoCaractereUtf8(std::string_view(entrada, resta))
                                          : 1;
                entrada += n;
                resta -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return saida;
    }

private:
    CodigoPagina de_;
    iconv_t cd_;
};

} // namespace

std::string ConverteTexto(std::string_view texto, CodigoPagina de, CodigoPagina para,
                          std::string_view substituto) {
    if (de == para) {
        return std::string(texto);
    }
    if (de == CodigoPagina::Windows1252) {
        // Each thread opens one descriptor per direction on its first call and closes it at thread
        // exit; no descriptor is shared between threads.
        thread_local Conversor conversor(CodigoPagina::Windows1252, CodigoPagina::Utf8);
        return conversor.Converte(texto, substituto);
    }
    thread_local Conversor conversor(CodigoPagina::Utf8, CodigoPagina::Windows1252);
    return conversor.Converte(texto, substituto);
}

} // namespace tabulon
