// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/regras.h"

#include "base/codificacao.h"

namespace tabulon {

// Rule strings store indices into these arrays, and Traduz looks the texts up by index, so
// reordering an array changes the meaning of stored rules. Connector index 0 is the empty text.
void PreencheVocabularios(Vocabularios& v) {
    v.OPCCONDICAO = {"for igual a",   "for diferente de", "for maior que",
                     "for menor que", "contém texto",     "não contém texto"};
    v.OPCCONECTOR = {"", "e", "ou"};
    v.OPCACAO = {"Copiar o conteúdo da coluna",
                 "Escrever o texto",
                 "Apagar o conteúdo",
                 "Somar o(s) valor(es) da(s) coluna(s)",
                 "Subtrair o(s) valor(es) da(s) coluna(s)",
                 "Multiplicar o(s) valor(es) da(s) coluna(s)",
                 "Dividir o(s) valor(es) da(s) coluna(s)",
                 "Escrever o total de linhas para o registro especificado na coluna",
                 "Escrever o total de linhas do arquivo",
                 "Escrever o total de linhas referentes ao bloco definido pela \"?\""};
}

// Titles pair by index with the rule strings of ACOESSUGERIDASC; entry 0 offers no rule.
const std::array<std::string_view, 4> ACOESSUGERIDAST = {
    "Nenhum",
    "[SPED] Totalização - Atualiza quantidade de linhas do bloco",
    "[SPED] Totalização - Atualiza quantidade de linhas de registros",
    "[SPED] Totalização - Atualiza quantidade de linhas do arquivo",
};

const std::array<std::string_view, 4> ACOESSUGERIDASC = {
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;0;0;0;0;;2",
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;?990;;;;;0;-1;-1;-1;;9;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;;2",
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9900;;;;;0;-1;-1;-1;;7;-1;-1;-1;-1;2;;;;;2;-1;-1;-1;-1;0;0;0;0;;2",
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;;2",
};

ListaTextos RegrasSugeridasSped() {
    ListaTextos regras;
    // Entry 0 ("Nenhum") is skipped, and the ";" appended after joining gives the separator that
    // ComponeRegra writes after the last position.
    for (std::size_t i = 1; i < ACOESSUGERIDASC.size(); ++i) {
        // As the editor stores them: 2 decimals in position 39, position 40 empty.
        ListaTextos l = Explode(ACOESSUGERIDASC[i], ";");
        l[39] = "2";
        l[40] = "";
        regras.push_back(Junta(l, ";") + ";");
    }
    return regras;
}

long long NumeroDaPosicao(const ListaTextos& elementos, int posicao) {
    if (posicao < 0 || static_cast<std::size_t>(posicao) >= elementos.size()) {
        throw ErroRegra("A ação tem " + std::to_string(elementos.size()) +
                        " posições; falta a posição " + std::to_string(posicao) + ".");
    }
    long long numero = 0;
    // The position is trimmed first, so " 3 " reads as 3.
    if (!LeInteiro(Aparado(elementos[static_cast<std::size_t>(posicao)]), numero)) {
        throw ErroRegra("A posição " + std::to_string(posicao) + " da ação (\"" +
                        elementos[static_cast<std::size_t>(posicao)] +
                        "\") não é um número inteiro.");
    }
    return numero;
}

namespace {

template <std::size_t N>
const std::string& Texto(const std::array<std::string, N>& vocabulario, long long indice) {
    // Any out-of-range index, including -1 for an unused slot, yields this empty string; it is
    // static so the returned reference stays valid after the call.
    static const std::string vazio;
    return indice >= 0 && static_cast<std::size_t>(indice) < N
               ? vocabulario[static_cast<std::size_t>(indice)]
               : vazio;
}

void VerificaSemPontoEVirgula(const std::string& valor, const char* oQue, int k) {
    if (valor.find(';') != std::string::npos) {
        throw ErroRegra(std::string("O valor da ") + oQue + " " + std::to_string(k) +
                        " contém \";\", que não pode ser gravado em uma ação. Retire o \";\" "
                        "para gravar.");
    }
}

} // namespace

std::string Traduz(const Vocabularios& v, std::string_view regra) {
    const ListaTextos l = Explode(regra, ";");
    // Position 39 (the decimals) is read below, so at least 40 positions are required.
    if (l.size() < 40) {
        throw ErroRegra("O texto não é uma ação: tem " + std::to_string(l.size()) +
                        " posições, e uma ação tem 41.");
    }
    std::string t = "[";
    // Condition k keeps its column at k - 1, its operator at 4 + k, its value at 9 + k and its
    // connector at 14 + k. A condition with an empty value is skipped unread, while "2", "0", "X"
    // renders as (se "Coluna 3" for igual a "X").
    for (int k = 1; k <= 5; ++k) {
        const std::string& valor = l[static_cast<std::size_t>(9 + k)];
        if (valor.empty()) {
            continue;
        }
        t += "(se \"Coluna " + std::to_string(NumeroDaPosicao(l, k - 1) + 1) + "\" ";
        t += Texto(v.OPCCONDICAO, NumeroDaPosicao(l, 4 + k));
        t += " \"" + valor + "\")";
        // The connector comparison with "-1" is done on the untrimmed text.
        if (k <= 4 && l[static_cast<std::size_t>(14 + k)] != "-1") {
            t += " " + Texto(v.OPCCONECTOR, NumeroDaPosicao(l, 14 + k)) + " ";
        }
    }
    // Trimming removes the blank left after the last connector.
    t = Apara(t) + "] então [";
    for (int k = 1; k <= 5; ++k) {
        // Action k keeps its kind at 19 + k, its value at 24 + k and its column at 29 + k. Kind
        // and column are read as numbers for all five actions, even unused ones, so each of those
        // positions must hold an integer.
        const std::string& acao = Texto(v.OPCACAO, NumeroDaPosicao(l, 19 + k));
        const long long coluna = NumeroDaPosicao(l, 29 + k) + 1;
        const std::string& valor = l[static_cast<std::size_t>(24 + k)];
        if (!valor.empty()) {
            t += "(" + acao + " \"" + valor + "\" na \"Coluna " + std::to_string(coluna) + "\")";
        } else if (acao.empty()) {
            continue;
        } else {
            t += "(" + acao + " na \"Coluna " + std::to_string(coluna) + "\")";
        }
        // Only a connector of exactly "1" after trimming joins the next action with " e ".
        if (k <= 4 && Aparado(l[static_cast<std::size_t>(34 + k)]) == "1") {
            t += " e ";
        }
    }
    const std::string decimais = Apara(l[39]);
    const std::string clausula = decimais.empty()
                                     ? std::string()
                                     : " - Resultados de operações com " + decimais + " decimais.";
    return Apara(t) + "]" + clausula;
}

void VerificaRegra(const Vocabularios& v, std::string_view regra) {
    // Traduz runs first, so a string too short for the indexing below has already thrown.
    Traduz(v, regra);
    const ListaTextos l = Explode(regra, ";");
    // Checking stops at the first condition whose column is "-1". From the second condition on,
    // the connector before it (position 13 + k, e.g. 15 for k = 2) must also be an integer.
    for (int k = 1; k <= 5 && l[static_cast<std::size_t>(k - 1)] != "-1"; ++k) {
        NumeroDaPosicao(l, k - 1);
        NumeroDaPosicao(l, 4 + k);
        if (k > 1) {
            NumeroDaPosicao(l, 13 + k);
        }
    }
    const std::string decimais = Apara(l[39]);
    long long n = 0;
    if (!decimais.empty() && (!LeInteiro(decimais, n) || n < 0 || n > kMaxDecimais)) {
        throw ErroRegra("As casas decimais (\"" + decimais + "\") devem ser um número de 0 a " +
                        std::to_string(kMaxDecimais) + ".");
    }
}

std::string ComponeRegra(const CamposRegra& c) {
    // The values are checked for ";" before anything is written, since one inside a value would
    // shift every later position.
    for (int k = 0; k < 5; ++k) {
        VerificaSemPontoEVirgula(c.valorCondicao[static_cast<std::size_t>(k)], "condição", k + 1);
    }
    for (int k = 0; k < 5; ++k) {
        VerificaSemPontoEVirgula(c.valorAcao[static_cast<std::size_t>(k)], "ação", k + 1);
    }
    std::string regra;
    // The layout is columns 0–4, operators 5–9, condition values 10–14, connectors 15–18, an empty
    // 19, action kinds 20–24, action values 25–29, action columns 30–34, action connectors 35–38,
    // decimals 39 and an empty 40.
    auto poe = [&regra](const std::string& texto) { regra += texto + ";"; };
    for (int x : c.colunaCondicao) {
        poe(std::to_string(x));
    }
    for (int x : c.operador) {
        poe(std::to_string(x));
    }
    for (const auto& x : c.valorCondicao) {
        poe(x);
    }
    for (int x : c.conector) {
        poe(std::to_string(x));
    }
    poe("");
    for (int x : c.tipoAcao) {
        poe(std::to_string(x));
    }
    for (const auto& x : c.valorAcao) {
        poe(x);
    }
    for (int x : c.colunaAcao) {
        poe(std::to_string(x));
    }
    for (int x : c.conectorAcao) {
        poe(std::to_string(x));
    }
    poe(std::to_string(c.decimais));
    poe("");
    return regra;
}

std::string TextoArquivoRegras(const ListaTextos& regras) {
    std::string texto;
    for (const auto& regra : regras) {
        // Blank rules are dropped, and CR LF follows every rule kept, the last one included; an
        // empty list gives "".
        if (!EmBranco(regra)) {
            texto += regra + "\r\n";
        }
    }
    return texto;
}

ListaTextos LinhasArquivoRegras(std::string_view conteudo) {
    // Bytes after a Ctrl-Z are cut before the text is split into lines.
    if (const auto fim = conteudo.find('\x1A'); fim != std::string_view::npos) {
        conteudo = conteudo.substr(0, fim);
    }
    ListaTextos linhas = DivideLinhas(conteudo);
    if (linhas.empty()) {
        // The result is never empty.
        linhas.emplace_back();
    }
    return linhas;
}

ArquivoRegras LeArquivoRegras(std::string_view conteudo, const std::string& nome,
                              const Vocabularios& v) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // The mark is removed before the UTF-8 check, and the text is converted from Windows-1252 when
    // it is not valid UTF-8.
    if (conteudo.starts_with(kBom)) {
        conteudo.remove_prefix(kBom.size());
    }
    const std::string texto =
        EhUtf8Valido(conteudo) ? std::string(conteudo) : Cp1252ParaUtf8(conteudo);
    ArquivoRegras arquivo;
    const ListaTextos linhas = LinhasArquivoRegras(texto);
    // i counts blank lines too, so i + 1 is the line number in the file.
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (EmBranco(linhas[i])) {
            continue;
        }
        try {
            VerificaRegra(v, linhas[i]);
            arquivo.regras.push_back({i + 1, linhas[i]});
        } catch (const ErroRegra& e) {
            arquivo.erros.push_back("Arquivo de ajustes \"" + nome + "\", linha " +
                                    std::to_string(i + 1) + ": não é uma ação. " + e.what());
            arquivo.erroLinhas.push_back(i + 1);
        }
    }
    return arquivo;
}

} // namespace tabulon
