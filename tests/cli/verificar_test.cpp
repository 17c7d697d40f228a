// "tabulon-cli verificar" and "tabulon-cli corrigir" as a user runs them.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "verificacao/sped_exemplo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;

struct Saida {
    int codigo;
    std::string saida;
    std::string erros;
};

Saida Roda(const std::vector<std::string>& argumentos) {
    std::ostringstream saida;
    std::ostringstream erros;
    const int codigo = Executa(argumentos, saida, erros);
    return {codigo, saida.str(), erros.str()};
}

TEST(CliVerificar, TextoCsvCodigosDeSaidaECorrecao) {
    const fs::path pasta =
        fs::temp_directory_path() / ("tabulon_cli_verificar_" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    const std::string certo = (pasta / "certo.txt").string();
    const std::string errado = (pasta / "errado.txt").string();
    GravaArquivoAtomico(certo, Junta(SpedCerto()));
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    GravaArquivoAtomico(errado, Junta(linhas));

    Saida r = Roda({"verificar", certo});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, certo + ": nenhum problema em 51 linhas (leiaute 017)\n");

    r = Roda({"verificar", certo, errado});
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida,
              errado + ":31: 9900 [3] QTD_REG_BLC: 9900 C100: informado 5, encontrado 2\n");

    r = Roda({"verificar", "--formato", "csv", errado});
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_EQ(r.saida,
              "Arquivo;Linha;Registro;Campo;Tipo;Mensagem\n" + errado +
                  ";31;9900;[3] QTD_REG_BLC;Totais;9900 C100: informado 5, encontrado 2\n");

    EXPECT_EQ(Roda({"verificar", "--formato", "xml", errado}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"verificar"}).codigo, kUsoIncorreto);
    EXPECT_EQ(Roda({"verificar", (pasta / "nao_existe.txt").string()}).codigo, kFalha);

    r = Roda({"corrigir", errado});
    EXPECT_EQ(r.codigo, kSucesso);
    const std::string copia = (pasta / "acertado_errado.txt").string();
    EXPECT_EQ(r.saida, errado + " -> " + copia + ": 1 total corrigido\n");
    EXPECT_EQ(LeArquivo(copia), Junta(SpedCerto()));
    EXPECT_EQ(Roda({"verificar", copia}).codigo, kSucesso);
    fs::remove_all(pasta);
}

} // namespace
} // namespace tabulon::cli
