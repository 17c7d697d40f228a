// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/identificadores.h"

#include <array>

namespace tabulon {

namespace {

// True only for exactly `tamanho` ASCII digits; signs, spaces and other lengths fail.
bool SoDigitos(std::string_view t, std::size_t tamanho) noexcept {
    if (t.size() != tamanho) {
        return false;
    }
    for (char c : t) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Mod 11 check digit of `digitos`, the weights running from 2 at the right up to `maximo` and
// starting again at 2.
int DigitoMod11(std::string_view digitos, int maximo) noexcept {
    int soma = 0;
    int peso = 2;
    // The weights are given from the last digit leftward; for "12" with maximo 9, 2*2 + 1*3 = 7.
    for (std::size_t i = digitos.size(); i-- > 0;) {
        soma += (digitos[i] - '0') * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    // Remainders 0 and 1 both give digit 0; for the sum 7 above, the remainder is 7 and the digit
    // 11 - 7 = 4.
    return resto < 2 ? 0 : 11 - resto;
}

struct Uf {
    const char* sigla;
    int codigo;
};
constexpr std::array<Uf, 27> kUfs = {{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

} // namespace

// The second check digit is computed over the first 13 digits, so it covers the first check digit
// too.
bool CnpjValido(std::string_view cnpj) noexcept {
    // Weights 2..9 from the right, as for the key: 5,4,3,2,9,8,7,6,5,4,3,2 and 6,5,4,...,2.
    return SoDigitos(cnpj, 14) && DigitoMod11(cnpj.substr(0, 12), 9) == cnpj[12] - '0' &&
           DigitoMod11(cnpj.substr(0, 13), 9) == cnpj[13] - '0';
}

bool CpfValido(std::string_view cpf) noexcept {
    // Weights 10..2 and 11..2: from the right they only grow.
    return SoDigitos(cpf, 11) && DigitoMod11(cpf.substr(0, 9), 11) == cpf[9] - '0' &&
           DigitoMod11(cpf.substr(0, 10), 11) == cpf[10] - '0';
}

// A single check digit, over the first 43 digits.
bool ChaveAcessoValida(std::string_view chave) noexcept {
    return SoDigitos(chave, 44) && DigitoMod11(chave.substr(0, 43), 9) == chave[43] - '0';
}

// Both letters must match exactly, case included; a size other than 2 or an absent pair gives 0.
int CodigoUf(std::string_view sigla) noexcept {
    if (sigla.size() != 2) {
        return 0;
    }
    for (const Uf& uf : kUfs) {
        if (sigla[0] == uf.sigla[0] && sigla[1] == uf.sigla[1]) {
            return uf.codigo;
        }
    }
    return 0;
}

// The reverse lookup of the same table; an unlisted code gives an empty view.
std::string_view SiglaUf(int codigo) noexcept {
    for (const Uf& uf : kUfs) {
        if (uf.codigo == codigo) {
            return uf.sigla;
        }
    }
    return {};
}

} // namespace tabulon
