// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/arquivo_sped.h"

#include "layouts/leiautes_sped.h"

#include <algorithm>

namespace tabulon {

namespace {

// Field `n` (0 = the text before the first "|") of a "|"-separated line.
std::string_view Campo(std::string_view linha, int n) {
    std::size_t inicio = 0;
    for (int i = 0; i < n; ++i) {
        const auto p = linha.find('|', inicio);
        if (p == std::string_view::npos) {
            return {};
        }
        inicio = p + 1;
    }
    const auto fim = linha.find('|', inicio);
    return linha.substr(inicio,
                        fim == std::string_view::npos ? linha.size() - inicio : fim - inicio);
}

bool SoDigitos(std::string_view texto) {
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Data(std::string_view texto) {
    return texto.size() == 8 && SoDigitos(texto);
}

int Numero(std::string_view texto) {
    if (!SoDigitos(texto) || texto.size() > 6) {
        return 0;
    }
    int n = 0;
    for (char c : texto) {
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string ComMilhares(std::size_t n) {
    std::string digitos = std::to_string(n);
    for (auto i = static_cast<std::ptrdiff_t>(digitos.size()) - 3; i > 0; i -= 3) {
        digitos.insert(static_cast<std::size_t>(i), 1, '.');
    }
    return digitos;
}

} // namespace

IdentificacaoSped IdentificaSped(std::string_view primeiraLinha) {
    IdentificacaoSped id;
    if (!primeiraLinha.starts_with("|0000|")) {
        return id;
    }
    const std::string_view campo2 = Campo(primeiraLinha, 2);
    if (campo2 == "LECD") {
        id.tipo = TipoSped::Ecd;
        return id;
    }
    if (!SoDigitos(campo2)) {
        const bool letras =
            campo2.size() >= 3 && campo2[0] == 'L' &&
            std::all_of(campo2.begin(), campo2.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        id.tipo = letras ? TipoSped::Outro : TipoSped::Desconhecido;
        return id;
    }
    id.codVer = Numero(campo2);
    if (Data(Campo(primeiraLinha, 4))) {
        id.tipo = TipoSped::Fiscal;
        id.versao = std::clamp(id.codVer, PrimeiraVersaoSped(), UltimaVersaoSped());
        id.versaoAproximada = id.versao != id.codVer;
    } else if (Data(Campo(primeiraLinha, 6))) {
        id.tipo = TipoSped::Contribuicoes;
    } else {
        id.tipo = TipoSped::Desconhecido;
    }
    return id;
}

IdentificacaoSped IdentificaArquivoSped(std::string_view arquivo) {
    const auto fim = arquivo.find_first_of("\r\n");
    return IdentificaSped(arquivo.substr(0, fim));
}

std::string_view NomeDoTipoSped(TipoSped tipo) {
    switch (tipo) {
    case TipoSped::Fiscal:
        return "EFD ICMS/IPI";
    case TipoSped::Contribuicoes:
        return "EFD Contribuições";
    case TipoSped::Ecd:
        return "ECD";
    case TipoSped::Outro:
        return "SPED de outro tipo";
    case TipoSped::NaoSped:
    case TipoSped::Desconhecido:
        break;
    }
    return {};
}

std::size_t FimDosDadosSped(std::string_view arquivo) {
    constexpr std::string_view kFim = "|9999|";
    if (!arquivo.starts_with("|0000|")) {
        return arquivo.size();
    }
    // From the end: the 9999 line is the last line of the data, and the trailer is short.
    for (std::size_t p = arquivo.size(); p-- > 0;) {
        if (arquivo[p] != '|' || (p > 0 && arquivo[p - 1] != '\n' && arquivo[p - 1] != '\r') ||
            arquivo.compare(p, kFim.size(), kFim) != 0) {
            continue;
        }
        const auto quebra = arquivo.find_first_of("\r\n", p);
        if (quebra == std::string_view::npos) {
            return arquivo.size();
        }
        const bool crlf =
            arquivo[quebra] == '\r' && quebra + 1 < arquivo.size() && arquivo[quebra + 1] == '\n';
        return quebra + (crlf ? 2 : 1);
    }
    return arquivo.size();
}

std::string TextoTrailerSped(std::string_view trailer) {
    if (trailer.empty()) {
        return {};
    }
    const bool assinatura = std::any_of(trailer.begin(), trailer.end(), [](char c) {
        return c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '\x1A';
    });
    const std::string bytes =
        ComMilhares(trailer.size()) + (trailer.size() == 1 ? " byte" : " bytes");
    return assinatura ? "O arquivo traz assinatura digital após o registro 9999 (" + bytes + ")."
                      : "O arquivo traz " + bytes +
                            " após o registro 9999 (linhas em branco ou fim de arquivo).";
}

} // namespace tabulon
