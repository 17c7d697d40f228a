// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/documentacao.h"

#include "base/texto.h"
#include "layouts/arquivo_sped.h"

#include <cstdio>

namespace tabulon {

namespace {

// Cell style shared by every field cell: top-aligned, with 6px padding.
const char* const kCelula = "style=\"display:table-cell; vertical-align:top;padding: 6px;\">";

// The first character of a UTF-8 text, whole.
std::string PrimeiroCaractere(const std::string& texto) {
    if (texto.empty()) {
        return {};
    }
    // The lead byte gives the length: 0xF0 and above means 4 bytes, 0xE0 and above 3, 0xC0 and
    // above 2, otherwise 1. So "Ç" (lead 0xC3) takes 2 bytes, and `substr` clamps a text that is
    // shorter than that.
    const auto b = static_cast<unsigned char>(texto[0]);
    const std::size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return texto.substr(0, n);
}

} // namespace

// Builds the HTML page as a list of lines; each text taken from the records goes through
// EscapaMarcacao first.
ListaTextos PaginaDeRegistros(const std::vector<RegistroDocumentado>& registros,
                              const std::string& titulo) {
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
    // The heading is written only when a title is given; PaginaDocumentacao gives none.
    if (!titulo.empty()) {
        l.push_back("<h1>" + EscapaMarcacao(titulo) + "</h1>");
    }
    std::string bloco;
    for (std::size_t r = 0; r < registros.size(); ++r) {
        const RegistroDocumentado& registro = registros[r];
        const std::string letra = PrimeiroCaractere(registro.codigo);
        // A "Bloco" heading is written for the first record and wherever the first character of
        // the code changes. Codes C100, C170, D100 give headings C and D; records not grouped by
        // first character repeat a block heading.
        if (r == 0 || letra != bloco) {
            bloco = letra;
            l.push_back("<h2>Bloco " + EscapaMarcacao(letra) + "</h2>");
            l.push_back("<hr>");
        }
        l.push_back("<table width=\"100%\">");
        l.push_back("       <tr>");
        l.push_back("           <td width=\"1%\">Registro:</td>");
        l.push_back("           <td width=\"99%\"><b>" + EscapaMarcacao(registro.codigo) +
                    "</b></td>");
        l.push_back("       </tr>");
        l.push_back("       <tr>");
        l.push_back("           <td style=\"display:table-cell; "
                    "vertical-align:top;\">Descri&ccedil;&atilde;o:</td>");
        l.push_back("           <td style=\"display:table-cell; vertical-align:top;\">" +
                    EscapaMarcacao(registro.descricao) + "</td>");
        l.push_back("       </tr>");
        l.push_back("</table>");
        l.push_back("<table width=\"100%\" style=\"border-collapse:collapse;\">");
        for (std::size_t f = 0; f < registro.campos.size(); ++f) {
            const CampoDocumentado& c = registro.campos[f];
            // Field rows alternate between two background colours, starting with the darker one
            // for the first field.
            const char* cor = f % 2 == 0 ? "style=\"background-color: #e7eff4;\""
                                         : "style=\"background-color: #f6f9fb;\"";
            l.push_back(std::string("       <tr ") + cor + ">");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(c.numero) + "</td>");
            l.push_back(std::string("           <td width=\"8%\" ") + kCelula +
                        EscapaMarcacao(c.nome) + "</td>");
            l.push_back(std::string("           <td width=\"90%\" ") + kCelula +
                        EscapaMarcacao(c.descricao) + "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(c.tipo) + "</td>");
            l.push_back(std::string("           <td width=\"1%\" ") + kCelula +
                        EscapaMarcacao(c.tamanho) + "</td>");
            l.push_back("       </tr>");
        }
        l.push_back("</table><br/>");
    }
    l.push_back("</body>");
    l.push_back("</html>");
    return l;
}

// Documents whatever the tables hold, using the file loader's number, type and size columns as
// stored.
ListaTextos PaginaDocumentacao(const TabelasLayout& t) {
    std::vector<RegistroDocumentado> registros;
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        const std::string& codigo = t.SPED_REG_C[r];
        // Records stop at the first blank code, and fields at the first blank name. The loader
        // fills gaps with "[N/A]", which is not blank, so those fields show up here.
        if (EmBranco(codigo)) {
            break;
        }
        RegistroDocumentado registro{codigo, t.SPED_REG_D[r], {}};
        for (int f = 1; f <= MAX_CAMPOS; ++f) {
            if (EmBranco(t.SPED_CMP_C[r][f])) {
                break;
            }
            registro.campos.push_back({t.SPED_CMP_N[r][f], t.SPED_CMP_C[r][f], t.SPED_CMP_D[r][f],
                                       t.SPED_CMP_T[r][f], t.SPED_CMP_B[r][f]});
        }
        registros.push_back(std::move(registro));
    }
    return PaginaDeRegistros(registros);
}

// Documents the built-in tables of one type and version instead of the loaded tables.
ListaTextos PaginaDocumentacaoSped(TipoSped tipo, int versao) {
    std::vector<RegistroDocumentado> registros;
    const RegistrosDaVersao daVersao(tipo, versao);
    for (std::size_t r = 0; r < daVersao.size(); ++r) {
        const RegistroSped& registro = daVersao[r];
        RegistroDocumentado documentado{
            std::string(registro.codigo), std::string(registro.descricao), {}};
        const CamposSped campos = registro.Campos();
        for (std::size_t f = 0; f < campos.size(); ++f) {
            const CampoSped& c = campos[f];
            // Field numbers are zero-padded to two digits: field 7 gives "07", field 12 gives
            // "12".
            const std::string numero = (f + 1 < 10 ? "0" : "") + std::to_string(f + 1);
            std::string tamanho = "-";
            // The size is written with three digits, and an exact size is marked with "*": 8 exact
            // gives "008*". Decimals are appended, as in "015 / 2 dec.". A field without a size
            // shows "-", plus the decimals if it has any.
            if (c.tamanho > 0) {
                char texto[16];
                std::snprintf(texto, sizeof texto, "%03d", static_cast<int>(c.tamanho));
                tamanho = std::string(texto) + (c.tamanhoExato ? "*" : "");
            }
            if (c.decimais > 0) {
                tamanho += " / " + std::to_string(c.decimais) + " dec.";
            }
            std::string descricao(c.descricao);
            // Conditional fields get a note, so the page tells when the field is present.
            if (c.condicao == CondicaoCampo::MoedaFuncional) {
                descricao += " (Só com moeda funcional: 0000 IDENT_MF = S.)";
            } else if (c.condicao == CondicaoCampo::Repetido) {
                descricao += " (Um campo por registro I510.)";
            }
            documentado.campos.push_back({numero, std::string(c.nome), std::move(descricao),
                                          std::string(1, c.tipo), std::move(tamanho)});
        }
        registros.push_back(std::move(documentado));
    }
    // The title joins the type's name and the version's name.
    return PaginaDeRegistros(registros, std::string(NomeDoTipoSped(tipo)) + " – leiaute " +
                                            NomeDaVersaoSped(tipo, versao));
}

} // namespace tabulon
