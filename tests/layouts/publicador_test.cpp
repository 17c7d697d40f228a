// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "base/erros.h"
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
// The message without an address; SemAcesso appends the list's address to it, and the tests
// compare DescobreLayouts's errors against that full form.
const std::string kSemAcessoSemEndereco = "Não foi possível acessar o site do Tabulon. "
                                          "Verifique suas configurações de acesso a internet.";
// The message names the address of the list it tried.
std::string SemAcesso(const std::string& servidor) {
    return kSemAcessoSemEndereco + " Endereço: " + servidor +
           "/tabulon/arquivos_texto/layouts_disponiveis.txt";
}
// A well-formed layout file of the name asked for: a records file, or a fields file of its
// "0000" record.
std::string ArquivoDeLayout(const std::string& nome) {
    // The fields body is one six-part line of record "0000", the record the records body names
    // first, so a fields file and a records file served together agree. The records body carries
    // the file's own name, which lets a test tell from the content which download landed in which
    // file.
    return nome.ends_with("_campos.csv") ? "0000;01;REG;Texto fixo;C;004\r\n"
                                         : "0000;" + nome + "\r\n";
}

// Records the questions and messages of a discovery and answers from a list.
class DialogoRoteirizado : public DialogoDescoberta {
public:
    // Answers are used front to back, one for each Pergunta; once the list runs out, every further
    // question is answered false.
    std::vector<bool> respostas;
    ListaTextos perguntas;
    ListaTextos erros;
    bool Pergunta(const std::string& texto) override {
        perguntas.push_back(texto);
        // The front is read before it is erased. An empty list gives false, so a dialog with no
        // answers set declines every question, as the second discovery in
        // SemServidorEErroDeGravacao relies on.
        const bool r = !respostas.empty() && respostas.front();
        if (!respostas.empty()) {
            respostas.erase(respostas.begin());
        }
        return r;
    }
    // Errors are only recorded, never answered, so a test can check both their count and their
    // exact text.
    void MostraErro(const std::string& texto) override { erros.push_back(texto); }
};

// Each test gets a fresh temporary tree with a program folder that exists and a data folder that
// does not, so a test can see what the code under test creates, and where.
class Publicador : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps separate test processes apart. Removing first clears
        // what is left by an earlier run that ended before TearDown.
        raiz = fs::temp_directory_path() / ("tabulon_publicador_" + std::to_string(::getpid()));
        fs::remove_all(raiz);
        programa = raiz / "programa";
        fs::create_directories(programa);
        dir = programa.string() + "/";
        // Both folder strings end in '/', because the tests join them directly with file names, as
        // in dados + kCampos.
        dados = (raiz / "dados" / "Tabulon").string() + "/"; // created by the first download
    }
    void TearDown() override { fs::remove_all(raiz); }

    // A publisher whose layout list is `lista`, answering every layout file with a small file,
    // or with the status `falhas` gives for its name.
    std::string Publica(const std::string& lista, std::map<std::string, int> falhas = {}) {
        // The list is captured by value because the handler is kept by the server after Publica
        // returns.
        servidor.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                             [this, lista](const httplib::Request&, httplib::Response& r) {
                                 // The status is read through `this` on each request, so a test
                                 // can change statusLista between runs without installing the
                                 // routes again.
                                 r.status = statusLista;
                                 r.set_content(lista, "text/plain");
                             });
        // The regex group takes everything after "layouts/" as the file name. Names are recorded
        // in pedidos in the order they arrive, and several tests compare that order exactly.
        servidor.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))",
                             [this, falhas](const httplib::Request& q, httplib::Response& r) {
                                 const std::string nome = q.matches[1];
                                 pedidos.push_back(nome);
                                 // A name listed in `falhas` gets its status together with an HTML
                                 // body, and the normal layout body is never sent for it.
                                 if (const auto f = falhas.find(nome); f != falhas.end()) {
                                     r.status = f->second;
                                     r.set_content("<html>erro</html>", "text/html");
                                     return;
                                 }
                                 r.set_content(ArquivoDeLayout(nome), "text/csv");
                             });
        // Inicia gives the base address that the tests pass as the server and prefix to every
        // expected path.
        return servidor.Inicia();
    }
    // Lists the sorted names of a folder's direct entries. The error_code overload makes a missing
    // folder give an empty list instead of throwing; SemServidorEErroDeGravacao depends on this,
    // because there the data folder is never created.
    static std::vector<std::string> Arquivos(const std::string& pasta) {
        std::vector<std::string> nomes;
        std::error_code erro;
        for (const auto& e : fs::directory_iterator(pasta, erro)) {
            nomes.push_back(e.path().filename().string());
        }
        std::sort(nomes.begin(), nomes.end());
        return nomes;
    }
    // Data folder first, program folder second, in the order of the braces.
    PastasLayout Pastas() const { return {dados, dir}; }

    fs::path raiz;
    fs::path programa;
    std::string dir;
    std::string dados;
    ServidorHttp servidor;
    std::vector<std::string> pedidos;
    // 200 by default; ErrosDoServidorNaoSubstituemArquivos sets it to 404 and then 500 to make the
    // list fail.
    int statusLista = 200;
};

