// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reading and safe writing. A file is never left half-written in place of a good
// one: writing goes to a temporary file in the same folder, renamed over the target (or under a
// free name, never replacing a file) only once everything has been written.
#pragma once

#include "plataforma/sistema.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// The bytes of a file; nullopt when it is missing or cannot be read.
std::optional<std::string> LeArquivoSeExistir(const std::string& caminho);
// The bytes of a file; throws ErroArquivo with a Portuguese message when it cannot be read.
std::string LeArquivo(const std::string& caminho);

bool ArquivoExiste(const std::string& caminho);

// True when the two paths name one existing file (by its identity, whatever the spelling).
bool MesmoArquivo(const std::string& a, const std::string& b);

// Throws ErroArquivo: "Não foi possível ler o arquivo" `caminho`, with the reason for `codigo`
// (an error code of the platform layer).
[[noreturn]] void FalhaLeitura(const std::string& caminho, int codigo);

// A file open for reading, closed when this goes; FalhaLeitura when it cannot be opened.
class LeituraAberta {
public:
    explicit LeituraAberta(const std::string& caminho);
    ~LeituraAberta() { Fecha(fd_); }
    LeituraAberta(const LeituraAberta&) = delete;
    LeituraAberta& operator=(const LeituraAberta&) = delete;

    Descritor fd() const { return fd_; }

private:
    Descritor fd_ = kSemDescritor;
};

// How a finished file takes its name.
enum class ModoDestino {
    Substitui, // over the target, replacing a file of that name
    NomeLivre, // under the target's name or, when a file has it, the first free one of
               // NomeAlternativo(target, 2), 3, ...; never replacing a file
};

// Streams a new file under a temporary name in the target's folder; Conclui() renames it to the
// target. If Conclui() is never reached, the temporary file is removed and the target is left as
// it was. Every failure throws ErroArquivo naming the target file and the reason.
//
// The temporary file is named after the target and this process (see NomeTemporario); one that
// a killed run of the same target left behind, on this machine, is removed when the next writer
// of that target starts.
class GravadorAtomico {
public:
    explicit GravadorAtomico(std::string destino, ModoDestino modo = ModoDestino::Substitui);
    ~GravadorAtomico();
    GravadorAtomico(const GravadorAtomico&) = delete;
    GravadorAtomico& operator=(const GravadorAtomico&) = delete;

    void Escreve(std::string_view bytes);
    // Copies `tamanho` bytes of the open file `origem` from offset `inicio`, inside the kernel
    // where it can. A short source throws ErroArquivo.
    void CopiaDe(Descritor origem, std::uint64_t inicio, std::uint64_t tamanho);
    // Gives the file the permission bits `permissoes` (those of the file it is made from, so
    // that a confidential file's copy stays as closed as the file). Given before
    // CedeTemporario(), the owner keeps reading and writing it until Conclui().
    void UsaPermissoes(std::uint32_t permissoes);
    // For a library that writes the file itself, by name: closes this side of the temporary
    // file and returns its path for the library to write over; Conclui() syncs and renames it
    // as usual.
    const std::string& CedeTemporario();
    void Conclui();
    // The target; after Conclui() in ModoDestino::NomeLivre, the name the file took.
    const std::string& Destino() const { return destino_; }

private:
    void CriaTemporario();
    void Publica();
    void Esvazia();
    void EscreveDireto(std::string_view bytes);
    [[noreturn]] void Falha(int codigo);

    std::string destino_;
    ModoDestino modo_;
    std::string temporario_;
    int vagaTemporario_ = -1; // in the registry of temporary files an interruption removes
    Descritor fd_ = kSemDescritor;
    std::string buffer_;
    std::optional<std::uint32_t> permissoes_;
    bool concluido_ = false;
    bool cedido_ = false;
};

// The name a file takes when `nome` is taken: "_" + n before its extension ("a.csv", 2 ->
// "a_2.csv"; "a", 3 -> "a_3"). `nome` may have a folder in front.
std::string NomeAlternativo(const std::string& nome, int n);

// The permission bits of the file `caminho`; 0 when they cannot be read (or on Windows).
std::uint32_t PermissoesDe(const std::string& caminho);

// Writes a whole file through GravadorAtomico.
void GravaArquivoAtomico(const std::string& caminho, std::string_view conteudo);

// Creates the folder `pasta` and the folders above it that are missing; an existing folder is
// fine. Throws ErroArquivo "Não foi possível criar a pasta ..." with a Portuguese reason.
void CriaPasta(const std::string& pasta);

// The folder of the running program's file, with its trailing "/".
std::string DiretorioDoPrograma();

// Our paths are UTF-8 text; std::filesystem takes a narrow string in the system's code page on
// Windows ("João" would become another name there). These two convert between both as UTF-8.
std::filesystem::path CaminhoFs(std::string_view utf8);
std::string TextoDoCaminho(const std::filesystem::path& caminho);

// Folder and file name parts of a path ("/a/b.txt" -> "/a/", "b.txt").
std::string PastaDe(const std::string& caminho);
std::string NomeDe(const std::string& caminho);

} // namespace tabulon
