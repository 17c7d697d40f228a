// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that tell the user why a request failed, the same on every system.
#include "plataforma/http.h"

namespace tabulon {

namespace {

// Uses the largest unit that divides exactly: 33554432 gives "32 MB", 2048 gives "2 KB", 1536
// gives "1536 bytes", 0 gives "0 bytes".
std::string Tamanho(std::uint64_t bytes) {
    constexpr std::uint64_t kKB = 1024;
    constexpr std::uint64_t kMB = kKB * 1024;
    if (bytes >= kMB && bytes % kMB == 0) {
        return std::to_string(bytes / kMB) + " MB";
    }
    if (bytes >= kKB && bytes % kKB == 0) {
        return std::to_string(bytes / kKB) + " KB";
    }
    return std::to_string(bytes) + " bytes";
}

} // namespace

std::string DescreveFalhaHttp(const RespostaHttp& resposta, const OpcoesHttp& opcoes) {
    // Built for every error but used only by the Status texts.
    const std::string codigo = " (" + std::to_string(resposta.status) + ")";
    switch (resposta.erro) {
    case ErroHttp::Nenhum:
        return {};
    case ErroHttp::Status:
        if (resposta.status == 404 || resposta.status == 410) {
            return "não encontrado no servidor" + codigo;
        }
        if (resposta.status == 401 || resposta.status == 403) {
            return "acesso negado pelo servidor" + codigo;
        }
        if (resposta.status >= 500 && resposta.status <= 599) {
            return "erro no servidor" + codigo;
        }
        // Any other non-2xx status lands here, such as 400, or a 3xx that came without a Location
        // and so was the final answer.
        return "resposta inesperada do servidor" + codigo;
    case ErroHttp::EnderecoInvalido:
        return "endereço não permitido (só http e https)";
    case ErroHttp::NomeNaoResolvido:
        return "servidor não encontrado";
    case ErroHttp::SemConexao:
        return "não foi possível conectar ao servidor";
    case ErroHttp::TempoEsgotado:
        return "tempo esgotado";
    case ErroHttp::GrandeDemais:
        // The limit named is the one in `opcoes`, so the caller must pass the options the request
        // used for the message to match.
        return "arquivo maior que o limite de " + Tamanho(opcoes.limiteBytes);
    case ErroHttp::MuitosRedirecionamentos:
        return "redirecionamentos demais";
    case ErroHttp::RedirecionamentoInvalido:
        return "redirecionado para um endereço não permitido";
    case ErroHttp::Cancelado:
        return "cancelado";
    case ErroHttp::Interrompido:
        // Falls out to the return below, which also answers any value outside the listed
        // enumerators.
        break;
    }
    return "conexão interrompida";
}

} // namespace tabulon
