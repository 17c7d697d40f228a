// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/cargadados.h"
#include "layouts/documentacao.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

// Counts the lines of the page that equal the given text exactly, not lines that merely contain
// it.
int Conta(const ListaTextos& l, const std::string& linha) {
    return static_cast<int>(std::count(l.begin(), l.end(), linha));
}

TEST(Documentacao, LayoutEmbutido) {
    auto t = std::make_unique<TabelasLayout>();
    CarregaLayout(*t);
    // The page comes back as a list of lines, one tag or row per entry, so the checks below
    // compare whole lines.
    const ListaTextos l = PaginaDocumentacao(*t);
    const ListaTextos cabeca = {
        "<html>",
        "<head>",
        "<meta charset=\"utf-8\">",
        "<style>",
        "::-moz-selection",
        "{",
        "background:#6374AB;",
        "color:#fff;",
        "}",
        "::selection",
        "{",
        "background:#6374AB;",
        "color:#fff;",
        "}",
        "</style>",
        "</head>",
        "<body style=\"background-color:white; font-size: 90%; font-family: "
        "Consolas,Monaco,'Courier New',Courier,monospace;\">"};
    // The first 17 lines are the fixed head: the document start, selection colours under both
    // selector spellings, and the opening body tag with its font.
    EXPECT_EQ(ListaTextos(l.begin(), l.begin() + 17), cabeca);
    // Block headings are picked out by their <h2> prefix.
    ListaTextos blocos;
    for (const auto& linha : l) {
        if (linha.starts_with("<h2>")) {
            blocos.push_back(linha);
        }
    }
    // There is one heading per block, in the order the blocks first appear in the records, each
    // named by the first character of the code.
    EXPECT_EQ(blocos, (ListaTextos{"<h2>Bloco 0</h2>", "<h2>Bloco C</h2>", "<h2>Bloco D</h2>",
                                   "<h2>Bloco E</h2>", "<h2>Bloco G</h2>", "<h2>Bloco H</h2>",
                                   "<h2>Bloco 1</h2>", "<h2>Bloco 9</h2>"}));
    // Each block heading is followed by exactly one <hr>, so 8 headings give 8 rules.
    EXPECT_EQ(Conta(l, "<hr>"), 8);
    // Each record gets one header table and one closing line, 158 of each, matching the loaded
    // record count.
    EXPECT_EQ(Conta(l, "<table width=\"100%\">"), 158);
    EXPECT_EQ(Conta(l, "</table><br/>"), 158);
    // Every field gets one row in one of two alternating colours, so the rows add up to the 1306
    // fields of the embedded layout.
    EXPECT_EQ(Conta(l, "       <tr style=\"background-color: #e7eff4;\">") +
                  Conta(l, "       <tr style=\"background-color: #f6f9fb;\">"),
              1306);
    // The page closes with body and html after the last record.
    EXPECT_EQ(ListaTextos(l.end() - 2, l.end()), (ListaTextos{"</body>", "</html>"}));

    // The first record, line by line.
    const ListaTextos registro = {
        "<h2>Bloco 0</h2>",
        "<hr>",
        "<table width=\"100%\">",
        "       <tr>",
        "           <td width=\"1%\">Registro:</td>",
        "           <td width=\"99%\"><b>0000</b></td>",
        "       </tr>",
        "       <tr>",
        "           <td style=\"display:table-cell; vertical-align:top;\">Descri&ccedil;&atilde;o:"
        "</td>",
        "           <td style=\"display:table-cell; vertical-align:top;\">ABERTURA DO ARQUIVO "
        "DIGITAL E IDENTIFICAÇÃO DA ENTIDADE</td>",
        "       </tr>",
        "</table>",
        "<table width=\"100%\" style=\"border-collapse:collapse;\">",
        "       <tr style=\"background-color: #e7eff4;\">",
        "           <td width=\"1%\" style=\"display:table-cell; vertical-align:top;padding: "
        "6px;\"></td>",
        "           <td width=\"8%\" style=\"display:table-cell; vertical-align:top;padding: "
        "6px;\">REG</td>",
        "           <td width=\"90%\" style=\"display:table-cell; vertical-align:top;padding: "
        "6px;\">Texto fixo contendo “0000”.</td>",
        "           <td width=\"1%\" style=\"display:table-cell; vertical-align:top;padding: "
        "6px;\"></td>",
        "           <td width=\"1%\" style=\"display:table-cell; vertical-align:top;padding: "
        "6px;\"></td>",
        "       </tr>",
        "       <tr style=\"background-color: #f6f9fb;\">",
    };
    // The first record begins right after the 17-line head. It has the heading, the rule, and a
    // two-row table with the code in bold and then the description. The field table follows; its
    // first row takes the first colour and has an empty first cell and two empty last cells, as
    // the layout's N, T and B columns are empty. The second row switches to the other colour.
    EXPECT_EQ(ListaTextos(l.begin() + 17, l.begin() + 17 + static_cast<long>(registro.size())),
              registro);
}

