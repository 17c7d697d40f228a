// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli corrigir" and "tabulon-cli ajustar" over lists of files, as a user runs them: exit
// codes, files that fail among good ones, --saida.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "verificacao/sped_exemplo.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

namespace fs = std::filesystem;

class CliCopias : public ::testing::Test {
protected:
    void SetUp() override {
        pasta = fs::temp_directory_path() / ("tabulon_cli_copias_" + std::to_string(::getpid()));
        fs::remove_all(pasta);
        fs::create_directories(pasta);
        auto linhas = SpedCerto();
        Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
        errado = Caminho("errado.txt");
        GravaArquivoAtomico(errado, Junta(linhas));
        certo = Caminho("certo.txt");
        GravaArquivoAtomico(certo, Junta(SpedCerto()));
        texto = Caminho("texto.txt");
        GravaArquivoAtomico(texto, "A;B\r\n1;2\r\n");
        ausente = Caminho("ausente.txt");
        fs::create_directories(pasta / "sub");
    }
    void TearDown() override { fs::remove_all(pasta); }
    std::string Caminho(const std::string& nome) const { return (pasta / nome).string(); }
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(pasta)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    fs::path pasta;
    std::string errado, certo, texto, ausente;
};

// One file that cannot be read, or is not SPED, does not stop the others: each is told, and the
// exit code is 2 for those, 1 for a file whose copy failed, 0 when all went well.
TEST_F(CliCopias, UmArquivoRuimNaoParaOsOutros) {
    const std::string naoLido =
        "Não foi possível ler o arquivo \"" + ausente + "\": arquivo ou pasta não encontrado.\n";
    const std::string naoSped = "O arquivo \"" + texto +
                                "\" não é um arquivo SPED: a primeira linha não é o registro "
                                "0000. Nenhum arquivo foi gravado.\n";
    const std::string corrigido =
        errado + " -> " + Caminho("acertado_errado.txt") + ": 1 total corrigido\n";
    struct Caso {
        std::vector<std::string> argumentos;
        int codigo;
        std::string saida;
        std::string erros;
    };
    const std::vector<Caso> casos = {
        {{"corrigir", errado}, kSucesso, corrigido, ""},
        {{"corrigir", ausente, errado}, kUsoIncorreto, corrigido, naoLido},
        {{"corrigir", errado, texto}, kUsoIncorreto, corrigido, naoSped},
        {{"corrigir", Caminho("sub"), errado},
         kUsoIncorreto,
         corrigido,
         "Não foi possível ler o arquivo \"" + Caminho("sub") +
             "\": é uma pasta, não um arquivo.\n"},
        {{"ajustar", "--sped", "--sugeridas", ausente, certo},
         kUsoIncorreto,
         certo + ": 51 linhas, 36 atendem às ações, 0 linhas alteradas -> " +
             Caminho("acertado_certo.txt") + "\n",
         naoLido},
    };
    for (const auto& c : casos) {
        const Resultado r = Roda(c.argumentos);
        EXPECT_EQ(r.codigo, c.codigo) << c.argumentos[1] << "\n" << r.erros;
        EXPECT_EQ(r.saida, c.saida) << c.argumentos[1];
        EXPECT_EQ(r.erros, c.erros) << c.argumentos[1];
        fs::remove(Caminho("acertado_errado.txt"));
        fs::remove(Caminho("acertado_certo.txt"));
    }

    // A copy that cannot be written is a failure (1), and the next file still goes.
    fs::create_directories(pasta / "acertado_certo.txt");
    const Resultado r = Roda({"corrigir", certo, errado});
    EXPECT_EQ(r.codigo, kFalha) << r.erros;
    EXPECT_EQ(r.saida, corrigido);
    EXPECT_NE(r.erros.find("acertado_certo.txt"), std::string::npos) << r.erros;
    // Both kinds at once: the worse code.
    EXPECT_EQ(Roda({"corrigir", certo, ausente}).codigo, kUsoIncorreto);
}

// --saida names the copy; it takes one file, and never the file itself (under another path or a
// link either): a wrong argument, told before anything is written.
TEST_F(CliCopias, SaidaComOutroNome) {
    const std::string outro = Caminho("corrigido.txt");
    Resultado r = Roda({"corrigir", "--saida", outro, errado});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(r.saida, errado + " -> " + outro + ": 1 total corrigido\n");
    EXPECT_EQ(LeArquivo(outro), Junta(SpedCerto()));

    const std::string ajustado = Caminho("ajustado.txt");
    r = Roda({"ajustar", "--sped", "--sugeridas", "--saida", ajustado, errado});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_EQ(LeArquivo(ajustado), Junta(SpedCerto()));

    std::vector<std::string> mesmos = {errado, (pasta / "sub" / ".." / "errado.txt").string()};
#ifndef _WIN32 // links need rights a Windows user may not have
    fs::create_hard_link(errado, pasta / "fisico.txt");
    mesmos.push_back(Caminho("fisico.txt"));
#endif
    const std::string original = LeArquivo(errado);
    const auto antes = Arquivos();
    for (const std::string comando : {"corrigir", "ajustar"}) {
        for (const std::string& mesmo : mesmos) {
            std::vector<std::string> argumentos = {comando, "--saida", mesmo, errado};
            if (comando == "ajustar") {
                argumentos.insert(argumentos.begin() + 1, {"--sped", "--sugeridas"});
            }
            r = Roda(argumentos);
            EXPECT_EQ(r.codigo, kUsoIncorreto) << comando << " " << mesmo;
            EXPECT_NE(r.erros.find("é o próprio arquivo"), std::string::npos) << r.erros;
            EXPECT_EQ(r.saida, "");
        }
        r = Roda(comando == "corrigir"
                     ? std::vector<std::string>{comando, "--saida", outro, errado, certo}
                     : std::vector<std::string>{comando, "--sped", "--sugeridas", "--saida", outro,
                                                errado, certo});
        EXPECT_EQ(r.codigo, kUsoIncorreto) << comando;
        EXPECT_NE(r.erros.find("--saida vale para um arquivo só"), std::string::npos) << r.erros;
    }
    EXPECT_EQ(LeArquivo(errado), original);
    EXPECT_EQ(Arquivos(), antes);
}

// A stale 9900 line under the suggested rules: counted 0, and the summary points to corrigir.
TEST_F(CliCopias, AjustarPedeCorrigirParaAListaDe9900) {
    auto linhas = SpedCerto();
    InsereAntes(linhas, "|9900|9900|25|", "|9900|M200|3|");
    const std::string arquivo = Caminho("m200.txt");
    GravaArquivoAtomico(arquivo, Junta(linhas));
    const Resultado r = Roda({"ajustar", "--sped", "--sugeridas", arquivo});
    EXPECT_EQ(r.codigo, kSucesso) << r.erros;
    EXPECT_NE(LeArquivo(Caminho("acertado_m200.txt")).find("|9900|M200|0|\r\n"), std::string::npos);
    EXPECT_NE(r.saida.find(arquivo + ": O registro M200 não está no arquivo"), std::string::npos)
        << r.saida;
    EXPECT_NE(r.saida.find("(tabulon-cli corrigir)"), std::string::npos) << r.saida;
}

} // namespace
} // namespace tabulon::cli
