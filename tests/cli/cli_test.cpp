// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "export/xlsx.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

TEST(Cli, VersaoEAjuda) {
    const Resultado versao = Roda({"--version"});
    EXPECT_EQ(versao.codigo, kSucesso);
    // The exact version line, sent to stdout with nothing on stderr.
    EXPECT_EQ(versao.saida, "Tabulon v1.0.11\n");
    EXPECT_EQ(versao.erros, "");

    const Resultado ajuda = Roda({"--help"});
    EXPECT_EQ(ajuda.codigo, kSucesso);
    EXPECT_NE(ajuda.saida.find("--version"), std::string::npos);
    EXPECT_EQ(ajuda.erros, "");
}

TEST(Cli, ArgumentosInvalidosSaoUsoIncorreto) {
    // No arguments, an unknown long option, an unknown command, an extra word after --version, and
    // an unknown short option all exit with 2.
    const std::vector<std::vector<std::string>> casos = {
        {}, {"--nada"}, {"fazer"}, {"--version", "x"}, {"-x"}};
    for (const auto& argumentos : casos) {
        const Resultado r = Roda(argumentos);
        EXPECT_EQ(r.codigo, kUsoIncorreto) << (argumentos.empty() ? "" : argumentos[0]);
        EXPECT_EQ(r.saida, "");
        EXPECT_NE(r.erros.find("tabulon-cli --help"), std::string::npos) << r.erros;
    }
    // An unknown option is named in quotes in the message.
    EXPECT_NE(Roda({"--nada"}).erros.find("Argumento desconhecido: \"--nada\""), std::string::npos);
}

class CliTraduzir : public ::testing::Test {
protected:
    // Each rules file takes the test's own name, so tests running in parallel never write to the
    // same file.
    void SetUp() override {
        // One file per test: CTest runs the tests of this suite side by side.
        caminho = (std::filesystem::temp_directory_path() /
                   (std::string("tabulon_cli_regras_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".aud"))
                      .string();
    }
    void TearDown() override { std::filesystem::remove(caminho); }
    std::string caminho;
};

TEST_F(CliTraduzir, UmaFrasePorAcao) {
    // Two rule lines with an empty line between them. The output has one phrase per rule, so the
    // empty line adds nothing.
    GravaArquivoAtomico(caminho,
                        "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-"
                        "1;-1;-1;0;0;0;0;2;;\r\n\r\n0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;;0;"
                        "-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;0;0;0;0;2;;\r\n");
    const Resultado r = Roda({"traduzir", caminho});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, "[(se \"Coluna 1\" for igual a \"9999\")] então [(Escrever o total de "
                       "linhas do arquivo na \"Coluna 2\")] - Resultados de operações com 2 "
                       "decimais.\n[] então [(Copiar o conteúdo da coluna na \"Coluna 1\")] - "
                       "Resultados de operações com 2 decimais.\n");
    EXPECT_EQ(r.erros, "");
}

TEST_F(CliTraduzir, LinhaQueNaoEAcao) {
    GravaArquivoAtomico(caminho, "isto não é uma ação\r\n0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;"
                                 "-1;;2;-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;0;0;0;0;;\r\n");
    const Resultado r = Roda({"traduzir", caminho});
    // One bad line makes the exit code 1, yet the valid line after it is still translated and
    // printed.
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida, "[] então [(Apagar o conteúdo na \"Coluna 1\")]\n");
    // The message of the window and of "ajustar", naming the file line.
    EXPECT_NE(r.erros.find("Arquivo de ajustes \"" + caminho + "\", linha 1: não é uma ação."),
              std::string::npos)
        << r.erros;
}

TEST_F(CliTraduzir, ArquivoAusenteOuArgumentosErrados) {
    const Resultado ausente = Roda({"traduzir", "/nao/existe.aud"});
    EXPECT_EQ(ausente.codigo, kFalha);
    EXPECT_NE(ausente.erros.find("Não foi possível ler o arquivo \"/nao/existe.aud\""),
              std::string::npos);
    EXPECT_EQ(Roda({"traduzir"}).codigo, kUsoIncorreto);
    // No file or two files are usage errors; only a file that cannot be read gives 1.
    EXPECT_EQ(Roda({"traduzir", "a.aud", "b.aud"}).codigo, kUsoIncorreto);
}

class CliAjustar : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps this fixture's folder apart from other test processes.
        pasta =
            std::filesystem::temp_directory_path() / ("tabulon_cli_" + std::to_string(::getpid()));
        std::filesystem::remove_all(pasta);
        std::filesystem::create_directories(pasta);
        regras = (pasta / "totais.aud").string();
        // The same rule that the translation test shows as: when "Coluna 1" is 9999, write the
        // total line count into "Coluna 2".
        GravaArquivoAtomico(regras, "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-"
                                    "1;;;;;;1;-1;-1;-1;-1;0;0;0;0;2;;\r\n");
        dados = (pasta / "sped.txt").string();
        // Three lines whose 9999 record holds 0, so adjusting should turn it into 3.
        GravaArquivoAtomico(dados, "|0000|x|\r\n|C100|y|\r\n|9999|0|\r\n");
    }
    void TearDown() override { std::filesystem::remove_all(pasta); }
    std::filesystem::path pasta;
    std::string regras;
    std::string dados;
};