TEST_F(Publicador, BuscaUmArquivo) {
    // This server serves the real publication tree, so the downloaded fields file can be compared
    // byte for byte with its source.
    ServidorHttp pasta(kRaizPublicacao);
    const std::string endereco = pasta.Inicia();
    const std::string caminho = "/tabulon/downloads/layouts/" + kCampos;
    // The folder is created on demand.
    EXPECT_TRUE(BuscaArquivo(endereco, caminho, dados, kCampos, LIMITE_LAYOUT).Ok());
    EXPECT_EQ(LeArquivo(dados + kCampos), LeArquivo(kRaizPublicacao + caminho));
    // An error page, no answer, a body over the limit: the local file stays byte for byte.
    GravaArquivoAtomico(dir + "y.txt", "antigo\r\n");
    // One failing fetch: server, path, size limit, and the exact text expected in the result's
    // `falha`.
    struct Caso {
        std::string servidor, caminho;
        std::uint64_t limite;
        std::string falha;
    };
    // Each reason names the address tried.
    for (const Caso& c :
         {Caso{endereco, "/nao/existe.txt", LIMITE_LAYOUT,
               "não encontrado no servidor (404); endereço: " + endereco + "/nao/existe.txt"},
          Caso{"http://127.0.0.1:9", "/y.txt", LIMITE_LAYOUT,
               "não foi possível conectar ao servidor; endereço: http://127.0.0.1:9/y.txt"},
          Caso{endereco, caminho, 1000,
               "arquivo maior que o limite de 1000 bytes; endereço: " + endereco + caminho}}) {
        // In the third case the real fields file is fetched with a 1000-byte limit. The expected
        // failure therefore means that file is larger than 1000 bytes.
        EXPECT_EQ(BuscaArquivo(c.servidor, c.caminho, dir, "y.txt", c.limite).falha, c.falha);
        EXPECT_EQ(LeArquivo(dir + "y.txt"), "antigo\r\n");
    }
    // A local file that cannot be written is an error, told as what it is.
    fs::create_directory(programa / "pasta.txt");
    // A directory named pasta.txt blocks the write. Unlike the server failures above, which come
    // back in `falha`, this one must throw ErroArquivo. ADD_FAILURE records the case where nothing
    // is thrown.
    try {
        BuscaArquivo(endereco, caminho, dir, "pasta.txt", LIMITE_LAYOUT);
        ADD_FAILURE() << "sem erro";
    } catch (const ErroArquivo& e) {
        EXPECT_NE(std::string(e.what()).find("Não foi possível gravar o arquivo"),
                  std::string::npos)
            << e.what();
    }
    // A name near the system's limit still downloads: the temporary name stays short.
    const std::string longo = "orvane_layout_-_" + std::string(220, 'k') + "_campos.csv";
    // The name is 16 + 220 + 11 = 247 characters long.
    EXPECT_TRUE(BuscaArquivo(endereco, caminho, dir, longo, LIMITE_LAYOUT).Ok());
    EXPECT_EQ(LeArquivo(dir + longo), LeArquivo(kRaizPublicacao + caminho));
    // The listing also shows that neither the failures nor the long download left a temporary file
    // behind.
    EXPECT_EQ(Arquivos(dir), (std::vector<std::string>{longo, "pasta.txt", "y.txt"}));
}

