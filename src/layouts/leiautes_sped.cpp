// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/leiautes_sped.h"

#include "base/texto.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tabulon {

namespace {

namespace fiscal {
#include "layouts/leiautes_sped_tabela.inc"
}
namespace contribuicoes {
#include "layouts/leiautes_contribuicoes_tabela.inc"
}
namespace ecd {
#include "layouts/leiautes_ecd_tabela.inc"
}

// The generated tables of one file type.
struct TabelaDoTipo {
    // primeira and ultima bound the versions the type's tables cover. Lookups outside them find
    // nothing.
    int primeira;
    int ultima;
    std::string_view blocos;
    const CampoSped* campos;
    // Indices into campos. Each record's slice starts at its inicioCampos and has numCampos
    // entries.
    const std::uint16_t* camposDasVersoes;
    // Because entries are sorted by code, all versions of one code sit side by side, and
    // equal_range finds them as one group.
    const RegistroSped* registros; // by code, then by first version
    std::size_t numRegistros;
    // Indices into registros, version after version, each version's records in file order.
    const std::uint16_t* ordem;
    // Entries v and v + 1 bound the slice in ordem of version primeira + v, so the table needs one
    // more entry than there are versions.
    const std::uint16_t* inicioOrdem;
    const HierarquiaSped* hierarquia; // by code
    std::size_t numHierarquia;
};

// Each namespace holds the generated arrays under the same names, so one macro builds the
// descriptor of any of them.
#define TABELA_DO_TIPO(ns)                                                                         \
    TabelaDoTipo {                                                                                 \
        ns::kPrimeiraVersao, ns::kUltimaVersao, ns::kBlocos, ns::kCampos, ns::kCamposDasVersoes,   \
            ns::kRegistros, std::size(ns::kRegistros), ns::kOrdem, ns::kInicioOrdem,               \
            ns::kHierarquia, std::size(ns::kHierarquia)                                            \
    }

constexpr TabelaDoTipo kFiscal = TABELA_DO_TIPO(fiscal);
constexpr TabelaDoTipo kContribuicoes = TABELA_DO_TIPO(contribuicoes);
constexpr TabelaDoTipo kEcd = TABELA_DO_TIPO(ecd);
#undef TABELA_DO_TIPO

// NaoSped, Outro and Desconhecido have no tables. Every lookup below turns this nullptr into an
// empty or zero result.
const TabelaDoTipo* Tabela(TipoSped tipo) {
    switch (tipo) {
    case TipoSped::Fiscal:
        return &kFiscal;
    case TipoSped::Contribuicoes:
        return &kContribuicoes;
    case TipoSped::Ecd:
        return &kEcd;
    default:
        return nullptr;
    }
}

// Both argument orders are needed because equal_range compares the key with elements from either
// side.
struct PorCodigo {
    bool operator()(const RegistroSped& a, std::string_view b) const { return a.codigo < b; }
    bool operator()(std::string_view a, const RegistroSped& b) const { return a < b.codigo; }
};

// The record versions of `codigo` in the table of `tipo`.
std::pair<const RegistroSped*, const RegistroSped*> VersoesDoCodigo(TipoSped tipo,
                                                                    std::string_view codigo) {
    const TabelaDoTipo* t = Tabela(tipo);
    if (t == nullptr) {
        return {nullptr, nullptr};
    }
    // Gives an empty range when no version has the code.
    return std::equal_range(t->registros, t->registros + t->numRegistros, codigo, PorCodigo{});
}

} // namespace

bool TemLeiautesSped(TipoSped tipo) {
    return Tabela(tipo) != nullptr;
}

int PrimeiraVersaoSped(TipoSped tipo) {
    const TabelaDoTipo* t = Tabela(tipo);
    return t ? t->primeira : 0;
}
int UltimaVersaoSped(TipoSped tipo) {
    const TabelaDoTipo* t = Tabela(tipo);
    return t ? t->ultima : 0;
}
int PrimeiraVersaoSped() {
    return PrimeiraVersaoSped(TipoSped::Fiscal);
}
int UltimaVersaoSped() {
    return UltimaVersaoSped(TipoSped::Fiscal);
}

