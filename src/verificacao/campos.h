// SPDX-License-Identifier: GPL-3.0-or-later
// The checks that need the layout of the file's own type and version: records unknown to it,
// records away from their parent, the number of fields of a line, numbers, dates and sizes.
#pragma once

#include "layouts/leiautes_sped.h"
#include "verificacao/problema.h"

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// Reports a problem: line, record, field number, field name, kind, message.
using RelataProblema = std::function<void(std::size_t, std::string_view, int, std::string_view,
                                          TipoProblema, std::string)>;

class VerificadorLeiaute {
public:
    // `tipo`, `versao`: the layout that applies (for EFD ICMS/IPI, a COD_VER); `moedaFuncional`:
    // an ECD whose 0000 IDENT_MF is "S", whose records carry their additional fields. While
    // `cheia` is true (the caller's list is full), problems are only counted in `excedentes`,
    // without building their messages.
    VerificadorLeiaute(TipoSped tipo, int versao, bool moedaFuncional, RelataProblema relata,
                       const bool& cheia, std::size_t& excedentes);
    // EFD ICMS/IPI.
    VerificadorLeiaute(int versao, RelataProblema relata, const bool& cheia,
                       std::size_t& excedentes)
        : VerificadorLeiaute(TipoSped::Fiscal, versao, false, std::move(relata), cheia,
                             excedentes) {}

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
        // The fields its lines must have when that does not depend on the file (no field
        // repeated per I510, none of the functional currency); otherwise kVariavel.
        std::size_t esperados = 0;
    };
    static constexpr std::size_t kVariavel = static_cast<std::size_t>(-1);
    void Campos(std::string_view linha, std::string_view codigo, const RegistroSped& registro,
                std::size_t numero, std::size_t esperados);
    void Hierarquia(std::string_view codigo, const HierarquiaSped& h, std::size_t numero);

    // The fields a line of `registro` must have.
    std::size_t CamposEsperados(const CamposSped& campos) const;

    TipoSped tipo_;
    int versao_;
    bool moedaFuncional_;
    std::string nomeVersao_;
    std::size_t linhasI510_ = 0; // ECD: each I510 line adds a field to I550 and I555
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
