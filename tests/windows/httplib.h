// SPDX-License-Identifier: GPL-3.0-or-later
// The part of cpp-httplib's server that the tests use, on Winsock, for the Windows build (the
// Debian package ships httplib compiled for Linux only). Same names and meanings, so the tests
// compile unchanged: routes by regular expression, a folder mounted at "/", fixed bodies, bodies
// from a provider with or without a length, redirects and statuses. One thread per connection,
// one request per connection ("Connection: close").
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <cstddef>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {

// Handed to content providers by Atende for one response: write sends bytes and returns false once
// sending has failed, done ends a body that has no length, and is_writable reports whether sending
// can still go on.
class DataSink {
public:
    std::function<bool(const char* dados, std::size_t tamanho)> write;
    std::function<void()> done;
    std::function<bool()> is_writable;
};

using ContentProvider = std::function<bool(std::size_t offset, std::size_t length, DataSink& sink)>;
using ContentProviderWithoutLength = std::function<bool(std::size_t offset, DataSink& sink)>;

// method and path come from the request line, with the query string cut off the path; headers keep
// names as sent, and matches holds the groups of the route regex that matched the path.
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::smatch matches;
};

// Atende picks the body mode in this order: provedor_ if set, then provedorSemTamanho_, then body;
// status stays -1 until a handler, redirect or Responde sets it.
struct Response {
    int status = -1;
    std::multimap<std::string, std::string> headers;
    std::string body;
    // Sent as Content-Length and used as the total that the provider loop asks for; only read when
    // provedor_ is set.
    std::size_t content_length_ = 0;
    ContentProvider provedor_;
    ContentProviderWithoutLength provedorSemTamanho_;

    // emplace on a multimap adds a line instead of replacing one, so setting the same name twice
    // sends both headers.
    void set_header(const std::string& nome, const std::string& valor) {
        headers.emplace(nome, valor);
    }
    void set_content(const std::string& corpo, const std::string& tipo) {
        body = corpo;
        set_header("Content-Type", tipo);
    }
    // Sets the status as well, so Responde keeps it instead of turning -1 into 200.
    void set_redirect(const std::string& destino, int codigo = 302) {
        set_header("Location", destino);
        status = codigo;
    }
    void set_content_provider(std::size_t tamanho, const std::string& tipo,
                              ContentProvider provedor) {
        content_length_ = tamanho;
        provedor_ = std::move(provedor);
        set_header("Content-Type", tipo);
    }
    // No Content-Length and no chunk framing are sent for this mode; the client sees the body end
    // when the connection is closed.
    void set_chunked_content_provider(const std::string& tipo,
                                      ContentProviderWithoutLength provedor) {
        provedorSemTamanho_ = std::move(provedor);
        set_header("Content-Type", tipo);
    }
};

class Server {
public:
    using Handler = std::function<void(const Request&, Response&)>;

    // Each Server starts Winsock on its own, and the destructor balances it with WSACleanup after
    // stop has closed every socket and joined every thread.
    Server() {
        WSADATA dados;
        WSAStartup(MAKEWORD(2, 2), &dados);
    }
    ~Server() {
        stop();
        WSACleanup();
    }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Routes are tried in the order they were added; regex_match needs the whole path to match, so
    // "/a" does not match "/ab".
    Server& Get(const std::string& padrao, Handler tratador) {
        rotas_.emplace_back(std::regex(padrao), std::move(tratador));
        return *this;
    }
    // Only one mount point is kept, so a later call replaces the earlier one; the folder is not
    // checked here, so the result is true.
    bool set_mount_point(const std::string& prefixo, const std::string& pasta) {
        prefixo_ = prefixo;
        pasta_ = pasta;
        return true;
    }

