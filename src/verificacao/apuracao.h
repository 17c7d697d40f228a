// SPDX-License-Identifier: GPL-3.0-or-later
// The apuração of ICMS and ICMS ST recomputed from the document records of a SPED Fiscal file:
// the sums the guide ties to E110 (débitos, créditos, ajustes and deduções of the documents,
// by date, so that each E100 period takes its own) and to E210 (ICMS ST by state and date),
// the expressions of E110 and E210 over their own fields, and, for the "Apuração" view and
// `tabulon-cli resumo`, the C190 totals by CST, CFOP and rate.
#pragma once

#include "verificacao/numeros_sped.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace tabulon {

// The fields of E110 (field number - 2 is the index).
enum CampoE110 : int {
    kTotDebitos,
    kAjDebitos,
    kTotAjDebitos,
    kEstornosCred,
    kTotCreditos,
    kAjCreditos,
    kTotAjCreditos,
    kEstornosDeb,
    kSldCredorAnt,
    kSldApurado,
    kTotDed,
    kIcmsRecolher,
    kSldCredorTransportar,
    kDebEsp,
    kCamposE110
};
// "VL_TOT_DEBITOS", ...
std::string_view NomeCampoE110(int campo);

// The fields of E210 (field number - 2 is the index).
enum CampoE210 : int {
    kIndMovSt,
    kSldCredAntSt,
    kDevolSt,
    kRessarcSt,
    kOutCredSt,
    kAjCreditosSt,
    kRetencaoSt,
    kOutDebSt,
    kAjDebitosSt,
    kSldDevAntSt,
    kDeducoesSt,
    kIcmsRecolSt,
    kSldCredStTransportar,
    kDebEspSt,
    kCamposE210
};

// One line of the C190 table: the documents' analytic lines of one direction, CST, CFOP and
// rate, summed.
struct TotalC190 {
    bool saida = false; // CFOP starting with 5, 6 or 7
    std::string cst;
    std::string cfop;
    Milionesimos aliquota = 0;
    std::size_t linhas = 0;
    Milionesimos vlOpr = 0, vlBcIcms = 0, vlIcms = 0, vlBcIcmsSt = 0, vlIcmsSt = 0, vlRedBc = 0,
                 vlIpi = 0;
};

// One E110 as the file declares it beside what the documents and its children give.
struct ApuracaoE110 {
    std::size_t linha = 0;    // the E110 line
    int dtIni = 0, dtFin = 0; // the period of its E100 (aaaammdd)
    std::array<std::optional<Milionesimos>, kCamposE110> declarado{};
    std::array<std::optional<Milionesimos>, kCamposE110> calculado{};
};

struct ResumoApuracao {
    std::vector<TotalC190> c190; // entradas first, then by CFOP, CST and rate
    std::vector<ApuracaoE110> e110;
};

// The document sums of one day.
struct SomasDoDia {
    Milionesimos debitos = 0, creditos = 0, ajDebitos = 0, ajCreditos = 0, deducoes = 0;
};
// The ICMS ST sums of one state and day.
struct SomasSt {
    Milionesimos devolucoes = 0, ressarcimentos = 0, outrosCreditos = 0, retencao = 0;
};

// What the documents of the period add up to, kept by day while the file is read.
class SomasDocumentos {
public:
    // An analytic line (C190, C590, D190 ...) of a document dated `data` (aaaammdd, 0 when
    // unknown), with `codSit` ("" when the document has none) and `cfop`.
    void ValorIcms(int data, std::string_view codSit, std::string_view cfop, Milionesimos icms,
                   bool somaCreditos);
    // An adjustment of a document (C197, D197 ...) with its COD_AJ.
    void Ajuste(int data, std::string_view codSit, std::string_view codAj, Milionesimos icms);
    // ICMS ST of an analytic line for the state `uf` (IBGE code): retained on outgoing CFOP
    // (5, 6) of any analytic record; returns, refunds and other credits (incoming CFOP) only
    // from the C190 of a note (`analiticoNfe`).
    void ValorSt(int uf, int data, std::string_view cfop, Milionesimos icmsSt, bool analiticoNfe);

    // The sums of the days from `inicio` to `fim`; with `primeiroPeriodo`, the late documents
    // (COD_SIT 01 and 07) of any date join the credits.
    SomasDoDia Periodo(int inicio, int fim, bool primeiroPeriodo) const;
    SomasSt PeriodoSt(int uf, int inicio, int fim) const;

private:
    std::map<int, SomasDoDia> porDia_;
    SomasDoDia extemporaneos_; // COD_SIT 01 and 07: credits of the first period
    std::map<std::pair<int, int>, SomasSt> st_;
};

// The C190 table, summed while the file is read.
class TabelaC190 {
public:
    void Acrescenta(std::string_view cst, std::string_view cfop, Milionesimos aliquota,
                    const std::array<Milionesimos, 7>& valores);
    std::vector<TotalC190> Totais() const;

private:
    std::map<std::tuple<bool, std::string, std::string, Milionesimos>, TotalC190> linhas_;
};

// What the guide's expressions give for the E110 fields that are computed from the others:
// VL_SLD_APURADO and VL_SLD_CREDOR_TRANSPORTAR from the débitos and créditos, VL_ICMS_RECOLHER
// from VL_SLD_APURADO as `campos` holds it (E210 likewise).
struct ExpressoesE110 {
    Milionesimos saldoApurado, icmsRecolher, saldoCredorTransportar;
};
ExpressoesE110 CalculaExpressoesE110(const std::array<Milionesimos, kCamposE110>& campos);

struct ExpressoesE210 {
    Milionesimos saldoDevedor, icmsRecolher, saldoCredorTransportar;
};
ExpressoesE210 CalculaExpressoesE210(const std::array<Milionesimos, kCamposE210>& campos);

} // namespace tabulon
