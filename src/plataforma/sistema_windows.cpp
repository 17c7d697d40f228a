// SPDX-License-Identifier: GPL-3.0-or-later
// The operating system on Windows. Paths are UTF-8 in the program and UTF-16 for the system
// (the "W" functions), so every name a user can type opens, whatever the system's code page.
#include "plataforma/sistema.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <new>
#include <vector>

namespace tabulon {

namespace {

// Descritor carries a HANDLE's bits unchanged; H and D convert each way, so a descriptor made here
// is a Windows handle and is closed with Fecha.
HANDLE H(Descritor d) {
    return reinterpret_cast<HANDLE>(d);
}

Descritor D(HANDLE h) {
    return reinterpret_cast<Descritor>(h);
}

// A failed call that left GetLastError at 0 is reported as ERROR_GEN_FAILURE, so callers, who take
// 0 as success, never mistake a failure for one.
int UltimoErro() {
    const DWORD codigo = ::GetLastError();
    return codigo == 0 ? static_cast<int>(ERROR_GEN_FAILURE) : static_cast<int>(codigo);
}

// The first call only measures the UTF-16 length, and the second fills a string of exactly that
// size; a conversion that fails gives n = 0 and so an empty result.
std::wstring Amplo(const std::string& texto) {
    if (texto.empty()) {
        return std::wstring();
    }
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
    std::wstring saida(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), saida.data(),
                          n);
    return saida;
}

// The error of a call on the path `nome` that just failed. A name beyond the system's limits
// (a part longer than 255 characters, or the whole path reaching MAX_PATH) comes back from
// Windows as "path not found" or "invalid name": told as what it is, a name too long.
int UltimoErroDoCaminho(const std::wstring& nome) {
    const int codigo = UltimoErro();
    if (codigo != ERROR_PATH_NOT_FOUND && codigo != ERROR_FILE_NOT_FOUND &&
        codigo != ERROR_INVALID_NAME) {
        return codigo;
    }
    // A whole path of MAX_PATH or more counts as too long; otherwise each part between '\\' or '/'
    // is measured. Example: "C:\\d\\" followed by a 300-character name gives parts of 2, 1 and
    // 300, and 300 > 255 yields ERROR_FILENAME_EXCED_RANGE.
    bool longo = nome.size() >= MAX_PATH;
    std::size_t inicio = 0;
    while (!longo && inicio <= nome.size()) {
        std::size_t fim = nome.find_first_of(L"\\/", inicio);
        if (fim == std::wstring::npos) {
            fim = nome.size();
        }
        longo = fim - inicio > 255;
        // After the last part fim equals the size, so inicio passes it and the loop ends; a
        // trailing separator adds one empty part of length 0.
        inicio = fim + 1;
    }
    return longo ? static_cast<int>(ERROR_FILENAME_EXCED_RANGE) : codigo;
}

// tamanho counts UTF-16 units, so no terminator is needed; as in Amplo, the first call measures
// and the second writes.
std::string Estreito(const wchar_t* texto, std::size_t tamanho) {
    if (tamanho == 0) {
        return std::string();
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, texto, static_cast<int>(tamanho), nullptr, 0,
                                        nullptr, nullptr);
    std::string saida(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, texto, static_cast<int>(tamanho), saida.data(), n, nullptr,
                          nullptr);
    return saida;
}

// Nanoseconds since 1970 from a FILETIME (100 ns steps since 1601).
std::int64_t Nanossegundos(const FILETIME& t) {
    const std::uint64_t passos =
        (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    constexpr std::uint64_t k1601Ate1970 = 116444736000000000ULL;
    // The subtraction is unsigned: a time before 1970 wraps, and the cast back to signed makes it
    // negative.
    return static_cast<std::int64_t>(passos - k1601Ate1970) * 100;
}

// The largest span one ReadFile or WriteFile call is asked for, 1 MiB; capping keeps a size_t
// request from being cut short by the DWORD cast.
constexpr DWORD kMaiorTrecho = DWORD{1} << 20;
// Other handles on the same file may read, write, rename or delete it while ours is open.
constexpr DWORD kCompartilhaTudo = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Blocks of 2 MiB or more are taken straight from VirtualAlloc, and smaller ones from operator
// new.
constexpr std::size_t kBlocoGrande = std::size_t{2} << 20;

} // namespace

int AbreLeitura(const std::string& caminho, Descritor& fd) {
    fd = kSemDescritor;
    const std::wstring nome = Amplo(caminho);
    // Checked first so a folder is reported as kErroEhPasta rather than through the error
    // CreateFileW gives for one; when the attributes can't be read, CreateFileW reports the real
    // failure.
    const DWORD atributos = ::GetFileAttributesW(nome.c_str());
    if (atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return kErroEhPasta;
    }
    const HANDLE h = ::CreateFileW(nome.c_str(), GENERIC_READ, kCompartilhaTudo, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return UltimoErroDoCaminho(nome);
    }
    // Names of consoles, pipes and other devices open too; only disk files pass.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return kErroNaoEhArquivoComum;
    }
    fd = D(h);
    return 0;
}

