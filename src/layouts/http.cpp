/*
 * Fetches one address with libcurl in a blocking call. The library is set up once per process, and
 * each call gets its own handle with the caller's connect and total time-outs, the body cap and
 * http/https only. Acrescenta appends each chunk to the body. A failed transfer clears the body
 * and leaves sucesso false; a finished one sets sucesso and reads the status, whatever it is.
 */
#include "layouts/http.h"

#include <curl/curl.h>
#include <mutex>

namespace tabulon {

namespace {

constexpr curl_off_t kCorpoMaximo = curl_off_t{64} << 20; // no publisher file comes near this

std::size_t Acrescenta(char* dados, std::size_t tamanho, std::size_t quantos, void* destino) {
    auto* corpo = static_cast<std::string*>(destino);
    corpo->append(dados, tamanho * quantos);
    // Returning the full count tells libcurl that every byte was taken; any other count would
    // abort the transfer.
    return tamanho * quantos;
}

} // namespace

RespostaHttp HttpGet(const std::string& endereco, const PrazosHttp& prazos) {
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    RespostaHttp resposta;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        return resposta;
    }
    curl_easy_setopt(curl, CURLOPT_URL, endereco.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its time-outs, which a multi-threaded program needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(prazos.conexao.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(prazos.total.count()));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, kCorpoMaximo);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Tabulon/1.0.11");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Acrescenta);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &resposta.corpo);
    const CURLcode resultado = curl_easy_perform(curl);
    if (resultado == CURLE_OK) {
        resposta.sucesso = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &resposta.status);
    } else {
        resposta.corpo.clear();
    }
    curl_easy_cleanup(curl);
    return resposta;
}

} // namespace tabulon
