// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx_xml.h"

#include "base/codificacao.h"
#include "base/texto.h"

#include <array>
#include <charconv>

namespace tabulon {

namespace {

// Every part written here begins with this declaration.
constexpr std::string_view kCabecalhoXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kEspacoPrincipal =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kEspacoRelacoes =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kEspacoPacote =
    "http://schemas.openxmlformats.org/package/2006/relationships";

bool Hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The bytes the escaping looks at; the others are copied as they are. In Windows-1252 text every
// byte from 0x80 up is converted too.
enum Classe : unsigned char { kCopia, kEntidade, kSublinhado, kControle, kEf, kAlto };

// The tables are built once: one for UTF-8 input and one for Windows-1252 input, plus the UTF-8
// form of each high Windows-1252 byte.
struct Tabelas {
    std::array<Classe, 256> utf8{};
    std::array<Classe, 256> latin{};
    std::array<std::string, 128> altos; // UTF-8 of Windows-1252 0x80..0xFF
    Tabelas() {
        for (int c = 0; c < 256; ++c) {
            Classe classe = kCopia;
            if (c == '&' || c == '<' || c == '>') {
                classe = kEntidade;
            } else if (c == '_') {
                classe = kSublinhado;
            } else if (c < 0x20 && c != '\t' && c != '\n') {
                classe = kControle;
            }
            // 0xEF is flagged only in UTF-8, because U+FFFE and U+FFFF are encoded starting with
            // it.
            utf8[static_cast<std::size_t>(c)] = c == 0xEF ? kEf : classe;
            // In Windows-1252 every byte from 0x80 up is replaced by its UTF-8 from altos.
            latin[static_cast<std::size_t>(c)] = c >= 0x80 ? kAlto : classe;
        }
        for (int c = 0x80; c < 0x100; ++c) {
            altos[static_cast<std::size_t>(c - 0x80)] =
                Cp1252ParaUtf8(std::string(1, static_cast<char>(c)));
        }
    }
};

const Tabelas& TabelasDeEscape() {
    // This is a function-local static, built on first use with initialisation that is thread-safe
    // in C++11.
    static const Tabelas tabelas;
    return tabelas;
}

// Four uppercase hex digits are written, so 0x1B becomes "_x001B_". The callers here pass at most
// 0xFFFF.
void AnexaEscapeHex(std::string& saida, unsigned valor) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    const char texto[7] = {'_',
                           'x',
                           kDigitos[(valor >> 12) & 0xF],
                           kDigitos[(valor >> 8) & 0xF],
                           kDigitos[(valor >> 4) & 0xF],
                           kDigitos[valor & 0xF],
                           '_'};
    saida.append(texto, sizeof texto);
}

// A sheet name in a formula: always quoted, inner quotes doubled.
std::string NomeEmFormula(std::string_view nome) {
    std::string saida = "'";
    for (const char c : nome) {
        saida += c;
        if (c == '\'') {
            saida += '\'';
        }
    }
    return saida + "'";
}

// "A1:N3" -> "$A$1:$N$3"
std::string Absoluta(std::string_view faixa) {
    std::string saida;
    bool letras = false;
    for (const char c : faixa) {
        const bool letra = c >= 'A' && c <= 'Z';
        if (letra && !letras) {
            saida += '$';
        } else if (!letra && letras) {
            saida += '$';
        }
        letras = letra;
        saida += c;
    }
    return saida;
}

} // namespace

