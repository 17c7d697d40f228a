#include "registros/busca.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <chrono>

namespace tabulon {

namespace {

// Lower case of the Latin letters that Portuguese and Windows-1252 use, on UTF-8 text.
void AcrescentaMinusculas(std::string_view texto, std::string& saida) {
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const auto* fim = p + texto.size();
    while (p < fim) {
        const unsigned char c = *p;
        if (c < 0x80) {
            saida.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
            ++p;
        } else if (c == 0xC3 && p + 1 < fim && p[1] >= 0x80 && p[1] <= 0x9E && p[1] != 0x97) {
            // U+00C0..U+00DE (but the multiplication sign): À..Þ -> à..þ
            saida.push_back(static_cast<char>(0xC3));
            saida.push_back(static_cast<char>(p[1] + 0x20));
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && (p[1] == 0x92 || p[1] == 0xA0 || p[1] == 0xBD)) {
            // Œ Š Ž -> œ š ž
            saida.push_back(static_cast<char>(0xC5));
            saida.push_back(static_cast<char>(p[1] + 1));
            p += 2;
        } else if (c == 0xC5 && p + 1 < fim && p[1] == 0xB8) {
            // Ÿ -> ÿ
            saida.push_back(static_cast<char>(0xC3));
            saida.push_back(static_cast<char>(0xBF));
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

bool Corresponde(const StringGrid& grade, int coluna, int row, std::string_view procurado) {
    std::string_view campo;
    if (grade.CampoArquivo(coluna, row, campo)) {
        return CelulaCorresponde(campo, LinhaEmUtf8(grade, row), procurado);
    }
    const std::string celula = grade.Cells(coluna, row);
    return CelulaCorresponde(celula, LinhaEmUtf8(grade, row), procurado);
}

std::string SemColchetes(std::string texto) {
    std::erase(texto, '[');
    std::erase(texto, ']');
    return texto;
}

} // namespace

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

std::string TextoDeBusca(std::string_view textoUtf8) {
    std::string saida;
    AcrescentaMinusculas(Aparado(textoUtf8), saida);
    return saida;
}

bool CelulaCorresponde(std::string_view celula, bool utf8, std::string_view procurado) {
    if (procurado.empty()) {
        return false;
    }
    thread_local std::string minusculas;
    minusculas.clear();
    if (utf8 || EhAscii(celula)) {
        AcrescentaMinusculas(celula, minusculas);
    } else {
        AcrescentaMinusculas(Cp1252ParaUtf8(celula), minusculas);
    }
    return minusculas.find(procurado) != std::string::npos;
}

int Busca(StringGrid& grade, int coluna, std::string_view textoUtf8, const PulsoBusca& pulso) {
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
    const std::string procurado = TextoDeBusca(textoUtf8);
    if (procurado.empty()) {
        return -1;
    }
    int primeira = -1;
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (Corresponde(grade, coluna, row, procurado)) {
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
                      int linhaAtual, const PulsoBusca& pulso) {
    Cronometro cronometro(pulso);
    const std::string procurado = TextoDeBusca(textoUtf8);
    if (procurado.empty()) {
        return -1;
    }
    for (int row = std::max(0, linhaAtual + 1); row < grade.RowCount(); ++row) {
        if (Corresponde(grade, coluna, row, procurado)) {
            return row;
        }
        cronometro.Verifica();
    }
    return -1;
}

} // namespace tabulon
