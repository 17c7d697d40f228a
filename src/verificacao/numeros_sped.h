// SPDX-License-Identifier: GPL-3.0-or-later
// Amounts and dates as SPED files write them: "1234,56" (decimal comma, no thousands mark) and
// "ddmmaaaa". Amounts are kept as whole millionths, so that sums of any field of the layout
// (up to six decimals) are exact; they are compared at the guide's rounding, in cents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

// Millionths of a unit: 1,5 -> 1500000.
using Milionesimos = std::int64_t;
constexpr Milionesimos kUmInteiro = 1000000;

// Reads "123", "123,4", "-0,56" (at most 6 decimals, at most 12 integer digits). False for an
// empty text or anything else.
bool LeValorSped(std::string_view texto, Milionesimos& valor) noexcept;

// The amount rounded to cents (half away from zero).
std::int64_t Centavos(Milionesimos valor) noexcept;
// Equal once both are rounded to cents.
inline bool IguaisNoCentavo(Milionesimos a, Milionesimos b) noexcept {
    return Centavos(a) == Centavos(b);
}

// "1234,56": the amount rounded to cents, as a SPED file writes it.
std::string TextoValor(Milionesimos valor);
// A rate or quantity with the decimals it needs, at least two: "18,00", "7,6543".
std::string TextoNumero(Milionesimos valor);

// "ddmmaaaa" -> aaaammdd; 0 when the text is not a date that exists.
int LeDataSped(std::string_view texto) noexcept;
// Month of a date "ddmmaaaa" or of a month "mmaaaa" -> aaaamm; 0 when it is neither.
int LeMesSped(std::string_view texto) noexcept;
// The last day of the month of a date aaaammdd.
int FimDoMes(int data) noexcept;
// The day after a date aaaammdd.
int DiaSeguinte(int data) noexcept;
// aaaammdd -> "dd/mm/aaaa".
std::string TextoData(int data);

} // namespace tabulon
