// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli atualizar" against a real server on 127.0.0.1: the update's log lines, the
// downloads in the user's data folder, exit 1 when a file was not updated.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "cli/roda_cli.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"
#include "servidor_http.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, removes) a variable of this process's environment.
void Ambiente(const char* nome, const char* valor) {
#ifdef _WIN32
    ::_putenv_s(nome, valor != nullptr ? valor : "");
#else
    // The 1 overwrites any value already set.
    if (valor != nullptr) {
        ::setenv(nome, valor, 1);
    } else {
        ::unsetenv(nome);
    }
#endif
}

// The variable that names the user's data folder.
#ifdef _WIN32
constexpr const char* kVariavelDados = "APPDATA";
#else
// The folder variable used off Windows.
constexpr const char* kVariavelDados = "XDG_DATA_HOME";
#endif

// The lines of `saida` without their "hh:mm:ss", which every line must have.
std::vector<std::string> SemHora(const std::string& saida) {
    std::vector<std::string> linhas;
    std::istringstream entrada(saida);
    // Anchored at the start, so the time has to open the line.
    const std::regex hora(R"(^\d\d:\d\d:\d\d)");
    for (std::string linha; std::getline(entrada, linha);) {
        if (!std::regex_search(linha, hora)) {
            // Returning one line that holds the bad text makes the caller's comparison fail with
            // that line in plain view.
            return {"linha sem hora: " + linha};
        }
        // Drops the eight characters of "hh:mm:ss" and keeps the space after them, which is why
        // every expected line starts with a blank.
        linhas.push_back(linha.substr(8));
    }
    return linhas;
}

