#include "base/arquivos.h"

#include "base/erros.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tabulon {

namespace {

constexpr std::size_t kTamanhoBuffer = 1 << 20;

} // namespace

std::optional<std::string> LeArquivoSeExistir(const std::string& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    std::string conteudo;
    conteudo.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        conteudo.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return conteudo;
}

std::string LeArquivo(const std::string& caminho) {
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho +
                          "\": " + DescreveErroSistema(errno) + ".");
    }
    ::close(fd);
    auto conteudo = LeArquivoSeExistir(caminho);
    if (!conteudo) {
        throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho + "\".");
    }
    return std::move(*conteudo);
}

bool ArquivoExiste(const std::string& caminho) {
    struct stat info {};
    return ::stat(caminho.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string DiretorioDoPrograma() {
    char caminho[4096];
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0) {
        return "./";
    }
    return PastaDe(std::string(caminho, static_cast<std::size_t>(n)));
}

std::string PastaDe(const std::string& caminho) {
    const auto p = caminho.find_last_of('/');
    return p == std::string::npos ? std::string() : caminho.substr(0, p + 1);
}

std::string NomeDe(const std::string& caminho) {
    const auto p = caminho.find_last_of('/');
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

GravadorAtomico::GravadorAtomico(std::string destino) : destino_(std::move(destino)) {
    std::random_device aleatorio;
    const std::string pasta = PastaDe(destino_);
    const std::string nome = NomeDe(destino_);
    for (int tentativa = 0; tentativa < 100 && fd_ < 0; ++tentativa) {
        char sufixo[16];
        std::snprintf(sufixo, sizeof sufixo, "%08x", aleatorio());
        temporario_ = pasta + "." + nome + "." + sufixo + ".tmp";
        fd_ = ::open(temporario_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            const int codigo = errno;
            temporario_.clear();
            Falha(codigo);
        }
    }
    if (fd_ < 0) {
        temporario_.clear();
        Falha(EEXIST);
    }
    buffer_.reserve(kTamanhoBuffer);
}

GravadorAtomico::~GravadorAtomico() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!concluido_ && !temporario_.empty()) {
        ::unlink(temporario_.c_str());
    }
}

void GravadorAtomico::Falha(int codigo) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporario_.empty()) {
        ::unlink(temporario_.c_str());
        temporario_.clear();
    }
    throw ErroArquivo("Não foi possível gravar o arquivo \"" + destino_ +
                      "\": " + DescreveErroSistema(codigo) + ".");
}

void GravadorAtomico::EscreveDireto(std::string_view bytes) {
    // In pieces: one huge write() is much slower than the same bytes in writes of a megabyte.
    while (!bytes.empty()) {
        const std::size_t pedaco = std::min(bytes.size(), kTamanhoBuffer);
        const ssize_t n = ::write(fd_, bytes.data(), pedaco);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Falha(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void GravadorAtomico::Esvazia() {
    EscreveDireto(buffer_);
    buffer_.clear();
}

void GravadorAtomico::Escreve(std::string_view bytes) {
    if (fd_ < 0) {
        Falha(EBADF);
    }
    if (buffer_.size() + bytes.size() > kTamanhoBuffer) {
        Esvazia();
        if (bytes.size() >= kTamanhoBuffer) {
            EscreveDireto(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void GravadorAtomico::CopiaDe(int origem, std::uint64_t inicio, std::uint64_t tamanho) {
    if (fd_ < 0) {
        Falha(EBADF);
    }
    Esvazia();
    auto posicao = static_cast<off_t>(inicio);
    bool noNucleo = true;
    char pedaco[1 << 16];
    while (tamanho > 0) {
        ssize_t n;
        if (noNucleo) {
            n = ::copy_file_range(
                origem, &posicao, fd_, nullptr,
                static_cast<std::size_t>(std::min<std::uint64_t>(tamanho, 1u << 30)), 0);
            if (n < 0 &&
                (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL)) {
                noNucleo = false; // this pair of files cannot: copy through memory
                continue;
            }
        } else {
            n = ::pread(origem, pedaco,
                        static_cast<std::size_t>(std::min<std::uint64_t>(tamanho, sizeof pedaco)),
                        posicao);
            if (n > 0) {
                EscreveDireto(std::string_view(pedaco, static_cast<std::size_t>(n)));
                posicao += n;
            }
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            Falha(errno);
        }
        if (n == 0) {
            throw ErroArquivo("O arquivo de origem mudou enquanto era copiado para \"" + destino_ +
                              "\".");
        }
        tamanho -= static_cast<std::uint64_t>(n);
    }
}

const std::string& GravadorAtomico::CedeTemporario() {
    if (fd_ < 0) {
        Falha(EBADF);
    }
    Esvazia();
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        Falha(errno);
    }
    cedido_ = true;
    return temporario_;
}

void GravadorAtomico::Conclui() {
    if (!cedido_) {
        if (fd_ < 0) {
            Falha(EBADF);
        }
        Esvazia();
        if (::close(fd_) != 0) {
            fd_ = -1;
            Falha(errno);
        }
        fd_ = -1;
    }
    if (::rename(temporario_.c_str(), destino_.c_str()) != 0) {
        Falha(errno);
    }
    concluido_ = true;
}

void GravaArquivoAtomico(const std::string& caminho, std::string_view conteudo) {
    GravadorAtomico gravador(caminho);
    gravador.Escreve(conteudo);
    gravador.Conclui();
}

} // namespace tabulon
