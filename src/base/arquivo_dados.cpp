#include "base/arquivo_dados.h"

#include "base/erros.h"

#include <algorithm>
#include <cerrno>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {

namespace {

class Descritor {
public:
    explicit Descritor(int fd) : fd_(fd) {}
    ~Descritor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void FalhaLeitura(const std::string& caminho, int codigo) {
    throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho +
                      "\": " + DescreveErroSistema(codigo) + ".");
}

} // namespace

constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;

void ArquivoDados::Reserva(std::size_t capacidade) {
    if (capacidade >= kPaginaGrande) {
        const std::size_t tamanho = (capacidade + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
        void* p =
            ::mmap(nullptr, tamanho, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, tamanho, MADV_HUGEPAGE);
            dados_ = static_cast<char*>(p);
            capacidade_ = tamanho;
            mapeado_ = true;
            return;
        }
    }
    dados_ = new (std::nothrow) char[capacidade];
    if (dados_ == nullptr) {
        throw std::bad_alloc();
    }
    capacidade_ = capacidade;
    mapeado_ = false;
}

void ArquivoDados::Libera() noexcept {
    if (dados_ == nullptr) {
        return;
    }
    if (mapeado_) {
        ::munmap(dados_, capacidade_);
    } else {
        delete[] dados_;
    }
    dados_ = nullptr;
    capacidade_ = 0;
}

ArquivoDados::~ArquivoDados() {
    Libera();
}

std::shared_ptr<const ArquivoDados> ArquivoDados::Le(const std::string& caminho,
                                                     const ProgressoLeitura& progresso) {
    Descritor fd(::open(caminho.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        FalhaLeitura(caminho, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        FalhaLeitura(caminho, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        FalhaLeitura(caminho, EISDIR);
    }
    auto arquivo = std::shared_ptr<ArquivoDados>(new ArquivoDados());
    arquivo->nome_ = caminho;
    try {
        arquivo->Reserva(static_cast<std::size_t>(info.st_size) + 1);
    } catch (const std::bad_alloc&) {
        FalhaLeitura(caminho, ENOMEM);
    }
    // The size may change while we read (a file still being written): read until EOF, growing
    // the buffer when needed, and keep what was actually read.
    std::size_t lidos = 0;
    for (;;) {
        if (lidos == arquivo->capacidade_) {
            ArquivoDados maior;
            try {
                maior.Reserva(arquivo->capacidade_ * 2);
            } catch (const std::bad_alloc&) {
                FalhaLeitura(caminho, ENOMEM);
            }
            std::memcpy(maior.dados_, arquivo->dados_, lidos);
            std::swap(arquivo->dados_, maior.dados_);
            std::swap(arquivo->capacidade_, maior.capacidade_);
            std::swap(arquivo->mapeado_, maior.mapeado_);
        }
        // Slices of 16 MB when someone watches the progress, so that it hears often enough.
        const std::size_t fatia =
            progresso ? std::min<std::size_t>(arquivo->capacidade_ - lidos, std::size_t{16} << 20)
                      : arquivo->capacidade_ - lidos;
        const ssize_t n = ::read(fd.get(), arquivo->dados_ + lidos, fatia);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            FalhaLeitura(caminho, errno);
        }
        if (n == 0) {
            break;
        }
        lidos += static_cast<std::size_t>(n);
        if (progresso && !progresso(lidos, static_cast<std::size_t>(info.st_size))) {
            return nullptr;
        }
    }
    arquivo->tamanho_ = lidos;
    return arquivo;
}

std::shared_ptr<const ArquivoDados> ArquivoDados::DeTexto(std::string_view bytes,
                                                          std::string nome) {
    auto arquivo = std::shared_ptr<ArquivoDados>(new ArquivoDados());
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
        const int achados =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        if (achados != 0) {
            return p + __builtin_ctz(static_cast<unsigned>(achados));
        }
        p += 16;
    }
#endif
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
    pos_ = base_ + std::min(inicio, bytes.size());
}

bool LeitorLinhas::Proxima(std::string_view& linha, std::size_t& inicio) noexcept {
    if (pos_ >= fim_) {
        return false;
    }
    const char* fimLinha = ProcuraFimDeLinha(pos_, fim_);
    inicio = static_cast<std::size_t>(pos_ - base_);
    linha = std::string_view(pos_, static_cast<std::size_t>(fimLinha - pos_));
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
    fd_ = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        FalhaLeitura(caminho, errno);
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int codigo = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd_);
        fd_ = -1;
        FalhaLeitura(caminho, codigo);
    }
}

LeitorEmBlocos::~LeitorEmBlocos() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LeitorEmBlocos::Proximo(std::string_view& bloco) {
    // What the last block left (a line not yet ended) moves to the front.
    std::memmove(buffer_.get(), buffer_.get() + inicio_, fim_ - inicio_);
    fim_ -= inicio_;
    inicio_ = 0;
    for (;;) {
        if (!fimDoArquivo_ && fim_ < capacidade_) {
            const ssize_t n = ::read(fd_, buffer_.get() + fim_, capacidade_ - fim_);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                FalhaLeitura(caminho_, errno);
            }
            fimDoArquivo_ = n == 0;
            fim_ += static_cast<std::size_t>(n);
        }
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
        if (const void* lf = ::memrchr(buffer_.get(), '\n', fim_)) {
            corte = static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.get()) + 1;
        } else if (fim_ > 1) {
            if (const void* cr = ::memrchr(buffer_.get(), '\r', fim_ - 1)) {
                corte = static_cast<std::size_t>(static_cast<const char*>(cr) - buffer_.get()) + 1;
            }
        }
        if (corte > 0) {
            bloco = std::string_view(buffer_.get(), corte);
            inicio_ = corte;
            return true;
        }
        if (fim_ == capacidade_) {
            // A line longer than the buffer: make room for it.
            std::unique_ptr<char[]> maior(new char[capacidade_ * 2]);
            std::memcpy(maior.get(), buffer_.get(), fim_);
            buffer_ = std::move(maior);
            capacidade_ *= 2;
        }
    }
}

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
