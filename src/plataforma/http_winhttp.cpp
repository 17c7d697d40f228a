// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP GET on Windows, through WinHTTP, with the behaviour described in http.h. WinHTTP is used
// in its blocking mode on a worker thread of the request; the requesting thread watches the
// clock, the stall time-out, cancellation and progress every few dozen milliseconds. It ends a
// request by closing its handles, which makes the worker's blocked call fail, and returns at
// once without waiting for the worker: the worker owns what they share and cleans up whenever its
// blocked call comes back (some WinHTTP implementations only let go at their own time-outs).
#include "plataforma/http.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cwchar>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

constexpr auto kPasso = std::chrono::milliseconds(50); // how often the watcher looks

std::string Minusculas(std::string texto) {
    std::transform(texto.begin(), texto.end(), texto.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return texto;
}

bool EnderecoWeb(const std::string& endereco) {
    const std::string inicio = Minusculas(endereco.substr(0, 8));
    return inicio.starts_with("http://") || inicio.starts_with("https://");
}

std::wstring Amplo(const std::string& texto) {
    if (texto.empty()) {
        return std::wstring();
    }
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
    std::wstring saida(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), saida.data(),
                          n);
    return saida;
}

std::string Estreito(const std::wstring& texto) {
    if (texto.empty()) {
        return std::string();
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string saida(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), saida.data(), n,
                          nullptr, nullptr);
    return saida;
}

// The address a Location header points to, resolved against `base` (an http/https address).
// Empty when the target is not http/https.
std::string ResolveDestino(const std::string& base, const std::string& local) {
    // An absolute address: a scheme made of letters, digits, "+", "-", "." before ":".
    const std::size_t doisPontos = local.find(':');
    const std::size_t barra = local.find_first_of("/?#");
    if (doisPontos != std::string::npos && doisPontos > 0 &&
        (barra == std::string::npos || doisPontos < barra)) {
        return EnderecoWeb(local) ? local : std::string();
    }
    const std::size_t fimEsquema = base.find("://");
    const std::string esquema = base.substr(0, fimEsquema + 1); // "http:"
    if (local.starts_with("//")) {
        return esquema + local;
    }
    const std::size_t inicioCaminho = base.find('/', fimEsquema + 3);
    const std::string origem = base.substr(0, inicioCaminho); // "http://host:port"
    if (local.starts_with("/")) {
        return origem + local;
    }
    std::string caminho = inicioCaminho == std::string::npos ? "/" : base.substr(inicioCaminho);
    caminho = caminho.substr(0, caminho.find_first_of("?#"));
    if (local.empty()) {
        return origem + caminho;
    }
    if (local.starts_with("?")) {
        return origem + caminho + local;
    }
    return origem + caminho.substr(0, caminho.rfind('/') + 1) + local;
}

ErroHttp ErroDoWinHttp(DWORD codigo) {
    switch (codigo) {
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
        return ErroHttp::NomeNaoResolvido;
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
    case WSAECONNREFUSED:
        return ErroHttp::SemConexao;
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT: // some WinHTTP implementations pass on the socket's own code
        return ErroHttp::TempoEsgotado;
    default:
        return ErroHttp::Interrompido;
    }
}

// What the worker and the watcher share, owned by both (the worker may outlive the watcher's
// call). The handles are opened, used and finally closed by the worker; the watcher only closes
// the current request and connection, under `trava`, to end the request.
struct Pedido {
    // Set before the worker starts, then read by the worker alone.
    std::string endereco;
    std::uint64_t limiteBytes = 0;
    int maxRedirecionamentos = 0;
    DWORD semDadosMs = 0;

    std::mutex trava;
    std::condition_variable mudou;
    bool terminado = false;
    bool abandonado = false;     // the watcher has ended the request
    HINTERNET sessao = nullptr;  // guarded by `trava` once the worker runs
    HINTERNET ligacao = nullptr; //
    HINTERNET pedido = nullptr;  //
    // The current hop: while `conectando`, the connection time-out runs from `inicioSalto`;
    // afterwards the stall time-out runs from `ultimaAtividade`.
    bool conectando = true;
    Relogio::time_point inicioSalto = Relogio::now();
    Relogio::time_point ultimaAtividade = Relogio::now();
    std::uint64_t recebidos = 0;
    std::uint64_t esperados = 0;
    long status = 0; // the status of the last answer, for the watcher
    // The outcome, set by the worker; read by the watcher once `terminado`.
    RespostaHttp resposta;
};

