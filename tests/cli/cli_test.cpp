#include "cli/cli.h"

#include <gtest/gtest.h>
#include <sstream>

namespace tabulon::cli {
namespace {

struct Resultado {
    int codigo;
    std::string saida;
    std::string erros;
};

Resultado Roda(const std::vector<std::string>& argumentos) {
    std::ostringstream saida;
    std::ostringstream erros;
    const int codigo = Executa(argumentos, saida, erros);
    return {codigo, saida.str(), erros.str()};
}

TEST(Cli, VersaoEAjuda) {
    const Resultado versao = Roda({"--version"});
    EXPECT_EQ(versao.codigo, kSucesso);
    EXPECT_EQ(versao.saida, "Tabulon v1.0.11\n");
    EXPECT_EQ(versao.erros, "");

    const Resultado ajuda = Roda({"--help"});
    EXPECT_EQ(ajuda.codigo, kSucesso);
    EXPECT_NE(ajuda.saida.find("--version"), std::string::npos);
    EXPECT_EQ(ajuda.erros, "");
}

TEST(Cli, ArgumentosInvalidosSaoUsoIncorreto) {
    const std::vector<std::vector<std::string>> casos = {
        {}, {"--nada"}, {"fazer"}, {"--version", "x"}, {"-x"}};
    for (const auto& argumentos : casos) {
        const Resultado r = Roda(argumentos);
        EXPECT_EQ(r.codigo, kUsoIncorreto) << (argumentos.empty() ? "" : argumentos[0]);
        EXPECT_EQ(r.saida, "");
        EXPECT_NE(r.erros.find("tabulon-cli --help"), std::string::npos) << r.erros;
    }
    EXPECT_NE(Roda({"--nada"}).erros.find("Argumento desconhecido: \"--nada\""), std::string::npos);
}

} // namespace
} // namespace tabulon::cli
