/*
 * Loads a file whole into an owned buffer, or copies given bytes into one, and walks such bytes
 * line by line, ending a line at LF, CR LF or a lone CR. Le throws ErroArquivo with the system's
 * reason on any failure, and the file descriptor is closed on every path.
 */
#include "app/arquivo_dados.h"

#include "app/erros.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {

namespace {

// Owns one descriptor and closes it when the scope ends, including when FalhaLeitura throws.
// Copying is deleted so the descriptor cannot be closed twice.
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

std::shared_ptr<const ArquivoDados> ArquivoDados::Le(const std::string& caminho) {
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
    // The size may change while we read (a file still being written): read until EOF, growing
    // the buffer when needed, and keep what was actually read.
    std::size_t capacidade = static_cast<std::size_t>(info.st_size) + 1;
    // The extra byte means a read that gets exactly st_size bytes still has room left, so the next
    // read returns 0 without doubling the buffer first.
    std::unique_ptr<char[]> dados(new (std::nothrow) char[capacidade]);
    if (!dados) {
        FalhaLeitura(caminho, ENOMEM);
    }
    std::size_t lidos = 0;
    for (;;) {
        // When a growing file or a size-0 file fills the buffer, the capacity doubles. For a
        // size-0 file this goes 1, 2, 4 and so on.
        if (lidos == capacidade) {
            const std::size_t nova = capacidade * 2;
            std::unique_ptr<char[]> maior(new (std::nothrow) char[nova]);
            if (!maior) {
                FalhaLeitura(caminho, ENOMEM);
            }
            std::memcpy(maior.get(), dados.get(), lidos);
            dados = std::move(maior);
            capacidade = nova;
        }
        const ssize_t n = ::read(fd.get(), dados.get() + lidos, capacidade - lidos);
        if (n < 0) {
            // A read interrupted by a signal is retried rather than reported as an error.
            if (errno == EINTR) {
                continue;
            }
            FalhaLeitura(caminho, errno);
        }
        if (n == 0) {
            break;
        }
        lidos += static_cast<std::size_t>(n);
    }
    // The buffer may be larger than tamanho_; only the first `lidos` bytes are data.
    arquivo->dados_ = std::move(dados);
    arquivo->tamanho_ = lidos;
    return arquivo;
}

std::shared_ptr<const ArquivoDados> ArquivoDados::DeTexto(std::string_view bytes,
                                                          std::string nome) {
    auto arquivo = std::shared_ptr<ArquivoDados>(new ArquivoDados());
    arquivo->dados_.reset(new char[bytes.size() + 1]);
    std::memcpy(arquivo->dados_.get(), bytes.data(), bytes.size());
    arquivo->tamanho_ = bytes.size();
    arquivo->nome_ = std::move(nome);
    return arquivo;
}

LeitorLinhas::LeitorLinhas(std::string_view bytes) noexcept
    : base_(bytes.data()), pos_(bytes.data()), fim_(bytes.data() + bytes.size()),
      proximoLf_(nullptr), proximoCr_(nullptr) {}

bool LeitorLinhas::Proxima(std::string_view& linha, std::size_t& inicio) noexcept {
    if (pos_ >= fim_) {
        return false;
    }
    // The next LF and the next CR are remembered, so that a file with only one kind of line
    // end is not searched again and again for the other kind.
    if (proximoLf_ == nullptr || proximoLf_ < pos_) {
        const void* p = std::memchr(pos_, '\n', static_cast<std::size_t>(fim_ - pos_));
        proximoLf_ = p ? static_cast<const char*>(p) : fim_;
    }
    if (proximoCr_ == nullptr || proximoCr_ < pos_) {
        // A CR matters only before the next LF (or right before it, as in CR LF).
        const void* p = std::memchr(pos_, '\r', static_cast<std::size_t>(proximoLf_ - pos_));
        proximoCr_ = p ? static_cast<const char*>(p) : proximoLf_;
    }
    const char* fimLinha;
    const char* seguinte;
    // The first test is checked before the dereference, so proximoCr_ is never read when it equals
    // fim_.
    if (proximoCr_ < proximoLf_ && *proximoCr_ == '\r') {
        fimLinha = proximoCr_;
        // For "a\r\nb", the CR is at 1 and the LF at 2, so the line is "a" and the next one starts
        // at 3. A lone CR skips only itself.
        seguinte = (proximoCr_ + 1 == proximoLf_) ? proximoLf_ + 1 : proximoCr_ + 1;
    } else {
        fimLinha = proximoLf_;
        // With no line end left, the line runs to the end, so a final line end adds no empty line.
        // "a\n" gives one line, and empty input gives none.
        seguinte = proximoLf_ == fim_ ? fim_ : proximoLf_ + 1;
    }
    inicio = static_cast<std::size_t>(pos_ - base_);
    linha = std::string_view(pos_, static_cast<std::size_t>(fimLinha - pos_));
    pos_ = seguinte;
    return true;
}

// Counts lines the way Proxima cuts them, so the count matches what any loop over LeitorLinhas
// sees.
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
