// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli verificar" and "tabulon-cli corrigir" as a user runs them.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "verificacao/sped_exemplo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

namespace fs = std::filesystem;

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

    Resultado r = Roda({"verificar", certo});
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

// On a terminal (stdout and stderr share the screen: one stream stands for both) the bar is
// drawn up to 100% and wiped before the result line: carriage return, blanks over the whole
// bar, carriage return, then the result.
void ConfereBarraApagada(const std::string& texto, const std::string& nome,
                         const std::string& resultado) {
    const std::size_t onde = texto.find(resultado);
    ASSERT_NE(onde, std::string::npos) << texto;
    const std::size_t barra = texto.rfind("] 100% " + nome);
    ASSERT_NE(barra, std::string::npos) << texto;
    EXPECT_LT(barra, onde);
    const std::size_t inicioBarra = texto.rfind('\r', barra);
    ASSERT_NE(inicioBarra, std::string::npos) << texto;
    const std::size_t largura = texto.find('\r', barra) - inicioBarra - 1;
    EXPECT_EQ(texto.substr(inicioBarra + 1 + largura),
              "\r" + std::string(largura, ' ') + "\r" + texto.substr(onde));
}

TEST(CliVerificar, BarraDeProgressoApagadaAntesDoResumo) {
    const fs::path pasta =
        fs::temp_directory_path() / ("tabulon_cli_barra_" + std::to_string(::getpid()));
    fs::remove_all(pasta);
    fs::create_directories(pasta);
    const std::string arquivo = (pasta / "sped.txt").string();
    auto linhas = SpedCerto();
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    GravaArquivoAtomico(arquivo, Junta(linhas));

    std::ostringstream tela;
    EXPECT_EQ(Executa({"verificar", arquivo}, tela, tela, true), kFalha);
    ConfereBarraApagada(tela.str(), "sped.txt", arquivo + ":31: 9900 [3] QTD_REG_BLC");

    std::ostringstream tela2;
    EXPECT_EQ(Executa({"corrigir", arquivo}, tela2, tela2, true), kSucesso);
    ConfereBarraApagada(tela2.str(), "sped.txt", arquivo + " -> ");

    // Not on a terminal: no bar at all.
    const Resultado r = Roda({"corrigir", arquivo});
    EXPECT_EQ(r.saida.find('\r'), std::string::npos);
    EXPECT_EQ(r.erros, "");
    fs::remove_all(pasta);
}

} // namespace
} // namespace tabulon::cli
