// SPDX-License-Identifier: GPL-3.0-or-later
// What the repair of the totals may change in a file, checked from outside: the copy differs
// from the file only in total lines (9900, X990, 9990, 9999), the block 9 lines the repair adds
// and, once something changed, the trailer after the 9999 line; a line without a line end may
// gain one; and the copy's totals are right. The property test of the repair and its fuzz
// harness both use it.
#pragma once

#include "base/arquivo_dados.h"
#include "verificacao/contagem.h"
#include "verificacao/correcao.h"
#include "verificacao/verificacao.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulon::teste {

// A line with its line end, as LeitorLinhas cuts them.
struct LinhaComFim {
    std::string_view texto;
    std::string_view fim;
};

inline std::vector<LinhaComFim> LinhasComFim(std::string_view bytes) {
    std::vector<LinhaComFim> linhas;
    LeitorLinhas leitor(bytes);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        const std::size_t depois = inicio + linha.size();
        linhas.push_back({linha, bytes.substr(depois, leitor.Posicao() - depois)});
    }
    return linhas;
}

inline bool LinhaDeTotal(std::string_view linha) {
    const std::string_view codigo = CodigoSped(linha);
    return codigo == "9900" || codigo == "9999" ||
           (codigo.size() == 4 && codigo.substr(1) == "990");
}

// Why `copia`, the repair of `entrada` that `r` tells of, breaks the rule above; empty when it
// keeps it.
inline std::string ConfereCorrecao(std::string_view entrada, std::string_view copia,
                                   const ResultadoCorrecao& r) {
    ObservadorVerificacao observador;
    const ResultadoVerificacao verificado = VerificaSped(copia, observador);
    for (const Problema& p : verificado.problemas) {
        if (p.tipo == TipoProblema::Totais) {
            return "a cópia tem problema de totais na linha " + std::to_string(p.linha) + ": " +
                   p.mensagem;
        }
    }
    if (!r.AlgumaMudanca()) {
        return copia == entrada ? std::string() : "nada mudou, mas a cópia difere do arquivo";
    }
    if (r.bytesAssinaturaRemovidos > entrada.size()) {
        return "mais bytes retirados que o arquivo tem";
    }
    // What was dropped follows the 9999 line of the data.
    const std::size_t fimDados = entrada.size() - r.bytesAssinaturaRemovidos;
    const auto dados = LinhasComFim(entrada.substr(0, fimDados));
    if (dados.empty()) {
        return "arquivo sem linhas";
    }
    if (r.bytesAssinaturaRemovidos > 0 &&
        (CodigoSped(dados.back().texto) != "9999" || dados.back().fim.empty())) {
        return "foram retirados bytes que não vêm depois de uma linha 9999";
    }
    const bool novo9001 = !r.bloco9.empty() && r.bloco9.front() == "9001";
    auto semTotais = [](const std::vector<LinhaComFim>& linhas, bool sem9001) {
        std::vector<LinhaComFim> resto;
        for (const auto& l : linhas) {
            if (!LinhaDeTotal(l.texto) && !(sem9001 && CodigoSped(l.texto) == "9001")) {
                resto.push_back(l);
            }
        }
        return resto;
    };
    const auto antes = semTotais(dados, false);
    const auto depois = semTotais(LinhasComFim(copia), novo9001);
    if (antes.size() != depois.size()) {
        return "a cópia tem " + std::to_string(depois.size()) +
               " linhas que não são de totais, e o arquivo " + std::to_string(antes.size());
    }
    for (std::size_t i = 0; i < antes.size(); ++i) {
        // A line without its end may gain one: the last of the file, when lines follow it.
        if (antes[i].texto != depois[i].texto ||
            (!antes[i].fim.empty() && antes[i].fim != depois[i].fim)) {
            return "a linha \"" + std::string(antes[i].texto) + "\" mudou para \"" +
                   std::string(depois[i].texto) + "\"";
        }
    }
    return {};
}

} // namespace tabulon::teste
