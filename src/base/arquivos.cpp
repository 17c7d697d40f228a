// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"

#include "base/erros.h"

#include "plataforma/sistema.h"
#include "plataforma/temporarios.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace tabulon {

namespace {

// Size of GravadorAtomico's write buffer: a write of this size or larger skips the buffer after
// flushing it.
constexpr std::size_t kTamanhoBuffer = 1 << 20;

// Everything left to read from `fd` into `conteudo`; the error code of a failed read, or 0.
int LeTudo(Descritor fd, std::string& conteudo) {
    InfoArquivo info;
    // The size only sets the reservation. A failed InfoDe is ignored and reading still runs to
    // EOF, so a file that grew is read whole.
    if (InfoDe(fd, info) == 0) {
        conteudo.reserve(static_cast<std::size_t>(info.tamanho));
    }
    char buffer[65536];
    for (;;) {
        std::size_t n = 0;
        if (const int codigo = Le(fd, buffer, sizeof buffer, n)) {
            return codigo;
        }
        if (n == 0) {
            return 0;
        }
        conteudo.append(buffer, n);
    }
}

} // namespace

std::optional<std::string> LeArquivoSeExistir(const std::string& caminho) {
    Descritor fd = kSemDescritor;
    // Any failure to open, not only a missing file, gives nullopt.
    if (AbreLeitura(caminho, fd) != 0) {
        return std::nullopt;
    }
    std::string conteudo;
    const int codigo = LeTudo(fd, conteudo);
    // The file is closed before the read code is checked, so a failed read also closes it.
    Fecha(fd);
    if (codigo != 0) {
        return std::nullopt;
    }
    return conteudo;
}

void FalhaLeitura(const std::string& caminho, int codigo) {
    throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho +
                      "\": " + DescreveErroSistema(codigo) + ".");
}

LeituraAberta::LeituraAberta(const std::string& caminho) {
    if (const int codigo = AbreLeitura(caminho, fd_)) {
        FalhaLeitura(caminho, codigo);
    }
}

std::string LeArquivo(const std::string& caminho) {
    const LeituraAberta aberto(caminho);
    std::string conteudo;
    if (const int codigo = LeTudo(aberto.fd(), conteudo)) {
        FalhaLeitura(caminho, codigo);
    }
    return conteudo;
}

bool ArquivoExiste(const std::string& caminho) {
    InfoArquivo info;
    // False for a folder and for any path whose information cannot be read.
    return InfoDoCaminho(caminho, info) == 0 && !info.pasta;
}

bool MesmoArquivo(const std::string& a, const std::string& b) {
    InfoArquivo ia;
    InfoArquivo ib;
    // If either path cannot be read, the result is false, even when the other exists.
    return InfoDoCaminho(a, ia) == 0 && InfoDoCaminho(b, ib) == 0 &&
           ia.dispositivo == ib.dispositivo && ia.identidade == ib.identidade;
}

