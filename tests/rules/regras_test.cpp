// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/regras.h"

#include <gtest/gtest.h>

namespace tabulon {
namespace {

class Regras : public ::testing::Test {
protected:
    void SetUp() override { PreencheVocabularios(v); }
    Vocabularios v;
};

const std::string kAbertura =
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;0;0;0;0;2;;";

// Spot-checks the option tables by index, because rule strings store these indexes and not the
// texts. Index 0 of the connectors is the empty text, while 1 reads "e" and 2 reads "ou" in the
// Sentencas cases.
TEST_F(Regras, Vocabularios) {
    EXPECT_EQ(v.OPCCONDICAO[0], "for igual a");
    EXPECT_EQ(v.OPCCONDICAO[5], "não contém texto");
    EXPECT_EQ(v.OPCCONECTOR, (std::array<std::string, 3>{"", "e", "ou"}));
    EXPECT_EQ(v.OPCACAO[3], "Somar o(s) valor(es) da(s) coluna(s)");
    EXPECT_EQ(v.OPCACAO[9], "Escrever o total de linhas referentes ao bloco definido pela \"?\"");
}

// ComponeRegra writes every field at a fixed position, so setting one condition value and one
// action's type, value and column changes only those positions and leaves the rest as in
// kAbertura.
TEST_F(Regras, ComposicaoPosicaoAPosicao) {
    // The editor's opening state.
    EXPECT_EQ(ComponeRegra(CamposRegra{}), kAbertura);
    // Column 1 "for igual a" C100, then "Escrever o texto" 0 into column 5, 2 decimals.
    CamposRegra c;
    c.valorCondicao[0] = "C100";
    c.tipoAcao[0] = 1;
    c.valorAcao[0] = "0";
    c.colunaAcao[0] = 4;
    const std::string regra = ComponeRegra(c);
    EXPECT_EQ(regra, "0;-1;-1;-1;-1;0;-1;-1;-1;-1;C100;;;;;0;-1;-1;-1;;1;-1;-1;-1;-1;0;;;;;4;-1;-1;"
                     "-1;-1;0;0;0;0;2;;");
    // 94 bytes is kAbertura's 89 plus the four characters of C100 and the one-character action
    // value; the types and columns changed only from 0 to 1 and 0 to 4, so their lengths stay the
    // same. Splitting gives 41 positions, the count the file reader's error message says a rule
    // must have.
    EXPECT_EQ(regra.size(), 94u);
    EXPECT_EQ(Explode(regra, ";").size(), 41u);
    // Each built-in suggested string also splits into 41 positions, but it has position 39 empty
    // and a 2 at position 40. The one-space case in Sentencas shows that such a string gets no
    // decimals clause.
    for (const auto sugerida : ACOESSUGERIDASC) {
        const ListaTextos l = Explode(sugerida, ";");
        ASSERT_EQ(l.size(), 41u);
        EXPECT_EQ(l[39], "");
        EXPECT_EQ(l[40], "2");
    }
}

// A ';' inside a value would shift every later position, so ComponeRegra throws ErroRegra and
// writes nothing. Conditions are numbered from 1 in the message, so valorCondicao[1] is reported
// as condition 2.
TEST_F(Regras, PontoEVirgulaNaoCabeNoFormato) {
    CamposRegra c;
    c.valorCondicao[1] = "a;b";
    try {
        ComponeRegra(c);
        FAIL();
    } catch (const ErroRegra& e) {
        EXPECT_EQ(std::string(e.what()), "O valor da condição 2 contém \";\", que não pode ser "
                                         "gravado em uma ação. Retire o \";\" para gravar.");
    }
    // The condition value is cleared first so that the second throw can only come from the action
    // value, which holds nothing but the separator.
    c.valorCondicao[1] = "";
    c.valorAcao[4] = ";";
    EXPECT_THROW(ComponeRegra(c), ErroRegra);
}

// Each case pairs a rule string with the sentence Traduz builds: conditions in brackets joined by
// their connector texts, then "então" and the actions, then the decimals clause. Column indexes
// are shown plus one, so index 1 reads "Coluna 2". A condition with an empty value is left out,
// which is why kAbertura gives "[]", but an action with an empty value is still shown.
TEST_F(Regras, Sentencas) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {kAbertura,
         "[] então [(Copiar o conteúdo da coluna na \"Coluna 1\")] - Resultados de operações com "
         "2 decimais."},
        {"0;0;-1;-1;-1;0;1;-1;-1;-1;?990;9990;;;;1;-1;-1;-1;;9;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;"
         "0;0;2;;",
         "[(se \"Coluna 1\" for igual a \"?990\") e (se \"Coluna 1\" for diferente de \"9990\")] "
         "então [(Escrever o total de linhas referentes ao bloco definido pela \"?\" na \"Coluna "
         "2\")] - Resultados de operações com 2 decimais."},
        {"0;1;1;-1;-1;0;1;1;-1;-1;9900;9990;9999;;;1;1;-1;-1;;7;-1;-1;-1;-1;2;;;;;2;-1;-1;-1;-1;0;"
         "0;0;0;2;;",
         "[(se \"Coluna 1\" for igual a \"9900\") e (se \"Coluna 2\" for diferente de \"9990\") e "
         "(se \"Coluna 2\" for diferente de \"9999\")] então [(Escrever o total de linhas para o "
         "registro especificado na coluna \"2\" na \"Coluna 3\")] - Resultados de operações com 2 "
         "decimais."},
        {"0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;"
         "0;2;;",
         "[(se \"Coluna 1\" for igual a \"9999\")] então [(Escrever o total de linhas do arquivo "
         "na \"Coluna 2\")] - Resultados de operações com 2 decimais."},
        {"0;1;-1;-1;-1;4;2;-1;-1;-1;ABC;10;;;;2;0;-1;-1;;1;3;2;-1;-1;X;2,3;;;;4;5;6;-1;-1;1;1;-1;-"
         "1;2;;",
         "[(se \"Coluna 1\" contém texto \"ABC\") ou (se \"Coluna 2\" for maior que \"10\")] então "
         "[(Escrever o texto \"X\" na \"Coluna 5\") e (Somar o(s) valor(es) da(s) coluna(s) "
         "\"2,3\" na \"Coluna 6\") e (Apagar o conteúdo na \"Coluna 7\")] - Resultados de "
         "operações com 2 decimais."},
        // A value of one space is shown; the suggested strings have no decimals clause.
        {"0;-1;-1;-1;-1;0;-1;-1;-1;-1; ;;;;;0;-1;-1;-1;;2;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;;"
         "2",
         "[(se \"Coluna 1\" for igual a \" \")] então [(Apagar o conteúdo na \"Coluna 2\")]"},
        // A connector before a condition that is not shown stays; the trim takes its blank.
        {"0;1;-1;-1;-1;0;0;-1;-1;-1;A;;;;;1;-1;-1;-1;;2;-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;-1;0;0;0;0;"
         ";",
         "[(se \"Coluna 1\" for igual a \"A\") e] então [(Apagar o conteúdo na \"Coluna 1\")] - "
         "Resultados de operações com 0 decimais."},
        // Five conditions and five actions: no connector after the fifth of each.
        {"0;1;2;3;4;0;0;0;0;0;a;b;c;d;e;1;1;1;1;;2;2;2;2;2;;;;;;0;1;2;3;4;1;1;1;1;1;;",
         "[(se \"Coluna 1\" for igual a \"a\") e (se \"Coluna 2\" for igual a \"b\") e (se "
         "\"Coluna 3\" for igual a \"c\") e (se \"Coluna 4\" for igual a \"d\") e (se \"Coluna 5\" "
         "for igual a \"e\")] então [(Apagar o conteúdo na \"Coluna 1\") e (Apagar o conteúdo na "
         "\"Coluna 2\") e (Apagar o conteúdo na \"Coluna 3\") e (Apagar o conteúdo na \"Coluna "
         "4\") e (Apagar o conteúdo na \"Coluna 5\")] - Resultados de operações com 1 decimais."},
    };
    for (const auto& [regra, sentenca] : casos) {
        EXPECT_EQ(Traduz(v, regra), sentenca) << regra;
    }
}

