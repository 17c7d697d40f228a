// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line habits every command shares: "-" for the standard input, "--saida -" for the
// standard output, "--" ending the options, suggestions for a mistyped option, Portuguese for
// every message CLI11 would give in English, --quiet, and examples in each command's help.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/comando.h"
#include "cli/roda_cli.h"
#include "verificacao/sped_exemplo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;
using teste::Resultado;

// Runs the tool in-process with `entrada` as its standard input.
Resultado Roda(const std::vector<std::string>& argumentos, const std::string& entrada = "") {
    std::istringstream in(entrada);
    std::ostringstream saida;
    std::ostringstream erros;
    const int codigo = Executa(argumentos, saida, erros, false, &in);
    return {codigo, saida.str(), erros.str()};
}

class CliHabitos : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_cli_habitos_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        sped = (pasta / "sped.txt").string();
        GravaArquivoAtomico(sped, Junta(SpedCerto()));
    }
    void TearDown() override { fs::remove_all(pasta); }
    // The temporary files of the standard input left in the system's temporary folder.
    static int CopiasDaEntrada() {
        int n = 0;
        for (const auto& e : fs::directory_iterator(fs::temp_directory_path())) {
            n += e.path().filename().string().starts_with("tabulon-entrada-") ? 1 : 0;
        }
        return n;
    }

    fs::path pasta;
    std::string sped;
};

TEST_F(CliHabitos, EntradaESaidaPadrao) {
    const int antes = CopiasDaEntrada();
    // "verificar -" checks what comes through the pipe, named "-".
    // (this small file's totals are right; its content has errors of its own, which the
    // content rules' tests look at)
    Resultado r = Roda({"verificar", "-"}, Junta(SpedCerto()));
    EXPECT_EQ(r.erros.rfind("-: ", 0), 0u) << r.erros;
    EXPECT_NE(r.erros.find(" em 51 linhas (leiaute 017)\n"), std::string::npos) << r.erros;
    EXPECT_EQ(r.saida.find("QTD_REG_BLC"), std::string::npos) << r.saida;
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    r = Roda({"verificar", "-"}, Junta(linhas));
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_NE(r.saida.find("\n-:31: erro 9900 QTD_REG_BLC: C100: informado 5, encontrado 2\n"),
              std::string::npos)
        << r.saida;

    // "exportar --saida -": one record's CSV, byte for byte, on the standard output, read from
    // a file or from the standard input.
    const Resultado doArquivo =
        Roda({"exportar", "--sped", "--registros", "C190", "--saida", "-", sped});
    EXPECT_EQ(doArquivo.codigo, kSucesso) << doArquivo.erros;
    EXPECT_EQ(doArquivo.saida.rfind("Registro: C190\r\n#Reg.;", 0), 0u) << doArquivo.saida;
    EXPECT_NE(doArquivo.saida.find(";C190;000;5102;18,00;50,00;50,00;9,00;"), std::string::npos)
        << doArquivo.saida;
    const Resultado daEntrada = Roda(
        {"exportar", "--sped", "--registros", "C190", "--saida", "-", "-"}, Junta(SpedCerto()));
    EXPECT_EQ(daEntrada.codigo, kSucesso) << daEntrada.erros;
    EXPECT_EQ(daEntrada.saida, doArquivo.saida);

    // "--saida ARQUIVO" writes the same into a file, and never over the data file itself.
    const std::string csv = (pasta / "c190.csv").string();
    r = Roda({"exportar", "--sped", "--registros", "C190", "--saida", csv, sped});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(r.saida, csv + "\n");
    EXPECT_EQ(LeArquivo(csv), doArquivo.saida);
    const std::string mesmo = (pasta / "." / "sped.txt").string();
    r = Roda({"exportar", "--sped", "--registros", "C190", "--saida", mesmo, sped});
    EXPECT_EQ(r.codigo, kUsoIncorreto);
    EXPECT_EQ(LeArquivo(sped), Junta(SpedCerto()));
    EXPECT_EQ(CopiasDaEntrada(), antes); // the copies of the standard input are gone
}

