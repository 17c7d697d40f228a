// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system on Linux and other POSIX systems.
#include "plataforma/sistema.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tabulon {

namespace {

// Descritor is wide enough for a Windows HANDLE; on POSIX it holds an int descriptor or -1, so
// narrowing back loses nothing.
int Fd(Descritor d) {
    return static_cast<int>(d);
}

// Seconds and nanoseconds become one count: tv_sec 2 and tv_nsec 5 give 2000000005. The 07777 mask
// keeps the permission, setuid, setgid and sticky bits and drops the file type.
void Preenche(const struct stat& s, InfoArquivo& info) {
    info.tamanho = static_cast<std::uint64_t>(s.st_size);
    info.modificacaoNs = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 +
                         static_cast<std::int64_t>(s.st_mtim.tv_nsec);
    info.dispositivo = static_cast<std::uint64_t>(s.st_dev);
    info.identidade = static_cast<std::uint64_t>(s.st_ino);
    info.permissoes = static_cast<std::uint32_t>(s.st_mode & 07777);
    info.regular = S_ISREG(s.st_mode);
    info.pasta = S_ISDIR(s.st_mode);
}

// A single write is capped: one huge write() is much slower than the same bytes in writes of a
// megabyte.
constexpr std::size_t kMaiorEscrita = std::size_t{1} << 20;
// 2 MiB: ReservaMemoriaGrande rounds large blocks up to a multiple of it, and LiberaMemoriaGrande
// uses it to tell an mmap block from a heap block.
constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;

} // namespace

int AbreLeitura(const std::string& caminho, Descritor& fd) {
    // Set first so that on any failure the caller never sees a stale descriptor.
    fd = kSemDescritor;
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; cleared again below.
    const int d = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (d < 0) {
        return errno;
    }
    struct stat s {};
    if (::fstat(d, &s) != 0) {
        const int codigo = errno;
        ::close(d);
        return codigo;
    }
    // A folder, FIFO, device or socket is closed here, so on success the caller always holds a
    // regular file.
    if (!S_ISREG(s.st_mode)) {
        ::close(d);
        return S_ISDIR(s.st_mode) ? kErroEhPasta : kErroNaoEhArquivoComum;
    }
    // If F_GETFL fails the flag stays set; the open still succeeds.
    const int flags = ::fcntl(d, F_GETFL);
    if (flags >= 0) {
        ::fcntl(d, F_SETFL, flags & ~O_NONBLOCK);
    }
    fd = d;
    return 0;
}

int CriaExclusivo(const std::string& caminho, Descritor& fd) {
    fd = kSemDescritor;
    // 0666 is reduced by the process umask, so with umask 022 the file gets 0644; O_EXCL makes the
    // call fail when the name exists, even as a symbolic link.
    const int d = ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (d < 0) {
        return errno == EEXIST ? kErroArquivoJaExiste : errno;
    }
    fd = d;
    return 0;
}

int Fecha(Descritor fd) {
    // Closing kSemDescritor succeeds without doing anything, so cleanup paths can call Fecha on a
    // descriptor that was never opened.
    if (fd == kSemDescritor) {
        return 0;
    }
    return ::close(Fd(fd)) == 0 ? 0 : errno;
}

int InfoDe(Descritor fd, InfoArquivo& info) {
    struct stat s {};
    if (::fstat(Fd(fd), &s) != 0) {
        return errno;
    }
    Preenche(s, info);
    return 0;
}

// stat follows symbolic links, so this describes the file a link points to, not the link.
int InfoDoCaminho(const std::string& caminho, InfoArquivo& info) {
    struct stat s {};
    if (::stat(caminho.c_str(), &s) != 0) {
        return errno;
    }
    Preenche(s, info);
    return 0;
}

