#include "base/arquivos.h"
#include "base/erros.h"
#include "layouts/http.h"
#include "layouts/publicador.h"
#include "servidor_http.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace tabulon {
namespace {

namespace fs = std::filesystem;
using teste::ServidorHttp;

// The folder laid out like the publisher's server ("tabulon/arquivos_texto/...").
const std::string kRaizPublicacao = std::string(TABULON_PUBLICACAO) + "/..";
const std::string kCampos = "orvane_layout_-_sped_fiscal_campos.csv";
const std::string kRegistros = "orvane_layout_-_sped_fiscal_registros.csv";

// Records the questions and messages of a discovery and answers from a list.
class DialogoRoteirizado : public DialogoDescoberta {
public:
    std::vector<bool> respostas;
    ListaTextos perguntas;
    ListaTextos erros;
    bool Pergunta(const std::string& texto) override {
        perguntas.push_back(texto);
        const bool r = !respostas.empty() && respostas.front();
        if (!respostas.empty()) {
            respostas.erase(respostas.begin());
        }
        return r;
    }
    void MostraErro(const std::string& texto) override { erros.push_back(texto); }
};

class Publicador : public ::testing::Test {
protected:
    void SetUp() override {
        raiz = fs::temp_directory_path() / ("tabulon_publicador_" + std::to_string(::getpid()));
        fs::remove_all(raiz);
        programa = raiz / "programa";
        fs::create_directories(programa);
        dir = programa.string() + "/";
    }
    void TearDown() override { fs::remove_all(raiz); }

    // A publisher whose layout list is `lista`, serving the shipped layout files for every key.
    std::string Publica(const std::string& lista) {
        servidor.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                             [lista](const httplib::Request&, httplib::Response& r) {
                                 r.set_content(lista, "text/plain");
                             });
        servidor.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))", [this](const httplib::Request& q,
                                                                          httplib::Response& r) {
            pedidos.push_back(q.matches[1]);
            r.set_content("0000;" + std::string(q.matches[1]) + "\r\n", "text/csv");
        });
        return servidor.Inicia();
    }
    std::vector<std::string> Arquivos() const {
        std::vector<std::string> nomes;
        for (const auto& e : fs::directory_iterator(programa)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }

    fs::path raiz;
    fs::path programa;
    std::string dir;
    ServidorHttp servidor;
    std::vector<std::string> pedidos;
};

TEST_F(Publicador, BuscaUmArquivo) {
    ServidorHttp pasta(kRaizPublicacao);
    const std::string endereco = pasta.Inicia();
    EXPECT_TRUE(BuscaArquivo(endereco, "/tabulon/downloads/layouts/" + kCampos, dir, kCampos));
    EXPECT_EQ(LeArquivo(dir + kCampos),
              LeArquivo(kRaizPublicacao + "/tabulon/downloads/layouts/" + kCampos));
    // An error page is a response: saved like any other.
    EXPECT_TRUE(BuscaArquivo(endereco, "/nao/existe.txt", dir, "x.txt"));
    EXPECT_TRUE(ArquivoExiste(dir + "x.txt"));
    // No answer: the local file stays as it was.
    GravaArquivoAtomico(dir + "y.txt", "antigo");
    EXPECT_FALSE(BuscaArquivo("http://127.0.0.1:9", "/y.txt", dir, "y.txt"));
    EXPECT_EQ(LeArquivo(dir + "y.txt"), "antigo");
    // A local file that cannot be written is an error.
    fs::create_directory(programa / "pasta.txt");
    EXPECT_THROW(BuscaArquivo(endereco, "/tabulon/downloads/layouts/" + kCampos, dir, "pasta.txt"),
                 ErroArquivo);
}

TEST_F(Publicador, DownloadInterrompidoNaoEstragaOArquivo) {
    servidor.Rotas().Get("/meio.txt", [](const httplib::Request&, httplib::Response& r) {
        r.set_content_provider(1000, "text/plain",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                   sink.write("metade", 6);
                                   return false; // the connection drops
                               });
    });
    servidor.Rotas().Get("/lento.txt", [](const httplib::Request&, httplib::Response& r) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        r.set_content("tarde", "text/plain");
    });
    const std::string endereco = servidor.Inicia();
    GravaArquivoAtomico(dir + "meio.txt", "inteiro");
    EXPECT_FALSE(BuscaArquivo(endereco, "/meio.txt", dir, "meio.txt"));
    EXPECT_EQ(LeArquivo(dir + "meio.txt"), "inteiro");
    // A server that does not answer in time is a failed request.
    EXPECT_FALSE(HttpGet(endereco + "/lento.txt",
                         {std::chrono::milliseconds(500), std::chrono::milliseconds(500)})
                     .sucesso);
    // Only web addresses are fetched.
    EXPECT_FALSE(HttpGet("file:///etc/hostname").sucesso);
}