std::filesystem::path CaminhoFs(std::string_view utf8) {
    // Viewing the bytes as char8_t makes path decode them as UTF-8 instead of the system code
    // page.
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string TextoDoCaminho(const std::filesystem::path& caminho) {
    const std::u8string texto = caminho.u8string();
    return std::string(reinterpret_cast<const char*>(texto.data()), texto.size());
}

void CriaPasta(const std::string& pasta) {
    namespace fs = std::filesystem;
    std::error_code erro;
    const fs::path caminho = CaminhoFs(pasta);
    // An existing folder returns at once; an error from this first check is overwritten by the
    // next call.
    if (fs::is_directory(caminho, erro)) {
        return;
    }
    fs::create_directories(caminho, erro);
    // A call that reports no error but leaves no folder there is treated as a file in the way.
    if (!erro && !fs::is_directory(caminho, erro)) {
        erro = std::make_error_code(std::errc::not_a_directory);
    }
    if (erro) {
        const std::string motivo =
            erro == std::errc::not_a_directory || erro == std::errc::file_exists
                ? "há um arquivo com esse nome no caminho"
                : DescreveErroSistema(erro.value());
        throw ErroArquivo("Não foi possível criar a pasta \"" + pasta + "\": " + motivo + ".");
    }
}

std::string DiretorioDoPrograma() {
    const std::string caminho = CaminhoDoPrograma();
    // An empty program path gives "./", which still ends with a separator like every result of
    // PastaDe.
    return caminho.empty() ? std::string("./") : PastaDe(caminho);
}

namespace {

// The characters that end a folder name in a path: Windows takes both slashes.
#ifdef _WIN32
constexpr const char* kSeparadores = "/\\";
#else
constexpr const char* kSeparadores = "/";
#endif

} // namespace

std::string PastaDe(const std::string& caminho) {
    const auto p = caminho.find_last_of(kSeparadores);
    // The trailing separator is kept. A bare name such as "b.txt" has no folder and gives "", and
    // NomeDe returns it whole.
    return p == std::string::npos ? std::string() : caminho.substr(0, p + 1);
}

std::string NomeDe(const std::string& caminho) {
    const auto p = caminho.find_last_of(kSeparadores);
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

namespace {

// Temporary files of `nome` in `pasta` that a process of this machine left and that no running
// process owns: a run killed before it could remove them.
void RemoveTemporariosAbandonados(const std::string& pasta, const std::string& nome) {
    const std::string prefixo = PrefixoTemporario(nome);
    std::vector<std::string> nomes;
    // A folder that cannot be listed removes nothing.
    if (ListaPasta(pasta, prefixo, nomes) != 0) {
        return;
    }
    const std::uint32_t maquina = CodigoDaMaquina(NomeDaMaquina());
    const std::uint32_t eu = IdDoProcesso();
    for (const std::string& candidato : nomes) {
        std::uint32_t deMaquina = 0;
        std::uint32_t processo = 0;
        // Only files whose names parse, made on this machine by another process that no longer
        // runs. A reused process id keeps a file until that process ends.
        if (DonoDoTemporario(candidato, prefixo, deMaquina, processo) && deMaquina == maquina &&
            processo != eu && !ProcessoExiste(processo)) {
            RemoveArquivo(pasta + candidato);
        }
    }
}

} // namespace

GravadorAtomico::GravadorAtomico(std::string destino, ModoDestino modo)
    : destino_(std::move(destino)), modo_(modo) {
    // The temporary file exists before it is registered. The buffer is reserved once, so Escreve
    // never grows it.
    CriaTemporario();
    vagaTemporario_ = RegistraTemporario(temporario_);
    buffer_.reserve(kTamanhoBuffer);
}

void GravadorAtomico::CriaTemporario() {
    std::random_device aleatorio;
    const std::string pasta = PastaDe(destino_);
    const std::string nome = NomeDe(destino_);
    RemoveTemporariosAbandonados(pasta, nome);
    const std::uint32_t maquina = CodigoDaMaquina(NomeDaMaquina());
    const std::uint32_t processo = IdDoProcesso();
    int codigo = kErroArquivoJaExiste;
    // Tries up to 100 names. A name already taken retries with a new random number. Any other
    // error retries that attempt under the short name, and a second such error ends the search.
    for (int tentativa = 0; tentativa < 100 && fd_ == kSemDescritor; ++tentativa) {
        temporario_ = pasta + NomeTemporario(nome, maquina, processo, aleatorio());
        codigo = CriaExclusivo(temporario_, fd_);
        if (codigo != 0 && codigo != kErroArquivoJaExiste) {
            // A path the system finds too long with the target's name in it: a short name.
            char curto[48];
            std::snprintf(curto, sizeof curto, ".tabulon-%08x-%u-%08x.tmp", maquina, processo,
                          aleatorio());
            temporario_ = pasta + curto;
            codigo = CriaExclusivo(temporario_, fd_);
            if (codigo != 0 && codigo != kErroArquivoJaExiste) {
                break;
            }
        }
    }
    // temporario_ then holds the last tried name, possibly another writer's file, so it is cleared
    // before Falha, which would otherwise remove it.
    if (fd_ == kSemDescritor) {
        temporario_.clear();
        Falha(codigo);
    }
}

GravadorAtomico::~GravadorAtomico() {
    Fecha(fd_);
    // Removes the temporary file unless Conclui published it or Falha already removed it.
    if (!concluido_ && !temporario_.empty()) {
        RemoveArquivo(temporario_);
    }
    DesregistraTemporario(vagaTemporario_);
}

void GravadorAtomico::Falha(int codigo) {
    // Undoes everything before the throw; the cleared name leaves nothing for the destructor to
    // remove again.
    Fecha(fd_);
    fd_ = kSemDescritor;
    if (!temporario_.empty()) {
        RemoveArquivo(temporario_);
        temporario_.clear();
    }
    DesregistraTemporario(vagaTemporario_);
    vagaTemporario_ = -1;
    throw ErroArquivo("Não foi possível gravar o arquivo \"" + destino_ +
                      "\": " + DescreveErroSistema(codigo) + ".");
}

void GravadorAtomico::EscreveDireto(std::string_view bytes) {
    if (const int codigo = EscreveTudo(fd_, bytes.data(), bytes.size())) {
        Falha(codigo);
    }
}

void GravadorAtomico::Esvazia() {
    EscreveDireto(buffer_);
    buffer_.clear();
}

void GravadorAtomico::Escreve(std::string_view bytes) {
    if (fd_ == kSemDescritor) {
        Falha(kErroDescritorInvalido);
    }
    // With 900 KB buffered and 200 KB arriving, the buffer is flushed and the 200 KB is buffered.
    // A 2 MB write goes straight to the file after the flush, so the order of bytes is kept.
    if (buffer_.size() + bytes.size() > kTamanhoBuffer) {
        Esvazia();
        if (bytes.size() >= kTamanhoBuffer) {
            EscreveDireto(bytes);
            return;
        }
    }
    buffer_.append(bytes);
}

void GravadorAtomico::CopiaDe(Descritor origem, std::uint64_t inicio, std::uint64_t tamanho) {
    if (fd_ == kSemDescritor) {
        Falha(kErroDescritorInvalido);
    }
    // Flushes first so the copied bytes follow everything written before.
    Esvazia();
    std::uint64_t posicao = inicio;
    while (tamanho > 0) {
        std::size_t n = 0;
        if (const int codigo = CopiaTrecho(origem, posicao, fd_, tamanho, n)) {
            Falha(codigo);
        }
        // A copy that makes no progress while bytes remain means the source ended early.
        if (n == 0) {
            throw ErroArquivo("O arquivo de origem mudou enquanto era copiado para \"" + destino_ +
                              "\".");
        }
        tamanho -= n;
    }
}

void GravadorAtomico::UsaPermissoes(std::uint32_t permissoes) {
    if (fd_ == kSemDescritor) {
        Falha(kErroDescritorInvalido);
    }
    if (const int codigo = DefinePermissoes(fd_, permissoes)) {
        Falha(codigo);
    }
    // Kept for CedeTemporario and Conclui, which set the bits again around the library's writing.
    permissoes_ = permissoes;
}

const std::string& GravadorAtomico::CedeTemporario() {
    if (fd_ == kSemDescritor) {
        Falha(kErroDescritorInvalido);
    }
    Esvazia();
    // The library opens the file by name to write it: the owner may, until Conclui().
    if (permissoes_) {
        // The owner's read and write bits are added so the library can open the file by name;
        // Conclui later sets the exact bits again.
        if (const int codigo = DefinePermissoes(fd_, *permissoes_ | 0600u)) {
            Falha(codigo);
        }
    }
    // fd_ is cleared before closing, so if Fecha fails, Falha does not close the same descriptor
    // again.
    const Descritor fd = std::exchange(fd_, kSemDescritor);
    if (const int codigo = Fecha(fd)) {
        Falha(codigo);
    }
    cedido_ = true;
    return temporario_;
}

void GravadorAtomico::Conclui() {
    if (cedido_) {
        // Written by someone else: open it again to put it on the disk.
        if (const int codigo = AbreLeitura(temporario_, fd_)) {
            fd_ = kSemDescritor;
            Falha(codigo);
        }
        if (permissoes_) {
            if (const int codigo = DefinePermissoes(fd_, *permissoes_)) {
                Falha(codigo);
            }
        }
    }
    if (fd_ == kSemDescritor) {
        Falha(kErroDescritorInvalido);
    }
    Esvazia();
    // On the disk before the rename: a power cut must not leave an empty file in place of a
    // good one.
    if (const int codigo = SincronizaDisco(fd_)) {
        Falha(codigo);
    }
    // Same order as in CedeTemporario: the field is cleared before the close that may fail.
    const Descritor fd = fd_;
    fd_ = kSemDescritor;
    if (const int codigo = Fecha(fd)) {
        Falha(codigo);
    }
    // The rename comes before concluido_ is set. If Publica fails, Falha removes the temporary
    // file and concluido_ stays false.
    Publica();
    concluido_ = true;
    DesregistraTemporario(vagaTemporario_);
    vagaTemporario_ = -1;
}

void GravadorAtomico::Publica() {
    if (modo_ == ModoDestino::Substitui) {
        if (const int codigo = SubstituiArquivo(temporario_, destino_)) {
            Falha(codigo);
        }
        return;
    }
    // Each name is taken in one step with the rename: another writer that takes it first (a
    // second export into the same folder) makes this one go on to the next.
    const std::string primeiro = destino_;
    // n = 1 tries the target itself; for "a.csv" it then tries "a_2.csv", "a_3.csv" and so on, up
    // to 100000. Any error other than an existing name fails at once.
    for (int n = 1;; ++n) {
        const std::string candidato = n == 1 ? primeiro : NomeAlternativo(primeiro, n);
        const int codigo = PublicaSemSubstituir(temporario_, candidato);
        if (codigo == 0) {
            destino_ = candidato;
            return;
        }
        if (codigo != kErroArquivoJaExiste || n >= 100000) {
            Falha(codigo);
        }
    }
}

std::string NomeAlternativo(const std::string& nome, int n) {
    const std::string pasta = PastaDe(nome);
    const std::string arquivo = NomeDe(nome);
    const auto ponto = arquivo.rfind('.');
    // A dot at position 0 is not an extension, so ".config" with 2 gives ".config_2". Only the
    // last dot counts, so "a.tar.gz" gives "a.tar_2.gz".
    const bool comExtensao = ponto != std::string::npos && ponto > 0;
    const std::string base = comExtensao ? arquivo.substr(0, ponto) : arquivo;
    const std::string extensao = comExtensao ? arquivo.substr(ponto) : std::string();
    return pasta + base + "_" + std::to_string(n) + extensao;
}

std::uint32_t PermissoesDe(const std::string& caminho) {
    InfoArquivo info;
    return InfoDoCaminho(caminho, info) == 0 ? info.permissoes : 0;
}

void GravaArquivoAtomico(const std::string& caminho, std::string_view conteudo) {
    // If Escreve throws, the destructor removes the temporary file and the target is left alone.
    GravadorAtomico gravador(caminho);
    gravador.Escreve(conteudo);
    gravador.Conclui();
}

} // namespace tabulon
