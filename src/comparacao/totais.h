// SPDX-License-Identifier: GPL-3.0-or-later
// The main totals of a return, summed over each file as the comparison reads it: the C190
// values by CST and CFOP, the E110 values, the amount to pay. Data: one row per total, naming
// the record, the fields that group it and the value fields (totais_tabela in totais.cpp).
// Sums are exact: values are read as decimals, never as floating point.
#pragma once

#include "comparacao/leiaute.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tabulon {

// A decimal number as SPED writes it ("-1234,56"): `valor` units of 10^-escala.
struct Decimal {
    std::int64_t valor = 0;
    int escala = 0;
    bool estouro = false; // the sum went beyond what 64 bits hold

    // Reads "-?digits(,digits)?"; false for anything else (an empty field included).
    static bool Le(std::string_view texto, Decimal& numero);
    Decimal& operator+=(const Decimal& outro);
    Decimal operator-(const Decimal& outro) const;
    bool operator==(const Decimal& outro) const;
    // "1234,56", at least `casas` decimals; "+" in front of a positive number with `sinal`.
    std::string Texto(int casas = 2, bool sinal = false) const;
};

// One total of the table as a file of a type has it.
struct TotalDaTabela {
    TipoSped tipo;
    std::string_view registro;
    std::string_view grupo;   // fields whose values group the sums ("CST_ICMS,CFOP"); may be empty
    std::string_view valores; // the value fields summed
    std::string_view rotulo;  // the amount to pay ("ICMS a recolher"); empty for the others
};

// The sums of one file.
class SomaDeTotais {
public:
    // The totals of the file's type, with the fields as its layout places them.
    explicit SomaDeTotais(const LeiauteComparacao& leiaute);

    // Whether lines of `codigo` add to a total.
    bool Usa(std::string_view codigo) const;
    // Adds the values of a line of `codigo` (split at "|", element 1 = REG).
    void Soma(std::string_view codigo, std::string_view linha);

    struct Valor {
        std::string descricao; // "C190 CST_ICMS=000 CFOP=5102 VL_ICMS"
        bool principal = false;
        Decimal soma;
    };
    // Every sum, in the order of the table, groups in the order the file first has them.
    std::vector<Valor> Valores() const;

private:
    struct Regra {
        std::string registro;
        std::vector<std::pair<std::string_view, int>> grupo;   // name, element
        std::vector<std::pair<std::string_view, int>> valores; // name, element
        std::string_view rotulo;
        std::vector<std::string> grupos; // group values, in order of appearance
        std::unordered_map<std::string, std::vector<Decimal>> somas;
        int ultimoElemento = 0; // the last element of the line it reads
    };
    std::vector<Regra> regras_;
    std::vector<std::string_view> elementos_; // of the line being added
    std::string grupo_;
};

// A total as the comparison shows it: the sum in each file ("" when a file has none) and the
// change.
struct TotalComparado {
    std::string descricao;
    std::string antes;
    std::string depois;
    std::string diferenca; // "+9,00", "-1,50", "0,00"
    bool principal = false;
};

// The totals that changed, and the amounts to pay whether or not they changed; amounts to pay
// first, then the others in file order.
std::vector<TotalComparado> ComparaTotais(const SomaDeTotais& antes, const SomaDeTotais& depois);

} // namespace tabulon
