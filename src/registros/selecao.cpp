// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/selecao.h"

#include "base/codificacao.h"

#include <array>
#include <cmath>
#include <limits>

namespace tabulon {

namespace {

// Fractions are kept as whole units of 10^-12, so sums of up to 12 decimals stay exact integers;
// 0,5 is 500000000000.
constexpr std::int64_t kUnidadeFracao = 1'000'000'000'000; // 10^12
constexpr int kMaxCasas = 12;
// Any 18 decimal digits fit in int64, whose largest value has 19.
constexpr int kMaxDigitosInteiros = 18;
constexpr std::size_t kLinhasPorPulso = 256;

// The UTF-8 form of each Windows-1252 byte, from the system's own conversion.
const std::array<std::string, 256>& Cp1252() {
    // Built once, on first use; bytes below 0x80 map to themselves.
    static const std::array<std::string, 256> tabela = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t[static_cast<std::size_t>(b)] =
                b < 0x80 ? std::string(1, c) : Cp1252ParaUtf8(std::string_view(&c, 1));
        }
        return t;
    }();
    return tabela;
}

bool Separa(char c) {
    // Tabs and line breaks would split cells or rows of the tab-separated copy, so the writers
    // turn them into spaces.
    return c == '\t' || c == '\n' || c == '\r';
}

// The cells of one row in the columns of a range, as views: into the file for a file row,
// into strings of its own for other rows.
class LeitorLinha {
public:
    // The views in Celulas point into this reader's own strings or into the file's buffer, so they
    // hold only until the next call to Le.
    void Le(const StringGrid& grade, int row, const std::vector<int>& colunas) {
        celulas_.clear();
        utf8_.clear();
        if (grade.CamposArquivo(row, campos_)) {
            const std::string_view linha = grade.LinhaArquivo(row);
            // The encoding is judged once for the whole line: an ASCII or valid UTF-8 line passes
            // its bytes as they are, any other line is converted byte by byte as Windows-1252.
            const bool utf8 = EhAscii(linha) || EhUtf8Valido(linha);
            donos_.resize(1);
            for (const int c : colunas) {
                if (c == 0) {
                    // Column 0 of a file row is not in the buffer, so it is built as a string and
                    // kept in donos_[0] for the view to point at.
                    donos_[0] = grade.Cells(0, row);
                    celulas_.push_back(donos_[0]);
                    utf8_.push_back(true);
                    continue;
                }
                const auto i = static_cast<std::size_t>(c - 1);
                // Columns past the line's last field, or below 0, read as empty.
                celulas_.push_back(c > 0 && i < campos_.size() ? campos_[i] : std::string_view());
                utf8_.push_back(utf8);
            }
            return;
        }
        // donos_ reaches its final size before any view is taken, so no later growth can move the
        // strings the views point at.
        donos_.resize(colunas.size());
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            donos_[k] = grade.Cells(colunas[k], row);
        }
        for (const std::string& celula : donos_) {
            celulas_.push_back(celula);
            // Cells of other rows are judged one by one.
            utf8_.push_back(EhUtf8Valido(celula));
        }
    }
    const std::vector<std::string_view>& Celulas() const { return celulas_; }
    bool Utf8(std::size_t k) const { return utf8_[k]; }

private:
    std::vector<std::string_view> campos_;
    std::vector<std::string_view> celulas_;
    std::vector<bool> utf8_;
    std::vector<std::string> donos_;
};

std::size_t Medida(std::string_view celula, bool utf8) {
    if (utf8) {
        // UTF-8 bytes are copied as they are, and each separator becomes one space, so the size is
        // the byte count; other cells count the UTF-8 length of each byte from the table.
        return celula.size();
    }
    const auto& tabela = Cp1252();
    std::size_t n = 0;
    for (const char c : celula) {
        n += tabela[static_cast<unsigned char>(c)].size();
    }
    return n;
}

void Escreve(std::string& saida, std::string_view celula, bool utf8) {
    const std::size_t inicio = saida.size();
    if (utf8) {
        saida.append(celula);
        // No byte of a multi-byte character is a tab or a line break.
        for (std::size_t i = inicio; i < saida.size(); ++i) {
            if (Separa(saida[i])) {
                saida[i] = ' ';
            }
        }
        return;
    }
    const auto& tabela = Cp1252();
    for (const char c : celula) {
        if (Separa(c)) {
            saida.push_back(' ');
        } else {
            saida.append(tabela[static_cast<unsigned char>(c)]);
        }
    }
}

