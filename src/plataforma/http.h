// SPDX-License-Identifier: GPL-3.0-or-later
// HTTP GET of a full address, the program's only network use. One implementation per system
// (libcurl on Linux, WinHTTP on Windows), both with exactly the behaviour described here; the
// texts for the user are shared by both (http.cpp).
//
// What every implementation guarantees:
// - Addresses: only "http://" and "https://" (letter case of the scheme ignored). Anything else
//   is ErroHttp::EnderecoInvalido without any network use.
// - Redirects: the answers 301, 302, 303, 307 and 308 with a Location header are followed, at
//   most `maxRedirecionamentos` times (5 by default); one more is MuitosRedirecionamentos. A
//   Location that is not http/https is RedirecionamentoInvalido. A relative Location is resolved
//   against the address that sent it. Every hop is a GET and gets the same limits as the first
//   request: the connection time-out, the stall time-out and the body limit apply to each hop
//   anew, and the total time-out to the whole chain. A 3xx without Location is a final answer.
// - Status: the final answer's status is in `status`. Only 2xx is a success (erro Nenhum); any
//   other status is ErroHttp::Status, `corpo` then empty.
// - Body limit: the bytes are counted as they arrive, whatever Content-Length says (and a
//   Content-Length above the limit fails at once). More than `limiteBytes` bytes is
//   GrandeDemais; the bytes received are dropped.
// - Time-outs: `conexao` for name resolution plus connecting (TCP and TLS) to one host;
//   `semDados` for a stall, counted from the request sent or the last byte received (headers or
//   body); `total` for everything. Any of them running out is TempoEsgotado.
// - Cancellation: `cancelado`, when set, is called from the requesting thread at least every
//   100 ms for the whole request, including name resolution, connecting and waiting for a
//   stalled server. Once it returns true the request ends within 100 ms with Cancelado.
// - `progresso`, when set, is called from the requesting thread with the body bytes received so
//   far and the expected size (0 when unknown).
// - No exception escapes; every failure is in `erro`. On any failure `corpo` is empty.
// - Safe to call from any thread, several at once; nothing is shared between calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tabulon {

enum class ErroHttp {
    Nenhum,                   // a 2xx answer: `corpo` is its whole body
    Status,                   // the server answered with another status (in `status`)
    EnderecoInvalido,         // not an http/https address
    NomeNaoResolvido,         // the server's name could not be resolved
    SemConexao,               // the connection was refused or could not be made
    TempoEsgotado,            // one of the time-outs ran out
    GrandeDemais,             // the body went beyond `limiteBytes`
    MuitosRedirecionamentos,  // more than `maxRedirecionamentos` redirects
    RedirecionamentoInvalido, // a redirect to an address that is not http/https
    Cancelado,                // `cancelado` returned true
    Interrompido,             // the connection dropped or the answer was malformed
};

struct OpcoesHttp {
    std::chrono::milliseconds conexao{5000};
    std::chrono::milliseconds semDados{15000};
    std::chrono::milliseconds total{120000};
    std::uint64_t limiteBytes = std::uint64_t{32} << 20;
    int maxRedirecionamentos = 5;
    std::function<bool()> cancelado;
    std::function<void(std::uint64_t recebidos, std::uint64_t esperados)> progresso;
};

struct RespostaHttp {
    ErroHttp erro = ErroHttp::Interrompido;
    long status = 0;   // the final answer's status; 0 when no answer came
    std::string corpo; // the body of a 2xx answer; empty otherwise
    bool Ok() const { return erro == ErroHttp::Nenhum; }
};

// GETs `endereco`, blocking the calling thread (never call it on the GUI thread).
RespostaHttp HttpGet(const std::string& endereco, const OpcoesHttp& opcoes = {});

// The reason of a failure in Portuguese, lower case, fit to follow a file name in a message:
// "não encontrado no servidor (404)", "erro no servidor (500)", "tempo esgotado", … Empty for
// a success. `opcoes` gives the limit named by GrandeDemais.
std::string DescreveFalhaHttp(const RespostaHttp& resposta, const OpcoesHttp& opcoes = {});

} // namespace tabulon
