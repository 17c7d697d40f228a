// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP GET with libcurl, driven through a multi handle so that the request can be cancelled and a
// stalled server noticed within a few dozen milliseconds, whatever curl is waiting for.
#include "plataforma/http.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <curl/curl.h>
#include <mutex>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// Each loop pass waits at most this long in curl_multi_poll, keeping the cancellation and stall
// checks under the 100 ms the header promises.
constexpr int kPassoMs = 50; // how often the loop looks at cancellation and stalls

bool EnderecoWeb(const std::string& endereco) {
    std::string inicio = endereco.substr(0, 8);
    std::transform(inicio.begin(), inicio.end(), inicio.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return inicio.starts_with("http://") || inicio.starts_with("https://");
}

// Shared by both callbacks through WRITEDATA and HEADERDATA; it lives on HttpGet's stack and the
// handles are cleaned up before it goes. The stall clock starts when it is created.
struct Transferencia {
    const OpcoesHttp* opcoes = nullptr;
    CURL* curl = nullptr;
    std::string corpo;
    std::uint64_t recebidos = 0;
    Relogio::time_point ultimaAtividade = Relogio::now();
    bool grandeDemais = false;
};

std::size_t RecebeCorpo(char* dados, std::size_t tamanho, std::size_t quantos, void* contexto) {
    auto* t = static_cast<Transferencia*>(contexto);
    const std::size_t n = tamanho * quantos;
    t->ultimaAtividade = Relogio::now();
    // Bytes are counted before the check: with a limit of 10 and chunks of 6 and 6, the second
    // makes 12 and ends the transfer.
    t->recebidos += n;
    if (t->recebidos > t->opcoes->limiteBytes) {
        t->grandeDemais = true;
        return 0; // makes curl stop with a write error
    }
    t->corpo.append(dados, n);
    if (t->opcoes->progresso) {
        curl_off_t esperados = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &esperados);
        t->opcoes->progresso(t->recebidos,
                             esperados > 0 ? static_cast<std::uint64_t>(esperados) : 0);
    }
    return n;
}

std::size_t RecebeCabecalho(char* dados, std::size_t tamanho, std::size_t quantos, void* contexto) {
    auto* t = static_cast<Transferencia*>(contexto);
    const std::size_t n = tamanho * quantos;
    t->ultimaAtividade = Relogio::now();
    // A status line opens each answer of a redirect chain: its body is counted anew.
    if (n >= 5 && std::string_view(dados, 5) == "HTTP/") {
        // A redirect answer's body, say 100 bytes, is dropped here and the count restarts, so each
        // hop gets the whole limit.
        t->recebidos = 0;
        t->corpo.clear();
    }
    return n;
}

ErroHttp ErroDoCurl(CURLcode codigo) {
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return ErroHttp::NomeNaoResolvido;
    case CURLE_COULDNT_CONNECT:
        return ErroHttp::SemConexao;
    case CURLE_OPERATION_TIMEDOUT:
        return ErroHttp::TempoEsgotado;
    case CURLE_FILESIZE_EXCEEDED:
        return ErroHttp::GrandeDemais;
    case CURLE_TOO_MANY_REDIRECTS:
        return ErroHttp::MuitosRedirecionamentos;
    case CURLE_UNSUPPORTED_PROTOCOL: // the first address was checked: only a redirect gets here
        return ErroHttp::RedirecionamentoInvalido;
    default:
        return ErroHttp::Interrompido;
    }
}

} // namespace

RespostaHttp HttpGet(const std::string& endereco, const OpcoesHttp& opcoes) {
    RespostaHttp resposta;
    if (!EnderecoWeb(endereco)) {
        resposta.erro = ErroHttp::EnderecoInvalido;
        return resposta;
    }
    static std::once_flag iniciado;
    // Global initialisation runs once per process, whatever the thread that first calls.
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (curl == nullptr || multi == nullptr) {
        curl_easy_cleanup(curl);
        curl_multi_cleanup(multi);
        // A handle that cannot be made leaves the default answer: Interrompido, status 0.
        return resposta;
    }
    Transferencia t;
    t.opcoes = &opcoes;
    t.curl = curl;
    curl_easy_setopt(curl, CURLOPT_URL, endereco.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(opcoes.maxRedirecionamentos));
    // Keeps curl from using signals for its time-outs, as several threads may be requesting at
    // once.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(opcoes.conexao.count()));
    // curl applies this to the whole redirect chain; the connection limit applies to each connect.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(opcoes.total.count()));
    // A Content-Length above the limit fails before any byte; the body is counted all the same.
    curl_easy_setopt(
        curl, CURLOPT_MAXFILESIZE_LARGE,
        static_cast<curl_off_t>(std::min<std::uint64_t>(opcoes.limiteBytes, INT64_MAX)));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tabulon/1.0.11");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, RecebeCorpo);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, RecebeCabecalho);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_multi_add_handle(multi, curl);

    bool cancelado = false;
    bool parado = false;
    CURLcode resultado = CURLE_OK;
    for (;;) {
        int ativos = 0;
        if (curl_multi_perform(multi, &ativos) != CURLM_OK) {
            // A failure of the multi handle itself reports as Interrompido through ErroDoCurl.
            resultado = CURLE_RECV_ERROR;
            break;
        }
        // No active transfer means curl finished; the DONE message carries its result.
        if (ativos == 0) {
            int restantes = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &restantes)) {
                if (msg->msg == CURLMSG_DONE) {
                    resultado = msg->data.result;
                }
            }
            break;
        }
        if (opcoes.cancelado && opcoes.cancelado()) {
            cancelado = true;
            break;
        }
        // `ultimaAtividade` moves with every header or body chunk, so only silence longer than
        // `semDados` ends the loop.
        if (Relogio::now() - t.ultimaAtividade > opcoes.semDados) {
            parado = true;
            break;
        }
        // Returns early when the socket has activity, otherwise after kPassoMs.
        curl_multi_poll(multi, nullptr, 0, kPassoMs, nullptr);
    }

    long status = 0;
    // Read before cleanup; 0 when no answer arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);

    resposta.status = status;
    if (cancelado) {
        resposta.erro = ErroHttp::Cancelado;
    } else if (parado) {
        resposta.erro = ErroHttp::TempoEsgotado;
    } else if (t.grandeDemais) {
        resposta.erro = ErroHttp::GrandeDemais;
    } else if (resultado != CURLE_OK) {
        resposta.erro = ErroDoCurl(resultado);
    } else if (status < 200 || status > 299) {
        // A complete non-2xx answer leaves `corpo` empty, as only the 2xx branch moves the body
        // out.
        resposta.erro = ErroHttp::Status;
    } else {
        resposta.erro = ErroHttp::Nenhum;
        resposta.corpo = std::move(t.corpo);
    }
    return resposta;
}

} // namespace tabulon
