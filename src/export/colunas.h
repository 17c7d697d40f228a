// SPDX-License-Identifier: GPL-3.0-or-later
// What a spreadsheet column of an exported record is: its header name and the kind of its cells
// (text, number with decimals, date), told by the layout; and the reading of field values as
// numbers and dates, strict enough that a value that is not exactly one stays text.
#pragma once

#include "layouts/leiautes_sped.h"
#include "layouts/tabelas.h"
#include "registros/abas.h"
#include "registros/ordem.h" // TipoColuna

#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

struct ColunaPlanilha {
    std::string nome; // header text (UTF-8); empty: the column's number
    TipoColuna tipo = TipoColuna::Texto;
    int decimais = 0; // digits after the comma a number column shows; -1: as written
};

// Where the names and kinds of a record's columns come from (a layout).
class DescricaoColunas {
public:
    virtual ~DescricaoColunas() = default;
    // Column `campo` of the record `codigo`: the grid column of that number (1 = the first
    // field shown, "REG" in a SPED file). nullopt when the layout does not describe it: the
    // column is then numbered and its cells are text.
    virtual std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const = 0;
};

// The kind of a layout field from the guide's name, type ("C", "N") and decimals ("02"; "-" for
// none; empty when the layout does not say):
//  - names "DT_…" are dates;
//  - type "N" fields with decimals are numbers with those decimals; counts ("QTD…", "QT_…") are
//    numbers without decimals; where the decimals are not known, values ("VL_…", "ALIQ…") and
//    counts are numbers shown as written;
//  - everything else is text, so that codes keep their leading zeros and all their digits
//    (CNPJ, access keys, CFOP, NUM_DOC, COD_…) although the guide types many of them "N".
ColunaPlanilha ColunaDoCampo(std::string_view nome, std::string_view tipo,
                             std::string_view decimais);

// A field value as a number: "-"? digits "," digits, without leading zeros, at most 15
// significant digits (so the double holds it exactly). False for anything else.
bool LeNumeroCampo(std::string_view texto, double& valor);

// A field value as a date DDMMAAAA that exists in the calendar (years 1900 to 9999).
struct DataCampo {
    int ano = 0;
    int mes = 0;
    int dia = 0;
};
bool LeDataCampo(std::string_view texto, DataCampo& data);

// The columns as the layout tables describe them (names from SPED_CMP_C, kinds from the
// types in SPED_CMP_T where the layout gives them). Used for a layout without versions.
class ColunasDasTabelas : public DescricaoColunas {
public:
    explicit ColunasDasTabelas(const TabelasLayout& tabelas) : tabelas_(tabelas) {}
    std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const override;

private:
    const TabelasLayout& tabelas_;
};

// The columns as a SPED layout version of the file's own type has them (the type and version
// the load chose): names, types and decimals from the guide. A record that this version lacks
// is described as the nearest version that has it, as the load titles its tab.
class ColunasSped : public DescricaoColunas {
public:
    ColunasSped(TipoSped tipo, int versao) : tipo_(tipo), versao_(versao) {}
    std::optional<ColunaPlanilha> Coluna(std::string_view codigo, int campo) const override;

private:
    TipoSped tipo_;
    int versao_;
};

// The columns of an EFD ICMS/IPI layout version.
class ColunasSpedFiscal : public ColunasSped {
public:
    explicit ColunasSpedFiscal(int versao) : ColunasSped(TipoSped::Fiscal, versao) {}
};

// The columns that an export of a load's tabs gets, the same that the load titled the tabs
// with: the fields of the file's own SPED type and version; numbered columns for a kind of
// SPED file whose layout the program lacks; the layout tables for any other file when a layout
// is chosen (`comLayout`); numbered columns without a layout.
class ColunasDaCarga {
public:
    ColunasDaCarga(const AbasRegistro& abas, bool comLayout, const TabelasLayout& tabelas);
    ColunasDaCarga(const ColunasDaCarga&) = delete;
    ColunasDaCarga& operator=(const ColunasDaCarga&) = delete;
    // Null for numbered columns whose cells are all text.
    const DescricaoColunas* Descricao() const { return escolhida_; }

private:
    ColunasSped sped_;
    ColunasDasTabelas tabelas_;
    const DescricaoColunas* escolhida_ = nullptr;
};

} // namespace tabulon
