// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an .xlsx workbook back as a spreadsheet program would, for the tests: the parts come
// out of the zip by the tests' strict zip reader; sheets, cells, number formats, frozen header
// and filter are read from their XML.
#pragma once

#include "base/arquivos.h"
#include "export/le_zip.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulon::teste {

// A sheet cell as its XML has it; a self-closed cell keeps valor empty and texto false but still
// gets its style's format.
struct CelulaLida {
    bool texto = false;  // an inline or shared string
    std::string valor;   // the text (UTF-8, unescaped) or the number as written in <v>
    std::string formato; // the number format code ("General", "0", "dd/mm/yyyy", ...)
};

// Only cells that appear in the sheet XML are stored, so missing cells can be told apart from
// empty ones.
struct PlanilhaLida {
    std::string nome;
    std::map<int, std::map<int, CelulaLida>> celulas; // [row][col], from 0
    bool cabecalhoCongelado = false;
    std::string filtro;           // the autoFilter range, "A1:D3"
    std::vector<double> larguras; // <col> widths, in column order
    // The last row index plus one, so gaps between rows are counted; an empty sheet gives 0.
    int Linhas() const { return celulas.empty() ? 0 : celulas.rbegin()->first + 1; }
    // Returns nullptr when either the row or the column is absent.
    const CelulaLida* Celula(int row, int col) const {
        const auto r = celulas.find(row);
        if (r == celulas.end()) {
            return nullptr;
        }
        const auto c = r->second.find(col);
        return c == r->second.end() ? nullptr : &c->second;
    }
    // A missing cell reads as an empty string.
    std::string Texto(int row, int col) const {
        const CelulaLida* c = Celula(row, col);
        return c == nullptr ? std::string() : c->valor;
    }
};

inline std::string ParteDoZip(const std::string& arquivo, const std::string& parte) {
    // An absent file is passed on as empty content.
    return EntradaDoZip(LeArquivoSeExistir(arquivo).value_or(std::string()), parte);
}

inline std::string Atributo(const std::string& marca, const std::string& nome) {
    // The leading space keeps a name from matching the tail of a longer attribute name, such as
    // "ref" inside "xref"; an absent attribute gives "", and the value runs to the next quote with
    // no unescaping.
    const std::string procura = " " + nome + "=\"";
    const auto p = marca.find(procura);
    if (p == std::string::npos) {
        return {};
    }
    const auto inicio = p + procura.size();
    return marca.substr(inicio, marca.find('"', inicio) - inicio);
}

// XML entities, then the spreadsheet's "_xHHHH_" escapes.
inline std::string DesfazEscapes(const std::string& xml) {
    std::string texto;
    for (std::size_t i = 0; i < xml.size();) {
        // The first pass replaces the five named entities; any other "&" sequence is copied
        // unchanged, one character at a time.
        static const std::pair<const char*, char> kEntidades[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        bool achou = false;
        for (const auto& [entidade, c] : kEntidades) {
            if (xml.compare(i, std::char_traits<char>::length(entidade), entidade) == 0) {
                texto += c;
                i += std::char_traits<char>::length(entidade);
                achou = true;
                break;
            }
        }
        if (!achou) {
            texto += xml[i++];
        }
    }
    std::string saida;
    for (std::size_t i = 0; i < texto.size();) {
        // "_xHHHH_" is seven characters; only code points below 0x80 are decoded, for example
        // "_x0041_" becomes 'A', and other escapes are kept as written.
        if (texto.compare(i, 2, "_x") == 0 && i + 7 <= texto.size() && texto[i + 6] == '_') {
            const std::string hex = texto.substr(i + 2, 4);
            if (hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos) {
                const unsigned long cp = std::stoul(hex, nullptr, 16);
                if (cp < 0x80) {
                    saida += static_cast<char>(cp);
                    i += 7;
                    continue;
                }
            }
        }
        saida += texto[i++];
    }
    return saida;
}

// "AB12" -> column 27, row 11 (from 0).
inline void Referencia(const std::string& ref, int& row, int& col) {
    // Letters are read as base 26 with no zero: "AB" gives 1×26+2 = 28, minus 1 is 27; the digits
    // "12" minus 1 give row 11. stoi throws when there are no digits.
    col = 0;
    std::size_t i = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') {
        col = col * 26 + (ref[i] - 'A' + 1);
        ++i;
    }
    col -= 1;
    row = std::stoi(ref.substr(i)) - 1;
}

