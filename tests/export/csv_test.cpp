// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/codificacao.h"
#include "export/apoio_exportacao.h"
#include "export/csv.h"

#include <cstdio>
#include <map>

namespace tabulon {
namespace {

namespace fs = std::filesystem;

using Exportacao = teste::PastaDeExportacao;

// Carrega leaves 0000 in tab 0 and C100 in tab 1; only the C100 tab is exported.
TEST_F(Exportacao, UmArquivoPorRegistro) {
    const auto abas = Carrega("|0000|a|\r\n|C100|1|x|\r\n|C100|2|y|\r\n|C100|3|\r\n");
    // With the single-file flag false, ExportaXLS writes one ";"-separated file per tab.
    const auto r = ExportaXLS({{&abas->Grade(1), abas->Aba(1).legenda}}, prefixo, false, quando);
    EXPECT_EQ(abas->Aba(1).legenda, "C100 [3]");
    ASSERT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registro_C100.csv"});
    const ListaTextos linhas = Explode(LeArquivo(prefixo + r.arquivos[0]), "\r\n");
    // A title line, a heading line and three data rows.
    ASSERT_EQ(linhas.size(), 5u);
    EXPECT_EQ(linhas[0], "Registro: C100");
    EXPECT_EQ(linhas[1].substr(0, 12), "#Reg.;1;2;3;");
    EXPECT_EQ(linhas[2].substr(0, 12), "2;C100;1;x;;");
    EXPECT_EQ(linhas[4].substr(0, 10), "4;C100;3;;");
    for (std::size_t i = 1; i < linhas.size(); ++i) {
        // Appending ";" makes the last empty field count. Every line has 500 fields, the full grid
        // width, however few the data fills.
        EXPECT_EQ(Explode(linhas[i] + ";", ";").size(), 500u) << i; // every column of the grid
    }
    // In per-record mode the message lists the files after a blank line, each ending in CRLF.
    EXPECT_EQ(MensagemFimExportacao(r, pasta.string(), false),
              "Fim da exportação. Foram criados na pasta \"" + pasta.string() +
                  "\" os arquivos:\r\n\r\norvane_export_registro_C100.csv\r\n");
}

TEST_F(Exportacao, ArquivoUnico) {
    const auto abas = Carrega("|0000|a|\r\n|C100|1|\r\n|C100|2|\r\n|C100|3|\r\n");
    const auto r = ExportaXLS(
        {{&abas->Grade(0), abas->Aba(0).legenda}, {&abas->Grade(1), abas->Aba(1).legenda}}, prefixo,
        true, quando);
    // The name comes from quando: 2024-01-31 14:05 gives 20240131_1405.
    EXPECT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registros_20240131_1405.csv"});
    EXPECT_EQ(r.caminhoUnico, prefixo + "orvane_export_registros_20240131_1405.csv");
    const ListaTextos linhas = Explode(LeArquivo(r.caminhoUnico), "\r\n");
    // The 0000 block has 3 lines (title, heading, one row) and the C100 block has 5, giving 8.
    ASSERT_EQ(linhas.size(), 8u);
    EXPECT_EQ(linhas[0], "Registro: 0000");
    EXPECT_EQ(linhas[3], "Registro: C100");
    EXPECT_EQ(MensagemFimExportacao(r, pasta.string(), true),
              "Fim da exportação. Foi criado o arquivo \"" + r.caminhoUnico + "\".");
}

TEST_F(Exportacao, BlocosDeGradesComCelulas) {
    struct Caso {
        std::string nome;
        std::vector<std::vector<std::string>> linhas; // row 0 = headings
        std::string legenda;
        std::string bloco;
    };
    // Cells holding ";", quotes or line breaks are quoted with inner quotes doubled, so "z becomes
    // """z". A row whose column 1 is blank or only spaces ends the block. A blank column-1 heading
    // leaves only the title. A caption without " [n]" gives an empty code. UTF-8 goes to
    // Windows-1252, with "?" for characters it lacks, and bytes that are not UTF-8 are kept.
    const std::vector<Caso> casos = {
        {"ponto e vírgula, aspas e quebras de linha entre aspas",
         {{"", "A;1", "B"}, {"1", "x;y", "\"z"}, {"2", "a\"b\"", "c\r\nd"}, {"3", "e\nf", "g"}},
         "C100 [3]",
         "Registro: "
         "C100\r\n#Reg.;\"A;1\";B\r\n1;\"x;y\";\"\"\"z\"\r\n2;\"a\"\"b\"\"\";\"c\r\nd\"\r\n"
         "3;\"e\nf\";g\r\n"},
        {"código com ponto e vírgula",
         {{"", "A"}, {"1", "x"}},
         "A;B [1]",
         "\"Registro: A;B\"\r\n#Reg.;A\r\n1;x\r\n"},
        {"coluna 1 em branco encerra",
         {{"", "A", "B"}, {"1", "x", ""}, {"2", " ", "w"}, {"3", "v", ""}},
         "C100 [3]",
         "Registro: C100\r\n#Reg.;A;B\r\n1;x;\r\n"},
        {"cabeçalho em branco", {{"", "", "B"}, {"1", "x", ""}}, "X [1]", "Registro: X\r\n"},
        {"sem código",
         {{"", "A"}, {"1", "x"}},
         "/dados/sped.txt",
         "Registro: \r\n#Reg.;A\r\n1;x\r\n"},
        {"acentos para Windows-1252",
         {{"", "DESCRIÇÃO"}, {"1", "AÇÚCAR ✓"}, {"2", "A\xC7\xDA"}},
         "0200 [2]",
         "Registro: 0200\r\n#Reg.;DESCRI\xC7\xC3O\r\n1;A\xC7\xDA"
         "CAR ?\r\n2;A\xC7\xDA\r\n"},
    };
    for (const auto& c : casos) {
        // StringGrid takes columns first, then rows; SetCells takes column, then row.
        StringGrid g(static_cast<int>(c.linhas[0].size()), static_cast<int>(c.linhas.size()));
        for (std::size_t r = 0; r < c.linhas.size(); ++r) {
            for (std::size_t col = 0; col < c.linhas[r].size(); ++col) {
                g.SetCells(static_cast<int>(col), static_cast<int>(r), c.linhas[r][col]);
            }
        }
        std::string bloco;
        AcrescentaBloco(g, CodigoParaExportacao(c.legenda), bloco);
        EXPECT_EQ(bloco, c.bloco) << c.nome;
    }
}

TEST_F(Exportacao, NomesDeArquivo) {
    // Without the space before "[", no code is recognised.
    EXPECT_EQ(CodigoParaExportacao("C100 [12]"), "C100");
    EXPECT_EQ(CodigoParaExportacao("C100[12]"), "");
    EXPECT_EQ(NomeExportacaoRegistro(""), "orvane_export_registro_.csv");
    // A code from the data cannot lead the file out of the chosen folder.
    EXPECT_EQ(NomeExportacaoRegistro("../../x"), "orvane_export_registro_.._.._x.csv");
    // The Windows-1252 byte C7 is written into the name as the UTF-8 "Ç".
    EXPECT_EQ(NomeExportacaoRegistro("A\xC7"), "orvane_export_registro_AÇ.csv");
}

// A grid of one data row under the heading "A".
StringGrid UmaLinha() {
    // Three columns by two rows; column 2 stays empty.
    StringGrid g(3, 2);
    g.SetCells(1, 0, "A");
    g.SetCells(0, 1, "1");
    g.SetCells(1, 1, "x");
    return g;
}

TEST_F(Exportacao, FalhaNomeiaOArquivoEListaOsAnteriores) {
    const StringGrid g = UmaLinha();
    // 300 bytes exceed the name length limit of common file systems.
    const std::string longo(300, 'B'); // a file name longer than the system takes
    try {
        // The third tab follows the failing one; the checks below show nothing is written for it.
        ExportaXLS({{&g, "A [1]"}, {&g, longo + " [1]"}, {&g, "C [1]"}}, prefixo, false, quando);
        FAIL();
    } catch (const ErroExportacao& e) {
        const std::string texto = e.what();
        EXPECT_NE(texto.find("orvane_export_registro_" + longo + ".csv"), std::string::npos);
        EXPECT_NE(texto.find("nome de arquivo longo demais"), std::string::npos);
        EXPECT_NE(texto.find("Arquivos criados antes da falha:\r\n\r\n"
                             "orvane_export_registro_A.csv\r\n"),
                  std::string::npos);
        // e.arquivos lists only the files completed before the failure.
        EXPECT_EQ(e.arquivos, std::vector<std::string>{"orvane_export_registro_A.csv"});
    }
    // No partial file of the failed tab or of later tabs remains, not even a hidden temporary one.
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"orvane_export_registro_A.csv"});
}

