// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of temporary files an interruption removes: the atomic writer keeps its
// temporary file there exactly while it exists.
#include "base/arquivos.h"
#include "base/erros.h"
#include "plataforma/temporarios.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

std::vector<std::string> vistos;

std::vector<std::string> Registrados() {
    vistos.clear();
    ParaCadaTemporario([](const char* caminho) { vistos.emplace_back(caminho); });
    return vistos;
}

TEST(Temporarios, RegistraEDesregistra) {
    const std::vector<std::string> antes = Registrados();
    const int a = RegistraTemporario("/tmp/a.tmp");
    const int b = RegistraTemporario("/tmp/b.tmp");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(Registrados().size(), antes.size() + 2);
    DesregistraTemporario(a);
    const std::vector<std::string> depois = Registrados();
    EXPECT_EQ(std::count(depois.begin(), depois.end(), "/tmp/a.tmp"), 0);
    EXPECT_EQ(std::count(depois.begin(), depois.end(), "/tmp/b.tmp"), 1);
    DesregistraTemporario(b);
    DesregistraTemporario(-1);
    EXPECT_EQ(Registrados(), antes);
    EXPECT_EQ(RegistraTemporario(std::string(5000, 'x')), -1);
}

TEST(Temporarios, CheiaRecusaSemPerderAsOutras) {
    std::vector<int> vagas;
    for (int vaga = RegistraTemporario("/tmp/x.tmp"); vaga >= 0;
         vaga = RegistraTemporario("/tmp/x.tmp")) {
        vagas.push_back(vaga);
        ASSERT_LT(vagas.size(), 10000u);
    }
    EXPECT_FALSE(vagas.empty());
    DesregistraTemporario(vagas.back());
    EXPECT_EQ(RegistraTemporario("/tmp/y.tmp"), vagas.back());
    for (const int vaga : vagas) {
        DesregistraTemporario(vaga);
    }
}

TEST(Temporarios, GravadorRegistraSoEnquantoOTemporarioExiste) {
    const auto pasta = std::filesystem::temp_directory_path() /
                       ("tabulon_temporarios_" +
                        std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(pasta);
    const std::string destino = (pasta / "saida.txt").string();
    const auto antes = Registrados().size();
    {
        GravadorAtomico gravador(destino);
        gravador.Escreve("abc");
        const std::vector<std::string> durante = Registrados();
        ASSERT_EQ(durante.size(), antes + 1);
        // The registered path is the temporary file, which exists now.
        const auto novo = std::find_if(durante.begin(), durante.end(), [&](const auto& c) {
            return c.rfind((pasta / ".tabulon-").string(), 0) == 0;
        });
        ASSERT_NE(novo, durante.end());
        EXPECT_TRUE(std::filesystem::exists(*novo));
        gravador.Conclui();
        EXPECT_EQ(Registrados().size(), antes);
    }
    {
        GravadorAtomico abandonado(destino);
        EXPECT_EQ(Registrados().size(), antes + 1);
    }
    EXPECT_EQ(Registrados().size(), antes);
    EXPECT_EQ(LeArquivo(destino), "abc");
    std::filesystem::remove_all(pasta);
}

} // namespace
} // namespace tabulon