TEST_F(Publicador, DownloadInterrompidoNaoEstragaOArquivo) {
    servidor.Rotas().Get("/meio.txt", [](const httplib::Request&, httplib::Response& r) {
        // The provider announces 1000 bytes but writes 6 and returns false, so the client receives
        // a body cut short.
        r.set_content_provider(1000, "text/plain",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                   sink.write("metade", 6);
                                   return false; // the connection drops
                               });
    });
    const std::string endereco = servidor.Inicia();
    GravaArquivoAtomico(dir + "meio.txt", "inteiro");
    // A cut body counts as a failure with its own reason and address, and it does not count as a
    // complete file.
    EXPECT_EQ(BuscaArquivo(endereco, "/meio.txt", dir, "meio.txt", LIMITE_LAYOUT).falha,
              "conexão interrompida; endereço: " + endereco + "/meio.txt");
    EXPECT_EQ(LeArquivo(dir + "meio.txt"), "inteiro");
    // Cancelled before an answer: nothing changes, and the outcome says so.
    const ResultadoBusca cancelada =
        BuscaArquivo(endereco, "/meio.txt", dir, "meio.txt", LIMITE_LAYOUT, [] { return true; });
    // Cancellation is reported through `cancelado`, apart from `falha`.
    EXPECT_TRUE(cancelada.cancelado);
    EXPECT_EQ(LeArquivo(dir + "meio.txt"), "inteiro");
}

TEST_F(Publicador, PrimeiraExecucaoBuscaListaELayouts) {
    // Two keys. The second has a trailing space and a last field of 0. The expected requests show
    // that the space is dropped from the file names and that the 0 does not stop that key from
    // being fetched.
    const std::string endereco = Publica("sped_fiscal;|;1;1;1\r\nsped_outro ;|;1;1;0\r\n");
    DialogoRoteirizado dialogo;
    // One answer, accepting the single question asked when no layout exists locally.
    dialogo.respostas = {true};
    CatalogoLayouts catalogo;
    EXPECT_TRUE(DescobreLayouts(catalogo, Pastas(), endereco, dialogo));
    EXPECT_EQ(dialogo.perguntas, ListaTextos{MENSAGEM_NENHUM_LAYOUT});
    EXPECT_TRUE(dialogo.erros.empty());
    // The catalog keeps the list's lines as served, trailing space included, without their line
    // ends.
    EXPECT_EQ(catalogo.LAYOUTS_DISPONIVEIS_C,
              (ListaTextos{"sped_fiscal;|;1;1;1", "sped_outro ;|;1;1;0"}));
    // Keys are fetched in list order, with the records file before the fields file for each key.
    EXPECT_EQ(pedidos, (std::vector<std::string>{kRegistros, kCampos,
                                                 "orvane_layout_-_sped_outro_registros.csv",
                                                 "orvane_layout_-_sped_outro_campos.csv"}));
    // Everything went to the user's data folder; the program's folder is untouched.
    EXPECT_EQ(Arquivos(dados).size(), 5u);
    EXPECT_TRUE(Arquivos(dir).empty());
    // Reading back from the folders gives the keys trimmed, one for each layout.
    EXPECT_EQ(ListaLayoutsLocais(Pastas()), (ListaTextos{"sped_fiscal", "sped_outro"}));
}

TEST_F(Publicador, ListaQueNaoEListaEChavesHostis) {
    struct Caso {
        std::string lista;
        int status;
        ListaTextos erros;
        std::vector<std::string> pedidos;
    };
    // Each case gives the list body, its status, the expected errors and the expected requests.
    // {"-"} only marks that one error is expected; its text is replaced by SemAcesso at the
    // comparison.
    const std::vector<Caso> casos = {
        {"<html><body>404 Not Found</body></html>\r\n", 404, {"-"}, {}},
        {"<html><body>500</body></html>\r\n", 500, {"-"}, {}},
        {"<html><body>Bem-vindo</body></html>\r\n", 200, {"-"}, {}},
        {"", 200, {"-"}, {}}, // an empty list is not a list either
        {"sped_a;|;1;1;1\r\n\r\nsped_b;|;1;1;1\r\n",
         200,
         {}, // a blank line stops the fetching
         {"orvane_layout_-_sped_a_registros.csv", "orvane_layout_-_sped_a_campos.csv"}},
        {"sped_x;|;1;1;1\r\n../fora;|;1;1;1\r\na/b;|;1;1;1\r\n;|;1;1;1\r\nsped_x;,;0;0;0\r\n"
         "sped_y;|;1;1;1\r\n",
         200,
         {}, // keys that are no names; a key repeated is fetched once
         {"orvane_layout_-_sped_x_registros.csv", "orvane_layout_-_sped_x_campos.csv",
          "orvane_layout_-_sped_y_registros.csv", "orvane_layout_-_sped_y_campos.csv"}},
    };
    // Each case starts from a fresh tree and a cleared request list, so files and requests from
    // one case do not carry over to the next.
    for (const auto& c : casos) {
        pedidos.clear();
        fs::remove_all(raiz);
        fs::create_directories(programa);
        // This server is local to the loop body, so its handler, which captures c by reference,
        // never outlives the case it serves.
        ServidorHttp publicador;
        publicador.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                               [&c](const httplib::Request&, httplib::Response& r) {
                                   r.status = c.status;
                                   r.set_content(c.lista, "text/html");
                               });
        publicador.Rotas().Get(R"(/tabulon/downloads/layouts/(.*))",
                               [this](const httplib::Request& q, httplib::Response& r) {
                                   pedidos.push_back(q.matches[1]);
                                   r.set_content(ArquivoDeLayout(q.matches[1]), "text/csv");
                               });
        const std::string endereco = publicador.Inicia();
        DialogoRoteirizado dialogo;
        dialogo.respostas = {true};
        CatalogoLayouts catalogo;
        // Discovery still returns true when the list is rejected. In these tests only a list that
        // cannot be written makes it return false.
        EXPECT_TRUE(DescobreLayouts(catalogo, Pastas(), endereco, dialogo));
        // A rejected body is reported with the same message as an unreachable server.
        EXPECT_EQ(dialogo.erros, c.erros.empty() ? ListaTextos{} : ListaTextos{SemAcesso(endereco)})
            << c.lista;
        EXPECT_EQ(pedidos, c.pedidos) << c.lista;
        // An error page, or a 200 answer that is no list, is never saved as the list.
        EXPECT_EQ(fs::exists(dados + "layouts_disponiveis.txt"), c.erros.empty()) << c.lista;
        // No file named after the "../fora" key may appear at the root of the test tree.
        EXPECT_FALSE(fs::exists(raiz / "fora_campos.csv"));
    }
}