TEST_F(Exportacao, NenhumArquivoESubstituido) {
    const StringGrid g = UmaLinha();
    // A folder holding C's name forces the numbered name _2.
    fs::create_directory(pasta / "orvane_export_registro_C.csv");
    GravaArquivoAtomico(prefixo + "orvane_export_registro_A_B.csv", "anterior");
    // "A/B" maps to A_B, as does "A_B". The existing file pushes them to _2 and _3.
    const auto r =
        ExportaXLS({{&g, "A/B [1]"}, {&g, "A_B [1]"}, {&g, "C [1]"}}, prefixo, false, quando);
    EXPECT_EQ(r.arquivos, (std::vector<std::string>{"orvane_export_registro_A_B_2.csv",
                                                    "orvane_export_registro_A_B_3.csv",
                                                    "orvane_export_registro_C_2.csv"}));
    // The earlier file's contents stay as they were.
    EXPECT_EQ(LeArquivo(prefixo + "orvane_export_registro_A_B.csv"), "anterior");
    // Two single-file exports in the same minute.
    const auto primeira = ExportaXLS({{&g, "A [1]"}}, prefixo, true, quando);
    // The same quando repeats the timestamp name, so the second export gets the suffix _2.
    const auto segunda = ExportaXLS({{&g, "A [1]"}}, prefixo, true, quando);
    EXPECT_EQ(primeira.arquivos,
              std::vector<std::string>{"orvane_export_registros_20240131_1405.csv"});
    EXPECT_EQ(segunda.arquivos,
              std::vector<std::string>{"orvane_export_registros_20240131_1405_2.csv"});
    EXPECT_EQ(segunda.caminhoUnico, prefixo + "orvane_export_registros_20240131_1405_2.csv");
}