int Le(Descritor fd, char* destino, std::size_t maximo, std::size_t& lidos) {
    lidos = 0;
    for (;;) {
        // Retried only when a signal interrupted the call; a short count is returned as it is, and
        // callers loop until lidos is 0.
        const ssize_t n = ::read(Fd(fd), destino, maximo);
        if (n >= 0) {
            lidos = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int LeEm(Descritor fd, char* destino, std::size_t maximo, std::uint64_t posicao,
         std::size_t& lidos) {
    lidos = 0;
    for (;;) {
        // The offset is passed explicitly, so reads at different positions on one descriptor do
        // not disturb each other or the current position.
        const ssize_t n = ::pread(Fd(fd), destino, maximo, static_cast<off_t>(posicao));
        if (n >= 0) {
            lidos = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int EscreveTudo(Descritor fd, const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        // A partial write advances dados and the loop sends the rest: 2.5 MiB goes out as 1 MiB, 1
        // MiB and 0.5 MiB when each write is taken whole.
        const ssize_t n = ::write(Fd(fd), dados, std::min(tamanho, kMaiorEscrita));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        dados += n;
        tamanho -= static_cast<std::size_t>(n);
    }
    return 0;
}

int CopiaTrecho(Descritor origem, std::uint64_t& posicao, Descritor destino, std::uint64_t maximo,
                std::size_t& copiados) {
    copiados = 0;
    // At most 1 GiB per call, however large maximo is: a maximo of 5 GiB copies 1 GiB and the
    // caller calls again.
    const auto pedido = static_cast<std::size_t>(std::min<std::uint64_t>(maximo, 1u << 30));
    for (;;) {
        // copy_file_range advances the local pos, not posicao, so posicao is moved by the returned
        // count; the null output offset writes at destino's own file position and moves it.
        auto pos = static_cast<off_t>(posicao);
        const ssize_t n = ::copy_file_range(Fd(origem), &pos, Fd(destino), nullptr, pedido, 0);
        if (n >= 0) {
            copiados = static_cast<std::size_t>(n);
            posicao += copiados;
            return 0;
        }
        if (errno == EINTR) {
            continue;
        }
        // These errors mean the kernel cannot copy between this pair (different file systems, no
        // support, unsuitable files); any other error is returned.
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
            return errno;
        }
        break; // this pair of files cannot: copy through memory
    }
    // The fallback moves one chunk of up to 64 KiB through the stack per call, so copiados can be
    // below what was asked; 0 still means the end of origem.
    char pedaco[1 << 16];
    std::size_t lidos = 0;
    if (const int codigo = LeEm(origem, pedaco, std::min(pedido, sizeof pedaco), posicao, lidos)) {
        return codigo;
    }
    if (const int codigo = EscreveTudo(destino, pedaco, lidos)) {
        return codigo;
    }
    copiados = lidos;
    posicao += lidos;
    return 0;
}

int SincronizaDisco(Descritor fd) {
    for (;;) {
        if (::fsync(Fd(fd)) == 0) {
            return 0;
        }
        if (errno == EINVAL || errno == EROFS) {
            return 0; // a file that cannot be synced (a pipe, some special files)
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

int DefinePermissoes(Descritor fd, std::uint32_t permissoes) {
    // Only the permission, setuid, setgid and sticky bits are passed, whatever else permissoes
    // holds.
    return ::fchmod(Fd(fd), static_cast<mode_t>(permissoes & 07777)) == 0 ? 0 : errno;
}

int SubstituiArquivo(const std::string& origem, const std::string& destino) {
    // rename replaces destino in one step when both names are on one file system; across file
    // systems it fails with EXDEV.
    return ::rename(origem.c_str(), destino.c_str()) == 0 ? 0 : errno;
}

int RemoveArquivo(const std::string& caminho) {
    return ::unlink(caminho.c_str()) == 0 ? 0 : errno;
}

int PublicaSemSubstituir(const std::string& origem, const std::string& destino) {
    // renameat2 with RENAME_NOREPLACE is Linux-specific; EINVAL, ENOSYS or ENOTSUP mean the kernel
    // or file system lacks it, and the fallbacks below take over.
    if (::renameat2(AT_FDCWD, origem.c_str(), AT_FDCWD, destino.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno == EEXIST) {
        return kErroArquivoJaExiste;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return errno;
    }
    // A file system without that rename: a second name for the file is just as exclusive.
    if (::link(origem.c_str(), destino.c_str()) == 0) {
        ::unlink(origem.c_str());
        // The file had both names; dropping origem leaves it only under destino.
        return 0;
    }
    if (errno == EEXIST) {
        return kErroArquivoJaExiste;
    }
    // EPERM, ENOTSUP, EOPNOTSUPP or ENOSYS here mean the file system refuses hard links; any other
    // error is returned.
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP && errno != ENOSYS) {
        return errno;
    }
    // Nor links (FAT, some network shares): take the name by creating it, then rename over it.
    const int d = ::open(destino.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (d < 0) {
        return errno == EEXIST ? kErroArquivoJaExiste : errno;
    }
    ::close(d);
    // The empty file made with O_EXCL holds the name; rename then puts origem in its place. On
    // failure the placeholder is removed so the name is free again.
    if (::rename(origem.c_str(), destino.c_str()) != 0) {
        const int codigo = errno;
        ::unlink(destino.c_str());
        return codigo;
    }
    return 0;
}

int ListaPasta(const std::string& pasta, const std::string& prefixo,
               std::vector<std::string>& nomes) {
    nomes.clear();
    // An empty folder name means the current folder.
    DIR* d = ::opendir(pasta.empty() ? "." : pasta.c_str());
    if (d == nullptr) {
        return errno;
    }
    for (;;) {
        // Zeroed before each readdir because a null result means both the end of the listing, with
        // errno still 0 so 0 is returned, and an error.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (e == nullptr) {
            const int codigo = errno;
            ::closedir(d);
            return codigo;
        }
        const std::string_view nome = e->d_name;
        // Only the prefix is compared, so an empty prefixo keeps every name; names come in
        // readdir's order, unsorted.
        if (nome != "." && nome != ".." && nome.starts_with(prefixo)) {
            nomes.emplace_back(nome);
        }
    }
}

std::uint32_t IdDoProcesso() {
    return static_cast<std::uint32_t>(::getpid());
}

bool ProcessoExiste(std::uint32_t id) {
    // Zero and values above INT32_MAX are refused: kill with pid 0 signals the own process group,
    // and larger values would turn negative as pid_t, which also names groups.
    if (id == 0 || id > static_cast<std::uint32_t>(INT32_MAX)) {
        return false;
    }
    // Signal 0 only checks; success, or any error but ESRCH (such as EPERM for another user's
    // process), counts as running.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

std::string NomeDaMaquina() {
    // The buffer is zeroed and gethostname is given one byte less, so the last byte stays zero and
    // the name is always terminated.
    char nome[256] = {};
    if (::gethostname(nome, sizeof nome - 1) != 0) {
        return std::string();
    }
    return nome;
}

std::string CaminhoDoPrograma() {
    char caminho[4096];
    // /proc/self/exe is Linux-specific; readlink adds no terminating zero, so the string is built
    // from the length n.
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0) {
        return std::string();
    }
    return std::string(caminho, static_cast<std::size_t>(n));
}

Descritor EntradaPadrao() {
    return STDIN_FILENO;
}

void SaidaPadraoBinaria() {}

bool ErroPadraoEhTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

void* ReservaMemoriaGrande(std::size_t bytes, std::size_t& reservado) noexcept {
    if (bytes >= kPaginaGrande) {
        // Rounds up to a multiple of 2 MiB: 3 MiB becomes 4 MiB, 2 MiB stays 2 MiB.
        const std::size_t tamanho = (bytes + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
        void* p =
            ::mmap(nullptr, tamanho, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            ::madvise(p, tamanho, MADV_HUGEPAGE);
            reservado = tamanho;
            return p;
        }
        // A failed mmap gives nullptr without trying the heap.
        return nullptr;
    }
    // Smaller blocks come from the heap; reservado equals bytes, below kPaginaGrande, which is how
    // LiberaMemoriaGrande knows to use operator delete.
    void* p = ::operator new(bytes, std::nothrow);
    reservado = p != nullptr ? bytes : 0;
    return p;
}

void LiberaMemoriaGrande(void* p, std::size_t reservado) noexcept {
    if (p == nullptr) {
        return;
    }
    // The size alone decides how the block is freed, so reservado must be exactly the value
    // ReservaMemoriaGrande gave.
    if (reservado >= kPaginaGrande) {
        ::munmap(p, reservado);
    } else {
        ::operator delete(p);
    }
}

std::string DescreveErroSistema(int codigo) {
    // System codes and the program's negative codes share one switch, and pairs such as
    // kErroEhPasta and EISDIR give one text; a code without a case of its own gets its number and
    // strerror's text.
    switch (codigo) {
    case 0:
        return "sem erro";
    case kErroEhPasta:
    case EISDIR:
        return "é uma pasta, não um arquivo";
    case kErroNaoEhArquivoComum:
        return "não é um arquivo comum (é um dispositivo, FIFO ou soquete)";
    case kErroSemMemoria:
    case ENOMEM:
        return "memória insuficiente";
    case kErroArquivoJaExiste:
    case EEXIST:
        return "o arquivo já existe";
    case kErroDescritorInvalido:
    case EBADF:
        return "o arquivo não está aberto";
    case kErroInterrompido:
        return "interrompido pelo usuário";
    case ENOENT:
        return "arquivo ou pasta não encontrado";
    case EACCES:
    case EPERM:
        return "permissão negada";
    case ENOSPC:
        return "não há espaço livre no disco";
    case EDQUOT:
        return "a cota de disco do usuário acabou";
    case EROFS:
        return "o disco está protegido contra gravação";
    case ENOTDIR:
        return "parte do caminho não é uma pasta";
    case ENAMETOOLONG:
        return "nome de arquivo longo demais";
    case EIO:
        return "erro de leitura ou gravação no disco";
    case EMFILE:
    case ENFILE:
        return "arquivos abertos demais";
    case ESPIPE:
        return "o arquivo não permite leitura em posições (é um fluxo)";
    case EFBIG:
        return "arquivo grande demais";
    case ETXTBSY:
    case EBUSY:
        return "o arquivo está em uso por outro programa";
    case ENOTEMPTY:
        return "a pasta não está vazia";
    case EXDEV:
        return "origem e destino estão em discos diferentes";
    case ELOOP:
        return "atalhos demais no caminho";
    case EINVAL:
        return "operação inválida para este arquivo";
    case EAGAIN:
        return "recurso temporariamente indisponível";
    case ENXIO:
    case ENODEV:
        return "dispositivo não encontrado";
    default:
        return std::string("erro do sistema ") + std::to_string(codigo) + " (" +
               std::strerror(codigo) + ")";
    }
}

} // namespace tabulon
