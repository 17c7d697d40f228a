#include "layouts/documentacao.h"

namespace tabulon {

namespace {

const char* const kCelula = "style=\"display:table-cell; vertical-align:top;padding: 6px;\">";

} // namespace

ListaTextos PaginaDocumentacao(const TabelasLayout& t) {
    ListaTextos l = {
        "<html>",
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
        "<body style=\"background-color:white; font-size: 90%; font-family: "
        "Consolas,Monaco,\"Courier New\",Courier,monospace;\">",
    };
    std::string bloco;
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        const std::string& codigo = t.SPED_REG_C[r];
        if (EmBranco(codigo)) {
            break;
        }
        const std::string letra = codigo.substr(0, 1);
        if (r == 1 || letra != bloco) {
            bloco = letra;
            l.push_back("<h2>Bloco " + letra + "</h2>");
            l.push_back("<hr>");
        }
        l.push_back("<table width=\"100%\">");
        l.push_back("       <tr>");
        l.push_back("           <td width=\"1%\">Registro:</td>");
        l.push_back("           <td width=\"99%\"><b>" + codigo + "</b></td>");
        l.push_back("       </tr>");
        l.push_back("       <tr>");
        l.push_back("           <td style=\"display:table-cell; "
                    "vertical-align:top;\">Descri&ccedil;&atilde;o:</td>");
        l.push_back("           <td style=\"display:table-cell; vertical-align:top;\">" +
                    t.SPED_REG_D[r] + "</td>");
        l.push_back("       </tr>");
        l.push_back("</table>");
        l.push_back("<table width=\"100%\" style=\"border-collapse:collapse;\">");
        for (int f = 1; f <= MAX_CAMPOS; ++f) {
            if (EmBranco(t.SPED_CMP_C[r][f])) {
                break;
            }
            const char* cor = f % 2 == 1 ? "style=\"background-color: #e7eff4;\""
                                         : "style=\"background-color: #f6f9fb;\"";
            l.push_back(std::string("       <tr ") + cor + ">");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula + t.SPED_CMP_N[r][f] +
                        "</td>");
            l.push_back(std::string("           <td width=\"8%\" ") + kCelula + t.SPED_CMP_C[r][f] +
                        "</td>");
            l.push_back(std::string("           <td width=\"90%\" ") + kCelula +
                        t.SPED_CMP_D[r][f] + "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula + t.SPED_CMP_T[r][f] +
                        "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula + t.SPED_CMP_B[r][f] +
                        "</td>");
            l.push_back("       </tr>");
        }
        l.push_back("</table><br/>");
    }
    l.push_back("</body>");
    l.push_back("</html>");
    return l;
}

} // namespace tabulon
