// HTTP GET on Windows, through WinHTTP, with the meaning of the libcurl one (http.cpp): http and
// https only, no redirects followed, the same time-outs and body cap, `sucesso` whenever an
// answer came back.
#include "layouts/http.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <vector>

namespace tabulon {

namespace {

// 64 MiB. The read loop gives up as soon as the body grows past it.
constexpr std::uint64_t kCorpoMaximo = std::uint64_t{64} << 20; // as the libcurl client

// Converts UTF-8 to UTF-16 in two passes: the first only measures, the second fills a string of
// that size. A failed conversion (n of 0) gives an empty string, which HttpGet rejects as an
// address.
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

// Closes a WinHTTP handle at the end of its scope.
class Alca {
public:
    // Takes ownership of the handle. A null handle stands for a failed open and makes the object
    // test false.
    explicit Alca(HINTERNET h) : h_(h) {}
    ~Alca() {
        if (h_ != nullptr) {
            ::WinHttpCloseHandle(h_);
        }
    }
    // No copies, so each handle is closed exactly once.
    Alca(const Alca&) = delete;
    Alca& operator=(const Alca&) = delete;
    HINTERNET get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    HINTERNET h_;
};

} // namespace

RespostaHttp HttpGet(const std::string& endereco, const PrazosHttp& prazos) {
    RespostaHttp resposta;
    const std::wstring url = Amplo(endereco);
    URL_COMPONENTS partes{};
    partes.dwStructSize = sizeof partes;
    // A length of -1 asks WinHttpCrackUrl to point into `url` and fill in each length, so `url`
    // must outlive the parts read below.
    partes.dwHostNameLength = static_cast<DWORD>(-1);
    partes.dwUrlPathLength = static_cast<DWORD>(-1);
    partes.dwExtraInfoLength = static_cast<DWORD>(-1);
    // Addresses that are empty, do not parse, or use a scheme other than http or https give
    // sucesso false before anything opens.
    if (url.empty() || !::WinHttpCrackUrl(url.c_str(), 0, 0, &partes) ||
        (partes.nScheme != INTERNET_SCHEME_HTTP && partes.nScheme != INTERNET_SCHEME_HTTPS)) {
        return resposta;
    }
    const std::wstring host(partes.lpszHostName, partes.dwHostNameLength);
    std::wstring caminho(partes.lpszUrlPath, partes.dwUrlPathLength);
    caminho.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
    if (caminho.empty()) {
        caminho = L"/";
    }

    // Uses the system's default proxy settings.
    Alca sessao(::WinHttpOpen(L"Tabulon/1.0.11", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!sessao) {
        return resposta;
    }
    // WinHTTP takes the connection time-out for resolving and connecting and the total for each
    // send and receive. Since those limits apply per operation, the read loop below also checks
    // the elapsed time against total.
    const int conexao = static_cast<int>(prazos.conexao.count());
    const int total = static_cast<int>(prazos.total.count());
    ::WinHttpSetTimeouts(sessao.get(), conexao, conexao, total, total);
    // Redirects are not followed, as with libcurl: the 3xx answer is the answer.
    DWORD politica = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(sessao.get(), WINHTTP_OPTION_REDIRECT_POLICY, &politica, sizeof politica);

    Alca ligacao(::WinHttpConnect(sessao.get(), host.c_str(), partes.nPort, 0));
    if (!ligacao) {
        return resposta;
    }
    Alca pedido(
        ::WinHttpOpenRequest(ligacao.get(), L"GET", caminho.c_str(), nullptr, WINHTTP_NO_REFERER,
                             WINHTTP_DEFAULT_ACCEPT_TYPES,
                             partes.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
    if (!pedido) {
        return resposta;
    }
    // The clock for the overall limit starts just before sending.
    const ULONGLONG inicio = ::GetTickCount64();
    if (!::WinHttpSendRequest(pedido.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                              WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !::WinHttpReceiveResponse(pedido.get(), nullptr)) {
        return resposta;
    }
    DWORD status = 0;
    DWORD tamanho = sizeof status;
    // WINHTTP_QUERY_FLAG_NUMBER makes the status come back as a DWORD rather than text.
    if (!::WinHttpQueryHeaders(pedido.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &tamanho,
                               WINHTTP_NO_HEADER_INDEX)) {
        return resposta;
    }
    std::string corpo;
    // Reads in 64 KiB chunks. The body is built apart from `resposta`, so every early return hands
    // back an empty body.
    std::vector<char> pedaco(64 * 1024);
    for (;;) {
        DWORD lidos = 0;
        if (!::WinHttpReadData(pedido.get(), pedaco.data(), static_cast<DWORD>(pedaco.size()),
                               &lidos)) {
            return resposta;
        }
        if (lidos == 0) {
            break;
        }
        corpo.append(pedaco.data(), lidos);
        // Example: with total 15000, a server that still trickles data after 16 s is dropped, even
        // though each single read met its own time-out.
        if (corpo.size() > kCorpoMaximo ||
            ::GetTickCount64() - inicio > static_cast<ULONGLONG>(total)) {
            return resposta;
        }
    }
    // sucesso is set only here, after the whole body has been read, whatever status came back.
    resposta.sucesso = true;
    resposta.status = static_cast<long>(status);
    resposta.corpo = std::move(corpo);
    return resposta;
}

} // namespace tabulon
