// SPDX-License-Identifier: GPL-3.0-or-later
// A zip archive written front to back into a stream of bytes: each entry deflated as its data
// comes (zlib, raw deflate), its CRC and sizes in a data descriptor after it, then the central
// directory. Sizes and offsets that do not fit in 32 bits get the 64-bit (Zip64) records. No
// seeking and no temporary files: the archive can go straight into a file being written.
#pragma once

#include "base/erros.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct OpcoesZip {
    int nivel = 1; // deflate level, 1 (fastest) to 9
    // Sizes and offsets from this value up are written in the 64-bit records. Only tests lower it.
    std::uint64_t limite32 = 0xFFFFFFFFu;
};

// Why an archive could not be made, in Portuguese, without the file's name (the caller knows it).
class ErroZip : public Erro {
public:
    using Erro::Erro;
};

// Failures throw ErroZip; those of `saida` go through as they are.
class EscritorZip {
public:
    // `saida` receives the archive's bytes in order.
    explicit EscritorZip(std::function<void(std::string_view)> saida, OpcoesZip opcoes = {});
    ~EscritorZip();
    EscritorZip(const EscritorZip&) = delete;
    EscritorZip& operator=(const EscritorZip&) = delete;

    // Starts an entry (closing the one open). `grande`: its data may reach 4 GB, so its sizes are
    // announced in 64 bits from its local header on; an entry not so opened that grows that far
    // fails.
    void AbreEntrada(std::string_view nome, bool grande = false);
    void Escreve(std::string_view dados);
    void FechaEntrada();
    // Closes the open entry and writes the central directory. Nothing may follow.
    void Conclui();

    // Bytes given to `saida` so far.
    std::uint64_t Posicao() const { return posicao_; }

private:
    struct Entrada {
        std::string nome;
        std::uint32_t crc = 0;
        std::uint64_t comprimido = 0;
        std::uint64_t original = 0;
        std::uint64_t deslocamento = 0;
        bool grande = false;
    };
    void Comprime(const char* dados, std::size_t tamanho, int modo);
    void Emite(std::string_view bytes);
    void EmiteSaida();

    std::function<void(std::string_view)> saida_;
    OpcoesZip opcoes_;
    struct Fluxo;
    std::unique_ptr<Fluxo> fluxo_; // zlib's deflate state, reused by every entry
    std::vector<Entrada> entradas_;
    bool aberta_ = false;
    bool concluido_ = false;
    std::uint64_t posicao_ = 0;
    std::string comprimidos_; // deflate output waiting to be given out
};

} // namespace tabulon