// Walks the rows of a copy: the header first when asked, then the rows of the range.
template <class PorLinha>
bool PercorreCopia(const StringGrid& grade, const FaixaGrade& faixa, bool comCabecalho,
                   const PulsoFaixa& pulso, std::size_t base, PorLinha&& porLinha) {
    // One reader serves every row, so its vectors keep their capacity between rows.
    LeitorLinha leitor;
    if (comCabecalho) {
        leitor.Le(grade, 0, faixa.colunas);
        porLinha(leitor);
    }
    for (std::size_t i = 0; i < faixa.linhas; ++i) {
        // Progress spans both passes of TextoDaFaixa: the measuring pass counts from base 0, the
        // writing pass from faixa.linhas, out of 2 × faixa.linhas; a false answer stops the walk.
        if (pulso && i % kLinhasPorPulso == 0 && !pulso(base + i, 2 * faixa.linhas)) {
            return false;
        }
        const int row = faixa.linhaDaGrade(i);
        // Rows the range maps to a negative number are skipped.
        if (row < 0) {
            continue;
        }
        leitor.Le(grade, row, faixa.colunas);
        porLinha(leitor);
    }
    return true;
}

// A sum beyond 18 digits is not shown.
bool Soma64(std::int64_t a, std::int64_t b, std::int64_t& r) {
    // Checks against the int64 limits before adding, so an overflow is reported instead of
    // wrapping.
    if ((b > 0 && a > std::numeric_limits<std::int64_t>::max() - b) ||
        (b < 0 && a < std::numeric_limits<std::int64_t>::min() - b)) {
        return false;
    }
    r = a + b;
    return true;
}

// "1.234.567" for 1234567.
std::string Agrupado(std::uint64_t valor) {
    std::string digitos = std::to_string(valor);
    std::string saida;
    saida.reserve(digitos.size() + digitos.size() / 3);
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        // A dot goes before each digit that leaves a multiple of three digits after it: for
        // "1234567" before index 1 and index 4.
        if (i > 0 && (digitos.size() - i) % 3 == 0) {
            saida.push_back('.');
        }
        saida.push_back(digitos[i]);
    }
    return saida;
}

// Sign, grouped integer part and `casas` decimals of `fracao` (in units of 10^-12).
std::string Formata(bool negativo, std::uint64_t inteiro, std::int64_t fracao, int casas) {
    // A minus only for a nonzero value, so a zero total never shows "-0".
    std::string texto = negativo && (inteiro != 0 || fracao != 0) ? "-" : "";
    texto += Agrupado(inteiro);
    if (casas > 0) {
        // Adding 10^12 pads the fraction to 12 digits behind a leading 1 that substr drops:
        // 250000000000 gives "250000000000", and with casas 2 the text ends in ",25". Extra
        // decimals are cut, not rounded.
        std::string decimais = std::to_string(fracao + kUnidadeFracao).substr(1); // 12 digits
        texto += ',';
        texto += decimais.substr(0, static_cast<std::size_t>(casas));
    }
    return texto;
}

} // namespace

std::optional<std::string> TextoDaFaixa(const StringGrid& grade, const FaixaGrade& faixa,
                                        bool comCabecalho, const PulsoFaixa& pulso) {
    const auto linha = [](const LeitorLinha& leitor, auto&& celula) {
        const auto& celulas = leitor.Celulas();
        for (std::size_t k = 0; k < celulas.size(); ++k) {
            celula(celulas[k], leitor.Utf8(k), k + 1 < celulas.size());
        }
    };
    std::size_t tamanho = 0;
    // Two passes over the same rows: the first adds up the exact size of the text, the second
    // writes into a buffer reserved once.
    const bool medido =
        PercorreCopia(grade, faixa, comCabecalho, pulso, 0, [&](const LeitorLinha& leitor) {
            linha(leitor, [&](std::string_view c, bool utf8, bool) { tamanho += Medida(c, utf8); });
            // A row of k cells adds k - 1 tabs and one "\n", so k bytes: "a", "bb", "c" measure 4
            // + 3 = 7 as "a\tbb\tc\n".
            tamanho += leitor.Celulas().empty() ? 1 : leitor.Celulas().size(); // tabs and "\n"
        });
    if (!medido) {
        return std::nullopt;
    }
    std::string texto;
    texto.reserve(tamanho);
    const bool escrito = PercorreCopia(
        grade, faixa, comCabecalho, pulso, faixa.linhas, [&](const LeitorLinha& leitor) {
            linha(leitor, [&](std::string_view c, bool utf8, bool outra) {
                Escreve(texto, c, utf8);
                if (outra) {
                    texto.push_back('\t');
                }
            });
            texto.push_back('\n');
        });
    if (!escrito) {
        return std::nullopt;
    }
    return texto;
}

