// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli atualizar" against a real server on 127.0.0.1: the update's log lines, the
// downloads in the user's data folder, exit 1 when a file was not updated.
#include "base/arquivos.h"
#include "cli/cli.h"
#include "servidor_http.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace tabulon::cli {
namespace {

namespace fs = std::filesystem;

// Sets (or, with nullptr, removes) a variable of this process's environment.
void Ambiente(const char* nome, const char* valor) {
#ifdef _WIN32
    ::_putenv_s(nome, valor != nullptr ? valor : "");
#else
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
constexpr const char* kVariavelDados = "XDG_DATA_HOME";
#endif

// The lines of `saida` without their "hh:mm:ss", which every line must have.
std::vector<std::string> SemHora(const std::string& saida) {
    std::vector<std::string> linhas;
    std::istringstream entrada(saida);
    const std::regex hora(R"(^\d\d:\d\d:\d\d)");
    for (std::string linha; std::getline(entrada, linha);) {
        if (!std::regex_search(linha, hora)) {
            return {"linha sem hora: " + linha};
        }
        linhas.push_back(linha.substr(8));
    }
    return linhas;
}

TEST(CliAtualizar, LinhasDoRegistroECodigoDeSaida) {
    const fs::path dados = fs::temp_directory_path() / "tabulon_cli_atualizar";
    fs::remove_all(dados);
    const char* antes = std::getenv(kVariavelDados);
    const bool tinhaDados = antes != nullptr;
    const std::string dadosOriginal = tinhaDados ? antes : "";
    Ambiente(kVariavelDados, dados.string().c_str());
    bool campos404 = false;
    teste::ServidorHttp servidor;
    servidor.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.set_content("sped_a;|;1;1;1\r\n", "text/plain");
                         });
    servidor.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))",
                         [&campos404](const httplib::Request& q, httplib::Response& r) {
                             if (campos404 && std::string(q.matches[1]).ends_with("_campos.csv")) {
                                 r.status = 404;
                                 return;
                             }
                             r.set_content("novo", "text/csv");
                         });
    Ambiente("TABULON_SERVIDOR", servidor.Inicia().c_str());

    std::ostringstream saida;
    std::ostringstream erros;
    EXPECT_EQ(Executa({"atualizar"}, saida, erros), kSucesso);
    EXPECT_EQ(
        SemHora(saida.str()),
        (std::vector<std::string>{
            " Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
            " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
            " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"", " Fim da atualização."}));
    EXPECT_EQ(erros.str(), "");
    const std::string pasta = (dados / "Tabulon").string() + "/";
    EXPECT_EQ(LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv"), "novo");

    // The fields file answers 404: the old copy stays, the line says why, the exit code is 1.
    GravaArquivoAtomico(pasta + "orvane_layout_-_sped_a_campos.csv", "antigo");
    campos404 = true;
    saida.str("");
    EXPECT_EQ(Executa({"atualizar"}, saida, erros), kFalha);
    const auto linhas = SemHora(saida.str());
    ASSERT_EQ(linhas.size(), 6u) << saida.str();
    EXPECT_EQ(linhas[4], " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_campos.csv\": não "
                         "encontrado no servidor (404)");
    EXPECT_EQ(linhas[5], " Fim da atualização. 1 arquivo não foi atualizado.");
    EXPECT_EQ(LeArquivo(pasta + "orvane_layout_-_sped_a_campos.csv"), "antigo");

    EXPECT_EQ(Executa({"atualizar", "x"}, saida, erros), kUsoIncorreto);
    Ambiente("TABULON_SERVIDOR", nullptr);
    Ambiente(kVariavelDados, tinhaDados ? dadosOriginal.c_str() : nullptr);
    fs::remove_all(dados);
}

} // namespace
} // namespace tabulon::cli
