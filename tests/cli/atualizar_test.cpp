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
    ::setenv("XDG_DATA_HOME", dados.c_str(), 1);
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
    ::setenv("TABULON_SERVIDOR", servidor.Inicia().c_str(), 1);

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
    ::unsetenv("TABULON_SERVIDOR");
    ::unsetenv("XDG_DATA_HOME");
    fs::remove_all(dados);
}

} // namespace
} // namespace tabulon::cli