    int bind_to_any_port(const std::string& host) {
        escuta_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (escuta_ == INVALID_SOCKET) {
            return -1;
        }
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = 0;
        ::inet_pton(AF_INET, host.c_str(), &endereco.sin_addr);
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0 ||
            ::listen(escuta_, SOMAXCONN) != 0) {
            return -1;
        }
        int tamanho = sizeof endereco;
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
        return ntohs(endereco.sin_port);
    }

    // Blocks accepting connections until accept fails, which is how stop ends it by closing
    // escuta_; each connection gets its own thread running Atende.
    bool listen_after_bind() {
        rodando_ = true;
        while (rodando_) {
            const SOCKET conexao = ::accept(escuta_, nullptr, nullptr);
            if (conexao == INVALID_SOCKET) {
                break;
            }
            // The lock guards both vectors against stop, which shuts down the sockets in conexoes_
            // and takes linhas_ away.
            std::lock_guard<std::mutex> trava(mutex_);
            conexoes_.push_back(conexao);
            linhas_.emplace_back([this, conexao] { Atende(conexao); });
        }
        rodando_ = false;
        return true;
    }

    // True only while listen_after_bind is looping, so another thread can wait on it before
    // sending requests; rodando_ is atomic for that reason.
    bool is_running() const { return rodando_; }

    // Clearing rodando_ ends provider loops, closing escuta_ wakes accept, and shutting down open
    // connections wakes threads blocked in recv or send; threads are joined outside the lock
    // because Atende takes mutex_ before it exits.
    void stop() {
        rodando_ = false;
        if (escuta_ != INVALID_SOCKET) {
            ::closesocket(escuta_);
            escuta_ = INVALID_SOCKET;
        }
        std::vector<std::thread> linhas;
        {
            std::lock_guard<std::mutex> trava(mutex_);
            for (SOCKET s : conexoes_) {
                ::shutdown(s, SD_BOTH);
            }
            linhas.swap(linhas_);
        }
        for (auto& linha : linhas) {
            linha.join();
        }
    }

