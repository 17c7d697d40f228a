// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/numeros_sped.h"

namespace tabulon {

namespace {

bool Digito(char c) noexcept {
    return c >= '0' && c <= '9';
}

// Returns the day count of month `mes` (1 to 12, not checked here) in year `ano`. February gains a
// day in a leap year, meaning divisible by 4 but not by 100, or divisible by 400. So 2000 is a
// leap year and 1900 is not.
int DiasDoMes(int ano, int mes) noexcept {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return kDias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
}

// Reads digits with no sign and no overflow guard. Callers pass texts of at most four characters
// that SoDigitos has already accepted.
int Numero(std::string_view t) noexcept {
    int n = 0;
    for (char c : t) {
        n = n * 10 + (c - '0');
    }
    return n;
}

// The empty text is false, so an empty field never passes as a number.
bool SoDigitos(std::string_view t) noexcept {
    for (char c : t) {
        if (!Digito(c)) {
            return false;
        }
    }
    return !t.empty();
}

} // namespace

bool LeValorSped(std::string_view texto, Milionesimos& valor) noexcept {
    // One pass: this reads every amount that the content rules add up.
    const char* p = texto.data();
    const char* const fim = p + texto.size();
    // A leading '-' is skipped here and applied at the end. A lone "-" fails below, because no
    // integer digit follows it.
    const bool negativo = p < fim && *p == '-';
    p += negativo;
    Milionesimos v = 0;
    int inteiros = 0;
    while (p < fim && Digito(*p)) {
        v = v * 10 + (*p++ - '0');
        ++inteiros;
    }
    // With at most 12 integer digits, v * kUmInteiro stays under 10^18, well inside int64.
    if (inteiros == 0 || inteiros > 12) {
        return false;
    }
    static constexpr Milionesimos kEscala[] = {1000000, 100000, 10000, 1000, 100, 10, 1};
    int decimais = 0;
    Milionesimos fracao = 0;
    if (p < fim) {
        if (*p++ != ',') {
            return false;
        }
        // Up to seven decimals are read so that a seventh one is caught by the decimais > 6 test.
        // The p != fim test rejects any other character left over, and "12," fails because it has
        // no decimals.
        while (p < fim && Digito(*p) && decimais < 7) {
            fracao = fracao * 10 + (*p++ - '0');
            ++decimais;
        }
        if (decimais == 0 || decimais > 6 || p != fim) {
            return false;
        }
    }
    // kEscala brings the fraction to millionths. For "1,5": fracao 5, decimais 1, so 5 * 100000 =
    // 500000, and v = 1 * 1000000 + 500000 = 1500000. With no comma, decimais is 0 and fracao is
    // 0.
    v = v * kUmInteiro + fracao * kEscala[decimais];
    valor = negativo ? -v : v;
    return true;
}

std::int64_t Centavos(Milionesimos valor) noexcept {
    constexpr Milionesimos kCentavo = kUmInteiro / 100;
    // kCentavo is 10000 millionths. Half away from zero: 1005000 (1,005) gives (1005000 + 5000) /
    // 10000 = 101, and -1005000 gives -101.
    return valor >= 0 ? (valor + kCentavo / 2) / kCentavo : -((-valor + kCentavo / 2) / kCentavo);
}

std::string TextoValor(Milionesimos valor) {
    // Works on the rounded cents. The absolute value is split into units and a two-digit fraction,
    // padded with a zero: 5 cents gives "0,05". A value that rounds to 0 is written without a
    // sign.
    const std::int64_t c = Centavos(valor);
    const std::int64_t a = c < 0 ? -c : c;
    std::string fracao = std::to_string(a % 100);
    return (c < 0 ? "-" : "") + std::to_string(a / 100) + "," + (fracao.size() < 2 ? "0" : "") +
           fracao;
}

std::string TextoNumero(Milionesimos valor) {
    const Milionesimos a = valor < 0 ? -valor : valor;
    // The remainder is padded to six digits (5000 becomes "005000"). Trailing zeros are then
    // stripped down to two: 7654300 gives "7,6543" and 18000000 gives "18,00".
    std::string fracao = std::to_string(a % kUmInteiro);
    fracao.insert(0, 6 - fracao.size(), '0');
    while (fracao.size() > 2 && fracao.back() == '0') {
        fracao.pop_back();
    }
    return (valor < 0 ? "-" : "") + std::to_string(a / kUmInteiro) + "," + fracao;
}

int LeDataSped(std::string_view t) noexcept {
    if (t.size() != 8 || !SoDigitos(t)) {
        return 0;
    }
    const int dia = Numero(t.substr(0, 2));
    const int mes = Numero(t.substr(2, 2));
    const int ano = Numero(t.substr(4, 4));
    // Refuses month 0 or 13, day 0, years before 1900, and a day past the month's end, such as day
    // 31 in a month of 30 days.
    if (mes < 1 || mes > 12 || dia < 1 || ano < 1900 || dia > DiasDoMes(ano, mes)) {
        return 0;
    }
    // aaaammdd as an int, so dates compare in order with < and >.
    return ano * 10000 + mes * 100 + dia;
}

int LeMesSped(std::string_view t) noexcept {
    if (t.size() == 8) {
        // An 8-character text is read as a full date. An invalid date yields 0, and 0 / 100 is
        // still 0.
        const int data = LeDataSped(t);
        return data / 100;
    }
    if (t.size() != 6 || !SoDigitos(t)) {
        return 0;
    }
    const int mes = Numero(t.substr(0, 2));
    const int ano = Numero(t.substr(2, 4));
    return mes >= 1 && mes <= 12 && ano >= 1900 ? ano * 100 + mes : 0;
}

// Expects a valid aaaammdd, such as LeDataSped returns; the day part is ignored.
int FimDoMes(int data) noexcept {
    const int ano = data / 10000;
    const int mes = data / 100 % 100;
    return ano * 10000 + mes * 100 + DiasDoMes(ano, mes);
}

int DiaSeguinte(int data) noexcept {
    int ano = data / 10000;
    int mes = data / 100 % 100;
    int dia = data % 100 + 1;
    // The day rolls into the next month, and month 13 rolls into January of the next year. So day
    // 31 of month 12 becomes day 1 of month 1, one year later.
    if (dia > DiasDoMes(ano, mes)) {
        dia = 1;
        if (++mes > 12) {
            mes = 1;
            ++ano;
        }
    }
    return ano * 10000 + mes * 100 + dia;
}

std::string TextoData(int data) {
    char texto[16];
    const int dia = data % 100, mes = data / 100 % 100, ano = data / 10000;
    // Day and month are always written with two digits. The year is appended with as many digits
    // as it has.
    texto[0] = static_cast<char>('0' + dia / 10);
    texto[1] = static_cast<char>('0' + dia % 10);
    texto[2] = '/';
    texto[3] = static_cast<char>('0' + mes / 10);
    texto[4] = static_cast<char>('0' + mes % 10);
    texto[5] = '/';
    return std::string(texto, 6) + std::to_string(ano);
}

} // namespace tabulon
