// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/texto.h"

#include <charconv>
#include <cstring>

namespace tabulon {

// Example with ";": "a;;b;" gives "a", "", "b". The check below skips the empty remainder after
// the last separator, so an empty text gives an empty list and ";" gives one empty piece.
ListaTextos Explode(std::string_view texto, std::string_view separador) {
    ListaTextos itens;
    if (!separador.empty()) {
        std::size_t p;
        while ((p = texto.find(separador)) != std::string_view::npos) {
            itens.emplace_back(texto.substr(0, p));
            // The search restarts after the whole separator, so occurrences never overlap: "aaa"
            // split at "aa" gives "" and "a".
            texto.remove_prefix(p + separador.size());
        }
    }
    if (!texto.empty()) {
        itens.emplace_back(texto);
    }
    return itens;
}

std::string_view Aparado(std::string_view texto) {
    std::size_t inicio = 0;
    std::size_t fim = texto.size();
    while (inicio < fim && EhBrancoAscii(static_cast<unsigned char>(texto[inicio]))) {
        ++inicio;
    }
    // The second loop stops at inicio, so an all-blank text gives an empty view instead of running
    // past the start.
    while (fim > inicio && EhBrancoAscii(static_cast<unsigned char>(texto[fim - 1]))) {
        --fim;
    }
    // The result points into the caller's buffer and is valid only while that buffer is.
    return texto.substr(inicio, fim - inicio);
}

std::string Apara(std::string_view texto) {
    return std::string(Aparado(texto));
}

bool EmBranco(std::string_view texto) {
    return Aparado(texto).empty();
}

std::string MaiusculasAscii(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return saida;
}

std::string MinusculasAscii(std::string_view texto) {
    std::string saida(texto);
    for (char& c : saida) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return saida;
}

bool IguaisSemCaixaAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Letters are folded one pair at a time, with no upper-case copies made; only a to z change.
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

std::string ConverteNomeLayout(std::string_view chave) {
    std::string saida(chave);
    for (std::size_t i = 0; i < saida.size(); ++i) {
        if (saida[i] == '_') {
            saida[i] = ' ';
        }
        // This test runs after position i has been rewritten, so the byte before i is already a
        // blank when it was "_". "valor_total" becomes "Valor Total", and capitals already present
        // stay.
        if ((i == 0 || saida[i - 1] == ' ') && saida[i] >= 'a' && saida[i] <= 'z') {
            saida[i] = static_cast<char>(saida[i] - 'a' + 'A');
        }
    }
    return saida;
}

std::string Junta(const ListaTextos& itens, std::string_view separador) {
    std::string texto;
    for (std::size_t i = 0; i < itens.size(); ++i) {
        if (i > 0) {
            texto += separador;
        }
        texto += itens[i];
    }
    return texto;
}

std::string ListaCurta(const ListaTextos& itens, std::size_t maximo) {
    std::string texto;
    for (std::size_t i = 0; i < itens.size() && i < maximo; ++i) {
        texto += (i == 0 ? "" : ", ") + itens[i];
    }
    // Example: 12 items with maximo 10 print the first ten, then ", … e mais 2".
    if (itens.size() > maximo) {
        texto += ", … e mais " + std::to_string(itens.size() - maximo);
    }
    return texto;
}

bool LeInteiro(std::string_view texto, long long& valor) {
    if (texto.empty()) {
        return false;
    }
    const char* fim = texto.data() + texto.size();
    // from_chars takes a leading minus but no plus sign or blanks, and it reports a value outside
    // long long as an error. p == fim rejects trailing bytes, as in "12a".
    auto [p, erro] = std::from_chars(texto.data(), fim, valor);
    return erro == std::errc() && p == fim;
}

bool LocalizaCampo(std::string_view linha, char delimitador, int indice,
                   std::string_view& campo) noexcept {
    campo = {};
    // Example with '|' on "|A|B|": indice 2 skips two delimiters and gives "B". indice 3 reaches
    // the end and fails, which matches the trailing empty piece Explode drops. indice 0 gives the
    // empty field before the first '|'.
    if (indice < 0) {
        return false;
    }
    const char* p = linha.data();
    const char* fim = p + linha.size();
    for (int i = 0; i < indice; ++i) {
        const void* d = std::memchr(p, delimitador, static_cast<std::size_t>(fim - p));
        if (d == nullptr) {
            return false;
        }
        p = static_cast<const char*>(d) + 1;
    }
    // Explode drops only an empty piece after the last delimiter: what follows the indice-th
    // delimiter is a field unless it is that empty piece.
    if (p == fim) {
        return false;
    }
    const void* d = std::memchr(p, delimitador, static_cast<std::size_t>(fim - p));
    const char* fimCampo = d ? static_cast<const char*>(d) : fim;
    campo = std::string_view(p, static_cast<std::size_t>(fimCampo - p));
    return true;
}

std::string_view CampoDaLinha(std::string_view linha, char delimitador, int indice) noexcept {
    std::string_view campo;
    LocalizaCampo(linha, delimitador, indice, campo);
    return campo;
}

ListaTextos DivideLinhas(std::string_view texto) {
    ListaTextos linhas;
    std::size_t inicio = 0;
    const std::size_t n = texto.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = texto[i];
        if (c == '\r' || c == '\n') {
            linhas.emplace_back(texto.substr(inicio, i - inicio));
            // CR LF counts as one line end because the LF is skipped: "a\r\n\nb" gives "a", "",
            // "b".
            if (c == '\r' && i + 1 < n && texto[i + 1] == '\n') {
                ++i;
            }
            inicio = i + 1;
        }
    }
    if (inicio < n) {
        linhas.emplace_back(texto.substr(inicio));
    }
    return linhas;
}

std::string EscapaMarcacao(std::string_view texto) {
    std::string saida;
    // The output is at least as long as the input, so that size is reserved up front.
    saida.reserve(texto.size());
    for (const char c : texto) {
        switch (c) {
        case '&':
            saida += "&amp;";
            break;
        case '<':
            saida += "&lt;";
            break;
        case '>':
            saida += "&gt;";
            break;
        case '"':
            saida += "&quot;";
            break;
        case '\'':
            saida += "&#39;";
            break;
        default:
            saida += c;
        }
    }
    return saida;
}

} // namespace tabulon