int CriaExclusivo(const std::string& caminho, Descritor& fd) {
    fd = kSemDescritor;
    const std::wstring nome = Amplo(caminho);
    const HANDLE h = ::CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE, kCompartilhaTudo,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // CREATE_NEW fails when the name exists, and both codes Windows uses for that become
        // kErroArquivoJaExiste; UltimoErroDoCaminho passes them through untouched.
        const int codigo = UltimoErroDoCaminho(nome);
        return codigo == ERROR_FILE_EXISTS || codigo == ERROR_ALREADY_EXISTS ? kErroArquivoJaExiste
                                                                             : codigo;
    }
    fd = D(h);
    return 0;
}

int Fecha(Descritor fd) {
    // Closing kSemDescritor is a successful no-op, so a descriptor that was never opened may be
    // passed.
    if (fd == kSemDescritor) {
        return 0;
    }
    return ::CloseHandle(H(fd)) ? 0 : UltimoErro();
}

int InfoDe(Descritor fd, InfoArquivo& info) {
    BY_HANDLE_FILE_INFORMATION dados{};
    if (!::GetFileInformationByHandle(H(fd), &dados)) {
        return UltimoErro();
    }
    info.tamanho = (static_cast<std::uint64_t>(dados.nFileSizeHigh) << 32) | dados.nFileSizeLow;
    info.modificacaoNs = Nanossegundos(dados.ftLastWriteTime);
    // The volume serial number and the file index together identify the file: two paths or handles
    // to one file give equal dispositivo and identidade.
    info.dispositivo = dados.dwVolumeSerialNumber;
    info.identidade =
        (static_cast<std::uint64_t>(dados.nFileIndexHigh) << 32) | dados.nFileIndexLow;
    // Windows files carry no permission bits (see DefinePermissoes).
    info.permissoes = 0;
    info.pasta = (dados.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.regular = !info.pasta && ::GetFileType(H(fd)) == FILE_TYPE_DISK;
    return 0;
}

int InfoDoCaminho(const std::string& caminho, InfoArquivo& info) {
    // No access asked for: only the file's attributes are read. Folders need the backup flag.
    const std::wstring nome = Amplo(caminho);
    const HANDLE h = ::CreateFileW(nome.c_str(), 0, kCompartilhaTudo, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return UltimoErroDoCaminho(nome);
    }
    // The handle is closed whatever InfoDe returns.
    const int codigo = InfoDe(D(h), info);
    ::CloseHandle(h);
    return codigo;
}

int Le(Descritor fd, char* destino, std::size_t maximo, std::size_t& lidos) {
    lidos = 0;
    DWORD n = 0;
    // n may come back smaller than pedido, so a caller that needs more must read again.
    const DWORD pedido = static_cast<DWORD>(std::min<std::size_t>(maximo, kMaiorTrecho));
    if (!::ReadFile(H(fd), destino, pedido, &n, nullptr)) {
        const DWORD codigo = ::GetLastError();
        // End of file and a pipe whose writer has closed both end the input: success with lidos =
        // 0.
        if (codigo == ERROR_HANDLE_EOF || codigo == ERROR_BROKEN_PIPE) {
            return 0;
        }
        return static_cast<int>(codigo);
    }
    lidos = n;
    return 0;
}

int LeEm(Descritor fd, char* destino, std::size_t maximo, std::uint64_t posicao,
         std::size_t& lidos) {
    lidos = 0;
    // A positioned read moves the file pointer of a synchronous handle: put it back.
    LARGE_INTEGER zero{};
    LARGE_INTEGER atual{};
    // A zero move from FILE_CURRENT reports the current position, saved here so it can be put back
    // after the positioned read.
    if (!::SetFilePointerEx(H(fd), zero, &atual, FILE_CURRENT)) {
        return UltimoErro();
    }
    OVERLAPPED onde{};
    // The 64-bit offset is split into two halves: posicao 0x100000010 gives Offset 0x10 and
    // OffsetHigh 1.
    onde.Offset = static_cast<DWORD>(posicao & 0xFFFFFFFFu);
    onde.OffsetHigh = static_cast<DWORD>(posicao >> 32);
    DWORD n = 0;
    const DWORD pedido = static_cast<DWORD>(std::min<std::size_t>(maximo, kMaiorTrecho));
    int codigo = 0;
    if (!::ReadFile(H(fd), destino, pedido, &n, &onde)) {
        const DWORD erro = ::GetLastError();
        // Reading at or past the end fails with ERROR_HANDLE_EOF, which is taken as success with
        // nothing read.
        if (erro != ERROR_HANDLE_EOF) {
            codigo = static_cast<int>(erro);
        }
        // n is cleared on any failure; the pointer restore that follows runs whether or not the
        // read worked, and its own failure is not reported.
        n = 0;
    }
    ::SetFilePointerEx(H(fd), atual, nullptr, FILE_BEGIN);
    lidos = n;
    return codigo;
}

int EscreveTudo(Descritor fd, const char* dados, std::size_t tamanho) {
    while (tamanho > 0) {
        DWORD n = 0;
        const DWORD pedido = static_cast<DWORD>(std::min<std::size_t>(tamanho, kMaiorTrecho));
        // WriteFile may write less than asked, so the loop advances by n until everything is
        // written.
        if (!::WriteFile(H(fd), dados, pedido, &n, nullptr)) {
            return UltimoErro();
        }
        // A call that succeeds with nothing written would loop forever, so it is reported as a
        // write fault.
        if (n == 0) {
            return static_cast<int>(ERROR_WRITE_FAULT);
        }
        dados += n;
        tamanho -= n;
    }
    return 0;
}

int CopiaTrecho(Descritor origem, std::uint64_t& posicao, Descritor destino, std::uint64_t maximo,
                std::size_t& copiados) {
    // Windows has no copy of a span between two open files: through one buffer per thread.
    copiados = 0;
    // One 1 MiB buffer per thread, allocated on first use and then reused, so threads copying at
    // once never share it and later calls allocate nothing.
    thread_local std::vector<char> pedaco(kMaiorTrecho);
    std::size_t lidos = 0;
    const std::size_t pedido =
        static_cast<std::size_t>(std::min<std::uint64_t>(maximo, pedaco.size()));
    // LeEm reads at posicao without moving origem's file pointer; one call copies at most one
    // buffer, and copiados = 0 means nothing was left at posicao.
    if (const int codigo = LeEm(origem, pedaco.data(), pedido, posicao, lidos)) {
        return codigo;
    }
    if (const int codigo = EscreveTudo(destino, pedaco.data(), lidos)) {
        return codigo;
    }
    copiados = lidos;
    // posicao advances only after the write succeeded, so after a failure it still marks the start
    // of the span not yet copied.
    posicao += lidos;
    return 0;
}

int SincronizaDisco(Descritor fd) {
    if (::FlushFileBuffers(H(fd))) {
        return 0;
    }
    DWORD codigo = ::GetLastError();
    if (codigo == ERROR_ACCESS_DENIED) {
        // Windows flushes only through a handle that may write (a file opened for reading, as a
        // database that a library wrote by name is opened again, is synced through a second one).
        const HANDLE escrita = ::ReOpenFile(H(fd), GENERIC_WRITE, kCompartilhaTudo, 0);
        if (escrita == INVALID_HANDLE_VALUE) {
            return static_cast<int>(::GetLastError());
        }
        const bool sincronizou = ::FlushFileBuffers(escrita) != 0;
        codigo = sincronizou ? 0 : ::GetLastError();
        ::CloseHandle(escrita);
        if (sincronizou) {
            return 0;
        }
    }
    // Also reached when the flush through the second handle failed, now with that handle's error.
    if (codigo == ERROR_INVALID_FUNCTION || codigo == ERROR_INVALID_HANDLE) {
        return 0; // a console or a pipe: nothing to sync
    }
    return static_cast<int>(codigo);
}

int DefinePermissoes(Descritor, std::uint32_t) {
    return 0; // Windows files have no permission bits; the folder's access list applies
}

int SubstituiArquivo(const std::string& origem, const std::string& destino) {
    const std::wstring nome = Amplo(destino);
    // REPLACE_EXISTING replaces a file already at destino, and WRITE_THROUGH makes the call return
    // only once the move is flushed to disk; errors are judged on the destination's name.
    return ::MoveFileExW(Amplo(origem).c_str(), nome.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : UltimoErroDoCaminho(nome);
}

int RemoveArquivo(const std::string& caminho) {
    const std::wstring nome = Amplo(caminho);
    return ::DeleteFileW(nome.c_str()) ? 0 : UltimoErroDoCaminho(nome);
}

int PublicaSemSubstituir(const std::string& origem, const std::string& destino) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken, in one step.
    const std::wstring nome = Amplo(destino);
    if (::MoveFileExW(Amplo(origem).c_str(), nome.c_str(), MOVEFILE_WRITE_THROUGH)) {
        return 0;
    }
    const int codigo = UltimoErroDoCaminho(nome);
    // Both codes for a name already taken become kErroArquivoJaExiste, as in CriaExclusivo.
    return codigo == ERROR_FILE_EXISTS || codigo == ERROR_ALREADY_EXISTS ? kErroArquivoJaExiste
                                                                         : codigo;
}

int ListaPasta(const std::string& pasta, const std::string& prefixo,
               std::vector<std::string>& nomes) {
    nomes.clear();
    // An empty folder means the current one; a separator is added unless one is there, then the
    // "*" pattern matches every entry.
    std::string padrao = pasta.empty() ? std::string(".\\") : pasta;
    if (padrao.back() != '/' && padrao.back() != '\\') {
        padrao += '\\';
    }
    padrao += '*';
    WIN32_FIND_DATAW dados{};
    // FindExInfoBasic leaves out the short 8.3 names.
    const HANDLE h = ::FindFirstFileExW(Amplo(padrao).c_str(), FindExInfoBasic, &dados,
                                        FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) {
        const int codigo = UltimoErro();
        // ERROR_FILE_NOT_FOUND from the first search is taken as a folder with no entries: an
        // empty list and success.
        return codigo == ERROR_FILE_NOT_FOUND ? 0 : codigo;
    }
    do {
        const std::string nome = Estreito(dados.cFileName, std::wcslen(dados.cFileName));
        // "." and ".." are skipped; prefixo is compared byte by byte on the UTF-8 name, so the
        // match is case-sensitive.
        if (nome != "." && nome != ".." && nome.starts_with(prefixo)) {
            nomes.push_back(nome);
        }
    } while (::FindNextFileW(h, &dados));
    // Read before FindClose can overwrite it; ERROR_NO_MORE_FILES is the normal end of the
    // listing.
    const DWORD codigo = ::GetLastError();
    ::FindClose(h);
    return codigo == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(codigo);
}

std::uint32_t IdDoProcesso() {
    return static_cast<std::uint32_t>(::GetCurrentProcessId());
}

bool ProcessoExiste(std::uint32_t id) {
    // Id 0 is never reported as existing.
    if (id == 0) {
        return false;
    }
    const HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (h == nullptr) {
        // No such process; denied access means one that runs as someone else.
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    DWORD saida = 0;
    // A process whose exit code can't be read is counted as alive; otherwise only STILL_ACTIVE
    // means it still runs.
    const bool vivo = !::GetExitCodeProcess(h, &saida) || saida == STILL_ACTIVE;
    ::CloseHandle(h);
    return vivo;
}

std::string NomeDaMaquina() {
    wchar_t nome[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // On success n is the name's length without the terminator; on failure callers get an empty
    // name.
    DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(nome, &n)) {
        return std::string();
    }
    return Estreito(nome, n);
}

std::string CaminhoDoPrograma() {
    std::vector<wchar_t> caminho(MAX_PATH);
    // A full buffer (n equal to its size) means the path was cut, so the buffer doubles from
    // MAX_PATH: 260, 520, 1040 and on up to 33280, past the longest path of 32767 characters; a
    // path still cut at 33280 yields an empty string.
    for (;;) {
        const DWORD n =
            ::GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
        if (n == 0) {
            return std::string();
        }
        if (n < caminho.size()) {
            return Estreito(caminho.data(), n);
        }
        if (caminho.size() >= 32768) {
            return std::string();
        }
        caminho.resize(caminho.size() * 2);
    }
}

Descritor EntradaPadrao() {
    // The input handle is returned as a Descritor for Le, which treats a closed pipe as the end.
    return reinterpret_cast<Descritor>(::GetStdHandle(STD_INPUT_HANDLE));
}

// In text mode the C runtime would turn each "\n" written to stdout into "\r\n"; binary mode keeps
// the bytes as written.
void SaidaPadraoBinaria() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool ErroPadraoEhTerminal() {
    DWORD modo = 0;
    // GetConsoleMode succeeds only for a console, so a standard error redirected to a file or pipe
    // gives false.
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &modo) != 0;
}

void* ReservaMemoriaGrande(std::size_t bytes, std::size_t& reservado) noexcept {
    // Example: 3 MiB goes to VirtualAlloc and 64 KiB to operator new. reservado records the size
    // (0 on failure) and must be handed to LiberaMemoriaGrande, which picks the matching release
    // by it.
    if (bytes >= kBlocoGrande) {
        void* p = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        reservado = p != nullptr ? bytes : 0;
        return p;
    }
    // The nothrow form gives null instead of throwing, as a noexcept function requires.
    void* p = ::operator new(bytes, std::nothrow);
    reservado = p != nullptr ? bytes : 0;
    return p;
}

void LiberaMemoriaGrande(void* p, std::size_t reservado) noexcept {
    if (p == nullptr) {
        return;
    }
    // With MEM_RELEASE the size must be 0, and the whole region VirtualAlloc reserved is freed.
    if (reservado >= kBlocoGrande) {
        ::VirtualFree(p, 0, MEM_RELEASE);
    } else {
        ::operator delete(p);
    }
}

std::string DescreveErroSistema(int codigo) {
    // Program codes and Windows codes share one switch, so each kErro constant must differ from
    // every Windows code listed here or the switch will not compile.
    switch (codigo) {
    case 0:
        return "sem erro";
    case kErroEhPasta:
        return "é uma pasta, não um arquivo";
    case kErroNaoEhArquivoComum:
        return "não é um arquivo comum (é um dispositivo, FIFO ou soquete)";
    case kErroSemMemoria:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return "memória insuficiente";
    case kErroArquivoJaExiste:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return "o arquivo já existe";
    case kErroDescritorInvalido:
    case ERROR_INVALID_HANDLE:
        return "o arquivo não está aberto";
    case kErroInterrompido:
        return "interrompido pelo usuário";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return "arquivo ou pasta não encontrado";
    case ERROR_ACCESS_DENIED:
        return "permissão negada";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return "não há espaço livre no disco";
    case ERROR_WRITE_PROTECT:
        return "o disco está protegido contra gravação";
    case ERROR_DIRECTORY:
        return "parte do caminho não é uma pasta";
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return "nome de arquivo longo demais";
    case ERROR_INVALID_NAME:
        return "nome de arquivo inválido";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
        return "erro de leitura ou gravação no disco";
    case ERROR_TOO_MANY_OPEN_FILES:
        return "arquivos abertos demais";
    case ERROR_FILE_TOO_LARGE:
        return "arquivo grande demais";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return "o arquivo está em uso por outro programa";
    case ERROR_DIR_NOT_EMPTY:
        return "a pasta não está vazia";
    case ERROR_NOT_SAME_DEVICE:
        return "origem e destino estão em discos diferentes";
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_FUNCTION:
        return "operação inválida para este arquivo";
    case ERROR_NOT_READY:
        return "dispositivo não encontrado";
    default:
        break;
    }
    // For any other code, the system's own message is used, in a buffer that FormatMessageW
    // allocates and LocalFree releases.
    wchar_t* texto = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(codigo), 0, reinterpret_cast<wchar_t*>(&texto), 0, nullptr);
    std::string sistema = n > 0 ? Estreito(texto, n) : std::string();
    if (texto != nullptr) {
        ::LocalFree(texto);
    }
    // System messages end with a period and a line break; these are trimmed to fit "erro do
    // sistema N (message)", and a code with no message gives just "erro do sistema N".
    while (!sistema.empty() && (sistema.back() == '\n' || sistema.back() == '\r' ||
                                sistema.back() == ' ' || sistema.back() == '.')) {
        sistema.pop_back();
    }
    return "erro do sistema " + std::to_string(codigo) +
           (sistema.empty() ? std::string() : " (" + sistema + ")");
}

int UltimoErroSistema() noexcept {
    // Reads the C runtime's errno, not GetLastError.
    return errno;
}

} // namespace tabulon