TEST_F(Publicador, SemServidorEErroDeGravacao) {
    DialogoRoteirizado dialogo;
    // Two answers, one for each question. The second question is asked only after the list could
    // not be fetched.
    dialogo.respostas = {true, true};
    CatalogoLayouts catalogo;
    EXPECT_TRUE(DescobreLayouts(catalogo, Pastas(), "http://127.0.0.1:9", dialogo));
    EXPECT_EQ(dialogo.perguntas, (ListaTextos{MENSAGEM_NENHUM_LAYOUT, MENSAGEM_SEM_LISTA}));
    // Each fetch the user asked for and did not get is told.
    EXPECT_EQ(dialogo.erros,
              (ListaTextos{SemAcesso("http://127.0.0.1:9"), SemAcesso("http://127.0.0.1:9")}));
    EXPECT_TRUE(Arquivos(dados).empty());
    EXPECT_TRUE(catalogo.LAYOUTS_DISPONIVEIS_C.empty());

    // No answers: nothing is fetched, nothing is told.
    DialogoRoteirizado nao;
    // `nao` has no answers, so both questions are declined; they are still asked, and nothing is
    // reported.
    EXPECT_TRUE(DescobreLayouts(catalogo, Pastas(), "http://127.0.0.1:9", nao));
    EXPECT_EQ(nao.perguntas.size(), 2u);
    EXPECT_TRUE(nao.erros.empty());

    // The list cannot be written: the discovery ends, telling what went wrong.
    fs::create_directories(dados + "layouts_disponiveis.txt");
    // A directory now sits where the list goes. The fixture's routes are installed only now, so
    // the server had served nothing before this point.
    const std::string endereco = Publica("sped_fiscal;|;1;1;1\r\n");
    DialogoRoteirizado outro;
    outro.respostas = {true};
    // Only this write failure makes discovery return false. Its single error quotes the full path
    // of the list.
    EXPECT_FALSE(DescobreLayouts(catalogo, Pastas(), endereco, outro));
    ASSERT_EQ(outro.erros.size(), 1u);
    EXPECT_TRUE(outro.erros[0].starts_with("Não foi possível gravar o arquivo \"" + dados +
                                           "layouts_disponiveis.txt\""))
        << outro.erros[0];
}

