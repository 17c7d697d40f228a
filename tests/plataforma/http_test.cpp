// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client against a real server on 127.0.0.1: what counts as a download, redirects, the
// body limit, time-outs, cancellation, and the reasons given to the user.
#include "plataforma/http.h"
#include "servidor_http.h"

#include <atomic>
#include <gtest/gtest.h>

namespace tabulon {
namespace {

using namespace std::chrono_literals;
using teste::ServidorHttp;

// Registers one route per behaviour of HttpGet on a local server, then starts it; each test
// reaches the routes through `endereco`.
class Http : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = servidor.Rotas();
        r.Get("/ok", [](const httplib::Request&, httplib::Response& s) {
            s.set_content("conteúdo", "text/plain");
        });
        r.Get("/criado", [](const httplib::Request&, httplib::Response& s) {
            s.status = 201;
            s.set_content("x", "text/plain");
        });
        // Every error status comes with an HTML body, so the tests also show that a non-2xx body
        // is never handed back as `corpo`.
        for (int status : {404, 500, 403, 418}) {
            r.Get("/status/" + std::to_string(status),
                  [status](const httplib::Request&, httplib::Response& s) {
                      s.status = status;
                      s.set_content("<html>página de erro</html>", "text/html");
                  });
        }
        // /salto/N redirects N times before the content; the kinds of redirect and of
        // address alternate.
        r.Get(R"(/salto/(\d+))", [this](const httplib::Request& q, httplib::Response& s) {
            // For /salto/5 the chain is 5→4→3→2→1→0: odd N gives an absolute address, even N a
            // relative one, and tipos[N % 5] gives 301, 308, 307, 303, 302 for N = 5 down to 1, so
            // five hops use every redirect code once.
            const int n = std::stoi(q.matches[1]);
            if (n == 0) {
                s.set_content("chegou", "text/plain");
                return;
            }
            const std::string proximo = "/salto/" + std::to_string(n - 1);
            const int tipos[] = {301, 302, 303, 307, 308};
            s.set_redirect(n % 2 ? servidor.Endereco() + proximo : proximo, tipos[n % 5]);
        });
        r.Get("/para-arquivo", [](const httplib::Request&, httplib::Response& s) {
            // A redirect to a non-HTTP scheme, which the client must refuse rather than follow.
            s.set_redirect("file:///etc/passwd", 302);
        });
        // A 301 with no Location header; the tests expect it to be reported as a plain unexpected
        // status.
        r.Get("/sem-destino",
              [](const httplib::Request&, httplib::Response& s) { s.status = 301; });
        // Bodies of a given size, with and without Content-Length.
        r.Get(R"(/corpo/(\d+))", [](const httplib::Request& q, httplib::Response& s) {
            // Exactly N bytes of 'a', sent with Content-Length.
            s.set_content(std::string(std::stoul(q.matches[1]), 'a'), "text/plain");
        });
        r.Get(R"(/sem-tamanho/(\d+))", [](const httplib::Request& q, httplib::Response& s) {
            const std::size_t total = std::stoul(q.matches[1]);
            // No Content-Length: pieces of up to 4096 bytes go out until `total` is reached, so a
            // limit must be counted as bytes arrive. For total 5000 the pieces are 4096 and 904,
            // then done().
            s.set_chunked_content_provider(
                "text/plain", [total](std::size_t enviados, httplib::DataSink& sink) {
                    if (enviados >= total) {
                        sink.done();
                        return true;
                    }
                    const std::string pedaco(std::min<std::size_t>(4096, total - enviados), 'b');
                    return sink.write(pedaco.data(), pedaco.size());
                });
        });
        // Leads to a 5000-byte chunked body, to show that the size limit still holds after a
        // redirect.
        r.Get("/redireciona-para-grande", [this](const httplib::Request&, httplib::Response& s) {
            s.set_redirect(servidor.Endereco() + "/sem-tamanho/5000", 302);
        });
        // A server that takes the request and says nothing until told (or 10 s).
        r.Get("/parado", [this](const httplib::Request&, httplib::Response& s) {
            // Polls `soltar` every 50 ms for at most 200 × 50 ms = 10 s, so TearDown can release
            // the handler early instead of Para waiting out the full time.
            for (int i = 0; i < 200 && !soltar; ++i) {
                std::this_thread::sleep_for(50ms);
            }
            s.set_content("tarde", "text/plain");
        });
        // Inicia comes after every route is registered and gives the base address that the tests
        // prefix to each path.
        endereco = servidor.Inicia();
    }
    void TearDown() override {
        // Raised before Para so that a handler still sleeping in /parado returns quickly and the
        // server can stop.
        soltar = true;
        servidor.Para();
    }