void Fecha(HINTERNET& alca) {
    if (alca != nullptr) {
        ::WinHttpCloseHandle(alca);
        alca = nullptr;
    }
}

// Opens the handles of one hop; false (with `erro`) on failure or when abandoned.
bool AbreSalto(Pedido& p, const std::string& endereco, ErroHttp& erro) {
    const std::wstring url = Amplo(endereco);
    URL_COMPONENTS partes{};
    partes.dwStructSize = sizeof partes;
    partes.dwHostNameLength = static_cast<DWORD>(-1);
    partes.dwUrlPathLength = static_cast<DWORD>(-1);
    partes.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (url.empty() || !::WinHttpCrackUrl(url.c_str(), 0, 0, &partes) ||
        (partes.nScheme != INTERNET_SCHEME_HTTP && partes.nScheme != INTERNET_SCHEME_HTTPS)) {
        erro = ErroHttp::EnderecoInvalido;
        return false;
    }
    const std::wstring host(partes.lpszHostName, partes.dwHostNameLength);
    std::wstring caminho(partes.lpszUrlPath, partes.dwUrlPathLength);
    caminho.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
    // A fragment is never sent.
    caminho = caminho.substr(0, caminho.find(L'#'));
    if (caminho.empty()) {
        caminho = L"/";
    }
    std::lock_guard<std::mutex> trava(p.trava);
    if (p.abandonado) {
        erro = ErroHttp::Cancelado;
        return false;
    }
    Fecha(p.pedido);
    Fecha(p.ligacao);
    p.ligacao = ::WinHttpConnect(p.sessao, host.c_str(), partes.nPort, 0);
    if (p.ligacao != nullptr) {
        p.pedido =
            ::WinHttpOpenRequest(p.ligacao, L"GET", caminho.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES,
                                 partes.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    }
    if (p.pedido == nullptr) {
        erro = ErroDoWinHttp(::GetLastError());
        return false;
    }
    // Waiting for the answer's headers is a stall too (WinHTTP has a separate limit for it).
    DWORD semDados = p.semDadosMs;
    ::WinHttpSetOption(p.pedido, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &semDados,
                       sizeof semDados);
    p.conectando = true;
    p.inicioSalto = Relogio::now();
    return true;
}

// A header of the current answer as text; false when absent.
bool Cabecalho(HINTERNET pedido, DWORD qual, std::wstring& valor) {
    DWORD tamanho = 0;
    ::WinHttpQueryHeaders(pedido, qual, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                          &tamanho, WINHTTP_NO_HEADER_INDEX);
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || tamanho == 0) {
        return false;
    }
    std::vector<wchar_t> texto(tamanho / sizeof(wchar_t) + 1, L'\0');
    if (!::WinHttpQueryHeaders(pedido, qual, WINHTTP_HEADER_NAME_BY_INDEX, texto.data(), &tamanho,
                               WINHTTP_NO_HEADER_INDEX)) {
        return false;
    }
    valor.assign(texto.data(), tamanho / sizeof(wchar_t));
    return true;
}

void Ativo(Pedido& p) {
    std::lock_guard<std::mutex> trava(p.trava);
    p.ultimaAtividade = Relogio::now();
}

// Whether the watcher has ended the request: then the worker makes no further call, as its
// request handle may be closed already.
bool Abandonado(Pedido& p) {
    std::lock_guard<std::mutex> trava(p.trava);
    return p.abandonado;
}