// The number format code of every cell style index.
inline std::vector<std::string> FormatosDosEstilos(const std::string& estilos) {
    // Preset codes for the built-in ids 0 to 4; each numFmt in the styles part adds or replaces a
    // code by its id.
    std::map<std::string, std::string> codigos = {
        {"0", "General"}, {"1", "0"}, {"2", "0.00"}, {"3", "#,##0"}, {"4", "#,##0.00"}};
    for (auto p = estilos.find("<numFmt "); p != std::string::npos;
         p = estilos.find("<numFmt ", p + 1)) {
        const std::string marca = estilos.substr(p, estilos.find('>', p) - p);
        codigos[Atributo(marca, "numFmtId")] = DesfazEscapes(Atributo(marca, "formatCode"));
    }
    std::vector<std::string> formatos;
    // Only the xf tags between the cellXfs tags are read, so the position in the vector equals a
    // cell's s index; when there is no cellXfs, the search starts at npos and nothing is read.
    const auto inicio = estilos.find("<cellXfs");
    const auto fim = estilos.find("</cellXfs>");
    for (auto p = estilos.find("<xf ", inicio); p != std::string::npos && p < fim;
         p = estilos.find("<xf ", p + 1)) {
        const std::string marca = estilos.substr(p, estilos.find('>', p) - p);
        // An id with no known code leaves an empty format string.
        formatos.push_back(codigos[Atributo(marca, "numFmtId")]);
    }
    return formatos;
}

inline PlanilhaLida LePlanilhaXml(const std::string& nome, const std::string& xml,
                                  const std::vector<std::string>& formatos) {
    PlanilhaLida planilha;
    planilha.nome = nome;
    // A frozen header is recognized only by this exact pane tag; any other attribute order reads
    // as not frozen.
    planilha.cabecalhoCongelado =
        xml.find("<pane ySplit=\"1\" topLeftCell=\"A2\" "
                 "activePane=\"bottomLeft\" state=\"frozen\"/>") != std::string::npos;
    if (const auto f = xml.find("<autoFilter "); f != std::string::npos) {
        planilha.filtro = Atributo(xml.substr(f, xml.find('>', f) - f), "ref");
    }
    // Widths are kept in the order of the col tags; a col tag without a width makes stod throw.
    for (auto p = xml.find("<col "); p != std::string::npos; p = xml.find("<col ", p + 1)) {
        planilha.larguras.push_back(
            std::stod(Atributo(xml.substr(p, xml.find('>', p) - p), "width")));
    }
    // The search for "<c " does not match "<col ", because a space is required right after the c.
    for (auto p = xml.find("<c "); p != std::string::npos; p = xml.find("<c ", p + 1)) {
        const auto fimMarca = xml.find('>', p);
        const std::string marca = xml.substr(p, fimMarca - p);
        int row = 0;
        int col = 0;
        Referencia(Atributo(marca, "r"), row, col);
        CelulaLida celula;
        const std::string estilo = Atributo(marca, "s");
        // No s attribute means style 0, and an index past the styles reads as "General".
        const std::size_t indice = estilo.empty() ? 0 : std::stoul(estilo);
        celula.formato = indice < formatos.size() ? formatos[indice] : "General";
        // A self-closed tag has no content, so valor stays empty.
        if (marca.back() != '/') {
            const auto fim = xml.find("</c>", fimMarca);
            const std::string dentro = xml.substr(fimMarca + 1, fim - fimMarca - 1);
            // An inline string's text is unescaped; any other cell keeps its raw <v> content.
            if (Atributo(marca, "t") == "inlineStr") {
                celula.texto = true;
                const auto t = dentro.find('>', dentro.find("<t")) + 1;
                celula.valor = DesfazEscapes(dentro.substr(t, dentro.find("</t>") - t));
            } else {
                const auto v = dentro.find("<v>") + 3;
                celula.valor = dentro.substr(v, dentro.find("</v>") - v);
            }
        }
        // A cell reference that appears twice keeps the later cell.
        planilha.celulas[row][col] = celula;
    }
    return planilha;
}

// Every sheet of the workbook, in the workbook's order.
inline std::vector<PlanilhaLida> LePastaDeTrabalho(const std::string& arquivo) {
    const std::string livro = ParteDoZip(arquivo, "xl/workbook.xml");
    const std::string relacoes = ParteDoZip(arquivo, "xl/_rels/workbook.xml.rels");
    const std::vector<std::string> formatos =
        FormatosDosEstilos(ParteDoZip(arquivo, "xl/styles.xml"));
    // The workbook part is checked only after the styles part has been read, so any file without a
    // workbook part ends here.
    if (livro.empty()) {
        throw std::runtime_error("não é uma pasta de trabalho: " + arquivo);
    }
    // Maps each relationship Id to its Target, so a sheet's r:id resolves to its part.
    std::map<std::string, std::string> alvos;
    for (auto p = relacoes.find("<Relationship "); p != std::string::npos;
         p = relacoes.find("<Relationship ", p + 1)) {
        const std::string marca = relacoes.substr(p, relacoes.find('>', p) - p);
        alvos[Atributo(marca, "Id")] = Atributo(marca, "Target");
    }
    std::vector<PlanilhaLida> planilhas;
    for (auto p = livro.find("<sheet "); p != std::string::npos; p = livro.find("<sheet ", p + 1)) {
        const std::string marca = livro.substr(p, livro.find('>', p) - p);
        const std::string nome = DesfazEscapes(Atributo(marca, "name"));
        // Targets are taken as relative to xl/; an unknown r:id gives just "xl/".
        const std::string parte = "xl/" + alvos[Atributo(marca, "r:id")];
        planilhas.push_back(LePlanilhaXml(nome, ParteDoZip(arquivo, parte), formatos));
    }
    return planilhas;
}

} // namespace tabulon::teste
