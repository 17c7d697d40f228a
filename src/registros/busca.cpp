// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/busca.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>

namespace tabulon {

namespace {

// The plain letter of a lower-case accented Latin-1 letter (second byte of its UTF-8 form after
// 0xC3), or 0 when it has none.
char LetraSemAcento(unsigned char b) {
    if (b >= 0xA0 && b <= 0xA5) {
        return 'a';
    }
    if (b == 0xA7) {
        return 'c';
    }
    if (b >= 0xA8 && b <= 0xAB) {
        return 'e';
    }
    if (b >= 0xAC && b <= 0xAF) {
        return 'i';
    }
    if (b == 0xB1) {
        return 'n';
    }
    if ((b >= 0xB2 && b <= 0xB6) || b == 0xB8) {
        return 'o';
    }
    if (b >= 0xB9 && b <= 0xBC) {
        return 'u';
    }
    if (b == 0xBD || b == 0xBF) {
        return 'y';
    }
    return 0;
}

// Lower case of the ASCII letters; every other byte as it is.
constexpr std::array<unsigned char, 256> kMinusculaAscii = [] {
    std::array<unsigned char, 256> tabela{};
    for (int b = 0; b < 256; ++b) {
        tabela[static_cast<std::size_t>(b)] =
            static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
    return tabela;
}();

constexpr std::uint64_t kUns = 0x0101010101010101ULL;
constexpr std::uint64_t kAltos = 0x80 * kUns;

// Lower case of eight ASCII bytes at once (no byte above 0x7F).
std::uint64_t MinusculasAscii(std::uint64_t oito) {
    const std::uint64_t desdeA = oito + (0x80 - 'A') * kUns;      // high bit where >= 'A'
    const std::uint64_t depoisZ = oito + (0x80 - 'Z' - 1) * kUns; // high bit where > 'Z'
    return oito | ((desdeA & ~depoisZ & kAltos) >> 2);
}

// When the next eight bytes are ASCII, writes them in lower case and steps past them.
template <typename Byte>
bool OitoMinusculasAscii(const Byte*& p, const Byte* fim, Byte*& destino) {
    if (fim - p < 8) {
        return false;
    }
    std::uint64_t oito = 0;
    std::memcpy(&oito, p, 8);
    if ((oito & kAltos) != 0) {
        return false;
    }
    oito = MinusculasAscii(oito);
    std::memcpy(destino, &oito, 8);
    destino += 8;
    p += 8;
    return true;
}

// Lower case of the Latin letters that Portuguese and Windows-1252 use, on UTF-8 text; with
// `semAcentos`, accented letters also lose their accents ("Ç" -> "c"). No letter grows in bytes,
// so the result is written in place of a buffer as long as the text.
void AcrescentaMinusculas(std::string_view texto, std::string& saida, bool semAcentos) {
    const std::size_t inicio = saida.size();
    saida.resize(inicio + texto.size());
    auto* destino = reinterpret_cast<unsigned char*>(saida.data() + inicio);
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        if (OitoMinusculasAscii(p, fim, destino)) {
            continue;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            *destino++ = kMinusculaAscii[c];
            ++p;
        } else if (c == 0xC3 && p + 1 < fim && p[1] >= 0x80 && p[1] <= 0xBF && p[1] != 0x97 &&
                   p[1] != 0xB7) {
            // U+00C0..U+00FF but the multiplication and division signs: À..Þ -> à..þ
            const auto minuscula = static_cast<unsigned char>(p[1] <= 0x9E ? p[1] + 0x20 : p[1]);
            const char simples = semAcentos ? LetraSemAcento(minuscula) : 0;
            if (simples != 0) {
                *destino++ = static_cast<unsigned char>(simples);
            } else {
                *destino++ = 0xC3;
                *destino++ = minuscula;
            }
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && (p[1] == 0x92 || p[1] == 0xA0 || p[1] == 0xBD)) {
            // Œ Š Ž -> œ š ž
            *destino++ = 0xC5;
            *destino++ = static_cast<unsigned char>(p[1] + 1);
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && p[1] == 0xB8) {
            // Ÿ -> ÿ
            if (semAcentos) {
                *destino++ = 'y';
            } else {
                *destino++ = 0xC3;
                *destino++ = 0xBF;
            }
            p += 2;
        } else {
            *destino++ = c;
            ++p;
        }
    }
    saida.resize(
        static_cast<std::size_t>(destino - reinterpret_cast<unsigned char*>(saida.data())));
}

class Cronometro {
public:
    explicit Cronometro(const PulsoBusca& pulso) : pulso_(pulso) {}
    void Verifica() {
        if (!pulso_ || (++contador_ & 1023) != 0) {
            return;
        }
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultimo_ >= std::chrono::milliseconds(100)) {
            ultimo_ = agora;
            pulso_();
        }
    }

private:
    const PulsoBusca& pulso_;
    std::size_t contador_ = 0;
    std::chrono::steady_clock::time_point ultimo_ = std::chrono::steady_clock::now();
};

bool LinhaEmUtf8(const StringGrid& grade, int row) {
    if (!grade.EhLinhaArquivo(row)) {
        return true;
    }
    const std::string_view linha = grade.LinhaArquivo(row);
    return EhAscii(linha) || EhUtf8Valido(linha);
}

std::string SemColchetes(std::string texto) {
    std::erase(texto, '[');
    std::erase(texto, ']');
    return texto;
}

// The lower-case UTF-8 form of each Windows-1252 byte, with and without accents, taken once from
// the program's own conversion: a line of Windows-1252 folds without a conversion per line.
struct FormasCp1252 {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> tamanho{};
};

const FormasCp1252& DobraCp1252(bool semAcentos) {
    static const std::array<FormasCp1252, 2> tabelas = [] {
        std::array<FormasCp1252, 2> t{};
        for (int sem = 0; sem < 2; ++sem) {
            for (int b = 0; b < 256; ++b) {
                std::string forma;
                AcrescentaMinusculas(Cp1252ParaUtf8(std::string(1, static_cast<char>(b))), forma,
                                     sem == 1);
                forma.resize(std::min<std::size_t>(forma.size(), 4));
                const auto i = static_cast<std::size_t>(b);
                std::copy(forma.begin(), forma.end(),
                          t[static_cast<std::size_t>(sem)].bytes[i].begin());
                t[static_cast<std::size_t>(sem)].tamanho[i] =
                    static_cast<unsigned char>(forma.size());
            }
        }
        return t;
    }();
    return tabelas[semAcentos ? 1 : 0];
}

// AcrescentaMinusculas of Cp1252ParaUtf8(texto), in one pass.
void AcrescentaMinusculasCp1252(std::string_view texto, std::string& saida, bool semAcentos) {
    const FormasCp1252& formas = DobraCp1252(semAcentos);
    const std::size_t inicio = saida.size();
    saida.resize(inicio + 4 * texto.size());
    char* destino = saida.data() + inicio;
    const char* p = texto.data();
    const char* fim = p + texto.size();
    while (p < fim) {
        if (OitoMinusculasAscii(p, fim, destino)) {
            continue;
        }
        const auto c = static_cast<unsigned char>(*p++);
        std::memcpy(destino, formas.bytes[c].data(), 4);
        destino += formas.tamanho[c];
    }
    saida.resize(static_cast<std::size_t>(destino - saida.data()));
}

// Every data cell of a file row searched at once: the cells are folded together, delimiters
// included, and a match in them lies inside one cell because the searched text holds no
// delimiter. 1 or 0 for match or not; -1 where this cannot answer (not a file row, a letter or
// non-ASCII delimiter, or one that the searched text holds).
int DadosCorrespondem(const StringGrid& grade, int row, std::string_view procurado,
                      bool semAcentos) {
    std::string_view dados;
    char delimitador = 0;
    if (!grade.DadosArquivo(row, dados, delimitador)) {
        return -1;
    }
    const auto d = static_cast<unsigned char>(delimitador);
    const bool letra = (d | 0x20) >= 'a' && (d | 0x20) <= 'z';
    if (d >= 0x80 || letra || procurado.find(delimitador) != std::string::npos) {
        return -1;
    }
    thread_local std::string minusculas;
    minusculas.clear();
    const std::string_view linha = grade.LinhaArquivo(row);
    if (EhAscii(linha) || EhUtf8Valido(linha)) {
        AcrescentaMinusculas(dados, minusculas, semAcentos);
    } else {
        AcrescentaMinusculasCp1252(dados, minusculas, semAcentos);
    }
    const auto achado = minusculas.find(procurado);
    if (achado == std::string::npos) {
        return 0;
    }
    // Cells past the grid's last column are not searched.
    const auto celula = std::count(
        minusculas.begin(), minusculas.begin() + static_cast<std::ptrdiff_t>(achado), delimitador);
    return celula + 1 < grade.ColCount() ? 1 : 0;
}

} // namespace

