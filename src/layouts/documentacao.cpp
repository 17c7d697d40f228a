// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/documentacao.h"

#include "base/texto.h"

namespace tabulon {

namespace {

const char* const kCelula = "style=\"display:table-cell; vertical-align:top;padding: 6px;\">";

// The first character of a UTF-8 text, whole.
std::string PrimeiroCaractere(const std::string& texto) {
    if (texto.empty()) {
        return {};
    }
    const auto b = static_cast<unsigned char>(texto[0]);
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return texto.substr(0, n);
}

} // namespace

ListaTextos PaginaDocumentacao(const TabelasLayout& t) {
    ListaTextos l = {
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
        "Consolas,Monaco,'Courier New',Courier,monospace;\">",
    };
    std::string bloco;
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        const std::string& codigo = t.SPED_REG_C[r];
        if (EmBranco(codigo)) {
            break;
        }
        const std::string letra = PrimeiroCaractere(codigo);
        if (r == 1 || letra != bloco) {
            bloco = letra;
            l.push_back("<h2>Bloco " + EscapaMarcacao(letra) + "</h2>");
            l.push_back("<hr>");
        }
        l.push_back("<table width=\"100%\">");
        l.push_back("       <tr>");
        l.push_back("           <td width=\"1%\">Registro:</td>");
        l.push_back("           <td width=\"99%\"><b>" + EscapaMarcacao(codigo) + "</b></td>");
        l.push_back("       </tr>");
        l.push_back("       <tr>");
        l.push_back("           <td style=\"display:table-cell; "
                    "vertical-align:top;\">Descri&ccedil;&atilde;o:</td>");
        l.push_back("           <td style=\"display:table-cell; vertical-align:top;\">" +
                    EscapaMarcacao(t.SPED_REG_D[r]) + "</td>");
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
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(t.SPED_CMP_N[r][f]) + "</td>");
            l.push_back(std::string("           <td width=\"8%\" ") + kCelula +
                        EscapaMarcacao(t.SPED_CMP_C[r][f]) + "</td>");
            l.push_back(std::string("           <td width=\"90%\" ") + kCelula +
                        EscapaMarcacao(t.SPED_CMP_D[r][f]) + "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(t.SPED_CMP_T[r][f]) + "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(t.SPED_CMP_B[r][f]) + "</td>");
            l.push_back("       </tr>");
        }
        l.push_back("</table><br/>");
    }
    l.push_back("</body>");
    l.push_back("</html>");
    return l;
}

} // namespace tabulon