// Each text is rejected with ErroRegra instead of being translated: empty or blank text, three
// positions, and a text with the full length whose first position is not a number. The last case
// shows that the check covers more than the count of positions.
TEST_F(Regras, TextosQueNaoSaoRegras) {
    for (const char* ruim :
         {"", "   ", "0;1;2",
          "x;-1;-1;-1;-1;0;-1;-1;-1;-1;a;;;;;0;-1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;"
          "-1;-1;-1;0;0;0;0;2;;"}) {
        EXPECT_THROW(Traduz(v, ruim), ErroRegra) << ruim;
    }
}

// LinhasArquivoRegras splits on CR LF, a lone CR or a lone LF. It drops one final line end but
// keeps an empty line before it, and it stops at the first 0x1A byte, discarding whatever follows.
// Empty content still yields one empty line, and spaces inside a line are kept.
TEST(ArquivoRegras, Leitura) {
    using L = ListaTextos;
    const std::vector<std::pair<std::string, L>> casos = {
        {"a\r\nb\r\nc\r\n", {"a", "b", "c"}},
        {"a\r\nb\r\nc", {"a", "b", "c"}},
        {"a\r\nb\r\nc\r\n\r\n", {"a", "b", "c", ""}},
        {"", {""}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\x1A"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"\x1A", {""}},
        {" a \r\n", {" a "}},
    };
    for (const auto& [conteudo, regras] : casos) {
        EXPECT_EQ(LinhasArquivoRegras(conteudo), regras) << conteudo.size() << " bytes";
    }
}

TEST_F(Regras, LeituraParaUsoNomeiaALinhaDoArquivo) {
    // kAbertura without its last positions: 39 and 30 positions.
    const ListaTextos l = Explode(kAbertura, ";");
    // Cutting the split positions and joining them again gives rules with 39 and 30 positions, 2
    // and 11 short of the 41 required.
    const std::string com39 = Junta(ListaTextos(l.begin(), l.begin() + 39), ";");
    const std::string com30 = Junta(ListaTextos(l.begin(), l.begin() + 30), ";");
    // The third character from the end is kAbertura's decimals 2. Replacing it gives 21, which is
    // outside the range of 0 to 20, and x, which is not a number.
    std::string decimais21 = kAbertura;
    decimais21.replace(decimais21.size() - 3, 1, "21");
    std::string decimaisX = kAbertura;
    decimaisX.replace(decimaisX.size() - 3, 1, "x");
    std::string coluna = kAbertura; // a condition column that is not a number, value empty
    coluna.replace(0, 1, "y");
    const std::string conteudo = "\xEF\xBB\xBF" + kAbertura + "\r\n\r\n" + com39 + "\r\n" + com30 +
                                 "\r\n" + decimais21 + "\r\n" + decimaisX + "\r\n" + coluna +
                                 "\r\n" + std::string(ACOESSUGERIDASC[1]) + "\r\n";
    const ArquivoRegras a = LeArquivoRegras(conteudo, "r.aud", v);
    ASSERT_EQ(a.regras.size(), 2u);
    EXPECT_EQ(a.regras[0].linha, 1u); // the byte-order mark is not part of the rule
    EXPECT_EQ(a.regras[0].regra, kAbertura);
    EXPECT_EQ(a.regras[1].linha, 8u);
    ASSERT_EQ(a.erros.size(), 5u);
    EXPECT_EQ(a.erros[0], "Arquivo de ajustes \"r.aud\", linha 3: não é uma ação. O texto não é "
                          "uma ação: tem 39 posições, e uma ação tem 41.");
    EXPECT_NE(a.erros[1].find("linha 4: não é uma ação."), std::string::npos);
    EXPECT_EQ(a.erros[2], "Arquivo de ajustes \"r.aud\", linha 5: não é uma ação. As casas "
                          "decimais (\"21\") devem ser um número de 0 a 20.");
    EXPECT_NE(a.erros[3].find("linha 6: não é uma ação. As casas decimais (\"x\")"),
              std::string::npos);
    EXPECT_NE(a.erros[4].find("linha 7: não é uma ação."), std::string::npos);
}

// The find locates the first run of empty positions and replaces its leading ';' with ";" plus the
// text, so the text becomes the first condition value. All three encodings of the file must read
// back as the UTF-8 rule, with no error.
TEST_F(Regras, ArquivoDeRegrasEmLatin1) {
    // A rule file saved in Windows-1252 reads as the same rule in UTF-8.
    std::string utf8 = kAbertura;
    utf8.replace(utf8.find(";;;;;;"), 1, ";A\xC3\x87?CAR");
    std::string latin1 = kAbertura;
    latin1.replace(latin1.find(";;;;;;"), 1, ";A\xC7?CAR");
    for (const std::string& conteudo : {utf8, latin1, "\xEF\xBB\xBF" + utf8}) {
        const ArquivoRegras a = LeArquivoRegras(conteudo + "\r\n", "r.aud", v);
        ASSERT_EQ(a.regras.size(), 1u);
        EXPECT_TRUE(a.erros.empty());
        EXPECT_EQ(a.regras[0].regra, utf8);
    }
}

// RegrasSugeridasSped gives the three rules in the editor's form, each translating with a
// two-decimals clause. The first two are checked through Traduz and the third byte for byte.
TEST(ArquivoRegras, SugeridasComoOEditorGuarda) {
    Vocabularios v;
    PreencheVocabularios(v);
    const ListaTextos regras = RegrasSugeridasSped();
    ASSERT_EQ(regras.size(), 3u);
    EXPECT_EQ(Traduz(v, regras[0]), "[(se \"Coluna 1\" for igual a \"?990\")] então [(Escrever o "
                                    "total de linhas referentes ao bloco definido pela \"?\" na "
                                    "\"Coluna 2\")] - Resultados de operações com 2 decimais.");
    EXPECT_EQ(Traduz(v, regras[1]), "[(se \"Coluna 1\" for igual a \"9900\")] então [(Escrever o "
                                    "total de linhas para o registro especificado na coluna \"2\" "
                                    "na \"Coluna 3\")] - Resultados de operações com 2 decimais.");
    EXPECT_EQ(regras[2], "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;"
                         "-1;-1;-1;0;0;0;0;2;;");
}

// TextoArquivoRegras ends every kept rule with CR LF and keeps its inner spaces. It skips entries
// that are empty or only whitespace, so a list of blanks gives empty text. Reading the output back
// returns the same list.
TEST(ArquivoRegras, Escrita) {
    EXPECT_EQ(TextoArquivoRegras({"r1;;", " r2 ;;", "r3;;", ""}), "r1;;\r\n r2 ;;\r\nr3;;\r\n");
    EXPECT_EQ(TextoArquivoRegras({"   ", "\t"}), "");
    // What is written reads back the same.
    const ListaTextos regras = {kAbertura, std::string(ACOESSUGERIDASC[1])};
    EXPECT_EQ(LinhasArquivoRegras(TextoArquivoRegras(regras)), regras);
}

} // namespace
} // namespace tabulon