    ServidorHttp servidor;
    std::string endereco;
    // Atomic because it is written by the test thread and read by the server's handler thread.
    std::atomic<bool> soltar{false};
};

// Only a 2xx answer counts as a download. Any other status gives ErroHttp::Status with an empty
// body; 404, 500 and 403 have their own reasons, and the rest get a generic one that shows the
// code, 301 without a destination included.
TEST_F(Http, SoUmaRespostaDoisXXEDownload) {
    struct Caso {
        std::string caminho;
        ErroHttp erro;
        long status;
        std::string corpo;
        std::string motivo;
    };
    const std::vector<Caso> casos = {
        {"/ok", ErroHttp::Nenhum, 200, "conteúdo", ""},
        {"/criado", ErroHttp::Nenhum, 201, "x", ""},
        {"/status/404", ErroHttp::Status, 404, "", "não encontrado no servidor (404)"},
        {"/status/500", ErroHttp::Status, 500, "", "erro no servidor (500)"},
        {"/status/403", ErroHttp::Status, 403, "", "acesso negado pelo servidor (403)"},
        {"/status/418", ErroHttp::Status, 418, "", "resposta inesperada do servidor (418)"},
        {"/sem-destino", ErroHttp::Status, 301, "", "resposta inesperada do servidor (301)"},
    };
    for (const Caso& c : casos) {
        const RespostaHttp r = HttpGet(endereco + c.caminho);
        EXPECT_EQ(r.erro, c.erro) << c.caminho;
        EXPECT_EQ(r.status, c.status) << c.caminho;
        EXPECT_EQ(r.corpo, c.corpo) << c.caminho;
        EXPECT_EQ(DescreveFalhaHttp(r), c.motivo) << c.caminho;
    }
}

// By default up to five redirects are followed and a sixth fails with an empty body, while
// maxRedirecionamentos lowers that bound. Only http addresses are accepted, both as the start and
// as a redirect target.
TEST_F(Http, RedirecionamentosAteCincoSoWeb) {
    const RespostaHttp cinco = HttpGet(endereco + "/salto/5");
    EXPECT_EQ(cinco.erro, ErroHttp::Nenhum);
    EXPECT_EQ(cinco.corpo, "chegou");
    const RespostaHttp seis = HttpGet(endereco + "/salto/6");
    EXPECT_EQ(seis.erro, ErroHttp::MuitosRedirecionamentos);
    EXPECT_EQ(DescreveFalhaHttp(seis), "redirecionamentos demais");
    EXPECT_TRUE(seis.corpo.empty());
    OpcoesHttp dois;
    dois.maxRedirecionamentos = 2;
    // /salto/3 needs three redirects, one more than the two allowed.
    EXPECT_EQ(HttpGet(endereco + "/salto/3", dois).erro, ErroHttp::MuitosRedirecionamentos);

    const RespostaHttp arquivo = HttpGet(endereco + "/para-arquivo");
    EXPECT_EQ(arquivo.erro, ErroHttp::RedirecionamentoInvalido);
    EXPECT_EQ(DescreveFalhaHttp(arquivo), "redirecionado para um endereço não permitido");
    // A file or ftp scheme, a missing scheme and an empty string are all refused as
    // EnderecoInvalido.
    for (const char* fora : {"file:///etc/hostname", "ftp://127.0.0.1/x", "127.0.0.1/x", ""}) {
        EXPECT_EQ(HttpGet(fora).erro, ErroHttp::EnderecoInvalido) << fora;
    }
    // An upper-case scheme is still accepted; the port is taken from `endereco` after its last
    // ':'.
    EXPECT_EQ(HttpGet("HTTP://127.0.0.1:" + endereco.substr(endereco.rfind(':') + 1) + "/ok").erro,
              ErroHttp::Nenhum);
}

