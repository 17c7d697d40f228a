#include "registros/busca.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <chrono>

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

// Lower case of the Latin letters that Portuguese and Windows-1252 use, on UTF-8 text; with
// `semAcentos`, accented letters also lose their accents ("Ç" -> "c").
void AcrescentaMinusculas(std::string_view texto, std::string& saida, bool semAcentos) {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            saida.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
            ++p;
        } else if (c == 0xC3 && p + 1 < fim && p[1] >= 0x80 && p[1] <= 0xBF && p[1] != 0x97 &&
                   p[1] != 0xB7) {
            // U+00C0..U+00FF but the multiplication and division signs: À..Þ -> à..þ
            const auto minuscula = static_cast<unsigned char>(p[1] <= 0x9E ? p[1] + 0x20 : p[1]);
            const char simples = semAcentos ? LetraSemAcento(minuscula) : 0;
            if (simples != 0) {
                saida.push_back(simples);
            } else {
                saida.push_back(static_cast<char>(0xC3));
                saida.push_back(static_cast<char>(minuscula));
            }
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && (p[1] == 0x92 || p[1] == 0xA0 || p[1] == 0xBD)) {
            // Œ Š Ž -> œ š ž
            saida.push_back(static_cast<char>(0xC5));
            saida.push_back(static_cast<char>(p[1] + 1));
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && p[1] == 0xB8) {
            // Ÿ -> ÿ
            if (semAcentos) {
                saida.push_back('y');
            } else {
                saida.push_back(static_cast<char>(0xC3));
                saida.push_back(static_cast<char>(0xBF));
            }
            p += 2;
        } else {
            saida.push_back(static_cast<char>(c));
            ++p;
        }
    }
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
