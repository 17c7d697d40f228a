// SPDX-License-Identifier: GPL-3.0-or-later
// What a selection of a record grid gives a spreadsheet user: its cells as tab-separated text
// for the clipboard (whole values, one allocation of the exact size), the count, sum and
// average of its numbers (exact decimal arithmetic), and the rows that hold or lack one value
// ("Filtrar por este valor", "Ocultar este valor").
#pragma once

#include "registros/busca.h"
#include "registros/grade.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A rectangle of a record grid as the user selected it on screen.
struct FaixaGrade {
    std::size_t linhas = 0; // rows of the range, top to bottom as shown
    // The grid row of range row i (0-based); -1 for a row left out (hidden on screen).
    std::function<int(std::size_t)> linhaDaGrade;
    std::vector<int> colunas; // grid columns shown, left to right
};

// Called now and then with the work done and the whole of it; false stops the work.
using PulsoFaixa = std::function<bool(std::size_t feitas, std::size_t total)>;

// The cells of `faixa` as a spreadsheet pastes them: one line per row ending in "\n", cells
// separated by tabs, a tab or line break inside a cell turned into a blank, bytes of a line
// that is not UTF-8 read as Windows-1252 and written as UTF-8. With `comCabecalho`, the grid's
// header row (row 0) comes first. The text is measured first and written into one allocation
// of its exact size; nullopt when the pulse stopped the work (which counts 2 × rows: measure,
// then write).
std::optional<std::string> TextoDaFaixa(const StringGrid& grade, const FaixaGrade& faixa,
                                        bool comCabecalho, const PulsoFaixa& pulso = {});

// Reads a number as SPED files and Brazilian spreadsheets write it: an optional sign, digits,
// an optional decimal comma and digits, blanks around it allowed ("1234,56", "-0,5", "7").
// At most 18 digits before the comma and 12 after it.
struct NumeroDecimal {
    bool negativo = false;
    std::int64_t inteiro = 0; // the digits before the comma
    std::int64_t fracao = 0;  // the digits after it, in units of 10^-12
    int casas = 0;            // digits after the comma
};
bool LeNumeroDecimal(std::string_view texto, NumeroDecimal& numero) noexcept;

// Count, sum and average of numbers, without binary rounding: the sum of 0,10 ten times is 1,00.
class SomaDecimal {
public:
    // Adds `texto` when it reads as a number; false (nothing added) otherwise.
    bool Acrescenta(std::string_view texto) noexcept;
    void Acrescenta(const NumeroDecimal& numero) noexcept;
    std::size_t Quantidade() const noexcept { return quantidade_; }
    // "1.234.567,89": thousands grouped with ".", as many decimals as the most precise number;
    // "–" when the sum is beyond 18 digits.
    std::string Soma() const;
    // The average with the decimals of the numbers (at least two), rounded half away from
    // zero; empty without numbers.
    std::string Media() const;

private:
    // The sum is inteiro_ + fracao_ × 10^-12, with 0 <= fracao_ < 10^12.
    std::int64_t inteiro_ = 0;
    std::int64_t fracao_ = 0;
    int casas_ = 0;
    std::size_t quantidade_ = 0;
    bool estouro_ = false;
};

// Adds the cells of range rows [inicio, fim) of `faixa` in the columns where `soma[k]` is true
// (k indexes faixa.colunas).
void SomaFaixa(const StringGrid& grade, const FaixaGrade& faixa, const std::vector<bool>& soma,
               std::size_t inicio, std::size_t fim, SomaDecimal& total);

// The bytes of a cell as the file holds them (for a file row) or as written (other rows).
std::string ValorDaCelula(const StringGrid& grade, int col, int row);

// The data rows (1 to the last but the trailing empty one), in grid order, that `passa` lets
// through and whose cell in `coluna` is exactly `valor` (with `igual`) or anything else
// (without it).
std::vector<std::uint32_t> FiltraPorValor(const StringGrid& grade, int coluna,
                                          std::string_view valor, bool igual,
                                          const std::function<bool(int row)>& passa,
                                          const PulsoBusca& pulso = {});

} // namespace tabulon