bool LinhaCorresponde(const StringGrid& grade, int coluna, int row, std::string_view procurado,
                      bool semAcentos) {
    if (coluna != kTodasAsColunas) {
        std::string_view campo;
        if (grade.CampoArquivo(coluna, row, campo)) {
            return CelulaCorresponde(campo, LinhaEmUtf8(grade, row), procurado, semAcentos);
        }
        const std::string celula = grade.Cells(coluna, row);
        return CelulaCorresponde(celula, LinhaEmUtf8(grade, row), procurado, semAcentos);
    }
    if (const int resposta = DadosCorrespondem(grade, row, procurado, semAcentos); resposta >= 0) {
        return resposta == 1;
    }
    thread_local std::vector<std::string_view> campos;
    if (grade.CamposArquivo(row, campos)) {
        const bool utf8 = LinhaEmUtf8(grade, row);
        for (std::size_t c = 0;
             c < campos.size() && c + 1 < static_cast<std::size_t>(grade.ColCount()); ++c) {
            if (CelulaCorresponde(campos[c], utf8, procurado, semAcentos)) {
                return true;
            }
        }
        return false;
    }
    for (int c = 1; c < grade.ColCount(); ++c) {
        if (CelulaCorresponde(grade.Cells(c, row), true, procurado, semAcentos)) {
            return true;
        }
    }
    return false;
}