std::string LetrasDaColuna(std::size_t coluna) {
    std::string letras;
    // This is bijective base 26: 0 gives "A", 25 gives "Z", and 26 gives "AA", with n going 27 →
    // 1.
    for (std::size_t n = coluna + 1; n > 0; n = (n - 1) / 26) {
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return letras;
}

void AnexaTextoCelula(std::string& saida, std::string_view texto, bool utf8) {
    const Tabelas& tabelas = TabelasDeEscape();
    const std::array<Classe, 256>& classes = utf8 ? tabelas.utf8 : tabelas.latin;
    const char* const p = texto.data();
    const std::size_t n = texto.size();
    // copiado marks the start of the run not yet copied. Plain bytes are skipped and appended in
    // one piece when a byte needs escaping, or at the end.
    std::size_t copiado = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(p[i]);
        const Classe classe = classes[byte];
        if (classe == kCopia) {
            continue;
        }
        saida.append(p + copiado, i - copiado);
        copiado = i + 1;
        switch (classe) {
        case kEntidade:
            saida += byte == '&' ? "&amp;" : byte == '<' ? "&lt;" : "&gt;";
            break;
        case kSublinhado:
            // Read back, "_x0041_" would be "A": its "_" is escaped.
            if (i + 6 < n && p[i + 1] == 'x' && Hex(p[i + 2]) && Hex(p[i + 3]) && Hex(p[i + 4]) &&
                Hex(p[i + 5]) && p[i + 6] == '_') {
                saida += "_x005F_";
            } else {
                saida += '_';
            }
            break;
        case kControle:
            AnexaEscapeHex(saida, byte);
            break;
        case kEf:
            // EF BF BE becomes "_xFFFE_" and EF BF BF becomes "_xFFFF_", skipping the two
            // following bytes. Any other sequence starting with EF is copied.
            if (i + 2 < n && static_cast<unsigned char>(p[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(p[i + 2]) & 0xFE) == 0xBE) {
                AnexaEscapeHex(saida, 0xFFFEu | (static_cast<unsigned char>(p[i + 2]) & 1u));
                i += 2;
                copiado = i + 1;
            } else {
                // copiado has already passed this byte, so it is copied here.
                saida += p[i];
            }
            break;
        case kAlto:
            saida += tabelas.altos[byte - 0x80];
            break;
        case kCopia:
            break;
        }
    }
    saida.append(p + copiado, n - copiado);
}

bool PreservaEspacos(std::string_view texto) {
    const auto branco = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    };
    // Empty text needs no xml:space attribute.
    return !texto.empty() && (branco(texto.front()) || branco(texto.back()));
}

void AnexaNumero(std::string& saida, double valor) {
    char texto[400];
    // Fixed notation never uses an exponent, and with no precision given it uses the shortest
    // digits that read back to the same value. For example, 1e20 is written as
    // "100000000000000000000".
    const auto r = std::to_chars(texto, texto + sizeof texto, valor, std::chars_format::fixed);
    saida.append(texto, r.ptr);
}

int SerialDaData(const DataCampo& data) {
    // Days from 1 January 1900 (day 1) by the proleptic Gregorian calendar.
    const auto dias = [](int ano, int mes, int dia) {
        // Days since 1 March of year 0, months counted from March.
        const int a = mes <= 2 ? ano - 1 : ano;
        const int m = mes <= 2 ? mes + 9 : mes - 3;
        // Shifting the year to start in March puts the leap day at its end. (153·m + 2)/5 is the
        // count of days before month m of that shifted year.
        return 365 * a + a / 4 - a / 100 + a / 400 + (153 * m + 2) / 5 + dia - 1;
    };
    // 1900-01-01 gives 1. 1900-03-01 is 59 days later, which gives 60, and the step below turns it
    // into 61.
    const int serial = dias(data.ano, data.mes, data.dia) - dias(1900, 1, 1) + 1;
    // The spreadsheet counts a 29 February 1900: later days are one further on.
    return serial >= 60 ? serial + 1 : serial;
}

double LarguraColuna(int caracteres) {
    constexpr int kDigito = 7;
    constexpr int kMargem = 5;
    const int pixels = caracteres * kDigito + kMargem;
    // A 7-pixel digit plus 5 pixels of margin, truncated to 1/256 of a character. For 10
    // characters: 75 px / 7 × 256 = 2742.8, cut to 2742/256 = 10.7109375.
    return static_cast<int>(static_cast<double>(pixels) / kDigito * 256.0) / 256.0;
}

