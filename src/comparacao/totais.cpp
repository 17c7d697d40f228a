// SPDX-License-Identifier: GPL-3.0-or-later
#include "comparacao/totais.h"

#include "base/texto.h"

#include <algorithm>
#include <limits>

namespace tabulon {

namespace {

// This is the most fraction digits that Decimal::Le accepts.
constexpr int kEscalaMaxima = 9;
constexpr std::int64_t kMaximo = std::numeric_limits<std::int64_t>::max();

// The totals of each file type: record, grouping fields, value fields, and the label of an
// amount to pay.
const TotalDaTabela kTotais[] = {
    {TipoSped::Fiscal, "C190", "CST_ICMS,CFOP",
     "VL_OPR,VL_BC_ICMS,VL_ICMS,VL_BC_ICMS_ST,VL_ICMS_ST,VL_RED_BC,VL_IPI", ""},
    {TipoSped::Fiscal, "E110", "",
     "VL_TOT_DEBITOS,VL_AJ_DEBITOS,VL_TOT_AJ_DEBITOS,VL_ESTORNOS_CRED,VL_TOT_CREDITOS,"
     "VL_AJ_CREDITOS,VL_TOT_AJ_CREDITOS,VL_ESTORNOS_DEB,VL_SLD_CREDOR_ANT,VL_SLD_APURADO,"
     "VL_TOT_DED,VL_SLD_CREDOR_TRANSPORTAR,DEB_ESP",
     ""},
    {TipoSped::Fiscal, "E110", "", "VL_ICMS_RECOLHER", "ICMS a recolher"},
    {TipoSped::Contribuicoes, "M200", "", "VL_TOT_CONT_REC", "PIS/Pasep a recolher"},
    {TipoSped::Contribuicoes, "M600", "", "VL_TOT_CONT_REC", "Cofins a recolher"},
};

// Multiplies by 10^n; false when the result leaves 64 bits.
bool Escala(std::int64_t& valor, int n) {
    // Overflow is checked before each multiplication, against a bound that is the same for both
    // signs. On failure, valor is left partly scaled, and callers then treat it as overflowed.
    for (int i = 0; i < n; ++i) {
        if (valor > kMaximo / 10 || valor < -(kMaximo / 10)) {
            return false;
        }
        valor *= 10;
    }
    return true;
}

// An empty list gives no names, so a table row with no grouping fields gets an empty group. "A,B"
// gives {"A","B"}, and a trailing comma adds nothing.
std::vector<std::string_view> Nomes(std::string_view lista) {
    std::vector<std::string_view> nomes;
    while (!lista.empty()) {
        const std::size_t fim = lista.find(',');
        nomes.push_back(lista.substr(0, fim));
        if (fim == std::string_view::npos) {
            break;
        }
        lista.remove_prefix(fim + 1);
    }
    return nomes;
}

} // namespace

// The result is built in a local and stored only on success, so a rejected text leaves `numero`
// untouched. For example, "-1234,56" becomes valor -123456 with escala 2.
bool Decimal::Le(std::string_view texto, Decimal& numero) {
    Decimal d;
    bool negativo = false;
    if (!texto.empty() && texto.front() == '-') {
        negativo = true;
        texto.remove_prefix(1);
    }
    const std::size_t virgula = texto.find(',');
    const std::string_view inteira = texto.substr(0, virgula);
    const std::string_view fracao =
        virgula == std::string_view::npos ? std::string_view{} : texto.substr(virgula + 1);
    // Rejected here: an empty integer part (",5" or "-"), a comma with nothing after it ("5,"),
    // more than 9 fraction digits, or more than 18 digits in all. Eighteen digits always fit in
    // int64.
    if (inteira.empty() || (virgula != std::string_view::npos && fracao.empty()) ||
        fracao.size() > static_cast<std::size_t>(kEscalaMaxima) ||
        inteira.size() + fracao.size() > 18) {
        return false;
    }
    // A sign other than a leading "-", a second comma or a dot fails this digit check.
    for (std::string_view parte : {inteira, fracao}) {
        for (char c : parte) {
            if (c < '0' || c > '9') {
                return false;
            }
            d.valor = d.valor * 10 + (c - '0');
        }
    }
    d.escala = static_cast<int>(fracao.size());
    if (negativo) {
        d.valor = -d.valor;
    }
    numero = d;
    return true;
}

// The smaller scale is raised to the larger. For example, 1,5 (15, escala 1) plus 2,25 (225,
// escala 2) scales 15 to 150 and gives 375 at escala 2, that is "3,75". Once set, estouro sticks
// and valor is no longer updated.
Decimal& Decimal::operator+=(const Decimal& outro) {
    estouro = estouro || outro.estouro;
    std::int64_t parcela = outro.valor;
    if (outro.escala > escala) {
        estouro = estouro || !Escala(valor, outro.escala - escala);
        escala = outro.escala;
    } else {
        estouro = estouro || !Escala(parcela, escala - outro.escala);
    }
    // Overflow is checked before adding: a positive parcela must not pass kMaximo, and a negative
    // one must not go below -kMaximo.
    if ((parcela > 0 && valor > kMaximo - parcela) || (parcela < 0 && valor < -kMaximo - parcela)) {
        estouro = true;
    }
    if (!estouro) {
        valor += parcela;
    }
    return *this;
}

// Subtraction negates the other number and reuses operator+=, so its scaling and overflow rules
// carry over.
Decimal Decimal::operator-(const Decimal& outro) const {
    Decimal negativo = outro;
    negativo.valor = -negativo.valor;
    Decimal resultado = *this;
    resultado += negativo;
    return resultado;
}

// Equality is tested on the difference, so 1,50 equals 1,5 despite the different scales. A
// difference that overflows counts as unequal.
bool Decimal::operator==(const Decimal& outro) const {
    const Decimal diferenca = *this - outro;
    return !diferenca.estouro && diferenca.valor == 0;
}

// Decimals are padded up to `casas` but never cut. Valor 5 at escala 0 gives "5,00"; valor 5 at
// escala 2 is padded to "005" and gives "0,05". Zero never gets "+".
std::string Decimal::Texto(int casas, bool sinal) const {
    if (estouro) {
        return "(fora do alcance)";
    }
    std::int64_t v = valor;
    int e = escala;
    if (e < casas) {
        if (!Escala(v, casas - e)) {
            return "(fora do alcance)";
        }
        e = casas;
    }
    const bool negativo = v < 0;
    std::string digitos =
        std::to_string(negativo ? -static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
    if (digitos.size() <= static_cast<std::size_t>(e)) {
        digitos.insert(0, static_cast<std::size_t>(e) + 1 - digitos.size(), '0');
    }
    if (e > 0) {
        digitos.insert(digitos.size() - static_cast<std::size_t>(e), 1, ',');
    }
    if (negativo) {
        return "-" + digitos;
    }
    return (sinal && v > 0 ? "+" : "") + digitos;
}

// Each table row of the file's type is turned into a rule whose field names are located in the
// layout. Campos puts REG first, at element 1, so position + 1 is the line element. For C190
// fields {REG, CST_ICMS, CFOP, …}, CST_ICMS is element 2.
SomaDeTotais::SomaDeTotais(const LeiauteComparacao& leiaute) {
    for (const TotalDaTabela& total : kTotais) {
        if (total.tipo != leiaute.Tipo()) {
            continue;
        }
        const std::vector<std::string_view> campos = leiaute.Campos(total.registro);
        const auto elemento = [&campos](std::string_view nome) {
            const auto it = std::find(campos.begin(), campos.end(), nome);
            return it == campos.end() ? -1 : static_cast<int>(it - campos.begin()) + 1;
        };
        Regra regra;
        regra.registro = total.registro;
        regra.rotulo = total.rotulo;
        // A rule is kept only if every grouping field is known and at least one value field is;
        // unknown value fields are simply dropped. A record the layout does not know yields no
        // fields, so it gives no rule.
        bool completa = true;
        for (std::string_view nome : Nomes(total.grupo)) {
            regra.grupo.emplace_back(nome, elemento(nome));
            completa = completa && regra.grupo.back().second > 0;
        }
        for (std::string_view nome : Nomes(total.valores)) {
            if (elemento(nome) > 0) {
                regra.valores.emplace_back(nome, elemento(nome));
            }
        }
        // The highest element any field of the rule reads is stored, so that Soma splits each line
        // only that far.
        if (completa && !regra.valores.empty()) {
            for (const auto& [nome, e] : regra.grupo) {
                regra.ultimoElemento = std::max(regra.ultimoElemento, e);
            }
            for (const auto& [nome, e] : regra.valores) {
                regra.ultimoElemento = std::max(regra.ultimoElemento, e);
            }
            regras_.push_back(std::move(regra));
        }
    }
}

bool SomaDeTotais::Usa(std::string_view codigo) const {
    return std::any_of(regras_.begin(), regras_.end(),
                       [&](const Regra& r) { return r.registro == codigo; });
}

// Every rule for the code adds the line. E110 has two rules, so its lines are split and summed
// twice.
void SomaDeTotais::Soma(std::string_view codigo, std::string_view linha) {
    for (Regra& regra : regras_) {
        if (regra.registro != codigo) {
            continue;
        }
        // The line split once, as far as the rule reads it.
        ElementosDaLinha(linha, elementos_, static_cast<std::size_t>(regra.ultimoElemento) + 1);
        // The group key is "|" plus each group value in turn; CST 000 and CFOP 5102 give
        // "|000|5102". A rule with no grouping fields has the key "", so every line goes into one
        // sum.
        grupo_.clear();
        for (const auto& [nome, elemento] : regra.grupo) {
            grupo_ += '|';
            grupo_ += ElementoDaLinha(elementos_, elemento);
        }
        // The first line of a new group records the group's position in `grupos` and sizes its
        // sums, one per value field.
        auto [it, novo] = regra.somas.try_emplace(grupo_);
        if (novo) {
            regra.grupos.push_back(grupo_);
            it->second.resize(regra.valores.size());
        }
        for (std::size_t i = 0; i < regra.valores.size(); ++i) {
            Decimal valor;
            // An empty or malformed value adds nothing.
            if (Decimal::Le(ElementoDaLinha(elementos_, regra.valores[i].second), valor)) {
                it->second[i] += valor;
            }
        }
    }
}

// The label is rebuilt by splitting the key at "|", since the values hold no "|". "|000|5102"
// gives "C190 CST_ICMS=000 CFOP=5102 VL_ICMS". A labelled rule wraps this as "ICMS a recolher
// (E110 VL_ICMS_RECOLHER)" and marks it principal.
std::vector<SomaDeTotais::Valor> SomaDeTotais::Valores() const {
    std::vector<Valor> valores;
    for (const Regra& regra : regras_) {
        for (const std::string& grupo : regra.grupos) {
            std::string prefixo = regra.registro;
            std::string_view resto = grupo;
            for (const auto& [nome, elemento] : regra.grupo) {
                resto.remove_prefix(1); // the "|" in front of each value
                // The last group value has no "|" after it; min turns npos into the rest of the
                // string.
                const std::size_t fim = std::min(resto.find('|'), resto.size());
                prefixo += " " + std::string(nome) + "=" + std::string(resto.substr(0, fim));
                resto.remove_prefix(fim);
            }
            const std::vector<Decimal>& somas = regra.somas.at(grupo);
            for (std::size_t i = 0; i < regra.valores.size(); ++i) {
                const std::string campo = prefixo + " " + std::string(regra.valores[i].first);
                valores.push_back(
                    {regra.rotulo.empty() ? campo : std::string(regra.rotulo) + " (" + campo + ")",
                     !regra.rotulo.empty(), somas[i]});
            }
        }
    }
    return valores;
}

// Sums are paired by label. Labels from ANTES come first in their order, then those found only in
// DEPOIS. The pairs point into the two local vectors, which live until the function returns.
std::vector<TotalComparado> ComparaTotais(const SomaDeTotais& antes, const SomaDeTotais& depois) {
    struct Par {
        const SomaDeTotais::Valor* antes = nullptr;
        const SomaDeTotais::Valor* depois = nullptr;
    };
    std::vector<std::pair<std::string, Par>> pares;
    std::unordered_map<std::string, std::size_t> indices;
    const std::vector<SomaDeTotais::Valor> valoresAntes = antes.Valores();
    const std::vector<SomaDeTotais::Valor> valoresDepois = depois.Valores();
    const auto junta = [&](const std::vector<SomaDeTotais::Valor>& valores, bool ehAntes) {
        for (const SomaDeTotais::Valor& v : valores) {
            const auto [it, novo] = indices.emplace(v.descricao, pares.size());
            if (novo) {
                pares.emplace_back(v.descricao, Par{});
            }
            (ehAntes ? pares[it->second].second.antes : pares[it->second].second.depois) = &v;
        }
    };
    junta(valoresAntes, true);
    junta(valoresDepois, false);

    std::vector<TotalComparado> totais;
    for (const auto& [descricao, par] : pares) {
        // A side that lacks the sum counts as zero in the difference.
        const Decimal zero;
        const Decimal a = par.antes ? par.antes->soma : zero;
        const Decimal d = par.depois ? par.depois->soma : zero;
        const bool principal =
            (par.antes && par.antes->principal) || (par.depois && par.depois->principal);
        // Presence in only one file counts as a change even when the sum there is 0.
        const bool mudou = !(a == d) || (par.antes == nullptr) != (par.depois == nullptr);
        // Unchanged totals are dropped, except amounts to pay, which are always kept.
        if (!mudou && !principal) {
            continue;
        }
        TotalComparado t;
        t.descricao = descricao;
        t.antes = par.antes ? a.Texto() : "";
        t.depois = par.depois ? d.Texto() : "";
        // The difference has at least two decimals and a sign; 27,00 -> 36,00 gives "+9,00".
        t.diferenca = (d - a).Texto(2, true);
        t.principal = principal;
        totais.push_back(std::move(t));
    }
    // The stable partition moves amounts to pay first and keeps the order within both groups.
    std::stable_partition(totais.begin(), totais.end(),
                          [](const TotalComparado& t) { return t.principal; });
    return totais;
}

} // namespace tabulon
