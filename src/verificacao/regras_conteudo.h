// SPDX-License-Identifier: GPL-3.0-or-later
// The content rules of the SPED Fiscal (EFD ICMS/IPI) check: the relations the guide states
// between fields and records (sums of children, codes that must exist and be unique, check
// digits, keys, dates, the apuração of ICMS and ICMS ST, valid values, mandatory records, the
// order of children), read from the table that scripts/gera_regras_sped.py generates from
// src/verificacao/dados/ and run in the same single pass over the file as the other checks.
//
// The table is interpreted: each rule row is read once per file into small compiled terms
// bound to the field numbers of the file's layout version, and each record code gets the list
// of what to do with its lines. Per-document sums are kept on the open records (a C100 holds
// the sums of its C190 lines until the next C100 closes it), so nothing is read twice.
#pragma once

#include "verificacao/apuracao.h"
#include "verificacao/problema.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Where the engine sends what it finds.
class DestinoProblemas {
public:
    virtual ~DestinoProblemas() = default;
    // True while problems are only to be counted (this one is then counted, its message not
    // built).
    virtual bool SoConta(Gravidade gravidade) = 0;
    virtual void Relata(Problema problema) = 0;
};

class VerificadorConteudo {
public:
    // `versao`: the layout version (COD_VER of the table) that checks the file. With `resumo`,
    // the engine also fills it with the C190 totals and the apuração it recomputes.
    VerificadorConteudo(int versao, DestinoProblemas& destino, ResumoApuracao* resumo = nullptr);
    ~VerificadorConteudo();
    VerificadorConteudo(const VerificadorConteudo&) = delete;
    VerificadorConteudo& operator=(const VerificadorConteudo&) = delete;

    // Every line of the data, the 0000 line first; `slot` numbers the record code within the
    // file (the same code always gets the same slot). The views into the line must last until
    // Fim: the engine keeps some (codes of 0150/0190/0200, the open records' fields).
    void Linha(std::string_view linha, std::string_view codigo, std::size_t slot,
               std::size_t numero);
    // The same, the engine numbering the codes itself.
    void Linha(std::string_view linha, std::string_view codigo, std::size_t numero);
    // After the last line of the data (`ultima` its number): the rules that need the whole file.
    void Fim(std::size_t ultima);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The layout version of a period: the COD_VER whose period holds the date aaaammdd; 0 outside
// the table of versions.
int VersaoDoPeriodo(int data) noexcept;
// True for a COD_VER of the table of versions (001 to 020).
bool VersaoConhecida(int codVer) noexcept;

// One rule of the table, as the help and the tests list them.
struct DescricaoRegra {
    std::string_view id;
    Gravidade gravidade;
    std::string_view registro;
    std::string_view campo;
};
// Every rule id once (the first row of each), in the table's order.
std::vector<DescricaoRegra> RegrasDeConteudo();

} // namespace tabulon
