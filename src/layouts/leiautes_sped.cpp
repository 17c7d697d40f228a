// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/leiautes_sped.h"

#include "base/texto.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tabulon {

namespace {

#include "layouts/leiautes_sped_tabela.inc"

struct PorCodigo {
    bool operator()(const RegistroSped& a, std::string_view b) const { return a.codigo < b; }
    bool operator()(std::string_view a, const RegistroSped& b) const { return a < b.codigo; }
};

// The record versions of `codigo`: kRegistros is sorted by code, then by first version.
std::pair<const RegistroSped*, const RegistroSped*> VersoesDoCodigo(std::string_view codigo) {
    return std::equal_range(std::begin(kRegistros), std::end(kRegistros), codigo, PorCodigo{});
}

} // namespace

int PrimeiraVersaoSped() {
    return kPrimeiraVersao;
}
int UltimaVersaoSped() {
    return kUltimaVersao;
}

const CampoSped& CamposSped::operator[](std::size_t i) const {
    return kCampos[indices_[i]];
}

CamposSped RegistroSped::Campos() const {
    return CamposSped(kCamposDasVersoes + inicioCampos, numCampos);
}

const RegistroSped* RegistroSpedNaVersao(std::string_view codigo, int versao) {
    const auto [inicio, fim] = VersoesDoCodigo(codigo);
    for (const RegistroSped* r = inicio; r != fim; ++r) {
        if (r->versaoInicial <= versao && versao <= r->versaoFinal) {
            return r;
        }
    }
    return nullptr;
}

bool RegistroSpedExiste(std::string_view codigo, int versao) {
    return RegistroSpedNaVersao(codigo, versao) != nullptr;
}

CamposSped CamposSpedNaVersao(std::string_view codigo, int versao) {
    const RegistroSped* r = RegistroSpedNaVersao(codigo, versao);
    return r ? r->Campos() : CamposSped();
}

const RegistroSped* RegistroSpedMaisProximo(std::string_view codigo, int versao) {
    const auto [inicio, fim] = VersoesDoCodigo(codigo);
    const RegistroSped* melhor = nullptr;
    int menorDistancia = 0;
    for (const RegistroSped* r = inicio; r != fim; ++r) {
        const int distancia = versao < r->versaoInicial ? r->versaoInicial - versao
                              : versao > r->versaoFinal ? versao - r->versaoFinal
                                                        : 0;
        if (!melhor || distancia <= menorDistancia) {
            melhor = r;
            menorDistancia = distancia;
        }
    }
    return melhor;
}

RegistrosDaVersao::RegistrosDaVersao(int versao) {
    if (versao >= kPrimeiraVersao && versao <= kUltimaVersao) {
        const auto v = static_cast<std::size_t>(versao - kPrimeiraVersao);
        indices_ = kOrdem + kInicioOrdem[v];
        quantidade_ = static_cast<std::size_t>(kInicioOrdem[v + 1] - kInicioOrdem[v]);
    }
}

const RegistroSped& RegistrosDaVersao::operator[](std::size_t i) const {
    return kRegistros[indices_[i]];
}

char BlocoDoRegistro(std::string_view codigo) {
    return codigo.empty() ? '\0' : codigo[0];
}

const HierarquiaSped* HierarquiaDoRegistro(std::string_view codigo) {
    const auto* fim = std::end(kHierarquia);
    const auto* h =
        std::lower_bound(std::begin(kHierarquia), fim, codigo,
                         [](const HierarquiaSped& a, std::string_view b) { return a.codigo < b; });
    return h != fim && h->codigo == codigo ? h : nullptr;
}

bool ChaveSpedFiscal(std::string_view chave) {
    return MaiusculasAscii(Apara(chave)) == "SPED_FISCAL";
}

std::string NomeDaVersaoSped(int versao) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%03d", versao);
    return texto;
}

} // namespace tabulon