TEST_F(Publicador, RegistroDaAtualizacao) {
    // Besides two good keys, the list has a key that is no name and a repeat of sped_a with other
    // fields.
    const std::string endereco =
        Publica("sped_a;|;1;1;1\r\nsped_b;|;1;1;0\r\n../x;|;1;1;1\r\nsped_a;,;0;0;0\r\n");
    ListaTextos registro;
    auto registra = [&](const std::string& t) { registro.push_back(t); };
    std::vector<std::pair<int, int>> progresso;
    // The arguments are the folders, the address, the log callback, an empty cancel callback, and
    // a progress callback taking files done and total.
    const auto fim = AtualizaArquivosLayout(Pastas(), endereco, registra, {},
                                            [&](int f, int t) { progresso.emplace_back(f, t); });
    EXPECT_EQ(fim.fim, FimAtualizacao::Atualizada);
    EXPECT_EQ(fim.falhas, 0);
    // Every line but the end text starts with a space. The repeated sped_a is skipped without a
    // log line. The invalid key is logged once, after every file of the valid keys.
    EXPECT_EQ(
        registro,
        (ListaTextos{" Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_b_registros.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_b_campos.csv\"",
                     " Chave de layout inválida na lista, nenhum arquivo foi buscado: "
                     "\"../x\""}));
    // The total is 1 while only the list is known. Once the list is read it becomes 5: the list
    // plus two files for each of the two valid keys. The first value then climbs by one for each
    // finished file.
    EXPECT_EQ(progresso,
              (std::vector<std::pair<int, int>>{{0, 1}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}));
    // With no failures the end text has no count.
    EXPECT_EQ(TextoFimAtualizacao(0), "Fim da atualização.");

    // A fields file that cannot be written: its error line with the reason, and the run goes
    // on.
    fs::remove(dados + "orvane_layout_-_sped_a_campos.csv");
    // Turning the file into a directory makes its write fail.
    fs::create_directory(dados + "orvane_layout_-_sped_a_campos.csv");
    registro.clear();
    EXPECT_EQ(AtualizaArquivosLayout(Pastas(), endereco, registra).falhas, 1);
    // Index 4 is the line right after " Atualizando" for a_campos (0 start, 1 list, 2 a_registros,
    // 3 a_campos), so each error follows its own progress line.
    EXPECT_TRUE(registro[4].starts_with(" Erro ao atualizar arquivo "
                                        "\"orvane_layout_-_sped_a_campos.csv\": Não foi possível "
                                        "gravar o arquivo"))
        << registro[4];
    // The next file is still fetched after the failed write.
    EXPECT_EQ(registro[5], " Atualizando arquivo \"orvane_layout_-_sped_b_registros.csv\"");

    // The list itself cannot be written: the reason, then the end with error.
    fs::remove(dados + "layouts_disponiveis.txt");
    // This time the list itself is blocked.
    fs::create_directory(dados + "layouts_disponiveis.txt");
    registro.clear();
    const auto erro = AtualizaArquivosLayout(Pastas(), endereco, registra);
    EXPECT_EQ(erro.fim, FimAtualizacao::ErroNaLista);
    // Four lines in total: start, list, its reason and the end. No layout file is fetched once the
    // list cannot be written.
    ASSERT_EQ(registro.size(), 4u);
    EXPECT_TRUE(registro[2].starts_with("Não foi possível gravar o arquivo")) << registro[2];
    // Unlike the other lines, the end line has no leading space.
    EXPECT_EQ(registro[3], "Fim da atualização com erro.");
}