TEST_F(Exportacao, SemLinhasDeDadosNadaEGravado) {
    StringGrid vazia(3, 2);
    vazia.SetCells(1, 0, "A");
    // Both modes must refuse before creating anything.
    for (const bool unico : {false, true}) {
        try {
            ExportaXLS({{&vazia, "A [0]"}}, prefixo, unico, quando);
            FAIL();
        } catch (const ErroExportacao& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Não há linhas para exportar nos registros escolhidos. Nenhum arquivo foi "
                      "criado.");
        }
        // An empty tab list is refused too.
        EXPECT_THROW(ExportaXLS({}, prefixo, unico, quando), ErroExportacao);
    }
    EXPECT_TRUE(Arquivos().empty());
}

TEST_F(Exportacao, PastaDeDestino) {
    // Creates the missing levels of the path.
    PreparaPastaExportacao(prefixo + "nova/sub");
    EXPECT_TRUE(fs::is_directory(pasta / "nova" / "sub"));
    // An existing folder is accepted without error.
    PreparaPastaExportacao(prefixo + "nova/sub"); // already there
    GravaArquivoAtomico(prefixo + "ro", "um arquivo, não uma pasta");
    try {
        // A path through an existing file is refused with ErroArquivo, naming the path.
        PreparaPastaExportacao(prefixo + "ro/sub");
        FAIL();
    } catch (const ErroArquivo& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível criar a pasta \"" + prefixo +
                                             "ro/sub\": há um arquivo com esse nome no caminho.");
    }
}

// Every exported file, parsed by Python's csv module (";" separator, Windows-1252), gives back
// exactly the fields of the source lines.
class IdaEVolta : public teste::PastaDeExportacao {
protected:
    // The rows of each CSV file as the reader sees them, each field in Windows-1252 bytes.
    std::vector<std::vector<std::vector<std::string>>>
    LeCsvs(const std::vector<std::string>& arquivos) {
        const std::string script = prefixo + "le.py";
        // Reading as cp1252 with surrogateescape maps any byte, including those cp1252 leaves
        // undefined, back to the same byte in the hex output.
        GravaArquivoAtomico(script, R"(import csv, sys
for nome in sys.argv[1:]:
    print("=")
    with open(nome, encoding="cp1252", errors="surrogateescape", newline="") as f:
        for linha in csv.reader(f, delimiter=";"):
            print(" ".join("x" + c.encode("cp1252", "surrogateescape").hex() for c in linha))
)");
        // Double quotes: understood by the shell and by the Windows command interpreter alike.
        std::string comando = "python3 \"" + script + "\"";
        for (const auto& a : arquivos) {
            comando += " \"" + a + "\"";
        }
        // Standard error is not merged here; only the exit status checked below reports a Python
        // failure.
        std::FILE* saida = ::popen(comando.c_str(), "r");
        std::string texto;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, saida)) > 0) {
            texto.append(buffer, n);
        }
        EXPECT_EQ(::pclose(saida), 0) << comando;
        std::vector<std::vector<std::vector<std::string>>> lidos;
        for (const std::string& linha : Explode(texto, "\n")) {
            // Each "=" opens the rows of the next file, in argument order.
            if (linha == "=") {
                lidos.emplace_back();
                continue;
            }
            std::vector<std::string> campos;
            for (const std::string& hex : Explode(linha, " ")) {
                std::string bytes;
                // Skips the "x" prefix; a lone "x" gives an empty field.
                for (std::size_t i = 1; i + 1 < hex.size(); i += 2) {
                    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
                }
                campos.push_back(bytes);
            }
            lidos.back().push_back(campos);
        }
        return lidos;
    }

    // Whether the "python3" command runs here.
    static bool TemPython() {
        // Requiring the printed "42" proves an interpreter really ran, not just that a shell
        // started.
        std::FILE* saida = ::popen("python3 -c \"print(6 * 7)\"", "r");
        if (saida == nullptr) {
            return false;
        }
        char buffer[64] = {};
        const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, saida);
        return ::pclose(saida) == 0 && std::string(buffer, n).starts_with("42");
    }
};

