// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of temporary files an interruption removes: the atomic writer keeps its
// temporary file there exactly while it exists. The names of temporary files, and the removal of
// those a killed run left behind.
#include "base/arquivos.h"
#include "base/erros.h"
#include "plataforma/temporarios.h"

#include "plataforma/sistema.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// The callback passed to ParaCadaTemporario captures nothing, so paths are gathered in this
// global; Registrados clears it before each walk.
std::vector<std::string> vistos;

std::vector<std::string> Registrados() {
    vistos.clear();
    ParaCadaTemporario([](const char* caminho) { vistos.emplace_back(caminho); });
    return vistos;
}

// Counts are taken relative to `antes`, since other registrations may already exist. Each
// registration gets its own non-negative slot, and releasing one removes only its path. -1 is
// ignored, and a 5000-byte path is refused with -1.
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

// Registers until refused, with 10000 as a guard against a table that never fills. A released slot
// is handed out again to the next registration, and the others stay registered.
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

// The writer registers its temporary file, kept in the target's folder, for exactly as long as the
// file exists. Conclui publishes and deregisters it; a writer dropped without Conclui also
// deregisters, and the earlier "abc" stays in the target.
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
            // rfind(prefix, 0) == 0 tests whether the path starts with the prefix.
            return c.rfind((pasta / ".saida.txt.tabulon-").string(), 0) == 0;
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

// The name is "." + target + ".tabulon-", then the machine in 8 lower-case hex digits, the process
// in decimal and a counter in 8 hex digits, then ".tmp". DonoDoTemporario reads the machine and
// process back and rejects a name with no ".tmp", 7 hex digits, an empty or non-digit process, or
// another target.
TEST(Temporarios, NomeDizODestinoEODono) {
    const std::string nome = NomeTemporario("acertado_x.txt", 0xABCDEF01u, 4321, 0x12u);
    EXPECT_EQ(nome, ".acertado_x.txt.tabulon-abcdef01-4321-00000012.tmp");
    const std::string prefixo = PrefixoTemporario("acertado_x.txt");
    std::uint32_t maquina = 0;
    std::uint32_t processo = 0;
    ASSERT_TRUE(DonoDoTemporario(nome, prefixo, maquina, processo));
    EXPECT_EQ(maquina, 0xABCDEF01u);
    EXPECT_EQ(processo, 4321u);
    for (const char* outro :
         {".acertado_x.txt.tabulon-abcdef01-4321-00000012",
          ".acertado_x.txt.tabulon-abcdef0-4321-00000012.tmp",
          ".acertado_x.txt.tabulon-abcdef01--00000012.tmp",
          ".acertado_x.txt.tabulon-abcdef01-43x1-00000012.tmp",
          ".acertado_x.txt.tabulon-abcdef01-4321-0000012.tmp",
          ".acertado_y.txt.tabulon-abcdef01-4321-00000012.tmp", "acertado_x.txt"}) {
        EXPECT_FALSE(DonoDoTemporario(outro, prefixo, maquina, processo)) << outro;
    }
    // A name near the system's limit is cut, never inside a character, to fit in 255 bytes.
    const std::string longo = std::string(212, 'a') + "\xC3\xA7" + std::string(40, 'b');
    const std::string cortado = NomeTemporario(longo, 0xFFFFFFFFu, 4294967295u, 0xFFFFFFFFu);
    EXPECT_EQ(cortado.size(), 254u);
    EXPECT_EQ(cortado.substr(0, 213), "." + std::string(212, 'a'));
    EXPECT_EQ(cortado.substr(213, 9), ".tabulon-");
    EXPECT_TRUE(DonoDoTemporario(cortado, PrefixoTemporario(longo), maquina, processo));
    // The machine code is the same for the same name and differs for different names.
    EXPECT_EQ(CodigoDaMaquina("estacao-01"), CodigoDaMaquina("estacao-01"));
    EXPECT_NE(CodigoDaMaquina("estacao-01"), CodigoDaMaquina("estacao-02"));
}

// Before writing, GravaArquivoAtomico removes leftover temporaries of the same target from this
// machine whose process is gone. Temporaries of another target, another machine or a live process
// are kept, as is any name not in that form.
TEST(Temporarios, GravadorRemoveOsAbandonadosDoMesmoDestino) {
    const auto pasta = std::filesystem::temp_directory_path() /
                       ("tabulon_abandonados_" +
                        std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    const std::uint32_t maquina = CodigoDaMaquina(NomeDaMaquina());
    // The same number the platform test shows to match no process.
    const std::uint32_t morto = 2147483000u; // no process has this number
    const std::vector<std::string> removidos = {
        NomeTemporario("acertado_x.txt", maquina, morto, 1),
        NomeTemporario("acertado_x.txt", maquina, morto, 2),
    };
    const std::vector<std::string> mantidos = {
        // another target, another machine, a process that runs (this one)
        NomeTemporario("acertado_y.txt", maquina, morto, 3),
        NomeTemporario("acertado_x.txt", maquina + 1, morto, 4),
        NomeTemporario("acertado_x.txt", maquina, IdDoProcesso(), 5),
        "acertado_x.txt.bak",
    };
    for (const auto& nome : removidos) {
        std::ofstream(pasta / nome) << "sobra";
    }
    for (const auto& nome : mantidos) {
        std::ofstream(pasta / nome) << "alheio";
    }
    GravaArquivoAtomico((pasta / "acertado_x.txt").string(), "novo");
    std::vector<std::string> restantes;
    for (const auto& e : std::filesystem::directory_iterator(pasta)) {
        restantes.push_back(e.path().filename().string());
    }
    std::vector<std::string> esperados = mantidos;
    esperados.push_back("acertado_x.txt");
    std::sort(restantes.begin(), restantes.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(restantes, esperados);
    std::filesystem::remove_all(pasta);
}

// In NomeLivre mode the publish never replaces: x.csv is taken at the start and x_2.csv while
// writing, so the text lands in x_3.csv, and Destino reports it.
TEST(Temporarios, NomeLivreNaoSubstituiEDizONomeTomado) {
    const auto pasta =
        std::filesystem::temp_directory_path() /
        ("tabulon_nome_livre_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(pasta);
    std::filesystem::create_directories(pasta);
    const std::string destino = (pasta / "x.csv").string();
    GravaArquivoAtomico(destino, "primeiro");
    GravadorAtomico gravador(destino, ModoDestino::NomeLivre);
    gravador.Escreve("segundo");
    // Another writer takes "x_2.csv" while this one writes.
    GravaArquivoAtomico((pasta / "x_2.csv").string(), "outro");
    gravador.Conclui();
    EXPECT_EQ(gravador.Destino(), (pasta / "x_3.csv").string());
    EXPECT_EQ(LeArquivo(destino), "primeiro");
    EXPECT_EQ(LeArquivo((pasta / "x_2.csv").string()), "outro");
    EXPECT_EQ(LeArquivo((pasta / "x_3.csv").string()), "segundo");
    // The suffix goes before the last extension of the final name part. A dot in a folder name, or
    // only a leading dot, puts it at the end.
    EXPECT_EQ(NomeAlternativo("/a.b/c", 2), "/a.b/c_2");
    EXPECT_EQ(NomeAlternativo("/p/.oculto", 2), "/p/.oculto_2");
    EXPECT_EQ(NomeAlternativo("r.tar.gz", 4), "r.tar_4.gz");
    std::filesystem::remove_all(pasta);
}

} // namespace
} // namespace tabulon
