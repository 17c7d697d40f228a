// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/problema.h"

#include "base/codificacao.h"

namespace tabulon {

std::string_view NomeTipo(TipoProblema tipo) {
    // The Portuguese name of each kind. The empty text is reached only by a value outside the
    // enum.
    switch (tipo) {
    case TipoProblema::Estrutura:
        return "Estrutura";
    case TipoProblema::Campo:
        return "Campo";
    case TipoProblema::Totais:
        return "Totais";
    case TipoProblema::Conteudo:
        return "Conteúdo";
    }
    return "";
}

std::string_view NomeGravidade(Gravidade gravidade) {
    return gravidade == Gravidade::Aviso ? "aviso" : "erro";
}

std::string DescreveCampo(const Problema& problema) {
    // A field number below 1 means no single field is at fault, so nothing is shown.
    if (problema.campo <= 0) {
        return {};
    }
    std::string texto = "[" + std::to_string(problema.campo) + "]";
    if (!problema.nomeCampo.empty()) {
        texto += " " + problema.nomeCampo;
    }
    return texto;
}

std::string RegistroECampo(const Problema& problema) {
    std::string texto = problema.registro;
    // The field name wins over its number. With neither, only the record code is returned.
    if (!problema.nomeCampo.empty()) {
        texto += " " + problema.nomeCampo;
    } else if (problema.campo > 0) {
        texto += " [" + std::to_string(problema.campo) + "]";
    }
    return texto;
}

namespace {

// Length of the valid UTF-8 sequence at the start of `t`; 0 when there is none.
std::size_t SequenciaUtf8(std::string_view t) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(t.data());
    if (t.empty()) {
        return 0;
    }
    // ASCII bytes are one-byte sequences. For other lead bytes, the high bits give the length (2,
    // 3 or 4) and the low bits give the first payload bits.
    if (p[0] < 0x80) {
        return 1;
    }
    std::size_t n;
    unsigned int cp;
    unsigned int minimo;
    if ((p[0] & 0xE0) == 0xC0) {
        n = 2, cp = p[0] & 0x1Fu, minimo = 0x80;
    } else if ((p[0] & 0xF0) == 0xE0) {
        n = 3, cp = p[0] & 0x0Fu, minimo = 0x800;
    } else if ((p[0] & 0xF8) == 0xF0) {
        n = 4, cp = p[0] & 0x07u, minimo = 0x10000;
    } else {
        return 0;
    }
    if (t.size() < n) {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        // Each continuation byte must have the form 10xxxxxx, and it adds six bits to the code
        // point.
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80 for two bytes), code
    // points past 0x10FFFF, and the surrogate range.
    const bool valido = cp >= minimo && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    return valido ? n : 0;
}

// Appends one character (a valid UTF-8 sequence), escaping control characters (C0, DEL, C1).
void AcrescentaCaractere(std::string& saida, std::string_view c) {
    const auto b0 = static_cast<unsigned char>(c[0]);
    // 0x100 lies outside the byte range and so marks "not a control character". C1 characters
    // U+0080..U+009F are encoded as C2 80..C2 9F, so their second byte is the code.
    unsigned int controle = 0x100;
    if (c.size() == 1 && (b0 < 0x20 || b0 == 0x7F)) {
        controle = b0;
    } else if (c.size() == 2 && b0 == 0xC2 && static_cast<unsigned char>(c[1]) < 0xA0) {
        controle = static_cast<unsigned char>(c[1]); // U+0080..U+009F
    }
    if (controle == 0x100) {
        saida.append(c);
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    // An escape is always four ASCII bytes: ESC (0x1B) is written as \x1B.
    saida += "\\x";
    saida += kHex[controle >> 4];
    saida += kHex[controle & 0xF];
}

// Appends the characters of UTF-8 text `t`, at most `limite` of them (0: all); true when the
// text had more.
bool AcrescentaUtf8(std::string& saida, std::string_view t, std::size_t limite) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < t.size();) {
        // The test comes before a character is read, so true means at least one character remained
        // past `limite`.
        if (limite > 0 && n == limite) {
            return true;
        }
        std::size_t tam = SequenciaUtf8(t.substr(i));
        if (tam == 0) {
            tam = 1; // cannot happen on text already checked or converted
        }
        AcrescentaCaractere(saida, t.substr(i, tam));
        i += tam;
        ++n;
    }
    return false;
}

} // namespace

std::string TextoDoArquivo(std::string_view bytes, std::size_t limite) {
    // A character takes at most 4 bytes in UTF-8 and 1 in Windows-1252.
    bool cortado = false;
    // Keeps limite * 4 + 4 bytes: room for `limite` four-byte characters plus one more. That lets
    // AcrescentaUtf8 see that the text went on. With the default 60, the cut is at 244 bytes.
    if (limite > 0 && bytes.size() > limite * 4 + 4) {
        bytes = bytes.substr(0, limite * 4 + 4);
        cortado = true;
    }
    std::string utf8;
    std::string_view texto = bytes;
    if (!EhUtf8Valido(bytes)) {
        // A cut may have split the last UTF-8 character: the rest is still UTF-8.
        std::size_t valido = 0;
        // Measures the longest valid UTF-8 prefix of the bytes.
        while (valido < bytes.size()) {
            const std::size_t tam = SequenciaUtf8(bytes.substr(valido));
            if (tam == 0) {
                break;
            }
            valido += tam;
        }
        // Only a cut text whose invalid tail is shorter than one full sequence counts as UTF-8
        // with a split last character. Any other invalid text is read whole as Windows-1252.
        if (cortado && bytes.size() - valido < 4) {
            texto = bytes.substr(0, valido);
        } else {
            utf8 = Cp1252ParaUtf8(bytes);
            texto = utf8;
        }
    }
    std::string saida;
    saida.reserve(texto.size() + 8);
    // The ellipsis is added once, whether the character limit or the byte cut dropped something.
    if (AcrescentaUtf8(saida, texto, limite) || cortado) {
        saida += "…";
    }
    return saida;
}

std::string CitaValor(std::string_view bytes) {
    return "\"" + TextoDoArquivo(bytes) + "\"";
}

void GaranteTextoSeguro(std::string& mensagem) {
    // Printable ASCII needs no change, so such a message is left as it is, without a copy.
    bool limpo = true;
    for (char c : mensagem) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b >= 0x80) {
            limpo = false;
            break;
        }
    }
    if (limpo) {
        return;
    }
    std::string saida;
    saida.reserve(mensagem.size() + 8);
    const std::string_view t = mensagem;
    for (std::size_t i = 0; i < t.size();) {
        const std::size_t tam = SequenciaUtf8(t.substr(i));
        if (tam > 0) {
            AcrescentaCaractere(saida, t.substr(i, tam));
            i += tam;
            continue;
        }
        // A run of non-UTF-8 bytes is converted as one piece. The result goes through
        // AcrescentaUtf8 with no limit, so control characters from the conversion are escaped too.
        std::size_t fim = i + 1; // a run of bytes that are not UTF-8
        while (fim < t.size() && SequenciaUtf8(t.substr(fim)) == 0) {
            ++fim;
        }
        AcrescentaUtf8(saida, Cp1252ParaUtf8(t.substr(i, fim - i)), 0);
        i = fim;
    }
    mensagem = std::move(saida);
}

} // namespace tabulon