int EstilosDoLivro::Numero(int decimais) {
    // Negative decimals get the default style. Zero gets the integer style. Any other count gets
    // its own style in the order first asked for, and a repeated count reuses it.
    if (decimais < 0) {
        return 0;
    }
    if (decimais == 0) {
        return kEstiloInteiro;
    }
    for (std::size_t i = 0; i < decimais_.size(); ++i) {
        if (decimais_[i] == decimais) {
            return kEstiloData + 1 + static_cast<int>(i);
        }
    }
    decimais_.push_back(decimais);
    return kEstiloData + static_cast<int>(decimais_.size());
}

std::string EstilosDoLivro::Xml() const {
    // Number formats of our own start at 164; 1 is the built-in "0".
    constexpr int kFormatoData = 164;
    std::string xml(kCabecalhoXml);
    xml += "<styleSheet xmlns=\"" + std::string(kEspacoPrincipal) + "\">";
    // The date format takes id 164, and the decimals formats take 165 onwards in the order of
    // decimais_.
    xml += "<numFmts count=\"" + std::to_string(1 + decimais_.size()) + "\">";
    xml += "<numFmt numFmtId=\"" + std::to_string(kFormatoData) + "\" formatCode=\"dd/mm/yyyy\"/>";
    for (std::size_t i = 0; i < decimais_.size(); ++i) {
        // 2 decimals give "#,##0.00".
        xml += "<numFmt numFmtId=\"" + std::to_string(kFormatoData + 1 + i) +
               "\" formatCode=\"#,##0." + std::string(static_cast<std::size_t>(decimais_[i]), '0') +
               "\"/>";
    }
    xml += "</numFmts>";
    const std::string fonte = "<sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/>";
    xml += "<fonts count=\"2\"><font>" + fonte + "</font><font><b/>" + fonte + "</font></fonts>";
    xml += "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    xml += "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
           "</borders>";
    xml += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
           "</cellStyleXfs>";
    const auto formato = [](int id) {
        return "<xf numFmtId=\"" + std::to_string(id) +
               "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    };
    // The order of the cellXfs is the style index: the default, bold, the built-in integer format,
    // the date, then one entry per decimais_ entry. This matches Numero's kEstiloData + 1 + i.
    xml += "<cellXfs count=\"" + std::to_string(kEstiloData + 1 + decimais_.size()) + "\">";
    xml += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    xml +=
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>";
    xml += formato(1);
    xml += formato(kFormatoData);
    for (std::size_t i = 0; i < decimais_.size(); ++i) {
        xml += formato(kFormatoData + 1 + static_cast<int>(i));
    }
    xml += "</cellXfs>";
    xml += "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
           "</cellStyles>";
    xml += "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    return xml;
}

std::string TiposDoConteudo(std::size_t planilhas) {
    const std::string tipo = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    std::string xml(kCabecalhoXml);
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    xml += "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + tipo + "sheet.main+xml\"/>";
    xml += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + tipo + "styles+xml\"/>";
    // The part names come from ParteDaPlanilha, so they match the zip entries that AbrePlanilha
    // opens.
    for (std::size_t i = 0; i < planilhas; ++i) {
        xml += "<Override PartName=\"/" + ParteDaPlanilha(i) + "\" ContentType=\"" + tipo +
               "worksheet+xml\"/>";
    }
    xml += "</Types>";
    return xml;
}

std::string RelacoesDoPacote() {
    std::string xml(kCabecalhoXml);
    xml += "<Relationships xmlns=\"" + std::string(kEspacoPacote) + "\">";
    xml += "<Relationship Id=\"rId1\" Type=\"" + std::string(kEspacoRelacoes) +
           "/officeDocument\" Target=\"xl/workbook.xml\"/>";
    xml += "</Relationships>";
    return xml;
}

std::string LivroXml(const std::vector<PlanilhaDoLivro>& planilhas) {
    std::string xml(kCabecalhoXml);
    xml += "<workbook xmlns=\"" + std::string(kEspacoPrincipal) + "\" xmlns:r=\"" +
           std::string(kEspacoRelacoes) + "\">";
    xml += "<bookViews><workbookView/></bookViews><sheets>";
    // sheetId and rIdN are 1-based in sheet order, matching RelacoesDoLivro. localSheetId below is
    // the 0-based position.
    for (std::size_t i = 0; i < planilhas.size(); ++i) {
        xml += "<sheet name=\"" + EscapaMarcacao(planilhas[i].nome) + "\" sheetId=\"" +
               std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) + "\"/>";
    }
    xml += "</sheets><definedNames>";
    // The filter of each sheet, as spreadsheets record it.
    for (std::size_t i = 0; i < planilhas.size(); ++i) {
        xml += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(i) +
               "\" hidden=\"1\">";
        xml +=
            EscapaMarcacao(NomeEmFormula(planilhas[i].nome) + "!" + Absoluta(planilhas[i].filtro)) +
            "</definedName>";
    }
    xml += "</definedNames></workbook>";
    return xml;
}