// The whole chain of hops, on the worker thread. Fills p.resposta (body only on success).
void Executa(Pedido& p) {
    RespostaHttp& r = p.resposta;
    std::string endereco = p.endereco;
    int redirecionamentos = 0;
    for (;;) {
        ErroHttp erro = ErroHttp::Interrompido;
        if (!AbreSalto(p, endereco, erro)) {
            r.erro = erro;
            return;
        }
        const HINTERNET pedido = p.pedido; // closed only by the watcher or the next hop
        if (Abandonado(p) || !::WinHttpSendRequest(pedido, WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                                                   WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
            r.erro = ErroDoWinHttp(::GetLastError());
            return;
        }
        {
            std::lock_guard<std::mutex> trava(p.trava);
            p.conectando = false;
            p.ultimaAtividade = Relogio::now();
        }
        if (Abandonado(p) || !::WinHttpReceiveResponse(pedido, nullptr)) {
            r.erro = ErroDoWinHttp(::GetLastError());
            return;
        }
        Ativo(p);
        DWORD status = 0;
        DWORD tamanho = sizeof status;
        if (Abandonado(p) ||
            !::WinHttpQueryHeaders(pedido, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                   WINHTTP_HEADER_NAME_BY_INDEX, &status, &tamanho,
                                   WINHTTP_NO_HEADER_INDEX)) {
            r.erro = ErroHttp::Interrompido;
            return;
        }
        r.status = static_cast<long>(status);
        {
            std::lock_guard<std::mutex> trava(p.trava);
            p.status = r.status;
        }
        std::wstring local;
        const bool redireciona =
            status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (redireciona && Cabecalho(pedido, WINHTTP_QUERY_LOCATION, local)) {
            if (++redirecionamentos > p.maxRedirecionamentos) {
                r.erro = ErroHttp::MuitosRedirecionamentos;
                return;
            }
            endereco = ResolveDestino(endereco, Estreito(local));
            if (endereco.empty()) {
                r.erro = ErroHttp::RedirecionamentoInvalido;
                return;
            }
            continue;
        }
        if (status < 200 || status > 299) {
            r.erro = ErroHttp::Status;
            return;
        }
        std::uint64_t esperados = 0;
        std::wstring comprimento;
        if (Cabecalho(pedido, WINHTTP_QUERY_CONTENT_LENGTH, comprimento)) {
            esperados = std::wcstoull(comprimento.c_str(), nullptr, 10);
            if (esperados > p.limiteBytes) {
                r.erro = ErroHttp::GrandeDemais;
                return;
            }
        }
        {
            std::lock_guard<std::mutex> trava(p.trava);
            p.esperados = esperados;
        }
        std::string corpo;
        std::vector<char> pedaco(64 * 1024);
        for (;;) {
            DWORD lidos = 0;
            if (Abandonado(p) || !::WinHttpReadData(pedido, pedaco.data(),
                                                    static_cast<DWORD>(pedaco.size()), &lidos)) {
                r.erro = ErroDoWinHttp(::GetLastError());
                return;
            }
            if (lidos == 0) {
                break;
            }
            if (corpo.size() + lidos > p.limiteBytes) {
                r.erro = ErroHttp::GrandeDemais;
                return;
            }
            corpo.append(pedaco.data(), lidos);
            std::lock_guard<std::mutex> trava(p.trava);
            p.ultimaAtividade = Relogio::now();
            p.recebidos = corpo.size();
        }
        if (esperados != 0 && corpo.size() < esperados) {
            r.erro = ErroHttp::Interrompido; // the connection dropped before the whole body
            return;
        }
        r.erro = ErroHttp::Nenhum;
        r.corpo = std::move(corpo);
        return;
    }
}

// The worker's body: runs the chain, reports its end and closes the handles, catching whatever
// it throws.
void Trabalha(const std::shared_ptr<Pedido>& compartilhado) {
    Pedido& p = *compartilhado;
    try {
        Executa(p);
    } catch (...) {
        p.resposta.erro = ErroHttp::Interrompido;
    }
    HINTERNET alcas[3] = {};
    {
        std::lock_guard<std::mutex> trava(p.trava);
        p.terminado = true;
        std::swap(alcas[0], p.pedido);
        std::swap(alcas[1], p.ligacao);
        std::swap(alcas[2], p.sessao);
        p.mudou.notify_all();
    }
    for (HINTERNET& alca : alcas) {
        Fecha(alca);
    }
}

// Ends the request if it still runs when the watcher leaves (abandoned, or an exception from a
// callback): the worker is let go, to finish and clean up on its own.
class Solta {
public:
    Solta(std::thread& trabalhador, Pedido& p) : trabalhador_(trabalhador), p_(p) {}
    Solta(const Solta&) = delete;
    Solta& operator=(const Solta&) = delete;
    ~Solta() {
        if (!trabalhador_.joinable()) {
            return;
        }
        {
            std::lock_guard<std::mutex> trava(p_.trava);
            if (!p_.terminado) {
                p_.abandonado = true;
                Fecha(p_.pedido); // the worker's blocked call fails (at once, where WinHTTP can)
                Fecha(p_.ligacao);
            }
        }
        trabalhador_.detach();
    }

private:
    std::thread& trabalhador_;
    Pedido& p_;
};

int Milissegundos(std::chrono::milliseconds prazo) {
    return static_cast<int>(std::clamp<long long>(prazo.count(), 1, 0x7fffffff));
}

RespostaHttp HttpGetWinHttp(const std::string& endereco, const OpcoesHttp& opcoes) {
    RespostaHttp resposta;
    if (opcoes.cancelado && opcoes.cancelado()) {
        resposta.erro = ErroHttp::Cancelado; // already given up: no network use at all
        return resposta;
    }
    const auto compartilhado = std::make_shared<Pedido>();
    Pedido& p = *compartilhado;
    p.endereco = endereco;
    p.limiteBytes = opcoes.limiteBytes;
    p.maxRedirecionamentos = opcoes.maxRedirecionamentos;
    p.semDadosMs = static_cast<DWORD>(Milissegundos(opcoes.semDados));
    p.sessao = ::WinHttpOpen(L"Tabulon/1.0.11", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (p.sessao == nullptr) {
        return resposta;
    }
    // WinHTTP's own limits back up the watcher's; redirects are followed here, hop by hop.
    ::WinHttpSetTimeouts(p.sessao, Milissegundos(opcoes.conexao), Milissegundos(opcoes.conexao),
                         Milissegundos(opcoes.semDados), Milissegundos(opcoes.semDados));
    DWORD politica = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(p.sessao, WINHTTP_OPTION_REDIRECT_POLICY, &politica, sizeof politica);

    const auto inicio = Relogio::now();
    std::thread trabalhador;
    try {
        trabalhador = std::thread(Trabalha, compartilhado);
    } catch (...) {
        Fecha(p.sessao);
        throw;
    }
    const Solta solta(trabalhador, p);

    ErroHttp motivo = ErroHttp::Nenhum; // why the watcher ended the request, if it did
    bool abandonou = false;             // ended while the worker still runs (`solta` lets it go)
    long status = 0;
    std::uint64_t informados = 0;
    bool informou = false;
    const auto informa = [&](std::uint64_t recebidos, std::uint64_t esperados) {
        if (opcoes.progresso && (recebidos != informados || !informou)) {
            informados = recebidos;
            informou = true;
            opcoes.progresso(recebidos, esperados);
        }
    };
    for (;;) {
        std::uint64_t recebidos = 0;
        std::uint64_t esperados = 0;
        {
            std::unique_lock<std::mutex> trava(p.trava);
            p.mudou.wait_for(trava, kPasso, [&] { return p.terminado; });
            if (p.terminado) {
                break;
            }
            const auto agora = Relogio::now();
            if (agora - inicio > opcoes.total ||
                (p.conectando && agora - p.inicioSalto > opcoes.conexao) ||
                (!p.conectando && agora - p.ultimaAtividade > opcoes.semDados)) {
                motivo = ErroHttp::TempoEsgotado;
            }
            recebidos = p.recebidos;
            esperados = p.esperados;
        }
        if (motivo == ErroHttp::Nenhum && opcoes.cancelado && opcoes.cancelado()) {
            motivo = ErroHttp::Cancelado;
        }
        if (motivo != ErroHttp::Nenhum) {
            std::lock_guard<std::mutex> trava(p.trava);
            abandonou = !p.terminado;
            status = p.status;
            break;
        }
        if (recebidos != 0) {
            informa(recebidos, esperados);
        }
    }

    if (!abandonou) {
        trabalhador.join(); // done already, or about to be
    }
    if (motivo != ErroHttp::Nenhum) {
        resposta.erro = motivo;
        resposta.status = status;
        return resposta;
    }
    resposta = std::move(p.resposta);
    if (resposta.Ok()) {
        informa(resposta.corpo.size(), p.esperados);
    } else {
        resposta.corpo.clear();
    }
    return resposta;
}

} // namespace

RespostaHttp HttpGet(const std::string& endereco, const OpcoesHttp& opcoes) {
    if (!EnderecoWeb(endereco)) {
        RespostaHttp resposta;
        resposta.erro = ErroHttp::EnderecoInvalido;
        return resposta;
    }
    try {
        return HttpGetWinHttp(endereco, opcoes);
    } catch (...) { // a thread that cannot start, memory: never beyond this function
        return RespostaHttp{};
    }
}

} // namespace tabulon
