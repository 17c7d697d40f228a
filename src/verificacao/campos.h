// SPDX-License-Identifier: GPL-3.0-or-later
// The checks that need the layout of the file's own version: records unknown to it, records
// away from their parent, the number of fields of a line, numbers, dates and sizes.
#pragma once

#include "verificacao/problema.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct RegistroSped;
struct HierarquiaSped;

// Reports a problem: line, record, field number, field name, kind, message.
using RelataProblema = std::function<void(std::size_t, std::string_view, int, std::string_view,
                                          TipoProblema, std::string)>;

class VerificadorLeiaute {
public:
    // `versao`: the COD_VER whose layout applies. While `cheia` is true (the caller's list is
    // full), problems are only counted in `excedentes`, without building their messages.
    VerificadorLeiaute(int versao, RelataProblema relata, const bool& cheia,
                       std::size_t& excedentes);

    // One line of the data (after the first); `slot` numbers the record code within the file
    // (the same code always gets the same slot), so that the layout is looked up once per code.
    void Linha(std::string_view linha, std::string_view codigo, std::size_t slot,
               std::size_t numero);
    // Blocks of the version that the file lacks; `primeiraDoBloco` gives the first line of each
    // block present (0 when absent), `ultima` the last line of the data.
    void Fim(const std::array<std::size_t, 256>& primeiraDoBloco, std::size_t ultima);

private:
    struct InfoCodigo {
        bool visto = false;
        const RegistroSped* registro = nullptr;
        const HierarquiaSped* hierarquia = nullptr;
        bool desconhecidoRelatado = false;
    };
    void Campos(std::string_view linha, std::string_view codigo, const RegistroSped& registro,
                std::size_t numero);
    void Hierarquia(std::string_view codigo, const HierarquiaSped& h, std::size_t numero);

    int versao_;
    std::string nomeVersao_;
    RelataProblema relata_;
    const bool& cheia_;
    std::size_t& excedentes_;
    // True when the problem is only to be counted.
    bool SoConta() {
        if (cheia_) {
            ++excedentes_;
        }
        return cheia_;
    }
    std::vector<InfoCodigo> codigos_;
    static constexpr int kNiveis = 8;
    std::array<std::string_view, kNiveis> ultimoNoNivel_{};
};

// Whether `texto` is a date DDMMAAAA that exists.
bool DataExiste(std::string_view texto);

} // namespace tabulon
