// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the program asks of the operating system, in one small portable interface: opening,
// reading and writing files, the fast copy of untouched spans, syncing to disk, permissions,
// atomic replace and publishing under a free name, listing a folder, this process and whether
// another still runs, the program's own folder, large memory blocks and the texts of system
// errors.
//
// One implementation per system lives beside this header (sistema_posix.cpp,
// sistema_windows.cpp); no other file includes a system header. Functions that can fail return
// an error code (0 on success): the system's own code, or one of the program's codes below, and
// DescreveErroSistema() turns any of them into a Portuguese text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tabulon {

// An open file: a file descriptor on POSIX, a HANDLE on Windows.
using Descritor = std::intptr_t;
inline constexpr Descritor kSemDescritor = -1;

// The program's own error codes (negative, so they never meet a system code).
inline constexpr int kErroEhPasta = -2;           // a folder where a file was expected
inline constexpr int kErroNaoEhArquivoComum = -3; // a FIFO, device or socket
inline constexpr int kErroSemMemoria = -4;
inline constexpr int kErroArquivoJaExiste = -5;
inline constexpr int kErroDescritorInvalido = -6;
inline constexpr int kErroInterrompido = -7; // stopped by the user (a signal or a console event)

struct InfoArquivo {
    std::uint64_t tamanho = 0;
    std::int64_t modificacaoNs = 0; // last modification, in nanoseconds since the epoch
    std::uint64_t dispositivo = 0;  // with `identidade`, tells one file from another
    std::uint64_t identidade = 0;
    std::uint32_t permissoes = 0; // permission bits (POSIX mode & 07777; on Windows, 0)
    bool regular = false;
    bool pasta = false;
};

// Opens an existing regular file for reading. A folder gives kErroEhPasta and a FIFO, device or
// socket kErroNaoEhArquivoComum at once, without waiting on it.
int AbreLeitura(const std::string& caminho, Descritor& fd);
// Creates a new file for writing; kErroArquivoJaExiste when the name is taken.
int CriaExclusivo(const std::string& caminho, Descritor& fd);
int Fecha(Descritor fd);

int InfoDe(Descritor fd, InfoArquivo& info);
int InfoDoCaminho(const std::string& caminho, InfoArquivo& info);

// Reads up to `maximo` bytes at the current position; `lidos` is 0 at the end of the file.
int Le(Descritor fd, char* destino, std::size_t maximo, std::size_t& lidos);
// Reads up to `maximo` bytes at `posicao` without moving the current position.
int LeEm(Descritor fd, char* destino, std::size_t maximo, std::uint64_t posicao,
         std::size_t& lidos);
// Writes all of `tamanho` bytes.
int EscreveTudo(Descritor fd, const char* dados, std::size_t tamanho);
// Copies up to `maximo` bytes of `origem` from `posicao` to the end of `destino`, inside the
// kernel where it can; advances `posicao`. `copiados` is 0 at the end of `origem`.
int CopiaTrecho(Descritor origem, std::uint64_t& posicao, Descritor destino, std::uint64_t maximo,
                std::size_t& copiados);
// Flushes what was written to the disk itself.
int SincronizaDisco(Descritor fd);
// Gives an open file the permission bits `permissoes` (as in InfoArquivo; ignored on Windows).
int DefinePermissoes(Descritor fd, std::uint32_t permissoes);

// Renames `origem` over `destino`, replacing it in one step.
int SubstituiArquivo(const std::string& origem, const std::string& destino);
int RemoveArquivo(const std::string& caminho);
// Renames `origem` to `destino` only if no file has that name: kErroArquivoJaExiste when one
// has. The test and the rename are one step, so two writers never take the same name, and
// nothing stands under `destino` before the rename.
int PublicaSemSubstituir(const std::string& origem, const std::string& destino);

// The names in the folder `pasta` that start with `prefixo` ("." and ".." never).
int ListaPasta(const std::string& pasta, const std::string& prefixo,
               std::vector<std::string>& nomes);

// This process's identifier.
std::uint32_t IdDoProcesso();
// Whether a process with this identifier runs on this machine; true when the system will not
// say (a process of another user, for one).
bool ProcessoExiste(std::uint32_t id);
// The name of this machine; empty when the system will not say.
std::string NomeDaMaquina();

// The full path of the running program's file; empty when the system will not say.
std::string CaminhoDoPrograma();

// Whether the standard error stream is a terminal (progress bars are drawn only there).
bool ErroPadraoEhTerminal();

// The process's standard input, to read with Le() byte for byte (no line-end translation).
Descritor EntradaPadrao();
// Makes the C and C++ standard output write bytes as given from now on (on Windows it would
// turn LF into CR LF); flush it before. Nothing to do on POSIX.
void SaidaPadraoBinaria();

// A block of at least `bytes` bytes of private memory, on huge pages where the system has them;
// `reservado` is the size actually taken (pass it back to LiberaMemoriaGrande). nullptr when
// there is no memory.
void* ReservaMemoriaGrande(std::size_t bytes, std::size_t& reservado) noexcept;
void LiberaMemoriaGrande(void* p, std::size_t reservado) noexcept;

// A Portuguese text for an error code of the functions above ("permissão negada", ...). The
// system's own text is used only for codes a user is not expected to meet.
std::string DescreveErroSistema(int codigo);

} // namespace tabulon
