// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/apuracao.h"

#include <algorithm>

namespace tabulon {

namespace {

bool Um(char c, std::string_view de) {
    // True when c is one of the characters of de.
    return de.find(c) != std::string_view::npos;
}

// COD_SIT 01 and 07: documents of an earlier period, entered late.
bool Extemporaneo(std::string_view codSit) {
    return codSit == "01" || codSit == "07";
}

// CFOP of returns of goods under ICMS ST (E210 VL_DEVOL_ST) and of its refunds (VL_RESSARC_ST).
bool CfopDevolucaoSt(std::string_view cfop) {
    static constexpr std::string_view kLista[] = {"1410", "1411", "1414", "1415", "1660",
                                                  "1661", "1662", "2410", "2411", "2414",
                                                  "2415", "2660", "2661", "2662"};
    // Exact match against the four-character codes; a code with blanks around it does not match.
    return std::find(std::begin(kLista), std::end(kLista), cfop) != std::end(kLista);
}
bool CfopRessarcimentoSt(std::string_view cfop) {
    return cfop == "1603" || cfop == "2603";
}

} // namespace

std::string_view NomeCampoE110(int campo) {
    static constexpr std::string_view kNomes[kCamposE110] = {"VL_TOT_DEBITOS",
                                                             "VL_AJ_DEBITOS",
                                                             "VL_TOT_AJ_DEBITOS",
                                                             "VL_ESTORNOS_CRED",
                                                             "VL_TOT_CREDITOS",
                                                             "VL_AJ_CREDITOS",
                                                             "VL_TOT_AJ_CREDITOS",
                                                             "VL_ESTORNOS_DEB",
                                                             "VL_SLD_CREDOR_ANT",
                                                             "VL_SLD_APURADO",
                                                             "VL_TOT_DED",
                                                             "VL_ICMS_RECOLHER",
                                                             "VL_SLD_CREDOR_TRANSPORTAR",
                                                             "DEB_ESP"};
    return campo >= 0 && campo < kCamposE110 ? kNomes[campo] : std::string_view();
}

void SomasDocumentos::ValorIcms(int data, std::string_view codSit, std::string_view cfop,
                                Milionesimos icms, bool somaCreditos) {
    // Only the first character of the CFOP decides the direction, apart from the 5605 and 1605
    // exceptions; an empty CFOP, or one starting with another digit, counts nowhere.
    if (cfop.empty()) {
        return;
    }
    const bool tardio = Extemporaneo(codSit);
    // Débitos: outgoing CFOP (5, 6, 7) but 5605, and 1605; late documents are left out.
    if ((Um(cfop[0], "567") && cfop != "5605") || cfop == "1605") {
        if (!tardio) {
            porDia_[data].debitos += icms;
        }
        return;
    }
    // Créditos: incoming CFOP (1, 2, 3) but 1605, and 5605; late documents in the first period.
    if (somaCreditos && ((Um(cfop[0], "123") && cfop != "1605") || cfop == "5605")) {
        (tardio ? extemporaneos_ : porDia_[data]).creditos += icms;
    }
}

void SomasDocumentos::Ajuste(int data, std::string_view codSit, std::string_view codAj,
                             Milionesimos icms) {
    // The third and fourth characters of the code pick the total; shorter codes are ignored.
    if (codAj.size() < 4) {
        return;
    }
    const char terceiro = codAj[2];
    const char quarto = codAj[3];
    const bool tardio = Extemporaneo(codSit);
    // "6" followed by "0" is a dedução; otherwise a fourth character outside "0345678" counts
    // nowhere, nor does a third character outside "012345".
    if (terceiro == '6' && quarto == '0') {
        (tardio ? extemporaneos_ : porDia_[data]).deducoes += icms;
    } else if (Um(quarto, "0345678")) {
        if (Um(terceiro, "345")) {
            if (!tardio) {
                porDia_[data].ajDebitos += icms;
            }
        } else if (Um(terceiro, "012")) {
            (tardio ? extemporaneos_ : porDia_[data]).ajCreditos += icms;
        }
    }
}

void SomasDocumentos::ValorSt(int uf, int data, std::string_view cfop, Milionesimos icmsSt,
                              bool analiticoNfe) {
    // Documents without a UF or a CFOP add nothing.
    if (cfop.empty() || uf == 0) {
        return;
    }
    // The entry for this UF and day is created even when nothing is added below; it holds zeros
    // and leaves the sums unchanged.
    SomasSt& s = st_[{uf, data}];
    if (Um(cfop[0], "56")) {
        s.retencao += icmsSt;
    } else if (!analiticoNfe) {
        return; // the entries of E210 come from C190 only
    } else if (CfopDevolucaoSt(cfop)) {
        s.devolucoes += icmsSt;
    } else if (CfopRessarcimentoSt(cfop)) {
        s.ressarcimentos += icmsSt;
    } else if (Um(cfop[0], "12")) {
        s.outrosCreditos += icmsSt;
    }
}

SomasDoDia SomasDocumentos::Periodo(int inicio, int fim, bool primeiroPeriodo) const {
    SomasDoDia total;
    // Both ends are inclusive: days from inicio up to and including fim.
    for (auto it = porDia_.lower_bound(inicio); it != porDia_.end() && it->first <= fim; ++it) {
        total.debitos += it->second.debitos;
        total.creditos += it->second.creditos;
        total.ajDebitos += it->second.ajDebitos;
        total.ajCreditos += it->second.ajCreditos;
        total.deducoes += it->second.deducoes;
    }
    // Only the créditos side has a late total, since ValorIcms and Ajuste never record late
    // débitos.
    if (primeiroPeriodo) {
        total.creditos += extemporaneos_.creditos;
        total.ajCreditos += extemporaneos_.ajCreditos;
        total.deducoes += extemporaneos_.deducoes;
    }
    return total;
}

SomasSt SomasDocumentos::PeriodoSt(int uf, int inicio, int fim) const {
    SomasSt total;
    // Keys order by UF, then by day, so the walk starts at (uf, inicio) and stops at the next UF
    // or after fim.
    for (auto it = st_.lower_bound({uf, inicio});
         it != st_.end() && it->first.first == uf && it->first.second <= fim; ++it) {
        total.devolucoes += it->second.devolucoes;
        total.ressarcimentos += it->second.ressarcimentos;
        total.outrosCreditos += it->second.outrosCreditos;
        total.retencao += it->second.retencao;
    }
    return total;
}

void TabelaC190::Acrescenta(std::string_view cst, std::string_view cfop, Milionesimos aliquota,
                            const std::array<Milionesimos, 7>& v) {
    const bool saida = !cfop.empty() && Um(cfop[0], "567");
    TotalC190& t = linhas_[{saida, std::string(cfop), std::string(cst), aliquota}];
    // Lines sharing direction, CFOP, CST and rate add into one total; the descriptive fields are
    // set only by the first of them.
    if (t.linhas++ == 0) {
        t.saida = saida;
        t.cst.assign(cst);
        t.cfop.assign(cfop);
        t.aliquota = aliquota;
    }
    t.vlOpr += v[0];
    t.vlBcIcms += v[1];
    t.vlIcms += v[2];
    t.vlBcIcmsSt += v[3];
    t.vlIcmsSt += v[4];
    t.vlRedBc += v[5];
    t.vlIpi += v[6];
}

std::vector<TotalC190> TabelaC190::Totais() const {
    std::vector<TotalC190> totais;
    totais.reserve(linhas_.size());
    for (const auto& [chave, total] : linhas_) {
        totais.push_back(total);
    }
    return totais;
}

ExpressoesE110 CalculaExpressoesE110(const std::array<Milionesimos, kCamposE110>& c) {
    // x is the débito side minus the crédito side, the previous credit balance included. Example:
    // débitos 100, créditos 130 give x = -30, so saldoApurado is 0 and, with no deduções, 30
    // carries forward.
    const Milionesimos x =
        c[kTotDebitos] + c[kAjDebitos] + c[kTotAjDebitos] + c[kEstornosCred] -
        (c[kTotCreditos] + c[kAjCreditos] + c[kTotAjCreditos] + c[kEstornosDeb] + c[kSldCredorAnt]);
    ExpressoesE110 e;
    e.saldoApurado = std::max<Milionesimos>(x, 0);
    // From the saldo as the array has it (declared, or recomputed by the caller).
    e.icmsRecolher = std::max<Milionesimos>(c[kSldApurado] - c[kTotDed], 0);
    // The carried balance is measured against x, so deduções larger than the saldo carry the
    // difference forward.
    e.saldoCredorTransportar = std::max<Milionesimos>(c[kTotDed] - x, 0);
    return e;
}

ExpressoesE210 CalculaExpressoesE210(const std::array<Milionesimos, kCamposE210>& c) {
    // Example: retenção 50 and devoluções 20 give y = 30, so saldoDevedor is 30; deduções of 40
    // then carry 10 forward.
    const Milionesimos y =
        c[kRetencaoSt] + c[kOutDebSt] + c[kAjDebitosSt] -
        (c[kSldCredAntSt] + c[kDevolSt] + c[kRessarcSt] + c[kOutCredSt] + c[kAjCreditosSt]);
    ExpressoesE210 e;
    e.saldoDevedor = std::max<Milionesimos>(y, 0);
    // Unlike the other two results, this one is not floored at zero.
    e.icmsRecolher = c[kSldDevAntSt] - c[kDeducoesSt];
    e.saldoCredorTransportar = std::max<Milionesimos>(c[kDeducoesSt] - y, 0);
    return e;
}

} // namespace tabulon