ListaTextos ColunasDeBusca(const StringGrid& grade) {
    ListaTextos itens{"Selecione a coluna"};
    if (grade.RowCount() == 0) {
        return itens;
    }
    for (int c = 1; c < grade.ColCount() && c < 500; ++c) {
        std::string cabecalho = grade.Cells(c, 0);
        if (cabecalho.empty()) {
            break;
        }
        itens.push_back(ParaExibicao(cabecalho));
    }
    return itens;
}

std::string TextoDeBusca(std::string_view textoUtf8, bool semAcentos) {
    std::string saida;
    AcrescentaMinusculas(Aparado(textoUtf8), saida, semAcentos);
    return saida;
}

bool CelulaCorresponde(std::string_view celula, bool utf8, std::string_view procurado,
                       bool semAcentos) {
    if (procurado.empty() || celula.size() * 3 < procurado.size()) {
        // A character takes at most three times the bytes in UTF-8 that it takes in the cell.
        return false;
    }
    thread_local std::string minusculas;
    minusculas.clear();
    if (utf8 || EhAscii(celula)) {
        AcrescentaMinusculas(celula, minusculas, semAcentos);
    } else {
        AcrescentaMinusculas(Cp1252ParaUtf8(celula), minusculas, semAcentos);
    }
    return minusculas.find(procurado) != std::string::npos;
}

int Busca(StringGrid& grade, int coluna, std::string_view textoUtf8, const PulsoBusca& pulso,
          bool semAcentos) {
    Cronometro cronometro(pulso);
    // Clear the marks of the previous search.
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (grade.EhLinhaArquivo(row)) {
            grade.DefineMarcaArquivo(row, false);
        } else {
            const std::string atual = grade.Cells(0, row);
            if (atual.find_first_of("[]") != std::string::npos) {
                grade.SetCells(0, row, SemColchetes(atual));
            }
        }
        cronometro.Verifica();
    }
    const std::string procurado = TextoDeBusca(textoUtf8, semAcentos);
    if (procurado.empty()) {
        return -1;
    }
    int primeira = -1;
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (LinhaCorresponde(grade, coluna, row, procurado, semAcentos)) {
            if (primeira < 0) {
                primeira = row;
            }
            if (grade.EhLinhaArquivo(row)) {
                grade.DefineMarcaArquivo(row, true);
            } else {
                grade.SetCells(0, row, "[" + grade.Cells(0, row) + "]");
            }
        }
        cronometro.Verifica();
    }
    return primeira;
}

int ProximaOcorrencia(const StringGrid& grade, int coluna, std::string_view textoUtf8,
                      int linhaAtual, const PulsoBusca& pulso, bool semAcentos) {
    Cronometro cronometro(pulso);
    const std::string procurado = TextoDeBusca(textoUtf8, semAcentos);
    if (procurado.empty()) {
        return -1;
    }
    for (int row = std::max(0, linhaAtual + 1); row < grade.RowCount(); ++row) {
        if (LinhaCorresponde(grade, coluna, row, procurado, semAcentos)) {
            return row;
        }
        cronometro.Verifica();
    }
    return -1;
}

std::vector<std::uint32_t> FiltraLinhas(const StringGrid& grade, int coluna,
                                        std::string_view textoUtf8, bool semAcentos,
                                        const PulsoBusca& pulso) {
    Cronometro cronometro(pulso);
    std::vector<std::uint32_t> linhas;
    const std::string procurado = TextoDeBusca(textoUtf8, semAcentos);
    if (procurado.empty()) {
        return linhas;
    }
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (LinhaCorresponde(grade, coluna, row, procurado, semAcentos)) {
            linhas.push_back(static_cast<std::uint32_t>(row));
        }
        cronometro.Verifica();
    }
    return linhas;
}

} // namespace tabulon
