// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivo_dados.h"

#include "base/arquivos.h"
#include "base/erros.h"

#include "plataforma/sistema.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <new>

namespace tabulon {

// The platform call may reserve more than was asked. capacidade_ keeps the amount actually
// reserved, so Le fills all of it and Libera hands back exactly that. It does not free an earlier
// buffer, and every call here is on an object that has none yet.
void ArquivoDados::Reserva(std::size_t capacidade) {
    std::size_t reservado = 0;
    void* p = ReservaMemoriaGrande(capacidade, reservado);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    dados_ = static_cast<char*>(p);
    capacidade_ = reservado;
}

void ArquivoDados::Libera() noexcept {
    LiberaMemoriaGrande(dados_, capacidade_);
    dados_ = nullptr;
    capacidade_ = 0;
}

ArquivoDados::~ArquivoDados() {
    Libera();
}

std::shared_ptr<const ArquivoDados> ArquivoDados::Le(const std::string& caminho,
                                                     const ProgressoLeitura& progresso) {
    // LeituraAberta closes the file on every exit, including the throws below.
    const LeituraAberta fd(caminho);
    InfoArquivo info;
    if (const int codigo = InfoDe(fd.fd(), info)) {
        FalhaLeitura(caminho, codigo);
    }
    // Keeps the size plus one, and the first doubling of that buffer, inside size_t.
    if (info.tamanho >= std::uint64_t{SIZE_MAX} / 2) {
        FalhaLeitura(caminho, kErroSemMemoria);
    }
    auto arquivo = std::shared_ptr<ArquivoDados>(new ArquivoDados());
    arquivo->nome_ = caminho;
    try {
        // The extra byte lets a file that did not grow reach EOF without a resize: a 100-byte file
        // fills 100 of at least 101 bytes, the next read returns 0 and the loop ends.
        arquivo->Reserva(static_cast<std::size_t>(info.tamanho) + 1);
    } catch (const std::bad_alloc&) {
        FalhaLeitura(caminho, kErroSemMemoria);
    }
    // The size may change while we read (a file still being written): read until EOF, growing
    // the buffer when needed, and keep what was actually read.
    std::size_t lidos = 0;
    for (;;) {
        // Grows by swapping with a temporary: after the swap, maior holds the old buffer and its
        // destructor frees it.
        if (lidos == arquivo->capacidade_) {
            ArquivoDados maior;
            try {
                maior.Reserva(arquivo->capacidade_ * 2);
            } catch (const std::bad_alloc&) {
                FalhaLeitura(caminho, kErroSemMemoria);
            }
            std::memcpy(maior.dados_, arquivo->dados_, lidos);
            std::swap(arquivo->dados_, maior.dados_);
            std::swap(arquivo->capacidade_, maior.capacidade_);
        }
        // Slices of 16 MB when someone watches the progress, so that it hears often enough.
        const std::size_t fatia =
            progresso ? std::min<std::size_t>(arquivo->capacidade_ - lidos, std::size_t{16} << 20)
                      : arquivo->capacidade_ - lidos;
        std::size_t n = 0;
        if (const int codigo = tabulon::Le(fd.fd(), arquivo->dados_ + lidos, fatia, n)) {
            FalhaLeitura(caminho, codigo);
        }
        if (n == 0) {
            break;
        }
        lidos += n;
        // The total is the size seen at the start, so lidos may pass it when the file grew. On a
        // stop, the partly read buffer is freed along with the shared_ptr.
        if (progresso && !progresso(lidos, static_cast<std::size_t>(info.tamanho))) {
            return nullptr;
        }
    }
    arquivo->tamanho_ = lidos;
    return arquivo;
}

std::shared_ptr<const ArquivoDados> ArquivoDados::DeTexto(std::string_view bytes,
                                                          std::string nome) {
    auto arquivo = std::shared_ptr<ArquivoDados>(new ArquivoDados());
    // Reserves the same extra byte as Le does, so an empty view still reserves one byte. A failed
    // reservation throws std::bad_alloc here, not ErroArquivo.
    arquivo->Reserva(bytes.size() + 1);
    std::memcpy(arquivo->dados_, bytes.data(), bytes.size());
    arquivo->tamanho_ = bytes.size();
    arquivo->nome_ = std::move(nome);
    return arquivo;
}

namespace {

// The first CR or LF in [p, fim), or fim.
const char* ProcuraFimDeLinha(const char* p, const char* fim) noexcept {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (fim - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The unaligned 16-byte load stays inside the range because fim - p >= 16. Each CR or LF
        // sets one bit of achados: with a CR at byte 5, bit 5 is the lowest set bit and p + 5 is
        // returned.
        const int achados =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (achados != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(achados));
        }
        p += 16;
    }
#endif
    // Handles the last fewer-than-16 bytes, or the whole range without SSE2.
    while (p < fim && *p != '\n' && *p != '\r') {
        ++p;
    }
    return p;
}

} // namespace