std::string RelacoesDoLivro(std::size_t planilhas) {
    std::string xml(kCabecalhoXml);
    xml += "<Relationships xmlns=\"" + std::string(kEspacoPacote) + "\">";
    for (std::size_t i = 0; i < planilhas; ++i) {
        xml += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" +
               std::string(kEspacoRelacoes) + "/worksheet\" Target=\"worksheets/sheet" +
               std::to_string(i + 1) + ".xml\"/>";
    }
    // The styles take the rId after the last sheet.
    xml += "<Relationship Id=\"rId" + std::to_string(planilhas + 1) + "\" Type=\"" +
           std::string(kEspacoRelacoes) + "/styles\" Target=\"styles.xml\"/>";
    xml += "</Relationships>";
    return xml;
}

std::string ParteDaPlanilha(std::size_t indice) {
    return "xl/worksheets/sheet" + std::to_string(indice + 1) + ".xml";
}

std::string InicioPlanilha(std::string_view faixa, bool primeira,
                           const std::vector<int>& larguras) {
    std::string xml(kCabecalhoXml);
    xml += "<worksheet xmlns=\"" + std::string(kEspacoPrincipal) + "\" xmlns:r=\"" +
           std::string(kEspacoRelacoes) + "\">";
    xml += "<dimension ref=\"" + std::string(faixa) + "\"/>";
    xml += primeira ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                    : "<sheetViews><sheetView workbookViewId=\"0\">";
    // The header row is frozen, and scrolling starts at A2.
    xml += "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
           "<selection pane=\"bottomLeft\"/></sheetView></sheetViews>";
    xml += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (!larguras.empty()) {
        xml += "<cols>";
        char largura[64];
        // There is one col element per measured width, with 1-based column numbers, so "#Reg." is
        // column 1.
        for (std::size_t c = 0; c < larguras.size(); ++c) {
            const auto r = std::to_chars(largura, largura + sizeof largura,
                                         LarguraColuna(larguras[c]), std::chars_format::fixed);
            const std::string n = std::to_string(c + 1);
            xml += "<col min=\"" + n + "\" max=\"" + n + "\" width=\"" +
                   std::string(largura, r.ptr) + "\" customWidth=\"1\"/>";
        }
        xml += "</cols>";
    }
    xml += "<sheetData>";
    return xml;
}

std::string FimPlanilha(std::string_view filtro) {
    // The SpreadsheetML schema fixes this order: sheetData, then autoFilter, then pageMargins.
    return "</sheetData><autoFilter ref=\"" + std::string(filtro) +
           "\"/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>";
}

std::string FaixaDeCelulas(std::size_t ultimaLinha, std::size_t ultimaColuna) {
    if (ultimaLinha == 0 && ultimaColuna == 0) {
        return "A1";
    }
    // The header adds a row, so FaixaDeCelulas(3, 13) gives "A1:N4". Column index 0 is "#Reg.".
    return "A1:" + LetrasDaColuna(ultimaColuna) + std::to_string(ultimaLinha + 1);
}

} // namespace tabulon
