// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli exportar" and "verificar" on a return with 120 different records: every record is
// exported, one file or one sheet each, and the check finds nothing wrong.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "export/le_planilha.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

namespace fs = std::filesystem;

const std::string kMuitos = std::string(TABULON_DADOS_TESTE) + "/sped/muitos_registros.txt";

// The record codes of the fixture, in order of first appearance.
std::vector<std::string> Codigos() {
    std::vector<std::string> codigos;
    std::set<std::string> vistos;
    const std::string conteudo = LeArquivo(kMuitos);
    for (std::size_t inicio = 0; inicio < conteudo.size();) {
        const std::string codigo =
            conteudo.substr(inicio + 1, conteudo.find('|', inicio + 1) - inicio - 1);
        if (vistos.insert(codigo).second) {
            codigos.push_back(codigo);
        }
        inicio = conteudo.find('\n', inicio) + 1;
    }
    return codigos;
}

class CliMuitosRegistros : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_cli_muitos_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }

    fs::path pasta;
};

TEST_F(CliMuitosRegistros, ExportaCadaRegistro) {
    const std::vector<std::string> codigos = Codigos();
    ASSERT_EQ(codigos.size(), 120u);

    // One CSV per record, each with its own lines.
    Resultado r = Roda({"exportar", "--sped", "-o", pasta.string(), kMuitos});
    ASSERT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta), fs::directory_iterator()), 120);
    for (const std::string& codigo : codigos) {
        SCOPED_TRACE(codigo);
        const std::string csv =
            LeArquivo((pasta / ("orvane_export_registro_" + codigo + ".csv")).string());
        EXPECT_NE(csv.find("[1] REG;"), std::string::npos); // titled by the layout
        EXPECT_NE(csv.find(";" + codigo + ";"), std::string::npos);
    }
    const std::string csv9900 = LeArquivo((pasta / "orvane_export_registro_9900.csv").string());
    EXPECT_NE(csv9900.find(";9900;9999;1"), std::string::npos);

    // One workbook with a sheet per record, the last ones as the first.
    fs::remove_all(pasta);
    r = Roda({"exportar", "--sped", "--unico", "--formato", "xlsx", "-o", pasta.string(), kMuitos});
    ASSERT_EQ(r.codigo, kSucesso) << r.erros;
    const std::string livro = r.saida.substr(0, r.saida.find('\n'));
    const auto planilhas = tabulon::teste::LePastaDeTrabalho(livro);
    ASSERT_EQ(planilhas.size(), 120u);
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        SCOPED_TRACE(codigos[i]);
        EXPECT_EQ(planilhas[i].nome.substr(0, 4), codigos[i]);
        EXPECT_EQ(planilhas[i].Texto(0, 1), "REG");
        EXPECT_EQ(planilhas[i].Texto(1, 1), codigos[i]);
    }
}

TEST_F(CliMuitosRegistros, VerificaSemProblemas) {
    const Resultado r = Roda({"verificar", kMuitos});
    EXPECT_EQ(r.codigo, kSucesso) << r.saida;
    EXPECT_EQ(r.saida, "");
    EXPECT_EQ(r.erros, kMuitos + ": nenhum problema em 239 linhas (leiaute 017)\n");
}

} // namespace
} // namespace tabulon::cli