// With a limit of 1000, exactly 1000 bytes pass and 1001 fail, with or without Content-Length. On
// failure the body comes back empty.
TEST_F(Http, LimiteContadoAoChegar) {
    OpcoesHttp opcoes;
    opcoes.limiteBytes = 1000;
    struct Caso {
        std::string caminho;
        ErroHttp erro;
    };
    for (const Caso& c :
         {Caso{"/corpo/1000", ErroHttp::Nenhum}, Caso{"/corpo/1001", ErroHttp::GrandeDemais},
          Caso{"/sem-tamanho/1000", ErroHttp::Nenhum},
          Caso{"/sem-tamanho/100000", ErroHttp::GrandeDemais},
          // The limit holds for the answer a redirect leads to as well.
          Caso{"/redireciona-para-grande", ErroHttp::GrandeDemais}}) {
        const RespostaHttp r = HttpGet(endereco + c.caminho, opcoes);
        EXPECT_EQ(r.erro, c.erro) << c.caminho;
        EXPECT_EQ(r.corpo.size(), c.erro == ErroHttp::Nenhum ? 1000u : 0u) << c.caminho;
    }
    // DescreveFalhaHttp needs the options to name the limit: 1000 is shown in bytes, and 2u << 20
    // = 2097152 is shown as "2 MB".
    EXPECT_EQ(DescreveFalhaHttp(HttpGet(endereco + "/sem-tamanho/2000", opcoes), opcoes),
              "arquivo maior que o limite de 1000 bytes");
    opcoes.limiteBytes = 2u << 20;
    EXPECT_EQ(DescreveFalhaHttp(HttpGet(endereco + "/sem-tamanho/3000000", opcoes), opcoes),
              "arquivo maior que o limite de 2 MB");
}

// With semDados at 300 ms the silent server gives TempoEsgotado long before its own 10 s; the 5 s
// bound checks that the wait was cut short.
TEST_F(Http, ServidorParadoTempoEsgotadoECancelamento) {
    OpcoesHttp opcoes;
    opcoes.semDados = 300ms;
    auto inicio = std::chrono::steady_clock::now();
    const RespostaHttp parado = HttpGet(endereco + "/parado", opcoes);
    EXPECT_EQ(parado.erro, ErroHttp::TempoEsgotado);
    EXPECT_EQ(DescreveFalhaHttp(parado), "tempo esgotado");
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);

    // Cancelled while the server says nothing: ends soon after the flag is raised.
    std::atomic<bool> cancelar{false};
    OpcoesHttp cancelavel;
    // HttpGet consults this callback while the server says nothing; the other thread raises the
    // flag after 200 ms.
    cancelavel.cancelado = [&cancelar] { return cancelar.load(); };
    std::thread usuario([&cancelar] {
        std::this_thread::sleep_for(200ms);
        cancelar = true;
    });
    inicio = std::chrono::steady_clock::now();
    const RespostaHttp cancelado = HttpGet(endereco + "/parado", cancelavel);
    // Joined before the checks, so the thread is done before `cancelar`, which it references, goes
    // out of scope.
    usuario.join();
    EXPECT_EQ(cancelado.erro, ErroHttp::Cancelado);
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5s);

    // A loopback port that the test expects to have no listener, so the connection is refused.
    const RespostaHttp recusado = HttpGet("http://127.0.0.1:9/ok");
    EXPECT_EQ(recusado.erro, ErroHttp::SemConexao);
    EXPECT_EQ(DescreveFalhaHttp(recusado), "não foi possível conectar ao servidor");
}

} // namespace
} // namespace tabulon