TEST_F(CliAjustar, AjustaComoProcessar) {
    for (const auto& argumentos :
         {std::vector<std::string>{"ajustar", "--sped", "-r", regras, dados},
          std::vector<std::string>{"ajustar", "-r", regras, "-d", "|", "-c", "1", "-i", dados}}) {
        const Resultado r = Roda(argumentos);
        EXPECT_EQ(r.codigo, kSucesso) << r.erros;
        // Only the 9999 line matches the rule, and it is the one line that changes.
        EXPECT_EQ(r.saida, dados + ": 3 linhas, 1 atendem às ações, 1 linhas alteradas -> " +
                               (pasta / "acertado_sped.txt").string() + "\n");
        EXPECT_EQ(LeArquivo((pasta / "acertado_sped.txt").string()),
                  "|0000|x|\r\n|C100|y|\r\n|9999|3|\r\n");
    }
}

TEST_F(CliAjustar, SugeridasSemArquivoDeAjustes) {
    // A closing block whose counts are all right: 9999 counts 11 lines and 9990 counts 9.
    const std::string certo = "|0000|x|\r\n|0990|2|\r\n|9001|0|\r\n|9900|0000|1|\r\n"
                              "|9900|0990|1|\r\n|9900|9001|1|\r\n|9900|9900|6|\r\n"
                              "|9900|9990|1|\r\n|9900|9999|1|\r\n|9990|9|\r\n|9999|11|\r\n";
    // Bytes after the 9999 record, taken as a digital signature. The explicit length of 8 keeps
    // the embedded NUL.
    const std::string assinatura("\x30\x82\x01\r\n\xA0\x00\x1A", 8);
    const std::string saida = (pasta / "acertado_sped.txt").string();
    // Right totals: no line changes, and the signed file comes out byte for byte.
    GravaArquivoAtomico(dados, certo + assinatura);
    Resultado r = Roda({"ajustar", "--sped", "--sugeridas", dados});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(LeArquivo(saida), certo + assinatura);
    EXPECT_NE(r.saida.find("11 linhas, 9 atendem às ações, 0 linhas alteradas"), std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("assinatura digital após o registro 9999 (8 bytes) foi mantida"),
              std::string::npos)
        << r.saida;
    // 9990, the 9900 of 9990 and the 9900 of 9999 wrong: they come out right, unsigned.
    std::string errado = certo;
    // Three counts made wrong, each replaced with text of the same length: 9990's own total, and
    // the 9900 totals for 9990 and 9999.
    errado.replace(errado.find("|9990|9|"), 8, "|9990|8|");
    errado.replace(errado.find("|9900|9990|1|"), 13, "|9900|9990|0|");
    errado.replace(errado.find("|9900|9999|1|"), 13, "|9900|9999|3|");
    GravaArquivoAtomico(dados, errado + assinatura);
    r = Roda({"ajustar", "--sped", "--sugeridas", dados});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    // Once lines change, the output is the corrected text with the signature dropped, and the
    // summary says it must be signed again.
    EXPECT_EQ(LeArquivo(saida), certo);
    EXPECT_NE(r.saida.find("3 linhas alteradas"), std::string::npos) << r.saida;
    EXPECT_NE(r.saida.find("precisa ser assinado novamente"), std::string::npos) << r.saida;
    // Rules from one place only.
    EXPECT_EQ(Roda({"ajustar", "--sped", "--sugeridas", "-r", regras, dados}).codigo,
              kUsoIncorreto);
}