bool LeNumeroDecimal(std::string_view texto, NumeroDecimal& numero) noexcept {
    // Only spaces are trimmed here.
    while (!texto.empty() && texto.front() == ' ') {
        texto.remove_prefix(1);
    }
    while (!texto.empty() && texto.back() == ' ') {
        texto.remove_suffix(1);
    }
    NumeroDecimal n;
    if (!texto.empty() && (texto.front() == '-' || texto.front() == '+')) {
        n.negativo = texto.front() == '-';
        texto.remove_prefix(1);
    }
    int inteiros = 0;
    while (!texto.empty() && texto.front() >= '0' && texto.front() <= '9') {
        if (++inteiros > kMaxDigitosInteiros) {
            return false;
        }
        n.inteiro = n.inteiro * 10 + (texto.front() - '0');
        texto.remove_prefix(1);
    }
    if (!texto.empty() && texto.front() == ',') {
        texto.remove_prefix(1);
        // Each decimal digit weighs a tenth of the one before, in units of 10^-12: in "-12,5" the
        // 5 adds 5 × 10^11.
        std::int64_t escala = kUnidadeFracao;
        while (!texto.empty() && texto.front() >= '0' && texto.front() <= '9') {
            if (++n.casas > kMaxCasas) {
                return false;
            }
            escala /= 10;
            n.fracao += (texto.front() - '0') * escala;
            texto.remove_prefix(1);
        }
        // A comma needs at least one digit after it, so "5," fails.
        if (n.casas == 0) {
            return false;
        }
    }
    // Anything left over, or no digit at all ("", "-"), rejects the text; numero is written only
    // on success.
    if (!texto.empty() || (inteiros == 0 && n.casas == 0)) {
        return false;
    }
    numero = n;
    return true;
}

bool SomaDecimal::Acrescenta(std::string_view texto) noexcept {
    NumeroDecimal n;
    // Text that is no number is left out of the count.
    if (!LeNumeroDecimal(texto, n)) {
        return false;
    }
    Acrescenta(n);
    return true;
}

void SomaDecimal::Acrescenta(const NumeroDecimal& n) noexcept {
    // The count grows even when this number overflows; the sum is worked on copies and stored only
    // when every step fits.
    ++quantidade_;
    casas_ = std::max(casas_, n.casas);
    std::int64_t inteiro = inteiro_;
    std::int64_t fracao = fracao_;
    // The total is inteiro_ plus fracao_ × 10^-12 with fracao_ kept in 0..10^12 - 1. Subtracting
    // 1,25 from 0 gives fracao -2,5 × 10^11 and inteiro -1; the borrow makes them 7,5 × 10^11 and
    // -2, which is -2 + 0,75.
    if (n.negativo) {
        fracao -= n.fracao;
        if (!Soma64(inteiro, -n.inteiro, inteiro)) {
            estouro_ = true;
            return;
        }
        if (fracao < 0) {
            fracao += kUnidadeFracao;
            if (!Soma64(inteiro, -1, inteiro)) {
                estouro_ = true;
                return;
            }
        }
    } else {
        fracao += n.fracao;
        if (!Soma64(inteiro, n.inteiro, inteiro)) {
            estouro_ = true;
            return;
        }
        // A fraction of a whole unit or more carries 1 into the integer part.
        if (fracao >= kUnidadeFracao) {
            fracao -= kUnidadeFracao;
            if (!Soma64(inteiro, 1, inteiro)) {
                estouro_ = true;
                return;
            }
        }
    }
    inteiro_ = inteiro;
    fracao_ = fracao;
}

std::string SomaDecimal::Soma() const {
    if (estouro_) {
        // Once any addition overflowed, the sum shows a dash.
        return "–";
    }
    if (inteiro_ >= 0) {
        return Formata(false, static_cast<std::uint64_t>(inteiro_), fracao_, casas_);
    }
    // inteiro_ + fracao_ below zero: its magnitude.
    const auto magnitude = static_cast<std::uint64_t>(-(inteiro_ + 1));
    // -(inteiro_ + 1) never negates the smallest int64. For inteiro_ -2 and fracao_ 7,5 × 10^11
    // the text is "-1,25" from magnitude 1 and fraction 2,5 × 10^11; without a fraction, inteiro_
    // -3 gives magnitude 2 + 1.
    if (fracao_ == 0) {
        return Formata(true, magnitude + 1, 0, casas_);
    }
    return Formata(true, magnitude, kUnidadeFracao - fracao_, casas_);
}

