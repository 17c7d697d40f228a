// Code-page conversion on POSIX systems, through iconv.
#include "plataforma/conversao.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace tabulon {

namespace {

const char* NomeIconv(CodigoPagina c) {
    return c == CodigoPagina::Utf8 ? "UTF-8" : "WINDOWS-1252";
}

// The bytes of the one character at the start of `resto` that could not be converted.
std::size_t TamanhoDoCaractere(std::string_view resto, CodigoPagina de) {
    if (de != CodigoPagina::Utf8) {
        return 1;
    }
    const auto c = static_cast<unsigned char>(resto[0]);
    std::size_t n = 1;
    if (c >= 0xF0) {
        n = 4;
    } else if (c >= 0xE0) {
        n = 3;
    } else if (c >= 0xC0) {
        n = 2;
    }
    // Never skip past continuation bytes that are not there.
    std::size_t i = 1;
    while (i < n && i < resto.size() && (static_cast<unsigned char>(resto[i]) & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

// One iconv descriptor per direction and thread, opened on first use.
class Conversor {
public:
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
        saida.reserve(texto.size() + texto.size() / 4 + 4);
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
                    continue;
                }
                // EILSEQ or EINVAL: one character that cannot be converted.
                saida.append(substituto);
                const std::size_t n = TamanhoDoCaractere(std::string_view(entrada, resta), de_);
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
        thread_local Conversor conversor(CodigoPagina::Windows1252, CodigoPagina::Utf8);
        return conversor.Converte(texto, substituto);
    }
    thread_local Conversor conversor(CodigoPagina::Utf8, CodigoPagina::Windows1252);
    return conversor.Converte(texto, substituto);
}

} // namespace tabulon