TEST(Documentacao, NoventaCamposETextosEscapados) {
    auto t = std::make_unique<TabelasLayout>();
    // Only slots 1 and 2 are filled, and the empty slot 3 ends the record list.
    t->SPED_REG_C[1] = "X001";
    t->SPED_REG_D[1] = "A <b>negrito</b> & cia";
    // With 90 fields, odd fields take the first colour and even ones the second, giving 45 rows
    // each.
    for (int f = 1; f <= 90; ++f) {
        t->SPED_CMP_C[1][f] = "F" + std::to_string(f);
    }
    t->SPED_REG_C[2] = "X002"; // same block: no new heading
    t->SPED_CMP_C[2][1] = "UNICO";
    // Field 2 is left empty, so field 3 is never shown: a record's fields stop at the first empty
    // name.
    t->SPED_CMP_C[2][3] = "DEPOIS_DO_VAZIO";
    const ListaTextos l = PaginaDocumentacao(*t);
    // X001 and X002 share the block letter X, so only one heading appears.
    EXPECT_EQ(Conta(l, "<h2>Bloco X</h2>"), 1);
    // The count is the 45 odd fields of X001 plus the single field of X002. That row starts again
    // on the first colour, so the alternation restarts with each record.
    EXPECT_EQ(Conta(l, "       <tr style=\"background-color: #e7eff4;\">"), 45 + 1);
    EXPECT_EQ(Conta(l, "       <tr style=\"background-color: #f6f9fb;\">"), 45);
    // The description is escaped: <, > and & become entities.
    EXPECT_EQ(Conta(l, "           <td style=\"display:table-cell; vertical-align:top;\">A "
                       "&lt;b&gt;negrito&lt;/b&gt; &amp; cia</td>"),
              1);
    EXPECT_EQ(std::count_if(l.begin(), l.end(),
                            [](const std::string& s) {
                                return s.find("DEPOIS_DO_VAZIO") != std::string::npos;
                            }),
              0);
    // Empty tables: head and tail only.
    auto vazias = std::make_unique<TabelasLayout>();
    // With no records, the page is just the 17 head lines and the two closing lines.
    EXPECT_EQ(PaginaDocumentacao(*vazias).size(), 19u);

    // Every text from a layout file, wherever it goes, brings no markup: a code that would
    // open a tag or close an attribute, a field's parts, the block letter.
    auto hostil = std::make_unique<TabelasLayout>();
    // Each text holds characters that would break the markup if copied raw. Slot 2's code begins
    // with a character of more than one byte.
    hostil->SPED_REG_C[1] = "<X\"1'";
    hostil->SPED_REG_D[1] = "d";
    hostil->SPED_REG_C[2] = "Émile";
    hostil->SPED_CMP_N[1][1] = "<1>";
    hostil->SPED_CMP_C[1][1] = "\" onmouseover=\"x";
    hostil->SPED_CMP_D[1][1] = "</td></tr></table><script>alert(1)</script>";
    hostil->SPED_CMP_T[1][1] = "&";
    hostil->SPED_CMP_B[1][1] = ">";
    const ListaTextos h = PaginaDocumentacao(*hostil);
    std::string pagina;
    for (const auto& linha : h) {
        pagina += linha + "\n";
    }
    // None of these raw pieces may appear anywhere in the joined page.
    for (const char* cru : {"<X", "<1>", "\" onmouseover", "<script>", "&</td>", "\">\"", "\">>"}) {
        EXPECT_EQ(pagina.find(cru), std::string::npos) << cru;
    }
    // The block letter of slot 1 is '<', and it is escaped in the heading like any other text.
    EXPECT_EQ(Conta(h, "<h2>Bloco &lt;</h2>"), 1);
    EXPECT_EQ(Conta(h, "<h2>Bloco É</h2>"), 1); // a whole character, not its first byte
    // In the code, the double quote becomes &quot; and the single quote &#39;.
    EXPECT_EQ(Conta(h, "           <td width=\"99%\"><b>&lt;X&quot;1&#39;</b></td>"), 1);
    // The field description is escaped as a whole, so its tags show as text.
    EXPECT_NE(pagina.find("&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;script&gt;"), std::string::npos);
    // Attribute values hold no double quote of their own: every tag's quotes pair up.
    for (const auto& linha : h) {
        // An odd count of double quotes on a line would mean a quote from the data had closed an
        // attribute early.
        EXPECT_EQ(std::count(linha.begin(), linha.end(), '"') % 2, 0) << linha;
    }
}

} // namespace
} // namespace tabulon