std::string SomaDecimal::Media() const {
    // With no number counted the average is empty text.
    if (quantidade_ == 0) {
        return {};
    }
    if (estouro_) {
        return "–";
    }
    bool negativo = inteiro_ < 0;
    std::uint64_t inteiro = 0;
    std::int64_t fracao = fracao_;
    if (!negativo) {
        inteiro = static_cast<std::uint64_t>(inteiro_);
    } else if (fracao_ == 0) {
        inteiro = static_cast<std::uint64_t>(-(inteiro_ + 1)) + 1;
    } else {
        inteiro = static_cast<std::uint64_t>(-(inteiro_ + 1));
        fracao = kUnidadeFracao - fracao_;
    }
    const auto n = static_cast<std::uint64_t>(quantidade_);
    // The integer part divides exactly; only the remainder and the fraction go through long
    // double. A sum of 10 over 3 gives 3 remainder 1 and parte 0,333..., which with 2 places
    // becomes 33, so "3,33".
    std::uint64_t quociente = inteiro / n;
    const std::uint64_t resto = inteiro % n;
    const long double parte =
        (static_cast<long double>(resto) + static_cast<long double>(fracao) / kUnidadeFracao) /
        static_cast<long double>(n);
    // The average always shows at least two decimals.
    const int casas = std::max(casas_, 2);
    std::int64_t escala = 1;
    for (int i = 0; i < casas; ++i) {
        escala *= 10;
    }
    auto decimais = static_cast<std::int64_t>(std::llround(parte * escala));
    // Rounding can reach a whole unit: a sum of 5,999 over 2 with 3 places gives 999,5, rounded to
    // 1000, which carries into the quotient as "3,000".
    if (decimais >= escala) {
        decimais -= escala;
        ++quociente;
    }
    // The decimals go back to units of 10^-12 for Formata.
    return Formata(negativo, quociente, decimais * (kUnidadeFracao / escala), casas);
}

void SomaFaixa(const StringGrid& grade, const FaixaGrade& faixa, const std::vector<bool>& soma,
               std::size_t inicio, std::size_t fim, SomaDecimal& total) {
    std::vector<int> colunas;
    // Flags in soma match faixa.colunas by position; flags past either list are ignored.
    for (std::size_t k = 0; k < faixa.colunas.size() && k < soma.size(); ++k) {
        if (soma[k]) {
            colunas.push_back(faixa.colunas[k]);
        }
    }
    if (colunas.empty()) {
        return;
    }
    LeitorLinha leitor;
    // Rows inicio to fim - 1 in the range's order, cut at faixa.linhas, so a caller can add the
    // range in chunks into one total.
    for (std::size_t i = inicio; i < fim && i < faixa.linhas; ++i) {
        const int row = faixa.linhaDaGrade(i);
        if (row < 0) {
            continue;
        }
        leitor.Le(grade, row, colunas);
        for (const std::string_view celula : leitor.Celulas()) {
            // Cells that are no decimal number are skipped by Acrescenta and not counted.
            total.Acrescenta(celula);
        }
    }
}

std::string ValorDaCelula(const StringGrid& grade, int col, int row) {
    std::string_view campo;
    // A file cell is copied out of the buffer; other rows answer through Cells.
    if (grade.CampoArquivo(col, row, campo)) {
        return std::string(campo);
    }
    return grade.Cells(col, row);
}

std::vector<std::uint32_t> FiltraPorValor(const StringGrid& grade, int coluna,
                                          std::string_view valor, bool igual,
                                          const std::function<bool(int row)>& passa,
                                          const PulsoBusca& pulso) {
    std::vector<std::uint32_t> linhas;
    std::string celula;
    // Rows 1 to the last but one: row 0 and the trailing empty row are never matched.
    for (int row = 1; row < grade.RowCount() - 1; ++row) {
        // The pulse runs once every 4096 rows.
        if (pulso && row % 4096 == 0) {
            pulso();
        }
        if (passa && !passa(row)) {
            continue;
        }
        std::string_view campo;
        if (!grade.CampoArquivo(coluna, row, campo)) {
            celula = grade.Cells(coluna, row);
            campo = celula;
        }
        // Compares raw bytes exactly; with igual false the rows whose cell differs are kept, empty
        // cells included.
        if ((campo == valor) == igual) {
            linhas.push_back(static_cast<std::uint32_t>(row));
        }
    }
    return linhas;
}

} // namespace tabulon