TEST_F(CliAjustar, ArgumentosErradosEArquivoQueFalha) {
    // Each of these is a usage error. The 501 is just past the allowed range of 0 to 500, and a
    // missing rules file counts as wrong arguments.
    const std::vector<std::vector<std::string>> errados = {
        {"ajustar", "--sped", dados},                 // no rules
        {"ajustar", "--sped", "-r", regras},          // no files
        {"ajustar", "-r", regras, dados},             // no delimiter
        {"ajustar", "-r", regras, "-d", "||", dados}, // delimiter of two characters
        {"ajustar", "--sped", "-c", "501", "-r", regras, dados},
        {"ajustar", "--sped", "-x", "-r", regras, dados},
        {"ajustar", "--sped", "-r", (pasta / "nao.aud").string(), dados},
        {"ajustar", "--sped", "-r"},
    };
    for (const auto& argumentos : errados) {
        const Resultado r = Roda(argumentos);
        EXPECT_EQ(r.codigo, kUsoIncorreto) << argumentos.back();
        EXPECT_FALSE(r.erros.empty());
    }
    // A data file that cannot be read is told; exit 2.
    const Resultado r = Roda({"ajustar", "--sped", "-r", regras, (pasta / "nao.txt").string()});
    EXPECT_EQ(r.codigo, kUsoIncorreto);
    EXPECT_NE(r.erros.find("Não foi possível ler o arquivo"), std::string::npos);
}

TEST_F(CliAjustar, EntradasRuinsApontadasEAsOutrasSeguem) {
    const std::string ausente = (pasta / "ausente.txt").string();
    const std::string subpasta = (pasta / "sub").string();
    std::filesystem::create_directories(subpasta);
    // Bad inputs are each reported on stderr while the good file between them is still adjusted,
    // and the exit code stays 2.
    const Resultado r = Roda({"ajustar", "--sped", "-r", regras, ausente, dados, subpasta});
    EXPECT_EQ(r.codigo, kUsoIncorreto);
    EXPECT_EQ(r.saida, dados + ": 3 linhas, 1 atendem às ações, 1 linhas alteradas -> " +
                           (pasta / "acertado_sped.txt").string() + "\n");
    EXPECT_EQ(r.erros, "Não foi possível ler o arquivo \"" + ausente +
                           "\": arquivo ou pasta não encontrado.\n"
                           "Não foi possível ler o arquivo \"" +
                           subpasta + "\": é uma pasta, não um arquivo.\n");
    // The good file between them was adjusted.
    EXPECT_TRUE(std::filesystem::exists(pasta / "acertado_sped.txt"));
    std::filesystem::remove(pasta / "acertado_sped.txt");

    // For exportar, a folder given as input exits with 1, not 2, and the output folder is never
    // created.
    const Resultado e = Roda({"exportar", "--sped", "-o", (pasta / "csv").string(), subpasta});
    EXPECT_EQ(e.codigo, kFalha);
    EXPECT_NE(e.erros.find("é uma pasta"), std::string::npos) << e.erros;
    EXPECT_FALSE(std::filesystem::exists(pasta / "csv"));
}

TEST_F(CliAjustar, BarraDeProgressoApagadaAntesDoResultado) {
    // On a terminal, stdout and stderr share the screen: one stream stands for both.
    std::ostringstream tela;
    // The final `true` turns the progress bar on. With one stream for both outputs, their order on
    // screen can be checked.
    const int codigo = Executa({"ajustar", "--sped", "-r", regras, dados}, tela, tela, true);
    EXPECT_EQ(codigo, kSucesso);
    const std::string texto = tela.str();
    const std::size_t resultado = texto.find(dados + ": 3 linhas");
    ASSERT_NE(resultado, std::string::npos) << texto;
    // rfind finds the bar's last drawing, the one at 100%.
    const std::size_t barra = texto.rfind("] 100% sped.txt");
    ASSERT_NE(barra, std::string::npos) << texto;
    EXPECT_LT(barra, resultado);
    // Between the bar and the result line: a carriage return, blanks over the whole bar, and a
    // carriage return again.
    const std::size_t inicioBarra = texto.rfind('\r', barra);
    // The width is the text between the CR that starts the last bar and the CR that follows it.
    // For example, a bar drawn as 30 characters is followed by "\r", 30 blanks and "\r", and then
    // the result line.
    const std::size_t larguraBarra = texto.find('\r', barra) - inicioBarra - 1;
    EXPECT_EQ(texto.substr(inicioBarra + 1 + larguraBarra),
              "\r" + std::string(larguraBarra, ' ') + "\r" + texto.substr(resultado));
}