TEST_F(Publicador, ErrosDoServidorNaoSubstituemArquivos) {
    const std::string kLista = "sped_a;|;1;1;1\r\nsped_b;|;1;1;1\r\n";
    // Two layout files fail on the server, one with 404 and one with 500.
    const std::string endereco = Publica(kLista, {{"orvane_layout_-_sped_a_campos.csv", 404},
                                                  {"orvane_layout_-_sped_b_registros.csv", 500}});
    // The old copies, in the data folder.
    fs::create_directories(dados);
    // Old copies of the list and of the two files that will fail. a_registros has no old copy.
    const std::map<std::string, std::string> antigos = {
        {"layouts_disponiveis.txt", "sped_a;|;1;1;1\r\nsped_b;;;0;0;0\r\n"},
        {"orvane_layout_-_sped_a_campos.csv", "campos a antigo\r\n"},
        {"orvane_layout_-_sped_b_registros.csv", "registros b antigo\r\n"},
    };
    for (const auto& [nome, conteudo] : antigos) {
        GravaArquivoAtomico(dados + nome, conteudo);
    }
    ListaTextos registro;
    auto registra = [&](const std::string& t) { registro.push_back(t); };
    // The list fails on the server each time, yet the run ends as Atualizada. The layout files are
    // still requested, so the run goes on with keys from the list already in the data folder.
    for (const int status : {404, 500}) {
        statusLista = status;
        registro.clear();
        const auto fim = AtualizaArquivosLayout(Pastas(), endereco, registra);
        EXPECT_EQ(fim.fim, FimAtualizacao::Atualizada);
        // Three failures: the list, a_campos and b_registros.
        EXPECT_EQ(fim.falhas, 3);
        EXPECT_EQ(
            registro,
            (ListaTextos{
                " Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                " Erro ao atualizar arquivo \"layouts_disponiveis.txt\": " +
                    std::string(status == 404 ? "não encontrado no servidor (404)"
                                              : "erro no servidor (500)") +
                    "; endereço: " + endereco + "/tabulon/arquivos_texto/layouts_disponiveis.txt",
                " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
                " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"",
                " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_campos.csv\": "
                "não encontrado no servidor (404); endereço: " +
                    endereco + "/tabulon/downloads/layouts/orvane_layout_-_sped_a_campos.csv",
                " Atualizando arquivo \"orvane_layout_-_sped_b_registros.csv\"",
                " Erro ao atualizar arquivo "
                "\"orvane_layout_-_sped_b_registros.csv\": erro no servidor (500); "
                "endereço: " +
                    endereco +
                    "/tabulon/downloads/layouts/"
                    "orvane_layout_-_sped_b_registros.csv",
                " Atualizando arquivo \"orvane_layout_-_sped_b_campos.csv\""}));
        // Every file whose fetch failed keeps its old content.
        for (const auto& [nome, conteudo] : antigos) {
            EXPECT_EQ(LeArquivo(dados + nome), conteudo) << nome;
        }
        // a_registros had no old copy, so the server's version is written.
        EXPECT_EQ(LeArquivo(dados + "orvane_layout_-_sped_a_registros.csv"),
                  "0000;orvane_layout_-_sped_a_registros.csv\r\n");
    }
    // The count picks plural or singular wording: 3 gives "arquivos ... foram", 1 gives "arquivo
    // ... foi".
    EXPECT_EQ(TextoFimAtualizacao(3), "Fim da atualização. 3 arquivos não foram atualizados.");
    EXPECT_EQ(TextoFimAtualizacao(1), "Fim da atualização. 1 arquivo não foi atualizado.");

    // Cancelled after the list: the rest is not fetched and the old files stay.
    registro.clear();
    // The callback answers false to its first three calls and true from the fourth on.
    int perguntas = 0;
    const auto cancelada = AtualizaArquivosLayout(Pastas(), endereco, registra,
                                                  [&perguntas] { return ++perguntas > 3; });
    EXPECT_EQ(cancelada.fim, FimAtualizacao::Cancelada);
    // Cancellation is the last line logged.
    EXPECT_EQ(registro.back(), " Atualização cancelada.");
    for (const auto& [nome, conteudo] : antigos) {
        EXPECT_EQ(LeArquivo(dados + nome), conteudo) << nome;
    }
}

