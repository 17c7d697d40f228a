// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/ordem.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

namespace tabulon {

namespace {

// Calls the pulse when ~30 ms have passed since the last one.
class Passos {
public:
    // Keeps only a reference to the pulse, so the PulsoBusca passed in must outlive this object;
    // with an empty pulse Verifica returns at once and reads no clock.
    explicit Passos(const PulsoBusca& pulso) : pulso_(pulso) {}
    void Verifica() {
        if (!pulso_) {
            return;
        }
        const auto agora = std::chrono::steady_clock::now();
        if (agora - ultimo_ >= std::chrono::milliseconds(30)) {
            ultimo_ = agora;
            pulso_();
        }
    }

private:
    const PulsoBusca& pulso_;
    // The clock starts at construction, so the first pulse comes no earlier than 30 ms after the
    // work began, not on the first check.
    std::chrono::steady_clock::time_point ultimo_ = std::chrono::steady_clock::now();
};

// A stable merge sort in steps: blocks sorted one by one, then merged pass by pass, with a
// pulse check between steps.
template <class T, class Menor>
void OrdenaEmPassos(std::vector<T>& v, Menor menor, Passos& passos) {
    // Blocks of 16384 entries are sorted whole, then merged in pairs of width 16384, 32768 and so
    // on; with n = 40000 the blocks are 0..16383, 16384..32767 and 32768..39999, and two merge
    // passes follow.
    constexpr std::size_t kBloco = std::size_t{1} << 14;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; i += kBloco) {
        std::stable_sort(v.begin() + static_cast<std::ptrdiff_t>(i),
                         v.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + kBloco)), menor);
        passos.Verifica();
    }
    // A single block is already fully sorted, which also spares the second buffer of n entries.
    if (n <= kBloco) {
        return;
    }
    std::vector<T> destino(n);
    for (std::size_t largura = kBloco; largura < n; largura *= 2) {
        for (std::size_t i = 0; i < n; i += 2 * largura) {
            const auto inicio = v.begin() + static_cast<std::ptrdiff_t>(i);
            const auto meio = v.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + largura));
            const auto fim = v.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + 2 * largura));
            // std::merge takes from the left run on ties, so equal keys keep their earlier place
            // and the whole sort stays stable; a trailing run with no partner is merged with an
            // empty range, which copies it over.
            std::merge(inicio, meio, meio, fim, destino.begin() + static_cast<std::ptrdiff_t>(i),
                       menor);
            passos.Verifica();
        }
        // The merged result becomes v and the old v becomes the next destination, so only two
        // buffers of n entries exist at any time.
        v.swap(destino);
    }
}

struct ChaveNumero {
    double valor;
    std::uint32_t row;
};

struct ChaveTexto {
    std::string valor; // lower case, without accents
    std::uint32_t row;
};

// The form in which texts compare: as the screen shows them, without case or accents.
std::string ChaveDeTexto(std::string_view celula) {
    // ASCII or valid UTF-8 is used as it is; other bytes are read as Windows-1252 and converted
    // first, so cells in either encoding give comparable keys.
    if (EhAscii(celula) || EhUtf8Valido(celula)) {
        return TextoDeBusca(celula, true);
    }
    return TextoDeBusca(Cp1252ParaUtf8(celula), true);
}

template <class T>
void Ordena(std::vector<T>& chaves, bool decrescente, Passos& passos) {
    // Descending order swaps the arguments of a strict less-than, so equal keys still compare
    // equal and keep file order in both directions.
    if (decrescente) {
        OrdenaEmPassos(
            chaves, [](const T& a, const T& b) { return b.valor < a.valor; }, passos);
    } else {
        OrdenaEmPassos(
            chaves, [](const T& a, const T& b) { return a.valor < b.valor; }, passos);
    }
}

template <class T>
std::vector<std::uint32_t> Linhas(const std::vector<T>& chaves,
                                  const std::vector<std::uint32_t>& vazias) {
    std::vector<std::uint32_t> linhas;
    linhas.reserve(chaves.size() + vazias.size());
    for (const T& c : chaves) {
        linhas.push_back(c.row);
    }
    // Rows that got no key come after every sorted row, in the order vazias gives them.
    linhas.insert(linhas.end(), vazias.begin(), vazias.end());
    return linhas;
}