// Finds the table through the record's own type, then points at numCampos field indices starting
// at inicioCampos.
CamposSped RegistroSped::Campos() const {
    const TabelaDoTipo* t = Tabela(tipo);
    return CamposSped(t->campos, t->camposDasVersoes + inicioCampos, numCampos);
}

const RegistroSped* RegistroSpedNaVersao(TipoSped tipo, std::string_view codigo, int versao) {
    const auto [inicio, fim] = VersoesDoCodigo(tipo, codigo);
    // Scans only the versions of this one code and returns the first stretch whose range holds
    // `versao`.
    for (const RegistroSped* r = inicio; r != fim; ++r) {
        if (r->versaoInicial <= versao && versao <= r->versaoFinal) {
            return r;
        }
    }
    return nullptr;
}
const RegistroSped* RegistroSpedNaVersao(std::string_view codigo, int versao) {
    return RegistroSpedNaVersao(TipoSped::Fiscal, codigo, versao);
}

bool RegistroSpedExiste(TipoSped tipo, std::string_view codigo, int versao) {
    return RegistroSpedNaVersao(tipo, codigo, versao) != nullptr;
}
bool RegistroSpedExiste(std::string_view codigo, int versao) {
    return RegistroSpedExiste(TipoSped::Fiscal, codigo, versao);
}

CamposSped CamposSpedNaVersao(TipoSped tipo, std::string_view codigo, int versao) {
    const RegistroSped* r = RegistroSpedNaVersao(tipo, codigo, versao);
    return r ? r->Campos() : CamposSped();
}
CamposSped CamposSpedNaVersao(std::string_view codigo, int versao) {
    return CamposSpedNaVersao(TipoSped::Fiscal, codigo, versao);
}

const RegistroSped* RegistroSpedMaisProximo(TipoSped tipo, std::string_view codigo, int versao) {
    const auto [inicio, fim] = VersoesDoCodigo(tipo, codigo);
    const RegistroSped* melhor = nullptr;
    int menorDistancia = 0;
    for (const RegistroSped* r = inicio; r != fim; ++r) {
        // Distance to a version range. With range 5 to 9: versao 3 gives 2, versao 12 gives 3, and
        // versao 7 gives 0.
        const int distancia = versao < r->versaoInicial ? r->versaoInicial - versao
                              : versao > r->versaoFinal ? versao - r->versaoFinal
                                                        : 0;
        // With `<=`, a later entry wins a tie. Ranges 2 to 4 and 8 to 10 are both 2 away from
        // version 6, so 8 to 10 is kept, since entries go by first version.
        if (!melhor || distancia <= menorDistancia) {
            melhor = r;
            menorDistancia = distancia;
        }
    }
    return melhor;
}
const RegistroSped* RegistroSpedMaisProximo(std::string_view codigo, int versao) {
    return RegistroSpedMaisProximo(TipoSped::Fiscal, codigo, versao);
}

RegistrosDaVersao::RegistrosDaVersao(TipoSped tipo, int versao) {
    const TabelaDoTipo* t = Tabela(tipo);
    // Any other version leaves the object with zero records and null pointers, so size() is 0.
    if (t != nullptr && versao >= t->primeira && versao <= t->ultima) {
        const auto v = static_cast<std::size_t>(versao - t->primeira);
        registros_ = t->registros;
        indices_ = t->ordem + t->inicioOrdem[v];
        quantidade_ = static_cast<std::size_t>(t->inicioOrdem[v + 1] - t->inicioOrdem[v]);
    }
}

RegistrosDaVersao::RegistrosDaVersao(int versao) : RegistrosDaVersao(TipoSped::Fiscal, versao) {}

const RegistroSped& RegistrosDaVersao::operator[](std::size_t i) const {
    return registros_[indices_[i]];
}

char BlocoDoRegistro(std::string_view codigo) {
    return codigo.empty() ? '\0' : codigo[0];
}

std::string_view BlocosSped(TipoSped tipo) {
    const TabelaDoTipo* t = Tabela(tipo);
    return t ? t->blocos : std::string_view();
}