TEST_F(Publicador, PrimeiraExecucaoBuscaListaELayouts) {
    const std::string endereco = Publica("sped_fiscal;|;1;1;1\r\nsped_outro ;|;1;1;0\r\n");
    DialogoRoteirizado dialogo;
    dialogo.respostas = {true};
    CatalogoLayouts catalogo;
    EXPECT_TRUE(DescobreLayouts(catalogo, dir, endereco, dialogo));
    EXPECT_EQ(dialogo.perguntas, ListaTextos{MENSAGEM_NENHUM_LAYOUT});
    EXPECT_TRUE(dialogo.erros.empty());
    EXPECT_EQ(catalogo.LAYOUTS_DISPONIVEIS_C,
              (ListaTextos{"sped_fiscal;|;1;1;1", "sped_outro ;|;1;1;0"}));
    EXPECT_EQ(pedidos, (std::vector<std::string>{kRegistros, kCampos,
                                                 "orvane_layout_-_sped_outro_registros.csv",
                                                 "orvane_layout_-_sped_outro_campos.csv"}));
    EXPECT_EQ(Arquivos().size(), 5u);
}

TEST_F(Publicador, ListaQueNaoEListaEChavesHostis) {
    struct Caso {
        std::string lista;
        ListaTextos erros;
        std::vector<std::string> pedidos;
    };
    const std::vector<Caso> casos = {
        {"<html><body>404 Not Found</body></html>\r\n",
         {"Não foi possível acessar o site do Tabulon. Verifique suas configurações de acesso a "
          "internet."},
         {}},
        {"", // an empty list is not a list either
         {"Não foi possível acessar o site do Tabulon. Verifique suas configurações de acesso a "
          "internet."},
         {}},
        {"sped_a;|;1;1;1\r\n\r\nsped_b;|;1;1;1\r\n",
         {}, // a blank line stops the fetching
         {"orvane_layout_-_sped_a_registros.csv", "orvane_layout_-_sped_a_campos.csv"}},
        {"sped_x;|\r\n../fora;|\r\na/b;|\r\n;|\r\nsped_y;|\r\n",
         {}, // keys that are no names
         {"orvane_layout_-_sped_x_registros.csv", "orvane_layout_-_sped_x_campos.csv",
          "orvane_layout_-_sped_y_registros.csv", "orvane_layout_-_sped_y_campos.csv"}},
    };
    for (const auto& c : casos) {
        pedidos.clear();
        fs::remove_all(programa);
        fs::create_directories(programa);
        ServidorHttp publicador;
        publicador.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                               [&c](const httplib::Request&, httplib::Response& r) {
                                   r.status = c.lista.starts_with("<html>") ? 404 : 200;
                                   r.set_content(c.lista, "text/html");
                               });
        publicador.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))",
                               [this](const httplib::Request& q, httplib::Response& r) {
                                   pedidos.push_back(q.matches[1]);
                                   r.set_content("x", "text/csv");
                               });
        const std::string endereco = publicador.Inicia();
        DialogoRoteirizado dialogo;
        dialogo.respostas = {true};
        CatalogoLayouts catalogo;
        EXPECT_TRUE(DescobreLayouts(catalogo, dir, endereco, dialogo));
        EXPECT_EQ(dialogo.erros, c.erros) << c.lista;
        EXPECT_EQ(pedidos, c.pedidos) << c.lista;
        EXPECT_FALSE(fs::exists(raiz / "fora_campos.csv"));
    }
}

