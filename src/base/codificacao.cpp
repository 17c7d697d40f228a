#include "base/codificacao.h"

#include "base/erros.h"

#include <cerrno>
#include <iconv.h>

namespace tabulon {

namespace {

// One iconv descriptor per direction and thread, opened on first use.
class Conversor {
public:
    Conversor(const char* para, const char* de) : cd_(iconv_open(para, de)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            throw Erro(std::string("Conversão de texto indisponível: ") + de + " para " + para +
                       ".");
        }
    }
    ~Conversor() { iconv_close(cd_); }
    Conversor(const Conversor&) = delete;
    Conversor& operator=(const Conversor&) = delete;

    // Converts `texto`; on a byte sequence it cannot convert, appends `substituto` and skips
    // `pular(resto)` bytes of the input.
    template <class Pular>
    std::string Converte(std::string_view texto, std::string_view substituto, Pular pular) {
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
                const std::size_t n = pular(std::string_view(entrada, resta));
                entrada += n;
                resta -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return saida;
    }

private:
    iconv_t cd_;
};

std::size_t TamanhoSequenciaUtf8(std::string_view resto) {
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

} // namespace

bool EhAscii(std::string_view texto) noexcept {
    for (const char c : texto) {
        if (static_cast<unsigned char>(c) >= 0x80) {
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
            return false;
        }
        if (fim - p <= n) {
            return false;
        }
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < minimo || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        p += n + 1;
    }
    return true;
}

std::string Cp1252ParaUtf8(std::string_view texto) {
    if (EhAscii(texto)) {
        return std::string(texto);
    }
    thread_local Conversor conversor("UTF-8", "WINDOWS-1252");
    return conversor.Converte(texto, "\xEF\xBF\xBD", [](std::string_view) { return 1; });
}

std::string Utf8ParaCp1252(std::string_view texto, char substituto) {
    if (EhAscii(texto)) {
        return std::string(texto);
    }
    thread_local Conversor conversor("WINDOWS-1252", "UTF-8");
    return conversor.Converte(texto, std::string_view(&substituto, 1), TamanhoSequenciaUtf8);
}

std::string ParaExibicao(std::string_view bytes, bool comoUtf8) {
    if (comoUtf8) {
        return std::string(bytes);
    }
    return Cp1252ParaUtf8(bytes);
}

} // namespace tabulon