TEST_F(CliAjustar, ExportaUmCsvPorRegistro) {
    const std::string saida = (pasta / "csv").string();
    const Resultado r = Roda({"exportar", "--sped", "-o", saida, dados});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    // One CSV per record type, listed in the order the types first appear in the file: 0000, C100,
    // 9999.
    EXPECT_EQ(r.saida, saida + "/orvane_export_registro_0000.csv\n" + saida +
                           "/orvane_export_registro_C100.csv\n" + saida +
                           "/orvane_export_registro_9999.csv\n");
    const std::string c100 = LeArquivo(saida + "/orvane_export_registro_C100.csv");
    // The 22 characters are the title line and the first header cell of the table.
    EXPECT_EQ(c100.substr(0, 22), "Registro: C100\r\n#Reg.;");
    // The row starts with 2, the line number of the C100 record in the file.
    EXPECT_NE(c100.find("\r\n2;C100;y;;"), std::string::npos);

    const Resultado so =
        Roda({"exportar", "--sped", "--registros", "9999,0000", "--unico", "-o", saida, dados});
    EXPECT_EQ(so.codigo, kSucesso) << so.erros;
    const std::string unico = LeArquivo(so.saida.substr(0, so.saida.size() - 1));
    EXPECT_EQ(unico.substr(0, 16), "Registro: 0000\r\n");
    EXPECT_NE(unico.find("Registro: 9999"), std::string::npos);
    EXPECT_EQ(unico.find("Registro: C100"), std::string::npos);

    // Asking only for a type the file lacks is a failure, 1. A missing -o or a missing --sped is a
    // usage error, 2.
    EXPECT_EQ(Roda({"exportar", "--sped", "--registros", "D100", "-o", saida, dados}).codigo,
              kFalha);
    EXPECT_EQ(Roda({"exportar", "--sped", dados}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"exportar", "-o", saida, dados}).codigo, kUsoIncorreto);
}

TEST_F(CliAjustar, ExportaPlanilhasSemSubstituirEComAPastaQueFalhou) {
    const std::string saida = (pasta / "xlsx").string();
    const Resultado r = Roda(
        {"exportar", "--sped", "--formato", "xlsx", "--registros", "C100", "-o", saida, dados});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(r.saida, saida + "/orvane_export_registro_C100.xlsx\n");
    // An xlsx workbook is a ZIP archive, so it starts with "PK".
    EXPECT_EQ(LeArquivo(saida + "/orvane_export_registro_C100.xlsx").substr(0, 2), "PK");
    // Again: the first workbook stays, the new one gets its own name.
    const Resultado de_novo = Roda(
        {"exportar", "--sped", "--formato", "xlsx", "--registros", "C100", "-o", saida, dados});
    // Running again does not replace the workbook: the new one gets the suffix "_2".
    EXPECT_EQ(de_novo.saida, saida + "/orvane_export_registro_C100_2.xlsx\n");

    // Only the formats the command knows are accepted; "ods" is a usage error.
    EXPECT_EQ(Roda({"exportar", "--sped", "--formato", "ods", "-o", saida, dados}).codigo,
              kUsoIncorreto);

    // A folder that cannot be made: the reason, not "not found".
    GravaArquivoAtomico((pasta / "ro").string(), "um arquivo");
    const std::string sub = (pasta / "ro" / "sub").string();
    const Resultado falha = Roda({"exportar", "--sped", "-o", sub, dados});
    EXPECT_EQ(falha.codigo, kFalha);
    EXPECT_EQ(falha.erros, "Não foi possível criar a pasta \"" + sub +
                               "\": há um arquivo com esse nome no caminho.\n");
}

TEST(Cli, PaginaDoLayoutEmbutido) {
    const Resultado r = Roda({"layout"});
    EXPECT_EQ(r.codigo, kSucesso);
    // With no key, "layout" prints the built-in layout as one HTML page, from the head to the
    // closing tags.
    const std::string cabeca = "<html>\n<head>\n<meta charset=\"utf-8\">\n<style>\n";
    EXPECT_EQ(r.saida.substr(0, cabeca.size()), cabeca);
    EXPECT_NE(r.saida.find("<h2>Bloco 9</h2>\n<hr>\n"), std::string::npos);
    EXPECT_EQ(r.saida.substr(r.saida.size() - 16), "</body>\n</html>\n");
    // An unknown layout key is a usage error.
    EXPECT_EQ(Roda({"layout", "nao_existe"}).codigo, kUsoIncorreto);
}
} // namespace
} // namespace tabulon::cli
