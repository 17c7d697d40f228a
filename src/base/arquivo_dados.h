// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of a data file, read once into private memory.
//
// The file is copied into the heap rather than mapped: a mapped file that another program
// truncates would crash the viewer on the next access to a vanished page. A private copy costs
// one read and keeps every later access safe.
#pragma once

#include "plataforma/sistema.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tabulon {

class ArquivoDados {
public:
    // Told how many of how many bytes are read so far; false stops the reading.
    using ProgressoLeitura = std::function<bool(std::size_t lidos, std::size_t total)>;

    // Reads the whole file. Throws ErroArquivo with a Portuguese message when it cannot be read.
    // With `progresso`, the file is read in slices with a call between them, and the result is
    // nullptr when a call says stop.
    static std::shared_ptr<const ArquivoDados> Le(const std::string& caminho,
                                                  const ProgressoLeitura& progresso = {});
    // A buffer built from memory (tests, the command-line tool).
    static std::shared_ptr<const ArquivoDados> DeTexto(std::string_view bytes,
                                                       std::string nome = {});

    ~ArquivoDados();
    ArquivoDados(const ArquivoDados&) = delete;
    ArquivoDados& operator=(const ArquivoDados&) = delete;

    std::string_view Bytes() const noexcept { return {dados_, tamanho_}; }
    const std::string& Nome() const noexcept { return nome_; }

private:
    ArquivoDados() = default;
    // Room for `capacidade` bytes; large buffers ask for huge pages, which makes reading and
    // walking a big file many times cheaper than with small pages.
    void Reserva(std::size_t capacidade);
    void Libera() noexcept;

    char* dados_ = nullptr;
    std::size_t capacidade_ = 0;
    std::size_t tamanho_ = 0;
    std::string nome_;
};

// Walks the lines of a buffer: a line ends at CR, LF or CR LF, and a line end at the very end
// adds no empty line. One pass over the bytes, whatever the line ends are.
class LeitorLinhas {
public:
    explicit LeitorLinhas(std::string_view bytes) noexcept;
    // Starts at `inicio`, which must be the first byte of a line; offsets still count from the
    // start of `bytes`.
    LeitorLinhas(std::string_view bytes, std::size_t inicio) noexcept;
    // Gives the next line (without its line end) and its offset; false at the end.
    bool Proxima(std::string_view& linha, std::size_t& inicio) noexcept;
    // Offset of the next line (after the line end of the one last given).
    std::size_t Posicao() const noexcept { return static_cast<std::size_t>(pos_ - base_); }

private:
    const char* base_;
    const char* pos_;
    const char* fim_;
};

// Reads a file in blocks of whole lines, for work that goes over a file without keeping it
// (each block ends right after a line end, or at the end of the file).
class LeitorEmBlocos {
public:
    // Throws ErroArquivo with a Portuguese message when the file cannot be opened.
    explicit LeitorEmBlocos(const std::string& caminho, std::size_t tamanhoBloco = 4u << 20);
    ~LeitorEmBlocos();
    LeitorEmBlocos(const LeitorEmBlocos&) = delete;
    LeitorEmBlocos& operator=(const LeitorEmBlocos&) = delete;

    // The next block; false at the end of the file. The view lasts until the next call.
    bool Proximo(std::string_view& bloco);
    // Whether the block last given reaches the end of the file.
    bool UltimoBloco() const noexcept { return fimDoArquivo_; }
    // Gives back the last `bytes` of the block last given (a record that may go on in the next
    // block): the next block starts with them and holds more of the file after them, unless
    // the file ends there.
    void Devolve(std::size_t bytes) noexcept {
        inicio_ -= std::min(bytes, inicio_);
        devolvidos_ = true;
    }

private:
    std::string caminho_;
    Descritor fd_ = kSemDescritor;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacidade_;
    std::size_t inicio_ = 0; // what the last block did not take starts here
    std::size_t fim_ = 0;
    bool fimDoArquivo_ = false;
    bool devolvidos_ = false; // the next block must go past what was given back
};

// Number of lines by the rule of LeitorLinhas.
std::size_t ContaLinhas(std::string_view bytes) noexcept;

} // namespace tabulon