TEST_F(CliHabitos, TabelaDeInvocacoes) {
    const std::string naoExiste = (pasta / "nao_existe.txt").string();
    struct Caso {
        std::vector<std::string> argumentos;
        int codigo;
        std::string erros; // the line of stderr that says what went wrong
    };
    const std::vector<Caso> casos = {
        {{"exportar", "--sped", "--saida", "-", sped},
         kUsoIncorreto,
         "--saida grava um único registro, e o arquivo tem 25: escolha um com --registros."},
        {{"exportar", "--sped", "--formato", "xlsx", "--saida", "-", sped},
         kUsoIncorreto,
         "--saida grava só CSV; para planilhas, use -o PASTA."},
        {{"exportar", "--sped", sped},
         kUsoIncorreto,
         "Informe a pasta (-o) ou o arquivo (--saida)."},
        {{"exportar", "--sped", "-o", pasta.string(), "--saida", "-", sped},
         kUsoIncorreto,
         "Use -o ou --saida, não os dois."},
        {{"exportar", "--sped", "--registro", "C100", "-o", pasta.string(), sped},
         kUsoIncorreto,
         "Argumento desconhecido: \"--registro\" (você quis dizer --registros?). Use "
         "\"tabulon-cli exportar --help\" para ver as opções."},
        {{"exportar", "--sped", "--registro=C100", "-o", pasta.string(), sped},
         kUsoIncorreto,
         "Argumento desconhecido: \"--registro=C100\" (você quis dizer --registros?)."},
        {{"verificar", "--formto", "csv", sped},
         kUsoIncorreto,
         "Argumento desconhecido: \"--formto\" (você quis dizer --formato?)."},
        {{"verifica", sped},
         kUsoIncorreto,
         "Argumento desconhecido: \"verifica\" (você quis dizer verificar?). Use \"tabulon-cli "
         "--help\" para ver os comandos."},
        {{"verificar", "--formato", "xml", sped},
         kUsoIncorreto,
         "Valor inválido na opção --formato: \"xml\" não é um dos valores aceitos (texto, "
         "csv, json)."},
        {{"exportar", "--formato", "ods", "-o", "p", sped},
         kUsoIncorreto,
         "Valor inválido na opção --formato: \"ods\" não é um dos valores aceitos (csv, xlsx, "
         "sqlite)."},
        {{"verificar", "--sped=1", sped}, kUsoIncorreto, "Argumento desconhecido: \"--sped=1\""},
        {{"atualizar", "--servidor", "ftp://espelho"},
         kUsoIncorreto,
         "Valor inválido na opção --servidor: o endereço deve começar com http:// ou https://."},
        {{"atualizar", "--servidor", "http://"},
         kUsoIncorreto,
         "Valor inválido na opção --servidor: falta o nome do servidor depois de http://."},
        // "--" ends the options: what follows is a file, even "-q" or "--help".
        // (a file that cannot be read: exit 2, as for a file that is not SPED)
        {{"verificar", "--", "--help"},
         2,
         "Não foi possível ler o arquivo \"--help\": arquivo ou pasta não encontrado."},
        {{"verificar", "-q", naoExiste}, 2, "Não foi possível ler o arquivo \"" + naoExiste + "\""},
    };
    for (const Caso& c : casos) {
        const Resultado r = Roda(c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << c.argumentos[1] << "\n" << r.erros;
        EXPECT_TRUE(r.erros.rfind(c.erros, 0) == 0 ||
                    r.erros.find("\n" + c.erros) != std::string::npos)
            << r.erros;
        EXPECT_EQ(r.erros.find("Invalid"), std::string::npos) << r.erros;
    }
}

TEST_F(CliHabitos, QuietCalaOAcompanhamento) {
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    const std::string errado = (pasta / "errado.txt").string();
    GravaArquivoAtomico(errado, Junta(linhas));
    for (const auto& argumentos :
         {std::vector<std::string>{"verificar", "-q", sped, errado},
          std::vector<std::string>{"--quiet", "verificar", sped, errado},
          std::vector<std::string>{"verificar", sped, errado, "--quiet"}}) {
        const Resultado r = Roda(argumentos);
        EXPECT_EQ(r.codigo, kFalha);
        EXPECT_EQ(r.erros, ""); // no summary per file
        EXPECT_NE(r.saida.find("\n" + errado +
                               ":31: erro 9900 QTD_REG_BLC: C100: informado 5, encontrado 2\n"),
                  std::string::npos)
            << r.saida;
    }
    EXPECT_NE(Roda({"verificar", sped}).erros, "");
}

// Every option of every command, given without its value or with a wrong one, is told in
// Portuguese; every command's help ends with examples of itself.
TEST(CliMensagens, NenhumTextoDoCli11EmIngles) {
    std::ostringstream nada;
    for (const ComandoRegistrado& c : ComandosRegistrados()) {
        if (c.nome == "falha-de-teste") {
            continue;
        }
        const Resultado ajuda = teste::Roda({c.nome, "--help"});
        EXPECT_NE(ajuda.saida.find("Exemplos:\n  tabulon-cli " + c.nome), std::string::npos)
            << ajuda.saida;
        EXPECT_EQ(ajuda.saida.find(":{"), std::string::npos) << ajuda.saida;
        CLI::App app;
        c.monta(*app.add_subcommand(c.nome, c.descricao));
        for (const CLI::Option* opcao : app.get_subcommand(c.nome)->get_options()) {
            const std::string nome =
                opcao->get_name(false, true).substr(opcao->get_name(false, true).rfind(',') + 1);
            if (opcao->get_positional() || opcao->get_type_size() == 0 || nome == "--help" ||
                nome == "--help-all") {
                continue;
            }
            const Resultado semValor = teste::Roda({c.nome, nome});
            EXPECT_EQ(semValor.codigo, kUsoIncorreto) << c.nome << " " << nome;
            EXPECT_EQ(semValor.erros.rfind("Falta o", 0), 0u) << semValor.erros;
            // A value no option takes (the command may refuse it, or the missing file).
            const Resultado estranho = teste::Roda({c.nome, nome, "\x01?", "/nao/existe.txt"});
            for (const std::string& texto : {semValor.erros, estranho.erros}) {
                for (const char* ingles : {"not ", "Expected", "required", "Could", "Value",
                                           "convert", "allowed", "excludes", "requires"}) {
                    EXPECT_EQ(texto.find(ingles), std::string::npos) << texto;
                }
            }
        }
    }
}

} // namespace
} // namespace tabulon::cli