// Both export modes are read back, and every source field must sit in its column, unchanged, as
// Windows-1252 bytes.
TEST_F(IdaEVolta, CadaCampoVoltaComoEstava) {
#ifdef _WIN32
    // On Linux python3 is a build dependency and must run; a Windows machine may have none.
    if (!TemPython()) {
        GTEST_SKIP() << "python3 não pode ser executado aqui: o leitor de CSV independente falta";
    }
#endif
    // Latin-1 and UTF-8 lines, separators and quotes inside values, empty fields.
    const std::vector<std::string> linhas = {
        "|0000|017|EMPRESA A\xC7\xDA"
        "CAR|",
        "|0150|00123|KM: 167; LOTE: 05|\"ASPAS NO INÍCIO|MEIO \"X\" FIM||;|",
        "|0150|00124|\"\"|\"|a;\"b\";c|",
        "|C100|0|1|35240112345678000195550010000001231000001234|1234,56|",
    };
    std::string sped;
    for (const auto& l : linhas) {
        sped += l + "\r\n";
    }
    // The three codes load into tabs 0 to 2 in order: 0000, 0150 and C100.
    const auto abas = Carrega(sped);
    std::vector<AbaParaExportar> todas;
    for (int i = 0; i < 3; ++i) {
        todas.push_back({&abas->Grade(i), abas->Aba(i).legenda});
    }
    const auto porRegistro = ExportaXLS(todas, prefixo, false, quando);
    // Both modes write into the same folder from the same tabs; their names differ, so both files
    // coexist.
    const auto unico = ExportaXLS(todas, prefixo, true, quando);

    // The source fields as Windows-1252 bytes, by record code.
    std::map<std::string, std::vector<std::vector<std::string>>> fonte;
    for (const auto& l : linhas) {
        // A valid UTF-8 line, such as the one with "INÍCIO", is converted as the export converts
        // it. The Latin-1 line is kept as it is.
        const std::string linha = EhUtf8Valido(l) ? Utf8ParaCp1252(l) : l;
        ListaTextos campos = Explode(linha, "|");
        // Drops the empty piece before the first "|". The one after the last "|" stays and matches
        // an empty cell.
        campos.erase(campos.begin());
        fonte[campos[0]].push_back(campos);
    }
    std::vector<std::string> arquivos = porRegistro.arquivos;
    arquivos.push_back(unico.arquivos[0]);
    std::vector<std::string> caminhos;
    for (const std::string& arquivo : arquivos) {
        caminhos.push_back(prefixo + arquivo);
    }
    const auto lidos = LeCsvs(caminhos);
    ASSERT_EQ(lidos.size(), arquivos.size());
    std::size_t conferidas = 0;
    for (std::size_t a = 0; a < arquivos.size(); ++a) {
        const std::string& arquivo = arquivos[a];
        const auto& lidas = lidos[a];
        std::string codigo;
        std::size_t n = 0;
        for (const auto& campos : lidas) {
            ASSERT_FALSE(campos.empty());
            // A title row sets the current code and restarts its row index, since the single file
            // holds several blocks.
            if (campos[0].starts_with("Registro: ")) {
                codigo = campos[0].substr(10);
                n = 0;
                continue;
            }
            if (campos[0] == "#Reg.") {
                continue;
            }
            // Each code's source lines are consumed in file order.
            ASSERT_LT(n, fonte[codigo].size()) << arquivo;
            const auto& esperado = fonte[codigo][n++];
            // Column 0 is the row number and 499 cells follow.
            ASSERT_EQ(campos.size(), 500u) << arquivo;
            for (std::size_t c = 0; c < 499; ++c) {
                // Cells beyond the source's fields must be empty.
                EXPECT_EQ(campos[c + 1], c < esperado.size() ? esperado[c] : std::string())
                    << arquivo << " " << codigo << " campo " << c + 1;
            }
            ++conferidas;
        }
    }
    // Each source line is checked twice: once in its per-record file and once in the single file.
    EXPECT_EQ(conferidas, 2 * linhas.size());
}

} // namespace
} // namespace tabulon