TEST_F(Publicador, SemServidorESemRespostas) {
    DialogoRoteirizado dialogo;
    dialogo.respostas = {true, true};
    CatalogoLayouts catalogo;
    EXPECT_TRUE(DescobreLayouts(catalogo, dir, "http://127.0.0.1:9", dialogo));
    EXPECT_EQ(dialogo.perguntas, (ListaTextos{MENSAGEM_NENHUM_LAYOUT, MENSAGEM_SEM_LISTA}));
    EXPECT_TRUE(dialogo.erros.empty()); // network failures are silent
    EXPECT_TRUE(Arquivos().empty());

    // The list cannot be written: the discovery ends with the connection error.
    fs::create_directory(programa / "layouts_disponiveis.txt");
    const std::string endereco = Publica("sped_fiscal;|;1;1;1\r\n");
    DialogoRoteirizado outro;
    outro.respostas = {true};
    EXPECT_FALSE(DescobreLayouts(catalogo, dir, endereco, outro));
    EXPECT_EQ(outro.erros, ListaTextos{"Erro ao conectar ao servidor do Tabulon."});
}

TEST_F(Publicador, RegistroDaAtualizacao) {
    const std::string endereco = Publica("sped_a;|;1;1;1\r\nsped_b;|\r\n../x;|\r\n");
    ListaTextos registro;
    const auto fim =
        AtualizaArquivosLayout(dir, endereco, [&](const std::string& t) { registro.push_back(t); });
    EXPECT_EQ(fim, FimAtualizacao::Atualizada);
    EXPECT_EQ(
        registro,
        (ListaTextos{" Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_b_registros.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_b_campos.csv\"",
                     " Chave de layout inválida na lista, nenhum arquivo foi buscado: "
                     "\"../x\""}));

    // A fields file that cannot be written: its error line, and the run goes on.
    fs::remove(programa / "orvane_layout_-_sped_a_campos.csv");
    fs::create_directory(programa / "orvane_layout_-_sped_a_campos.csv");
    registro.clear();
    AtualizaArquivosLayout(dir, endereco, [&](const std::string& t) { registro.push_back(t); });
    EXPECT_EQ(registro[4], " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_campos.csv\"");
    EXPECT_EQ(registro[5], " Atualizando arquivo \"orvane_layout_-_sped_b_registros.csv\"");

    // The list itself cannot be written: two error lines, no leading blank.
    fs::create_directory(programa / "layouts_disponiveis.txt.d");
    fs::remove(programa / "layouts_disponiveis.txt");
    fs::rename(programa / "layouts_disponiveis.txt.d", programa / "layouts_disponiveis.txt");
    registro.clear();
    EXPECT_EQ(
        AtualizaArquivosLayout(dir, endereco, [&](const std::string& t) { registro.push_back(t); }),
        FimAtualizacao::ErroNaLista);
    EXPECT_EQ(
        ListaTextos(registro.end() - 2, registro.end()),
        (ListaTextos{"Erro ao conectar ao servidor do Tabulon.", "Fim da atualização com erro."}));
}

TEST_F(Publicador, VerificacaoDeVersao) {
    std::string corpo;
    servidor.Rotas().Get("/tabulon/arquivos_texto/ultima_versao.txt",
                         [&corpo](const httplib::Request&, httplib::Response& r) {
                             r.set_content(corpo, "text/plain");
                         });
    const std::string endereco = servidor.Inicia();
    auto mensagem = [&](const std::string& publicada) {
        return "Você está utilizando a versão \"v1.0.11\". A versão \"" + publicada +
               "\" já está disponível para download em \"" + endereco + "/tabulon/downloads/\".";
    };
    const std::vector<std::pair<std::string, std::optional<std::string>>> casos = {
        {"v1.0.11\r\n", std::nullopt},
        {"  v1.0.11  ", std::nullopt},
        {"v1.0.12", mensagem("v1.0.12")},
        {"v1.0.10", mensagem("v1.0.10")},
        {"V1.0.11", mensagem("V1.0.11")},
        {"", mensagem("")},
        {"v1.0.12\nx", mensagem("v1.0.12\r\nx")},
        {"<html>\n<body>\nerro\n</body>", std::nullopt},
    };
    EXPECT_EQ(VersaoDoPrograma(), "v1.0.11");
    for (const auto& [texto, esperado] : casos) {
        corpo = texto;
        EXPECT_EQ(VerificaVersao(endereco), esperado) << texto;
    }
    EXPECT_EQ(VerificaVersao("http://127.0.0.1:9"), std::nullopt);
}

} // namespace
} // namespace tabulon