LeitorLinhas::LeitorLinhas(std::string_view bytes) noexcept
    : base_(bytes.data()), pos_(bytes.data()), fim_(bytes.data() + bytes.size()) {}

LeitorLinhas::LeitorLinhas(std::string_view bytes, std::size_t inicio) noexcept
    : LeitorLinhas(bytes) {
    // An offset past the end is clamped to the end, giving a reader with no lines left.
    pos_ = base_ + std::min(inicio, bytes.size());
}

bool LeitorLinhas::Proxima(std::string_view& linha, std::size_t& inicio) noexcept {
    if (pos_ >= fim_) {
        return false;
    }
    const char* fimLinha = ProcuraFimDeLinha(pos_, fim_);
    inicio = static_cast<std::size_t>(pos_ - base_);
    linha = std::string_view(pos_, static_cast<std::size_t>(fimLinha - pos_));
    // For "a\r\nb", "a" comes with offset 0 and the next line starts at 3. A line end in the last
    // byte moves pos_ to fim_, so "a\n" gives one line and the next call returns false.
    if (fimLinha == fim_) {
        pos_ = fim_;
    } else if (*fimLinha == '\r' && fimLinha + 1 < fim_ && fimLinha[1] == '\n') {
        pos_ = fimLinha + 2;
    } else {
        pos_ = fimLinha + 1;
    }
    return true;
}

LeitorEmBlocos::LeitorEmBlocos(const std::string& caminho, std::size_t tamanhoBloco)
    : caminho_(caminho), buffer_(new char[tamanhoBloco]), capacidade_(tamanhoBloco) {
    // If opening fails, the throw frees buffer_ but the destructor does not run, so no descriptor
    // is closed.
    if (const int codigo = AbreLeitura(caminho, fd_)) {
        FalhaLeitura(caminho, codigo);
    }
}

LeitorEmBlocos::~LeitorEmBlocos() {
    Fecha(fd_);
}

bool LeitorEmBlocos::Proximo(std::string_view& bloco) {
    // What the last block left (a line not yet ended) moves to the front.
    std::memmove(buffer_.get(), buffer_.get() + inicio_, fim_ - inicio_);
    fim_ -= inicio_;
    inicio_ = 0;
    // After Devolve, the cut must lie past every carried byte, so the block holds new file data;
    // otherwise any cut past 0 will do.
    const std::size_t minimo = devolvidos_ ? fim_ : 0;
    devolvidos_ = false;
    for (;;) {
        if (!fimDoArquivo_ && fim_ < capacidade_) {
            std::size_t n = 0;
            if (const int codigo = Le(fd_, buffer_.get() + fim_, capacidade_ - fim_, n)) {
                FalhaLeitura(caminho_, codigo);
            }
            fimDoArquivo_ = n == 0;
            fim_ += n;
        }
        // At EOF the rest goes out whole, even without a line end. The next call then moves
        // nothing, finds fim_ at 0 and returns false.
        if (fimDoArquivo_) {
            if (fim_ == 0) {
                return false;
            }
            bloco = std::string_view(buffer_.get(), fim_);
            inicio_ = fim_;
            return true;
        }
        // Up to the last LF; without one, up to the last CR that is not the last byte read (a
        // CR at the very end may be the first half of a CR LF).
        std::size_t corte = 0;
        const std::string_view lido(buffer_.get(), fim_);
        if (const auto lf = lido.rfind('\n'); lf != std::string_view::npos) {
            corte = lf + 1;
        } else if (fim_ > 1) {
            if (const auto cr = lido.substr(0, fim_ - 1).rfind('\r');
                cr != std::string_view::npos) {
                corte = cr + 1;
            }
        }
        if (corte > minimo) {
            bloco = std::string_view(buffer_.get(), corte);
            inicio_ = corte;
            return true;
        }
        // When the buffer still has room, the loop only reads more. The doubled buffer keeps every
        // byte, and the next pass reads into the new half.
        if (fim_ == capacidade_) {
            // A line longer than the buffer: make room for it.
            std::unique_ptr<char[]> maior(new char[capacidade_ * 2]);
            std::memcpy(maior.get(), buffer_.get(), fim_);
            buffer_ = std::move(maior);
            capacidade_ *= 2;
        }
    }
}

// "a\nb" counts 2, "a\n" counts 1 and an empty view counts 0.
std::size_t ContaLinhas(std::string_view bytes) noexcept {
    LeitorLinhas leitor(bytes);
    std::string_view linha;
    std::size_t inicio = 0;
    std::size_t n = 0;
    while (leitor.Proxima(linha, inicio)) {
        ++n;
    }
    return n;
}

} // namespace tabulon