TEST(CliAtualizar, LinhasDoRegistroECodigoDeSaida) {
    const fs::path dados = fs::temp_directory_path() / "tabulon_cli_atualizar";
    fs::remove_all(dados);
    // The old value is saved so the end of the test can restore the variable, or remove it if it
    // was never set.
    const char* antes = std::getenv(kVariavelDados);
    const bool tinhaDados = antes != nullptr;
    const std::string dadosOriginal = tinhaDados ? antes : "";
    Ambiente(kVariavelDados, dados.string().c_str());
    // Captured by reference in the handler below, so setting it later changes the server's answers
    // without adding a route.
    bool campos404 = false;
    tabulon::teste::ServidorHttp servidor;
    servidor.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                         [](const httplib::Request&, httplib::Response& r) {
                             // A list with the single layout sped_a, which makes the update fetch
                             // that layout's registros and campos files.
                             r.set_content("sped_a;|;1;1;1\r\n", "text/plain");
                         });
    servidor.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))",
                         [&campos404](const httplib::Request& q, httplib::Response& r) {
                             // matches[1] is the file name taken by the route's pattern. Only the
                             // fields file is refused.
                             if (campos404 && std::string(q.matches[1]).ends_with("_campos.csv")) {
                                 r.status = 404;
                                 return;
                             }
                             r.set_content(std::string(q.matches[1]).ends_with("_campos.csv")
                                               ? "0000;01;REG;novo;C;004\r\n"
                                               : "0000;novo\r\n",
                                           "text/csv");
                         });
    const std::string endereco = servidor.Inicia();
    // Points the update at the server that Inicia just started.
    Ambiente("TABULON_SERVIDOR", endereco.c_str());

    std::ostringstream saida;
    std::ostringstream erros;
    // Five lines are expected: the start, one line for each of the three files in order, and the
    // end.
    EXPECT_EQ(Executa({"atualizar"}, saida, erros), kSucesso);
    EXPECT_EQ(
        SemHora(saida.str()),
        (std::vector<std::string>{
            " Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
            " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
            " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"", " Fim da atualização."}));
    EXPECT_EQ(erros.str(), "");
    // The files land in a Tabulon folder under the data folder that the variable names.
    const std::string pasta = (dados / "Tabulon").string() + "/";
    EXPECT_EQ(LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv"), "0000;01;REG;novo;C;004\r\n");

    // The fields file answers 404: the old copy stays, the line says why, the exit code is 1.
    GravaArquivoAtomico(pasta + "orvane_layout_-_sped_a_campos.csv", "antigo");
    campos404 = true;
    saida.str("");
    EXPECT_EQ(Executa({"atualizar"}, saida, erros), kFalha);
    const auto linhas = SemHora(saida.str());
    // Six lines: the start, three "Atualizando" lines, the 404 error for the fields file, and an
    // end line that counts the failures.
    ASSERT_EQ(linhas.size(), 6u) << saida.str();
    EXPECT_EQ(linhas[4], " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_campos.csv\": não "
                         "encontrado no servidor (404); endereço: " +
                             endereco +
                             "/tabulon/downloads/layouts/orvane_layout_-_sped_a_campos.csv");
    EXPECT_EQ(linhas[5], " Fim da atualização. 1 arquivo não foi atualizado.");
    EXPECT_EQ(LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv"), "antigo");

    // An extra positional argument is a usage error, exit code 2.
    EXPECT_EQ(Executa({"atualizar", "x"}, saida, erros), kUsoIncorreto);
    Ambiente("TABULON_SERVIDOR", nullptr);
    // Puts back the environment as it was before the test.
    Ambiente(kVariavelDados, tinhaDados ? dadosOriginal.c_str() : nullptr);
    fs::remove_all(dados);
}

// The user's data folder and the server of one test, put back as they were afterwards.
class CliAtualizarServidor : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from sharing a
        // folder.
        raiz = fs::temp_directory_path() / ("tabulon_cli_atualizar_" + std::to_string(::getpid()));
        fs::remove_all(raiz);
        fs::create_directories(raiz);
        const char* antes = std::getenv(kVariavelDados);
        tinhaDados = antes != nullptr;
        dadosOriginal = tinhaDados ? antes : "";
        Ambiente(kVariavelDados, raiz.string().c_str());
        // Computed only after the variable points at raiz, so the folder lies under raiz.
        pasta = PastaDadosDoUsuario("Tabulon");
        // One route serves both the list and the layout files, with matches[2] as the file name.
        // Every request adds to pedidos, and while pagina is set every answer is an HTML page.
        servidor.Rotas().Get(R"(/tabulon/(arquivos_texto|downloads/layouts)/(.*))",
                             [this](const httplib::Request& q, httplib::Response& r) {
                                 const std::string nome = q.matches[2];
                                 ++pedidos;
                                 if (pagina) {
                                     r.set_content("<html><body>Sessão expirada</body></html>",
                                                   "text/html");
                                 } else if (nome.ends_with(".txt")) {
                                     r.set_content("sped_a;|;1;1;1\r\n", "text/plain");
                                 } else if (nome.ends_with("_campos.csv")) {
                                     r.set_content("0000;01;REG;Texto;C;004\r\n", "text/csv");
                                 } else {
                                     r.set_content("0000;ABERTURA\r\n", "text/csv");
                                 }
                             });
        endereco = servidor.Inicia();
        // Cleared so that each test chooses for itself where the address comes from.
        Ambiente("TABULON_SERVIDOR", nullptr);
    }
    void TearDown() override {
        Ambiente("TABULON_SERVIDOR", nullptr);
        Ambiente(kVariavelDados, tinhaDados ? dadosOriginal.c_str() : nullptr);
        fs::remove_all(raiz);
    }
    // `extras` is taken by value, so putting "atualizar" in front does not touch the caller's
    // vector.
    teste::Resultado Atualiza(std::vector<std::string> extras = {}) {
        extras.insert(extras.begin(), "atualizar");
        return teste::Roda(extras);
    }

    fs::path raiz;
    std::string pasta;
    bool tinhaDados = false;
    std::string dadosOriginal;
    tabulon::teste::ServidorHttp servidor;
    std::string endereco;
    // Atomic because the server's handler and the test body both touch these flags.
    std::atomic<bool> pagina{false};
    std::atomic<int> pedidos{0};
};

TEST_F(CliAtualizarServidor, EnderecoDoServidorEPrecedencia) {
    // The address saved by the window's "Configurações…" is used when nothing else says.
    GravaEnderecoServidor(pasta, endereco);
    EXPECT_EQ(Atualiza().codigo, kSucesso);
    // Three requests: the list and the two files of sped_a.
    EXPECT_EQ(pedidos.load(), 3);
    // TABULON_SERVIDOR comes before it, and --servidor before both.
    Ambiente("TABULON_SERVIDOR", "http://127.0.0.1:9");
    teste::Resultado r = Atualiza();
    EXPECT_EQ(r.codigo, kFalha);
    EXPECT_NE(r.saida.find("; endereço: http://127.0.0.1:9/tabulon/arquivos_texto/"
                           "layouts_disponiveis.txt"),
              std::string::npos)
        << r.saida;
    // A trailing slash on --servidor still works, and the count rising to 6 shows the three
    // requests reached this server.
    r = Atualiza({"--servidor", endereco + "/"});
    EXPECT_EQ(r.codigo, kSucesso) << r.saida;
    EXPECT_EQ(pedidos.load(), 6);
    // --quiet: nothing to say when everything went well.
    r = Atualiza({"-q", "--servidor", endereco});
    EXPECT_EQ(r.codigo, kSucesso);
    EXPECT_EQ(r.saida, "");
}

TEST_F(CliAtualizarServidor, PaginaNoLugarDoLayoutNaoSubstitui) {
    Ambiente("TABULON_SERVIDOR", endereco.c_str());
    // A first good run stores copies, so the run below can be checked for leaving them alone.
    ASSERT_EQ(Atualiza().codigo, kSucesso);
    const std::string lista = LeArquivo(pasta + "layouts_disponiveis.txt");
    const std::string campos = LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv");
    // From now on every file comes back as an HTML page.
    pagina = true;
    const teste::Resultado r = Atualiza({"--quiet"});
    EXPECT_EQ(r.codigo, kFalha);
    const auto linhas = SemHora(r.saida);
    // With --quiet the start and "Atualizando" lines are gone, but failures still print: three
    // errors (the list and both layout files) plus the end line.
    ASSERT_EQ(linhas.size(), 4u) << r.saida;
    EXPECT_EQ(linhas[0], " Erro ao atualizar arquivo \"layouts_disponiveis.txt\": a resposta do "
                         "servidor não é uma lista de layouts (linha 1); endereço: " +
                             endereco + "/tabulon/arquivos_texto/layouts_disponiveis.txt");
    EXPECT_EQ(linhas[3], " Fim da atualização. 3 arquivos não foram atualizados.");
    // A page in place of the list or a layout does not replace the copies already stored.
    EXPECT_EQ(LeArquivo(pasta + "layouts_disponiveis.txt"), lista);
    EXPECT_EQ(LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv"), campos);
}

TEST_F(CliAtualizarServidor, PastaDeDadosQueNaoPodeSerCriada) {
    // The data folder's parent is a file: the reason in Portuguese, apart from the time.
    GravaArquivoAtomico((raiz / "arquivo").string(), "x");
    Ambiente(kVariavelDados, (raiz / "arquivo").string().c_str());
    Ambiente("TABULON_SERVIDOR", endereco.c_str());
    const teste::Resultado r = Atualiza();
    EXPECT_EQ(r.codigo, kFalha);
    const auto linhas = SemHora(r.saida);
    ASSERT_EQ(linhas.size(), 4u) << r.saida;
    // Computed again because the variable changed above.
    const std::string inicio =
        " Não foi possível criar a pasta \"" + PastaDadosDoUsuario("Tabulon") + "\": ";
    // Only the start of the line is checked on every platform; the reason after it is checked only
    // off Windows.
    EXPECT_EQ(linhas[2].rfind(inicio, 0), 0u) << linhas[2];
#ifndef _WIN32
    EXPECT_EQ(linhas[2], inicio + "há um arquivo com esse nome no caminho.");
#endif
    // When the folder itself fails, the end line says the update ended with an error instead of
    // counting files.
    EXPECT_EQ(linhas[3], " Fim da atualização com erro.");
}

} // namespace
} // namespace tabulon::cli
