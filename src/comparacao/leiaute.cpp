// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/leiaute.h"

namespace tabulon {

// Fields are short: a plain loop beats a library search per field.
void ElementosDaLinha(std::string_view linha, std::vector<std::string_view>& elementos,
                      std::size_t maximo) {
    // Splits on '|' into at most `maximo` views into `linha`; the rest of the line is dropped once
    // the limit is reached. For "|0000|X|" this gives "", "0000", "X": the empty piece after the
    // last '|' is dropped. An empty line gives one empty element.
    elementos.clear();
    const char* inicio = linha.data();
    const char* const fim = inicio + linha.size();
    while (elementos.size() < maximo) {
        const char* p = inicio;
        while (p != fim && *p != '|') {
            ++p;
        }
        if (p == fim) {
            if (inicio != fim || elementos.empty()) {
                elementos.emplace_back(inicio, static_cast<std::size_t>(fim - inicio));
            }
            return;
        }
        elementos.emplace_back(inicio, static_cast<std::size_t>(p - inicio));
        inicio = p + 1;
    }
}

// A layout needs both a type with layouts and a known (positive) version.
LeiauteComparacao::LeiauteComparacao(const IdentificacaoSped& id) : id_(id) {
    temLeiaute_ = TemLeiautesSped(id_.tipo) && id_.versao > 0;
}

const RegistroSped* LeiauteComparacao::Registro(std::string_view codigo) const {
    if (!temLeiaute_) {
        return nullptr;
    }
    const RegistroSped* registro = RegistroSpedNaVersao(id_.tipo, codigo, id_.versao);
    // When the exact version lacks the code, the record from the nearest version stands in.
    return registro != nullptr ? registro : RegistroSpedMaisProximo(id_.tipo, codigo, id_.versao);
}

// Empty when there is no layout or the code is unknown.
std::vector<std::string_view> LeiauteComparacao::Campos(std::string_view codigo) const {
    std::vector<std::string_view> nomes;
    if (const RegistroSped* registro = Registro(codigo)) {
        const CamposSped campos = registro->Campos();
        nomes.reserve(campos.size());
        for (std::size_t i = 0; i < campos.size(); ++i) {
            nomes.push_back(campos[i].nome);
        }
    }
    return nomes;
}

// Needs only the type, not the version. `nivel` and `pai` are written only when this returns true.
bool LeiauteComparacao::Hierarquia(std::string_view codigo, int& nivel,
                                   std::string_view& pai) const {
    if (!TemLeiautesSped(id_.tipo)) {
        return false;
    }
    const HierarquiaSped* h = HierarquiaDoRegistro(id_.tipo, codigo);
    if (h == nullptr) {
        return false;
    }
    nivel = h->nivel;
    pai = h->pai;
    return true;
}

// Gives the type alone when the version is unknown, and the type plus its version name otherwise.
std::string LeiauteComparacao::Descricao() const {
    const std::string_view tipo = NomeDoTipoSped(id_.tipo);
    if (tipo.empty()) {
        return "arquivo que não é SPED";
    }
    if (!temLeiaute_) {
        return std::string(tipo);
    }
    return std::string(tipo) + ", leiaute " + NomeDaVersaoSped(id_.tipo, id_.versao);
}

} // namespace tabulon
