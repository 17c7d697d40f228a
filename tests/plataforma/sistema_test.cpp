// SPDX-License-Identifier: GPL-3.0-or-later
// The platform layer: refusing what is not a regular file without waiting on it, copying spans,
// syncing, permissions, atomic replace and Portuguese error texts (names too long among them).
#include "plataforma/sistema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tabulon {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, named after the random seed and the test, and cleared both before
// use (in case an earlier run left it) and after.
class Sistema : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() /
                 ("tabulon_sistema_" +
                  std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }
    std::string Caminho(const std::string& nome) const { return (pasta_ / nome).string(); }
    void Grava(const std::string& nome, const std::string& conteudo) const {
        // Written in binary so that the file holds exactly the given bytes.
        std::ofstream(Caminho(nome), std::ios::binary) << conteudo;
    }

    fs::path pasta_;
};

// AbreLeitura names why it refused a path (a folder, or not a regular file) and leaves the
// descriptor at kSemDescritor. A missing file gives a nonzero code with its own Portuguese text.
TEST_F(Sistema, AbreLeituraRecusaOQueNaoEhArquivoComum) {
    Descritor fd = kSemDescritor;
    EXPECT_EQ(AbreLeitura(pasta_.string(), fd), kErroEhPasta);
    EXPECT_EQ(fd, kSemDescritor);
    const int ausente = AbreLeitura(Caminho("nao_existe.txt"), fd);
    EXPECT_NE(ausente, 0);
    EXPECT_EQ(DescreveErroSistema(ausente), "arquivo ou pasta não encontrado");
#ifndef _WIN32
    // A FIFO with no writer: opening must answer at once instead of waiting for one.
    ASSERT_EQ(::mkfifo(Caminho("fifo").c_str(), 0600), 0);
    // The FIFO has no writer, so this shows that the open answers at once instead of blocking.
    EXPECT_EQ(AbreLeitura(Caminho("fifo"), fd), kErroNaoEhArquivoComum);
    EXPECT_EQ(fd, kSemDescritor);
#endif
}