// A captive portal or an expired session answers 200 with a page: nothing of it replaces the
// user's list or layouts; each file that was not updated is counted and named, with its address.
TEST_F(Publicador, RespostaQueNaoELayoutNaoSubstituiArquivos) {
    // The page has ';' inside its style attribute, so it holds semicolons as a list or CSV line
    // would, yet it must still be rejected.
    const std::string kPagina = "<!DOCTYPE html>\r\n<html><head><title>Login</title></head>"
                                "<body style=\"a:b;c:d\">Sessão expirada</body></html>\r\n";
    const std::string kLista = "sped_a;|;1;1;1\r\n";
    bool pagina = false;
    // One route answers both the list and the layout files; group 2 is the file name. Every answer
    // is sent as text/html, including the good ones.
    servidor.Rotas().Get(R"(/tabulon/(arquivos_texto|downloads/layouts)/(.*))",
                         [&](const httplib::Request& q, httplib::Response& r) {
                             const std::string nome = q.matches[2];
                             // Before `pagina` is set, ".txt" names get the list and every other
                             // name gets a layout file.
                             r.set_content(pagina                   ? kPagina
                                           : nome.ends_with(".txt") ? kLista
                                                                    : ArquivoDeLayout(nome),
                                           "text/html");
                         });
    const std::string endereco = servidor.Inicia();
    ListaTextos registro;
    auto registra = [&](const std::string& t) { registro.push_back(t); };
    // A first run with good content puts all three files in place. ASSERT stops the test if any of
    // them failed.
    ASSERT_EQ(AtualizaArquivosLayout(Pastas(), endereco, registra).falhas, 0);
    const std::map<std::string, std::string> bons = {
        {"layouts_disponiveis.txt", kLista},
        {"orvane_layout_-_sped_a_registros.csv",
         ArquivoDeLayout("orvane_layout_-_sped_a_registros.csv")},
        {"orvane_layout_-_sped_a_campos.csv", ArquivoDeLayout("orvane_layout_-_sped_a_campos.csv")},
    };

    // From now on every answer is the page.
    pagina = true;
    registro.clear();
    const ResultadoAtualizacao fim = AtualizaArquivosLayout(Pastas(), endereco, registra);
    EXPECT_EQ(fim.fim, FimAtualizacao::Atualizada); // with the list the user had
    EXPECT_EQ(fim.falhas, 3);
    const std::string lista = endereco + "/tabulon/arquivos_texto/layouts_disponiveis.txt";
    const std::string layouts = endereco + "/tabulon/downloads/layouts/";
    EXPECT_EQ(
        registro,
        (ListaTextos{" Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                     " Erro ao atualizar arquivo \"layouts_disponiveis.txt\": a resposta do "
                     "servidor não é uma lista de layouts (linha 1); endereço: " +
                         lista,
                     " Atualizando arquivo \"orvane_layout_-_sped_a_registros.csv\"",
                     " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_registros.csv\": "
                     "a resposta do servidor não é um arquivo de registros de layout "
                     "(linha 1); endereço: " +
                         layouts + "orvane_layout_-_sped_a_registros.csv",
                     " Atualizando arquivo \"orvane_layout_-_sped_a_campos.csv\"",
                     " Erro ao atualizar arquivo \"orvane_layout_-_sped_a_campos.csv\": a "
                     "resposta do servidor não é um arquivo de campos de layout (nenhuma "
                     "linha é de um registro do layout); endereço: " +
                         layouts + "orvane_layout_-_sped_a_campos.csv"}));
    // The good copies from the first run are untouched.
    for (const auto& [nome, conteudo] : bons) {
        EXPECT_EQ(LeArquivo(dados + nome), conteudo) << nome;
    }
    EXPECT_EQ(TextoFimAtualizacao(fim.falhas),
              "Fim da atualização. 3 arquivos não foram atualizados.");
}

// The three content checks, called directly. Each returns an empty string for an acceptable body,
// and otherwise a reason naming the first bad line, counted from 1.
TEST(ConteudoBaixado, ListaRegistrosECampos) {
    struct Caso {
        std::string corpo;
        std::string problema; // empty: fine
    };
    const std::string lista = "a resposta do servidor não é uma lista de layouts";
    // The second case shows that bare LF line ends, spaces around fields and anything after a
    // blank line are all accepted.
    for (const Caso& c : std::vector<Caso>{
             {"sped_fiscal;|;1;1;1\r\n", ""},
             {"sped_fiscal;|;1;1;1\nsped_outro ; ;0; 1 ;0\n\nqualquer coisa\n", ""},
             {"sped_a;|;1;1;1\r\n../x;|;1;1;1\r\n", ""}, // keys are checked when fetched
             {"", lista + " (linha 1)"},
             {"<html>sped_fiscal;|;1;1;1</html>\r\n", lista + " (linha 1)"}, // markup around
             {"layout;|;1;1;1\r\n", lista + " (linha 1)"}, // no "sped_" in the first line
             {"sped_a;|;1;1\r\n", lista + " (linha 1)"},
             {"sped_a;|;1;1;1\r\nsped_b;||;1;1;1\r\n", lista + " (linha 2)"},
             {"sped_a;|;1;1;1\r\nsped_b;|;x;1;1\r\n", lista + " (linha 2)"},
             {"sped_a;|;1;1;1\r\n<p>sped_b</p>\r\n", lista + " (linha 2)"},
         }) {
        // The problem text must match exactly, line number included.
        EXPECT_EQ(ProblemaNaListaLayouts(c.corpo), c.problema) << c.corpo;
    }
    const std::string registros = "a resposta do servidor não é um arquivo de registros de layout";
    // A records body needs a code before the first ';' on each line; a line whose code is a single
    // space fails.
    for (const Caso& c : std::vector<Caso>{
             {"0000;ABERTURA\r\nC100;NOTA\r\n", ""},
             {"0000;ABERTURA\r\n\r\n<html>\r\n", ""}, // reading stops at a blank line
             {"", registros + " (linha 1)"},
             {"<html><style>a{b:c;d:e}</style></html>\r\n", registros + " (linha 1)"},
             {"0000;ABERTURA\r\nSessão expirada\r\n", registros + " (linha 2)"},
             {" ;sem código\r\n", registros + " (linha 1)"},
         }) {
        EXPECT_EQ(ProblemaNosRegistrosLayout(c.corpo), c.problema) << c.corpo;
    }
    const std::string campos = "a resposta do servidor não é um arquivo de campos de layout";
    // The records file to compare against, naming records 0000 and C100.
    const std::string doLayout = "0000;ABERTURA\r\nC100;NOTA\r\n";
    struct CasoCampos {
        std::string corpo;
        std::string registros;
        std::string problema;
    };
    // With records given, a fields body passes once one six-part line belongs to a listed record.
    // A header and lines of other records are tolerated, but a line of a listed record with fewer
    // parts fails at its number.
    for (const CasoCampos& c : std::vector<CasoCampos>{
             {"REG;N;NOME;DESC;T;B\r\n0000;01;REG;Texto;C;004\r\n", doLayout, ""},
             {"0000;01;REG;Texto;C;004\r\nXXXX;linha de outro registro\r\n", doLayout, ""},
             {"0000;01;REG;Texto\r\n", doLayout, campos + " (linha 1)"},
             {"9999;01;REG;Texto;C;004\r\n", doLayout,
              campos + " (nenhuma linha é de um registro do layout)"}, // another layout's
             {"<html>erro</html>\r\n", doLayout,
              campos + " (nenhuma linha é de um registro do layout)"},
             // Without a records file to compare with: six parts, but for a header.
             {"REG;N\r\n9999;01;REG;Texto;C;004\r\n", "", ""},
             {"9999;01;REG;Texto;C;004\r\n<html>\r\n", "", campos + " (linha 2)"},
             {"<html>erro</html>\r\n", "", campos + " (linha 1)"},
             {"", "", campos + " (linha 1)"},
         }) {
        // The records text is the second argument; an empty one turns off the match against record
        // codes.
        EXPECT_EQ(ProblemaNosCamposLayout(c.corpo, c.registros), c.problema) << c.corpo;
    }
}

