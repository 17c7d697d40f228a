// SPDX-License-Identifier: GPL-3.0-or-later
// The standard CSV read back by tools that know nothing of Tabulon: Python's csv module (strict,
// UTF-8) and Miller (`mlr --icsv`, skipped where it is not installed).
#include "base/codificacao.h"
#include "export/apoio_exportacao.h"

#include <charconv>
#include <map>

namespace tabulon {
namespace {

#ifndef _WIN32 // the readers run on the build machine only

using teste::LinhaSped;
using teste::SpedCarregado;

// The full SPED Fiscal sample that both tests read. TABULON_DADOS_TESTE must be defined as a macro
// when compiling, naming the test data folder.
const std::string kCompleto = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_completo_v018.txt";

// A fixture that adds a reader using Python's csv module in strict mode and UTF-8 to the private
// folder of PastaDeExportacao.
class CsvPadrao : public teste::PastaDeExportacao {
protected:
    // The rows of each CSV file as Python's csv module reads them (UTF-8, strict), fields in
    // UTF-8; one Python run for all.
    std::vector<std::vector<std::vector<std::string>>>
    LeComPython(const std::vector<std::string>& arquivos) {
        const std::string script = prefixo + "le.py";
        // The script prints "=" before each file, then one line per row. Each field becomes "x"
        // followed by its UTF-8 bytes in hex, so fields with spaces, quotes or line breaks survive
        // the pipe and the split at spaces below. The assert stops the run if a row's width
        // differs from the first row's.
        GravaArquivoAtomico(script, R"(import csv, sys
for nome in sys.argv[1:]:
    print("=")
    with open(nome, encoding="utf-8", newline="") as f:
        linhas = list(csv.reader(f, strict=True))
    for linha in linhas:
        assert len(linha) == len(linhas[0]), linha
        print(" ".join("x" + c.encode("utf-8").hex() for c in linha))
)");
        std::string comando = "python3 '" + script + "'";
        for (const std::string& a : arquivos) {
            comando += " '" + a + "'";
        }
        int status = 0;
        const std::string texto = teste::SaidaDoComando(comando, status);
        // A nonzero status fails the test but still parses whatever was printed. Causes include a
        // missing python3, a strict-mode parse error or a ragged row. The output is attached
        // because it carries Python's error.
        EXPECT_EQ(status, 0) << texto;
        std::vector<std::vector<std::vector<std::string>>> lidos;
        // Each "=" opens the row list of the next file, in argument order. Empty lines, and lines
        // before the first "=", are dropped.
        for (const std::string& linha : Explode(texto, "\n")) {
            if (linha == "=") {
                lidos.emplace_back();
                continue;
            }
            if (linha.empty() || lidos.empty()) {
                continue;
            }
            std::vector<std::string> campos;
            for (const std::string& hex : Explode(linha, " ")) {
                std::string bytes;
                // Decoding starts at index 1 to skip the "x". For example, "x4331" gives "C1", and
                // a lone "x" gives an empty field. The prefix keeps an empty field as a token of
                // its own.
                for (std::size_t i = 1; i + 1 < hex.size(); i += 2) {
                    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
                }
                campos.push_back(bytes);
            }
            lidos.back().push_back(std::move(campos));
        }
        return lidos;
    }
};

// A SPED decimal comma is turned into a point, so "1234,56" gives 1234.56. Text that from_chars
// cannot parse leaves 0.
double Valor(const std::string& texto) {
    std::string numero = texto;
    std::replace(numero.begin(), numero.end(), ',', '.');
    double v = 0;
    std::from_chars(numero.data(), numero.data() + numero.size(), v);
    return v;
}

// Every field of every line in the sample must come back from the standard CSV as in the file,
// apart from the date and decimal formats checked below.
TEST_F(CsvPadrao, PythonLeCadaCampoComoOArquivoTem) {
    const SpedCarregado sped(kCompleto);
    ObservadorExportacao observador;
    const auto r =
        Exporta(sped.Abas(), prefixo, sped.Opcoes(FormatoExportacao::CsvPadrao), observador);
    // The file's lines, by record, as the CSV should give them back.
    std::map<std::string, std::vector<LinhaSped>> fonte;
    // Groups the source lines by record code, keeping file order within each code.
    for (const LinhaSped& l : teste::LinhasSped(kCompleto)) {
        fonte[l.campos[0]].push_back(l);
    }
    // One CSV per distinct record code.
    ASSERT_EQ(r.arquivos.size(), fonte.size());
    // The total number of source fields, which the comparison loop below must reach.
    std::size_t campos = 0;
    for (const auto& [codigo, linhas] : fonte) {
        for (const LinhaSped& l : linhas) {
            campos += l.campos.size();
        }
    }
    std::vector<std::string> caminhos;
    for (const std::string& arquivo : r.arquivos) {
        caminhos.push_back(prefixo + arquivo);
    }
    const auto lidos = LeComPython(caminhos);
    ASSERT_EQ(lidos.size(), r.arquivos.size());
    std::size_t conferidos = 0;
    for (std::size_t a = 0; a < r.arquivos.size(); ++a) {
        const std::string& arquivo = r.arquivos[a];
        const auto& linhas = lidos[a];
        ASSERT_GE(linhas.size(), 2u) << arquivo;
        const std::vector<std::string>& cabecalho = linhas[0];
        EXPECT_EQ(cabecalho[0], "linha");
        EXPECT_EQ(cabecalho[1], "REG");
        // Column 1 of the first data row holds the record code, since column 0 is "linha". That
        // code picks the expected lines, which assumes each file holds one code.
        const std::vector<LinhaSped>& esperadas = fonte.at(linhas[1][1]);
        ASSERT_EQ(linhas.size() - 1, esperadas.size()) << arquivo;
        for (std::size_t i = 1; i < linhas.size(); ++i) {
            const LinhaSped& e = esperadas[i - 1];
            // Column 0 carries the line's number in the SPED file, counted from 1.
            EXPECT_EQ(linhas[i][0], std::to_string(e.numero));
            for (std::size_t c = 0; c < e.campos.size(); ++c) {
                const std::string& nome = cabecalho[c + 1];
                const std::string& lido = linhas[i][c + 1];
                // Source fields that are not valid UTF-8 are taken as Windows-1252 and converted,
                // because the CSV is read as UTF-8.
                const std::string bruto =
                    EhUtf8Valido(e.campos[c]) ? e.campos[c] : Cp1252ParaUtf8(e.campos[c]);
                // A DT_ field of 8 characters written as 10 is a ddmmyyyy date turned to ISO, so
                // "31012024" becomes "2024-01-31".
                if (nome.starts_with("DT_") && bruto.size() == 8 && lido.size() == 10) {
                    EXPECT_EQ(lido, bruto.substr(4, 4) + "-" + bruto.substr(2, 2) + "-" +
                                        bruto.substr(0, 2));
                } else if (bruto.find(',') != std::string::npos &&
                           lido.find('.') != std::string::npos) {
                    std::string ponto = bruto;
                    std::replace(ponto.begin(), ponto.end(), ',', '.');
                    EXPECT_EQ(lido, ponto) << nome;
                } else {
                    EXPECT_EQ(lido, bruto) << arquivo << " " << nome;
                }
                ++conferidos;
            }
        }
    }
    // Proves no field was skipped by a short row or an early break.
    EXPECT_EQ(conferidos, campos); // every field of every line
}

TEST_F(CsvPadrao, MillerSomaEVirgulasEAspas) {
    int status = 0;
    // The exit status of "mlr --version" tells whether Miller is installed.
    teste::SaidaDoComando("mlr --version", status);
    if (status != 0) {
        GTEST_SKIP() << "mlr (pacote miller) não está instalado";
    }
    const SpedCarregado sped(kCompleto);
    ObservadorExportacao observador;
    const auto r = Exporta(sped.Abas({"C100"}), prefixo, sped.Opcoes(FormatoExportacao::CsvPadrao),
                           observador);
    double soma = 0;
    // The expected total is computed from the file itself. campos[11] is the twelfth field
    // counting REG, VL_DOC in the C100 layout, and short lines add 0.
    for (const LinhaSped& l : teste::LinhasSped(kCompleto)) {
        if (l.campos[0] == "C100") {
            soma += l.campos.size() > 11 ? Valor(l.campos[11]) : 0;
        }
    }
    // stats1 finds the column by its header name, so the export must use layout names. --ofmt
    // rounds to two decimals, as snprintf does below.
    const std::string json =
        teste::SaidaDoComando("mlr --icsv --ojson --ofmt '%.2lf' stats1 -a sum -f VL_DOC '" +
                                  prefixo + r.arquivos[0] + "'",
                              status);
    ASSERT_EQ(status, 0) << json;
    char esperado[128];
    // Matches Miller's JSON output; a sum of 1234.56 gives "VL_DOC_sum": 1234.56.
    std::snprintf(esperado, sizeof esperado, "\"VL_DOC_sum\": %.2f", soma);
    EXPECT_NE(json.find(esperado), std::string::npos) << json;

    // Separators, quotes and line breaks inside values, and a header with a comma.
    const StringGrid tabela =
        GradeDeTabela({"a,b", "texto"}, {{"1,5", "diz \"oi\""}, {"x", "duas\nlinhas"}});
    // A grid without a SPED layout. The fragments below expect the headings replaced by campo_1
    // and campo_2, and a linha column numbering the rows.
    const auto t = Exporta(
        {{&tabela, "T [2]"}}, prefixo,
        [] {
            // Only the format is set: there are no layout columns and no parent links.
            OpcoesExportacao o;
            o.formato = FormatoExportacao::CsvPadrao;
            return o;
        }(),
        observador);
    const std::string lido =
        teste::SaidaDoComando("mlr --icsv --ojson cat '" + prefixo + t.arquivos[0] + "'", status);
    ASSERT_EQ(status, 0) << lido;
    // JSON escapes an embedded quote as \" and a line break as \n. Finding these fragments shows
    // Miller read each value whole.
    for (const char* trecho : {"\"campo_1\": \"1,5\"", "\"campo_2\": \"diz \\\"oi\\\"\"",
                               "\"campo_2\": \"duas\\nlinhas\"", "\"linha\": 2"}) {
        EXPECT_NE(lido.find(trecho), std::string::npos) << trecho << "\n" << lido;
    }
}

#endif

} // namespace
} // namespace tabulon
