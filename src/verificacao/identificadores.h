// SPDX-License-Identifier: GPL-3.0-or-later
// The identifiers of SPED files whose check digits and parts can be checked without outside
// tables: CNPJ, CPF, the 44-digit access keys of electronic documents (NF-e, NFC-e, CT-e, NF3e
// ...) and the IBGE codes of the states.
#pragma once

#include <string_view>

namespace tabulon {

// True for 14 digits whose two check digits (mod 11) are right.
bool CnpjValido(std::string_view cnpj) noexcept;
// True for 11 digits whose two check digits (mod 11) are right.
bool CpfValido(std::string_view cpf) noexcept;
// True for 44 digits whose last digit is the mod 11 check digit of the first 43 (weights 2 to 9
// from the right; 0 when the remainder is below 2).
bool ChaveAcessoValida(std::string_view chave) noexcept;

// The IBGE code of a state ("SP" -> 35); 0 for anything else.
int CodigoUf(std::string_view sigla) noexcept;
// The state of an IBGE code (35 -> "SP"); empty for an unknown code.
std::string_view SiglaUf(int codigo) noexcept;

} // namespace tabulon