TEST_F(Publicador, VerificacaoDeVersao) {
    std::string corpo;
    int status = 200;
    servidor.Rotas().Get("/tabulon/arquivos_texto/ultima_versao.txt",
                         [&](const httplib::Request&, httplib::Response& r) {
                             r.status = status;
                             r.set_content(corpo, "text/plain");
                         });
    const std::string endereco = servidor.Inicia();
    // The announcement expected for a published version, naming the running version and the
    // downloads address.
    auto mensagem = [&](const std::string& publicada) {
        return "Você está utilizando a versão \"v1.0.11\". A versão \"" + publicada +
               "\" já está disponível para download em \"" + endereco + "/tabulon/downloads/\".";
    };
    // Each pair gives the body served and the announcement expected; nullopt means nothing is
    // announced.
    const std::vector<std::pair<std::string, std::optional<std::string>>> casos = {
        {"v1.0.11\r\n", std::nullopt},
        {"  v1.0.11  ", std::nullopt},
        {"v1.0.11.0", std::nullopt}, // the same version, one number longer
        {"v1.0.12", mensagem("v1.0.12")},
        {" v1.0.12\r\n", mensagem("v1.0.12")},
        {"v1.0.100", mensagem("v1.0.100")}, // number by number, not as text
        {"v1.1", mensagem("v1.1")},
        {"v2.0.0", mensagem("v2.0.0")},
        {"v1.0.11.1", mensagem("v1.0.11.1")},
        {"v1.0.10", std::nullopt}, // older
        {"v1.0.9", std::nullopt},
        {"v0.9.99", std::nullopt},
        {"V1.0.12", std::nullopt}, // not well-formed
        {"v1.0.12-beta", std::nullopt},
        {"v1..12", std::nullopt},
        {"v", std::nullopt},
        {"1.0.12", std::nullopt},
        {"", std::nullopt},
        {"v1.0.12\nx", std::nullopt},
        {"<html>\n<body>\nv9.9.9\n</body>", std::nullopt},
    };
    // Every comparison below is made against this running version.
    EXPECT_EQ(VersaoDoPrograma(), "v1.0.11");
    for (const auto& [texto, esperado] : casos) {
        corpo = texto;
        // Only a newer, well-formed version gives a message.
        EXPECT_EQ(VerificaVersao(endereco), esperado) << texto;
    }
    // A newer version on an error page is no announcement.
    corpo = "v9.0.0";
    status = 404;
    // A newer version on a 404 page is ignored.
    EXPECT_EQ(VerificaVersao(endereco), std::nullopt);
    // An unreachable server also gives nullopt and is not reported as an error.
    EXPECT_EQ(VerificaVersao("http://127.0.0.1:9"), std::nullopt);
}

} // namespace
} // namespace tabulon