int OrdemDoBlocoSped(TipoSped tipo, char letra) {
    const std::size_t p = BlocosSped(tipo).find(letra);
    return p == std::string_view::npos ? -1 : static_cast<int>(p);
}

bool AntesNoGuiaSped(TipoSped tipo, std::string_view a, std::string_view b) {
    const auto ordem = [tipo](std::string_view codigo) {
        // 99 for an empty code and 98 for a letter outside the type's blocks. Both rank after
        // every block position, and 99 comes after 98.
        if (codigo.empty()) {
            return 99;
        }
        const int o = OrdemDoBlocoSped(tipo, codigo[0]);
        return o < 0 ? 98 : o;
    };
    const int oa = ordem(a);
    const int ob = ordem(b);
    if (oa != ob) {
        return oa < ob;
    }
    // Same rank: the codes are compared as text. In EFD ICMS/IPI, "C100" comes after "0000"
    // because block C ranks 2 and block 0 ranks 0, before the text is looked at.
    return a < b;
}

bool BlocoObrigatorioSped(TipoSped tipo, int versao, char letra) {
    if (tipo == TipoSped::Contribuicoes) {
        return !((versao == 2 && letra == 'P') || (versao == 3 && letra == 'I'));
    }
    return true;
}

const HierarquiaSped* HierarquiaDoRegistro(TipoSped tipo, std::string_view codigo) {
    const TabelaDoTipo* t = Tabela(tipo);
    if (t == nullptr) {
        return nullptr;
    }
    const auto* fim = t->hierarquia + t->numHierarquia;
    // The hierarchy is sorted by code. lower_bound finds where the code would stand, and the
    // equality check turns a near miss into nullptr.
    const auto* h =
        std::lower_bound(t->hierarquia, fim, codigo,
                         [](const HierarquiaSped& a, std::string_view b) { return a.codigo < b; });
    return h != fim && h->codigo == codigo ? h : nullptr;
}
const HierarquiaSped* HierarquiaDoRegistro(std::string_view codigo) {
    return HierarquiaDoRegistro(TipoSped::Fiscal, codigo);
}

bool ChaveSpedFiscal(std::string_view chave) {
    // Example: " Sped_Fiscal " is trimmed and upper-cased, so it matches.
    return MaiusculasAscii(Apara(chave)) == "SPED_FISCAL";
}

std::string NomeDaVersaoSped(TipoSped tipo, int versao) {
    char texto[16];
    // ECD writes 9 as "9.00", the others write 17 as "017". Sixteen bytes hold any int in either
    // form.
    std::snprintf(texto, sizeof texto, tipo == TipoSped::Ecd ? "%d.00" : "%03d", versao);
    return texto;
}
std::string NomeDaVersaoSped(int versao) {
    return NomeDaVersaoSped(TipoSped::Fiscal, versao);
}

int LeVersaoSped(TipoSped tipo, std::string_view texto) {
    std::string_view inteira = texto;
    if (tipo == TipoSped::Ecd) {
        // "9.00": the leiaute number, then ".00"
        const auto ponto = texto.find('.');
        // Rejects a text without a dot, anything but zeros after the dot, and a dot at the end.
        // "9.00" and "9.0" give "9", while "9." and "9.01" give 0.
        if (ponto == std::string_view::npos ||
            texto.substr(ponto + 1).find_first_not_of('0') != std::string_view::npos ||
            ponto + 1 == texto.size()) {
            return 0;
        }
        inteira = texto.substr(0, ponto);
    }
    // Up to six digits, so the value (at most 999999) fits an int. Example: "006" gives 6, and
    // "06a" or "" give 0.
    if (inteira.empty() || inteira.size() > 6 ||
        inteira.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    int n = 0;
    for (char c : inteira) {
        n = n * 10 + (c - '0');
    }
    return n;
}

int VersaoSpedMaisProxima(TipoSped tipo, int versao) {
    const TabelaDoTipo* t = Tabela(tipo);
    // Example: with a table of 2 to 19, 25 becomes 19 and 1 becomes 2. A type without tables gives
    // 0.
    return t ? std::clamp(versao, t->primeira, t->ultima) : 0;
}

} // namespace tabulon
