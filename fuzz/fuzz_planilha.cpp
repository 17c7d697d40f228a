// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the workbook writer: any bytes as cell text, as a sheet name and as the lines
// of a record tab written to an .xlsx. A cell's XML text must hold only what XML 1.0 may hold
// and read back, escapes undone, as the text; a sheet name must be one a spreadsheet accepts;
// the writer must not fail on any tab.
#include "apoio.h"
#include "base/arquivo_dados.h"
#include "base/codificacao.h"
#include "export/xlsx.h"
#include "export/xlsx_xml.h"
#include "registros/grade.h"

#include <ctime>
#include <filesystem>

using namespace tabulon;

namespace {

// The code points of UTF-8 text; false when it is not UTF-8.
bool CodigosUtf8(std::string_view texto, std::u32string& codigos) {
    if (!EhUtf8Valido(texto)) {
        return false;
    }
    codigos.clear();
    for (std::size_t i = 0; i < texto.size();) {
        const auto b = static_cast<unsigned char>(texto[i]);
        const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n; ++k) {
            c = (c << 6) |
                (static_cast<unsigned char>(texto[i + static_cast<std::size_t>(k)]) & 0x3F);
        }
        codigos.push_back(c);
        i += static_cast<std::size_t>(n);
    }
    return true;
}

bool PermitidoEmXml(char32_t c) {
    return c == 0x9 || c == 0xA || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

void AnexaUtf8(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A cell's text as a spreadsheet reads it back: entities, then "_xHHHH_" escapes, left to right.
std::string Le(std::string_view xml) {
    std::string texto;
    for (std::size_t i = 0; i < xml.size(); ++i) {
        if (xml[i] == '&') {
            for (const auto& [entidade, letra] :
                 {std::pair<std::string_view, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}}) {
                if (xml.substr(i).starts_with(entidade)) {
                    texto += letra;
                    i += entidade.size() - 1;
                    break;
                }
            }
            continue;
        }
        if (xml.substr(i, 2) == "_x" && i + 6 < xml.size() && xml[i + 6] == '_') {
            const std::string hex(xml.substr(i + 2, 4));
            if (hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                AnexaUtf8(texto, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
                i += 6;
                continue;
            }
        }
        texto += xml[i];
    }
    return texto;
}

void ConfereXml(std::string_view xml, const char* oque) {
    std::u32string codigos;
    if (!CodigosUtf8(xml, codigos)) {
        fuzz::Falha(std::string(oque) + ": XML que não é UTF-8");
    }
    for (char32_t c : codigos) {
        if (!PermitidoEmXml(c) || c == '<') {
            fuzz::Falha(std::string(oque) + ": caractere que o XML não aceita ali: " +
                        std::to_string(static_cast<unsigned long>(c)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes = fuzz::Bytes(dados, tamanho);

    // A cell's text: as UTF-8 when it is, else as Windows-1252, as the window shows it.
    const bool utf8 = EhUtf8Valido(bytes);
    std::string xml;
    AnexaTextoCelula(xml, bytes, utf8);
    ConfereXml(xml, "célula");
    if (utf8 && Le(xml) != bytes) {
        fuzz::Falha("o texto da célula não volta como era");
    }

    // A sheet name: at most 31 characters, none of those a sheet name cannot hold.
    for (const std::string_view sufixo : {std::string_view(), std::string_view(" (2)")}) {
        const std::string nome = NomePlanilha(bytes.substr(0, 64), sufixo);
        std::u32string codigos;
        if (nome.empty() || !CodigosUtf8(nome, codigos) || codigos.size() > 31 ||
            nome.find_first_of("[]:*?/\\") != std::string::npos || nome.front() == '\'' ||
            nome.back() == '\'') {
            fuzz::Falha("nome de planilha inválido: " + nome);
        }
        for (char32_t c : codigos) {
            if (!PermitidoEmXml(c)) {
                fuzz::Falha("nome de planilha com caractere que o XML não aceita");
            }
        }
    }

    // The writer, over a tab whose rows are the input's lines (at most 4 KiB of them).
    auto arquivo = ArquivoDados::DeTexto(bytes.substr(0, 4096));
    StringGrid grade(8, 1);
    grade.DefineFonte(arquivo, '|', 1);
    LeitorLinhas leitor(arquivo->Bytes());
    std::string_view linha;
    std::size_t inicio = 0;
    std::uint32_t numero = 0;
    while (leitor.Proxima(linha, inicio)) {
        grade.AcrescentaLinhaArquivo(inicio, static_cast<std::uint32_t>(linha.size()), ++numero);
    }
    const std::string pasta = (fuzz::PastaTemporaria() / "xlsx").string() + "/";
    std::filesystem::create_directories(pasta);
    std::tm agora{};
    agora.tm_year = 124;
    agora.tm_mday = 1;
    ObservadorExportacao observador;
    try {
        ExportaXlsx({AbaParaExportar{&grade, "C100 [3]"}}, pasta, numero % 2 == 0, agora,
                    observador);
    } catch (const ErroExportacao& e) {
        if (e.motivo != kSemLinhasParaExportar) {
            fuzz::Falha(std::string("exportação falhou: ") + e.what());
        }
    }
    std::filesystem::remove_all(pasta);
    return 0;
}