bool Digitos(std::string_view t) {
    // Empty text is no run of digits, so one call also rejects an empty part.
    return !t.empty() &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

bool LeNumeroVirgula(std::string_view texto, double& valor) noexcept {
    // Accepts "5," as 5 and ",5" as 0.5; a lone "," or a bare sign fails because both parts are
    // empty, and a second comma lands in the fraction and fails the digit check.
    texto = Aparado(texto);
    bool negativo = false;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    const auto virgula = texto.find(',');
    const std::string_view inteira = texto.substr(0, virgula);
    const std::string_view fracao =
        virgula == std::string_view::npos ? std::string_view() : texto.substr(virgula + 1);
    if ((inteira.empty() && fracao.empty()) || (!inteira.empty() && !Digitos(inteira)) ||
        (virgula != std::string_view::npos && !fracao.empty() && !Digitos(fracao))) {
        return false;
    }
    double v = 0;
    for (const char c : inteira) {
        // Builds the value digit by digit in a double: "12,34" gives 12, then 12 + 3 × 0.1 + 4 ×
        // 0.01.
        v = v * 10 + (c - '0');
    }
    double escala = 0.1;
    for (const char c : fracao) {
        v += (c - '0') * escala;
        escala /= 10;
    }
    valor = negativo ? -v : v;
    return true;
}

bool LeDataDDMMAAAA(std::string_view texto, std::uint32_t& valor) noexcept {
    texto = Aparado(texto);
    // Exactly eight digits after trimming; separators such as "25/12/2023" fail.
    if (texto.size() != 8 || !Digitos(texto)) {
        return false;
    }
    auto numero = [&](std::size_t pos, std::size_t n) {
        std::uint32_t v = 0;
        for (std::size_t i = pos; i < pos + n; ++i) {
            v = v * 10 + static_cast<std::uint32_t>(texto[i] - '0');
        }
        return v;
    };
    const std::uint32_t dia = numero(0, 2);
    const std::uint32_t mes = numero(2, 2);
    const std::uint32_t ano = numero(4, 4);
    // Day and month are only checked against 1..31 and 1..12, and the year takes any four digits.
    if (dia < 1 || dia > 31 || mes < 1 || mes > 12) {
        return false;
    }
    // AAAAMMDD makes numeric order equal date order: "25122023" gives 20231225, below 20240101
    // from "01012024".
    valor = ano * 10000 + mes * 100 + dia;
    return true;
}

std::vector<std::uint32_t> OrdenaLinhas(const StringGrid& grade, int coluna, bool ehData,
                                        bool decrescente, const PulsoBusca& pulso,
                                        TipoColuna* tipoUsado) {
    Passos passos(pulso);
    // Row 0 and the trailing empty row are never sorted; a grid of 2 rows gives ultima 0 and the
    // loop below does not run.
    const int ultima = grade.RowCount() - 2; // the trailing empty row stays out
    std::vector<std::string_view> celulas;
    // A deque never moves its elements when it grows, so views into earlier strings stay valid
    // while more are appended; cells of file rows are views into the file's buffer and need no
    // copy.
    std::deque<std::string> guardadas; // cells of rows that are not file rows
    std::vector<std::uint32_t> vazias;
    std::vector<std::uint32_t> cheias;
    celulas.reserve(static_cast<std::size_t>(std::max(0, ultima)));
    cheias.reserve(static_cast<std::size_t>(std::max(0, ultima)));
    for (int row = 1; row <= ultima; ++row) {
        std::string_view celula;
        if (!grade.CampoArquivo(coluna, row, celula)) {
            guardadas.push_back(grade.Cells(coluna, row));
            celula = guardadas.back();
        }
        if (EmBranco(celula)) {
            vazias.push_back(static_cast<std::uint32_t>(row));
        } else {
            celulas.push_back(celula);
            cheias.push_back(static_cast<std::uint32_t>(row));
        }
        // The clock is checked only once every 65536 rows.
        if ((row & 0xFFFF) == 0) {
            passos.Verifica();
        }
    }

    if (ehData) {
        std::vector<ChaveNumero> chaves;
        chaves.reserve(celulas.size());
        std::vector<std::uint32_t> fim;
        for (std::size_t i = 0; i < celulas.size(); ++i) {
            std::uint32_t data = 0;
            if (LeDataDDMMAAAA(celulas[i], data)) {
                chaves.push_back({static_cast<double>(data), cheias[i]});
            } else {
                // Cells that are no date join the empty ones; sorting that list by row number
                // keeps both groups in file order at the end, whatever the direction.
                fim.push_back(cheias[i]);
            }
        }
        if (tipoUsado != nullptr) {
            *tipoUsado = TipoColuna::Data;
        }
        Ordena(chaves, decrescente, passos);
        fim.insert(fim.end(), vazias.begin(), vazias.end());
        std::sort(fim.begin(), fim.end());
        return Linhas(chaves, fim);
    }

    std::vector<ChaveNumero> numeros;
    numeros.reserve(celulas.size());
    bool todosNumeros = true;
    for (std::size_t i = 0; i < celulas.size(); ++i) {
        double v = 0;
        // One filled cell that is no number makes the whole column text, so the scan stops there.
        if (!LeNumeroVirgula(celulas[i], v)) {
            todosNumeros = false;
            break;
        }
        numeros.push_back({v, cheias[i]});
    }
    if (todosNumeros) {
        if (tipoUsado != nullptr) {
            *tipoUsado = TipoColuna::Numero;
        }
        Ordena(numeros, decrescente, passos);
        return Linhas(numeros, vazias);
    }
    // Frees the number keys before the text keys are built, so the two never hold memory at the
    // same time.
    std::vector<ChaveNumero>().swap(numeros);
    std::vector<ChaveTexto> textos;
    textos.reserve(celulas.size());
    for (std::size_t i = 0; i < celulas.size(); ++i) {
        textos.push_back({ChaveDeTexto(celulas[i]), cheias[i]});
    }
    if (tipoUsado != nullptr) {
        *tipoUsado = TipoColuna::Texto;
    }
    Ordena(textos, decrescente, passos);
    return Linhas(textos, vazias);
}

void VisaoLinhas::Reinicia() {
    ordenada_ = false;
    filtrada_ = false;
    coluna_ = -1;
    decrescente_ = false;
    // Swapping with empty vectors hands their memory back, which clear() would keep.
    std::vector<std::uint32_t>().swap(ordem_);
    std::vector<std::uint8_t>().swap(passa_);
    std::vector<std::uint32_t>().swap(linhas_);
    std::vector<std::int32_t>().swap(posicoes_);
}

void VisaoLinhas::DefineOrdem(std::vector<std::uint32_t> ordem, int coluna, bool decrescente,
                              const StringGrid& grade) {
    ordem_ = std::move(ordem);
    ordenada_ = true;
    coluna_ = coluna;
    decrescente_ = decrescente;
    Recalcula(grade);
}

void VisaoLinhas::LimpaOrdem(const StringGrid& grade) {
    std::vector<std::uint32_t>().swap(ordem_);
    ordenada_ = false;
    coluna_ = -1;
    decrescente_ = false;
    Recalcula(grade);
}

void VisaoLinhas::DefineFiltro(const std::vector<std::uint32_t>& linhas, const StringGrid& grade) {
    // One flag per grid row; rows in linhas at or past RowCount are dropped.
    passa_.assign(static_cast<std::size_t>(std::max(0, grade.RowCount())), 0);
    for (const std::uint32_t row : linhas) {
        if (row < passa_.size()) {
            passa_[row] = 1;
        }
    }
    filtrada_ = true;
    Recalcula(grade);
}

void VisaoLinhas::LimpaFiltro(const StringGrid& grade) {
    std::vector<std::uint8_t>().swap(passa_);
    filtrada_ = false;
    Recalcula(grade);
}

void VisaoLinhas::Recalcula(const StringGrid& grade) {
    // Every change of order or filter lands here: linhas_ is rebuilt and posicoes_ emptied, so
    // Posicao builds its inverse again on its next call.
    linhas_.clear();
    posicoes_.clear();
    if (!Ativa()) {
        // An inactive view answers from the grid's row count alone, so the list's memory is
        // returned.
        linhas_.shrink_to_fit();
        return;
    }
    const int ultima = grade.RowCount() - 2;
    auto acrescenta = [&](std::uint32_t row) {
        if (!filtrada_ || (row < passa_.size() && passa_[row] != 0)) {
            linhas_.push_back(row);
        }
    };
    if (ordenada_) {
        for (const std::uint32_t row : ordem_) {
            acrescenta(row);
        }
    } else {
        for (int row = 1; row <= ultima; ++row) {
            acrescenta(static_cast<std::uint32_t>(row));
        }
    }
    // The trailing empty row is shown only without a filter, and only when the grid has one
    // (RowCount of at least 2); it is row ultima + 1, the grid's last row.
    if (!filtrada_ && ultima >= 0) {
        linhas_.push_back(static_cast<std::uint32_t>(ultima + 1));
    }
}

int VisaoLinhas::Quantidade(int linhasGrade) const noexcept {
    // Without a view every row from 1 on is shown, so a grid of 10 rows shows 9.
    return Ativa() ? static_cast<int>(linhas_.size()) : std::max(0, linhasGrade - 1);
}

int VisaoLinhas::LinhaDaGrade(int i) const noexcept {
    if (!Ativa()) {
        return i + 1;
    }
    // Positions outside the shown list give -1.
    return i >= 0 && static_cast<std::size_t>(i) < linhas_.size()
               ? static_cast<int>(linhas_[static_cast<std::size_t>(i)])
               : -1;
}

int VisaoLinhas::Posicao(int row) const {
    if (!Ativa()) {
        // Without a view grid row r is shown at r - 1, so row 0 gives -1.
        return row - 1;
    }
    if (posicoes_.empty() && !linhas_.empty()) {
        // The inverse is sized by the largest row shown and rows not shown keep -1: linhas_ {5, 2,
        // 9} gives posicoes_[5] = 0, [2] = 1, [9] = 2.
        const std::uint32_t maior = *std::max_element(linhas_.begin(), linhas_.end());
        posicoes_.assign(static_cast<std::size_t>(maior) + 1, -1);
        for (std::size_t i = 0; i < linhas_.size(); ++i) {
            posicoes_[linhas_[i]] = static_cast<std::int32_t>(i);
        }
    }
    return row >= 0 && static_cast<std::size_t>(row) < posicoes_.size()
               ? posicoes_[static_cast<std::size_t>(row)]
               : -1;
}

} // namespace tabulon