private:
    // Each send call is capped at 1 << 20 = 1048576 bytes because send takes an int length, and
    // partial sends are resumed, so a 3 MiB buffer takes at least three calls; false on an error
    // or a zero return.
    static bool Envia(SOCKET s, const char* dados, std::size_t tamanho) {
        while (tamanho > 0) {
            const int n =
                ::send(s, dados, static_cast<int>(std::min<std::size_t>(tamanho, 1 << 20)), 0);
            if (n <= 0) {
                return false;
            }
            dados += n;
            tamanho -= static_cast<std::size_t>(n);
        }
        return true;
    }
    static bool Envia(SOCKET s, const std::string& texto) {
        return Envia(s, texto.data(), texto.size());
    }

    // Reason phrase for the status line; unlisted codes get "Status", so 403 gives "HTTP/1.1 403
    // Status".
    static const char* Motivo(int status) {
        switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    // Reads the request head; false when the peer went away first.
    static bool LeCabecalho(SOCKET s, Request& pedido) {
        // Reads one byte at a time so nothing past the blank line that ends the head is taken from
        // the socket; a request body is never read.
        std::string cabeca;
        char c;
        while (cabeca.find("\r\n\r\n") == std::string::npos) {
            if (::recv(s, &c, 1, 0) != 1) {
                return false;
            }
            cabeca += c;
        }
        std::istringstream linhas(cabeca);
        std::string versao;
        linhas >> pedido.method >> pedido.path >> versao;
        std::string linha;
        // Skips what is left of the request line after the version.
        std::getline(linhas, linha);
        // getline splits on '\n', so each line still ends in '\r' and a bare "\r" is the blank
        // line; "Host: a\r" becomes the pair ("Host", "a").
        while (std::getline(linhas, linha) && linha != "\r") {
            const auto p = linha.find(':');
            if (p != std::string::npos) {
                std::string valor = linha.substr(p + 1);
                valor.erase(0, valor.find_first_not_of(' '));
                if (!valor.empty() && valor.back() == '\r') {
                    valor.pop_back();
                }
                pedido.headers.emplace(linha.substr(0, p), valor);
            }
        }
        // A path like "/x?y=1" is routed and looked up as "/x".
        const auto consulta = pedido.path.find('?');
        if (consulta != std::string::npos) {
            pedido.path.resize(consulta);
        }
        return true;
    }

    // Routes come first, then the mounted folder, then 404, so the result is true.
    bool Responde(const Request& pedido, Response& resposta) {
        for (auto& [padrao, tratador] : rotas_) {
            if (std::regex_match(pedido.path, const_cast<Request&>(pedido).matches, padrao)) {
                tratador(pedido, resposta);
                if (resposta.status == -1) {
                    resposta.status = 200;
                }
                return true;
            }
        }
        // The prefix must sit at the start of the path, and paths containing ".." are refused;
        // with prefix "/" and folder "dir", "/a/b.bin" opens "dir/a/b.bin".
        if (!pasta_.empty() && pedido.path.rfind(prefixo_, 0) == 0 &&
            pedido.path.find("..") == std::string::npos) {
            std::ifstream arquivo(pasta_ + "/" + pedido.path.substr(prefixo_.size()),
                                  std::ios::binary);
            if (arquivo) {
                std::ostringstream corpo;
                corpo << arquivo.rdbuf();
                resposta.set_content(corpo.str(), "application/octet-stream");
                resposta.status = 200;
                return true;
            }
        }
        resposta.status = 404;
        return true;
    }

    // Runs on the connection's own thread: reads one request, writes the head and one body mode,
    // then half-closes, drops the socket from conexoes_ and closes it.
    void Atende(SOCKET s) {
        Request pedido;
        if (LeCabecalho(s, pedido)) {
            Response resposta;
            Responde(pedido, resposta);
            std::string cabeca = "HTTP/1.1 " + std::to_string(resposta.status) + " " +
                                 Motivo(resposta.status) + "\r\nConnection: close\r\n";
            for (const auto& [nome, valor] : resposta.headers) {
                cabeca += nome + ": " + valor + "\r\n";
            }
            bool aberto = true;
            DataSink sink;
            // Turns false after the first failed send, and stays false for the rest of the
            // response.
            sink.is_writable = [&aberto] { return aberto; };
            if (resposta.provedor_) {
                cabeca +=
                    "Content-Length: " + std::to_string(resposta.content_length_) + "\r\n\r\n";
                std::size_t enviados = 0;
                sink.write = [&](const char* d, std::size_t n) {
                    aberto = aberto && Envia(s, d, n);
                    enviados += n;
                    return aberto;
                };
                sink.done = [] {};
                aberto = Envia(s, cabeca);
                // The provider is called with offset enviados and the remaining length until all
                // bytes are counted, it returns false, a send fails or stop runs; with length 10
                // and a provider writing at most 4 bytes a call, the calls are (0,10), (4,6),
                // (8,2).
                while (aberto && rodando_ && enviados < resposta.content_length_ &&
                       resposta.provedor_(enviados, resposta.content_length_ - enviados, sink)) {
                }
            } else if (resposta.provedorSemTamanho_) {
                // The body simply ends when the connection closes: no length, no chunks needed
                // by an HTTP/1.1 client that was told "Connection: close".
                cabeca += "\r\n";
                std::size_t enviados = 0;
                bool fim = false;
                sink.write = [&](const char* d, std::size_t n) {
                    aberto = aberto && Envia(s, d, n);
                    enviados += n;
                    return aberto;
                };
                // done only sets fim, so the loop ends after the current provider call returns.
                sink.done = [&fim] { fim = true; };
                aberto = Envia(s, cabeca);
                while (aberto && rodando_ && !fim && resposta.provedorSemTamanho_(enviados, sink)) {
                }
            } else {
                cabeca += "Content-Length: " + std::to_string(resposta.body.size()) + "\r\n\r\n";
                Envia(s, cabeca + resposta.body);
            }
        }
        ::shutdown(s, SD_SEND);
        {
            std::lock_guard<std::mutex> trava(mutex_);
            std::erase(conexoes_, s);
        }
        ::closesocket(s);
    }

    // Pattern and handler pairs in the order Get added them.
    std::vector<std::pair<std::regex, Handler>> rotas_;
    std::string prefixo_;
    // While empty, Responde skips the mounted folder.
    std::string pasta_;
    SOCKET escuta_ = INVALID_SOCKET;
    std::atomic<bool> rodando_{false};
    // Guards conexoes_ and linhas_, which listen_after_bind, each Atende and stop all touch.
    std::mutex mutex_;
    std::vector<SOCKET> conexoes_;
    // Connection threads are only joined by stop, so they pile up until it runs.
    std::vector<std::thread> linhas_;
};

} // namespace httplib
