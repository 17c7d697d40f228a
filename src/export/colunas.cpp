// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/colunas.h"

#include "base/texto.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <string>

namespace tabulon {

namespace {

// An empty text is not all digits, so empty integer or fraction parts fail the checks that use
// this.
bool SoDigitos(std::string_view texto) {
    if (texto.empty()) {
        return false;
    }
    for (const char c : texto) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// `mes` must be 1 to 12, which the caller checks first. Leap years follow the Gregorian rule: 1900
// is not a leap year, 2000 is.
int DiasDoMes(int mes, int ano) {
    static constexpr int kDias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    return mes == 2 && bissexto ? 29 : kDias[mes - 1];
}

} // namespace

// The name goes before the type: any DT_ field is a date. A non-"N" type or a COD_ name keeps the
// default column. For example, ("VL_DOC", "N", "02") gives a number with 2 decimals, ("VL_DOC",
// "N", "") gives a number with decimais -1, and ("COD_ITEM", "N", "2") stays default.
ColunaPlanilha ColunaDoCampo(std::string_view nome, std::string_view tipo,
                             std::string_view decimais) {
    ColunaPlanilha coluna;
    coluna.nome = std::string(nome);
    if (nome.starts_with("DT_")) {
        coluna.tipo = TipoColuna::Data;
        return coluna;
    }
    if (Aparado(tipo) != "N" || nome.starts_with("COD_")) {
        return coluna;
    }
    const bool contagem = nome.starts_with("QTD") || nome.starts_with("QT_");
    const std::string_view dec = Aparado(decimais);
    if (SoDigitos(dec)) {
        coluna.tipo = TipoColuna::Numero;
        coluna.decimais = std::min(std::stoi(std::string(dec)), 15);
    } else if (dec == "-") {
        if (contagem) {
            coluna.tipo = TipoColuna::Numero;
        }
    } else if (contagem || nome.starts_with("VL_") || nome.starts_with("ALIQ")) {
        coluna.tipo = TipoColuna::Numero;
        coluna.decimais = -1;
    }
    return coluna;
}

bool LeNumeroCampo(std::string_view texto, double& valor) {
    // Exports read every number field of millions of lines: one pass over the digits, no copy.
    std::string_view resto = texto;
    const bool negativo = resto.starts_with('-');
    if (negativo) {
        resto.remove_prefix(1);
    }
    const auto virgula = resto.find(',');
    const std::string_view inteira = resto.substr(0, virgula);
    const std::string_view fracao =
        virgula == std::string_view::npos ? std::string_view() : resto.substr(virgula + 1);
    // Both parts must be all digits, so "-,5" and "5," are rejected.
    if (!SoDigitos(inteira) || (virgula != std::string_view::npos && !SoDigitos(fracao))) {
        return false;
    }
    // "0,50" passes because its integer part is the single digit "0"; "01" does not.
    if (inteira.size() > 1 && inteira[0] == '0') {
        return false; // leading zeros belong to a code: keep the text
    }
    // The digits as one integer, from the first significant one: at most 15 of them, so that
    // the integer, and the double, hold them exactly.
    std::uint64_t mantissa = 0;
    int significativos = 0;
    for (const std::string_view parte : {inteira, fracao}) {
        for (const char c : parte) {
            // Leading zeros are not significant, so "0,0005" counts one digit, giving mantissa 5
            // over 10^4. "123456789012345,6" has 16 significant digits and is rejected.
            if (significativos > 0 || c != '0') {
                if (++significativos > 15) {
                    return false;
                }
            }
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    // A zero with a minus sign is refused so that the field keeps its text.
    if (significativos == 0 && negativo) {
        return false; // "-0,00" would come back as "0,00"
    }
    // Both numbers are exact doubles (powers of ten up to 10^22 are), and the division rounds
    // once: the nearest double to the written value, as reading the text would give.
    static constexpr double kPotencias[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double v = 0;
    // A fraction of up to 22 digits divides by an exact power of ten. Longer fractions, which can
    // only occur with many leading zeros, are parsed from a copy with "." in place of the comma.
    if (fracao.size() < std::size(kPotencias)) {
        v = static_cast<double>(mantissa) / kPotencias[fracao.size()];
    } else {
        std::string numero(inteira);
        numero += '.';
        numero += fracao;
        const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), v);
        if (r.ec != std::errc() || r.ptr != numero.data() + numero.size()) {
            return false;
        }
    }
    valor = negativo ? -v : v;
    return true;
}

// The date is DDMMAAAA. "29022024" is read as 29 February 2024, while "29022023" and any year
// before 1900 are refused.
bool LeDataCampo(std::string_view texto, DataCampo& data) {
    if (texto.size() != 8 || !SoDigitos(texto)) {
        return false;
    }
    const auto parte = [&](std::size_t inicio, std::size_t n) {
        int v = 0;
        for (std::size_t i = inicio; i < inicio + n; ++i) {
            v = v * 10 + (texto[i] - '0');
        }
        return v;
    };
    const int dia = parte(0, 2);
    const int mes = parte(2, 2);
    const int ano = parte(4, 4);
    if (ano < 1900 || mes < 1 || mes > 12 || dia < 1 || dia > DiasDoMes(mes, ano)) {
        return false;
    }
    data = {ano, mes, dia};
    return true;
}

std::optional<ColunaPlanilha> ColunasDasTabelas::Coluna(std::string_view codigo, int campo) const {
    const int r = LocalizaRegistroSped(tabelas_, codigo);
    // LocalizaRegistroSped results of 0 or below are treated as not found, and fields must lie in
    // 1..MAX_CAMPOS.
    if (r <= 0 || campo < 1 || campo > MAX_CAMPOS) {
        return std::nullopt;
    }
    const std::string& nome = tabelas_.SPED_CMP_C[r][campo];
    if (EmBranco(nome)) {
        return std::nullopt;
    }
    // The layout files give the type but not the decimals.
    return ColunaDoCampo(Aparado(nome), tabelas_.SPED_CMP_T[r][campo], "");
}

// The code is trimmed and upper-cased. The record comes from the file's version, or else from the
// nearest version that has it, and `campo` counts from 1 into its fields.
std::optional<ColunaPlanilha> ColunasSped::Coluna(std::string_view codigo, int campo) const {
    const std::string normalizado = MaiusculasAscii(Apara(codigo));
    const RegistroSped* registro = RegistroSpedNaVersao(tipo_, normalizado, versao_);
    if (registro == nullptr) {
        registro = RegistroSpedMaisProximo(tipo_, normalizado, versao_);
    }
    if (registro == nullptr || campo < 1) {
        return std::nullopt;
    }
    const CamposSped campos = registro->Campos();
    if (static_cast<std::size_t>(campo) > campos.size()) {
        return std::nullopt;
    }
    const CampoSped& c = campos[static_cast<std::size_t>(campo - 1)];
    // The table keeps 0 where the guide gives no decimals: then only counts are numbers.
    const std::string decimais = c.decimais > 0 ? std::to_string(c.decimais) : "-";
    // The layout's one-character type is passed as a one-character view.
    return ColunaDoCampo(c.nome, std::string_view(&c.tipo, 1), decimais);
}

ColunasDaCarga::ColunasDaCarga(const AbasRegistro& abas, bool comLayout,
                               const TabelasLayout& tabelas)
    : sped_(abas.tipoSped, abas.versaoSped), tabelas_(tabelas) {
    // A known SPED version uses the built-in layouts. Otherwise the layout files are used only
    // when they were loaded and the columns are not numbered; failing both, `escolhida_` keeps its
    // initial value.
    if (abas.versaoSped > 0) {
        escolhida_ = &sped_;
    } else if (comLayout && !abas.colunasNumeradas) {
        escolhida_ = &tabelas_;
    }
}

} // namespace tabulon
