// HTTP GET of a full address, blocking, with short time-outs so that a machine without network
// never waits long. Only http and https addresses are fetched.
#pragma once

#include <chrono>
#include <string>

namespace tabulon {

struct RespostaHttp {
    bool sucesso = false; // a response came back, whatever its status
    long status = 0;
    std::string corpo;
};

struct PrazosHttp {
    std::chrono::milliseconds conexao{3000};
    std::chrono::milliseconds total{15000};
};

RespostaHttp HttpGet(const std::string& endereco, const PrazosHttp& prazos = {});

} // namespace tabulon