// The origin holds 16 bytes. A copy of 6 bytes from position 4 writes "456789" and moves `posicao`
// to 10, then "|" is appended. Reading 3 bytes at offset 13 gives "def", and a copy from position
// 16, the end, copies 0 bytes and still succeeds.
TEST_F(Sistema, CopiaTrechoLeEmESubstitui) {
    Grava("origem.txt", "0123456789abcdef");
    Descritor origem = kSemDescritor;
    ASSERT_EQ(AbreLeitura(Caminho("origem.txt"), origem), 0);
    Descritor destino = kSemDescritor;
    ASSERT_EQ(CriaExclusivo(Caminho("novo.tmp"), destino), 0);
    Descritor outro = kSemDescritor;
    // A second exclusive create of the same name fails with kErroArquivoJaExiste and leaves its
    // descriptor unset.
    EXPECT_EQ(CriaExclusivo(Caminho("novo.tmp"), outro), kErroArquivoJaExiste);
    EXPECT_EQ(outro, kSemDescritor);

    std::uint64_t posicao = 4;
    std::size_t copiados = 0;
    ASSERT_EQ(CopiaTrecho(origem, posicao, destino, 6, copiados), 0);
    EXPECT_EQ(copiados, 6u);
    EXPECT_EQ(posicao, 10u);
    ASSERT_EQ(EscreveTudo(destino, "|", 1), 0);
    char lido[4] = {};
    std::size_t n = 0;
    ASSERT_EQ(LeEm(origem, lido, 3, 13, n), 0);
    EXPECT_EQ(std::string(lido, n), "def");
    posicao = 16;
    ASSERT_EQ(CopiaTrecho(origem, posicao, destino, 5, copiados), 0);
    EXPECT_EQ(copiados, 0u) << "no fim da origem nada é copiado";
    EXPECT_EQ(SincronizaDisco(destino), 0);
    // A file that a library wrote by name is opened again for reading to be synced.
    EXPECT_EQ(SincronizaDisco(origem), 0);
    EXPECT_EQ(Fecha(destino), 0);
    EXPECT_EQ(Fecha(origem), 0);

    Grava("alvo.txt", "antigo");
    // The replace puts the temporary file's contents in place of "antigo" and removes the
    // temporary name.
    ASSERT_EQ(SubstituiArquivo(Caminho("novo.tmp"), Caminho("alvo.txt")), 0);
    std::ifstream alvo(Caminho("alvo.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(alvo), {}), "456789|");
    EXPECT_FALSE(fs::exists(Caminho("novo.tmp")));
}

// The name part is 300 'n' plus ".txt", 304 bytes. Each operation must report it as too long, the
// descriptor stays unset, and the failed replace leaves curto.txt in place.
TEST_F(Sistema, NomeLongoDemaisDitoComoTal) {
    // A name part beyond the system's limit is refused as such, not as a missing file.
    const std::string longo = Caminho(std::string(300, 'n') + ".txt");
    Grava("curto.txt", "x");
    Descritor fd = kSemDescritor;
    InfoArquivo info;
    // The codes are taken in the initializer, so all four calls run before any check.
    const struct {
        const char* operacao;
        int codigo;
    } casos[] = {
        {"CriaExclusivo", CriaExclusivo(longo, fd)},
        {"AbreLeitura", AbreLeitura(longo, fd)},
        {"InfoDoCaminho", InfoDoCaminho(longo, info)},
        {"SubstituiArquivo", SubstituiArquivo(Caminho("curto.txt"), longo)},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(DescreveErroSistema(caso.codigo), "nome de arquivo longo demais")
            << caso.operacao;
    }
    EXPECT_EQ(fd, kSemDescritor);
    EXPECT_TRUE(fs::exists(Caminho("curto.txt")));
}

// PublicaSemSubstituir refuses a name already taken, whether by a file or a folder, and leaves it
// untouched. On a free name it moves the source there.
TEST_F(Sistema, PublicaSemSubstituirNuncaTomaUmNomeUsado) {
    Grava("a.tmp", "novo");
    Grava("alvo.txt", "antigo");
    fs::create_directory(pasta_ / "pasta.txt");
    EXPECT_EQ(PublicaSemSubstituir(Caminho("a.tmp"), Caminho("alvo.txt")), kErroArquivoJaExiste);
    EXPECT_EQ(PublicaSemSubstituir(Caminho("a.tmp"), Caminho("pasta.txt")), kErroArquivoJaExiste);
    std::ifstream alvo(Caminho("alvo.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(alvo), {}), "antigo");
    ASSERT_EQ(PublicaSemSubstituir(Caminho("a.tmp"), Caminho("livre.txt")), 0);
    EXPECT_FALSE(fs::exists(Caminho("a.tmp")));
    std::ifstream livre(Caminho("livre.txt"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(livre), {}), "novo");
}

// Only names that start with the prefix are listed, and the folder path works with or without a
// trailing '/'. Results are sorted before comparing, since the order is not fixed.
TEST_F(Sistema, ListaPastaPorPrefixo) {
    for (const char* nome : {".x.tabulon-1", ".x.tabulon-2", "x.tabulon-3", ".y.tabulon-4"}) {
        Grava(nome, "");
    }
    std::vector<std::string> nomes;
    ASSERT_EQ(ListaPasta(pasta_.string() + "/", ".x.tabulon-", nomes), 0);
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{".x.tabulon-1", ".x.tabulon-2"}));
    ASSERT_EQ(ListaPasta(pasta_.string(), "", nomes), 0);
    // An empty prefix lists all four files.
    EXPECT_EQ(nomes.size(), 4u) << "sem \".\" nem \"..\"";
    EXPECT_NE(ListaPasta(Caminho("nao_existe"), "", nomes), 0);
}

// The current process exists; 0 and a number above any process id do not.
TEST(SistemaProcessos, EsteProcessoExisteUmInexistenteNao) {
    EXPECT_TRUE(ProcessoExiste(IdDoProcesso()));
    EXPECT_FALSE(ProcessoExiste(0));
    // Beyond every system's largest process number.
    EXPECT_FALSE(ProcessoExiste(2147483000u));
    EXPECT_FALSE(NomeDaMaquina().empty());
}

#ifndef _WIN32
// Permissions set through the descriptor are read back through the same descriptor, and two
// different files report different identities.
TEST_F(Sistema, PermissoesEIdentidade) {
    Grava("a.txt", "abc");
    Descritor fd = kSemDescritor;
    ASSERT_EQ(CriaExclusivo(Caminho("b.txt"), fd), 0);
    ASSERT_EQ(DefinePermissoes(fd, 0600), 0);
    InfoArquivo b;
    ASSERT_EQ(InfoDe(fd, b), 0);
    Fecha(fd);
    EXPECT_EQ(b.permissoes, 0600u);
    EXPECT_TRUE(b.regular);
    InfoArquivo a;
    ASSERT_EQ(InfoDoCaminho(Caminho("a.txt"), a), 0);
    EXPECT_EQ(a.tamanho, 3u);
    EXPECT_NE(a.identidade, b.identidade);
}
#endif

// Each known code gets its own non-empty text, never the generic "erro do sistema" one.
TEST(SistemaTextos, ErrosEmPortugues) {
    for (const int codigo : {kErroEhPasta, kErroNaoEhArquivoComum, kErroSemMemoria,
                             kErroArquivoJaExiste, kErroDescritorInvalido, kErroInterrompido}) {
        const std::string texto = DescreveErroSistema(codigo);
        EXPECT_EQ(texto.find("erro do sistema"), std::string::npos) << codigo << ": " << texto;
        EXPECT_FALSE(texto.empty());
    }
}

} // namespace
} // namespace tabulon
