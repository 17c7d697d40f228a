// SPDX-License-Identifier: GPL-3.0-or-later
// The check that a data file stays the same while a copy is made from it. The work notes the
// file when it starts (which file it is, its size and modification time); before the copy is
// kept, the file at that path must still be that file, with that size and time, and the bytes
// read again where the copy departs from the file must be the ones first read. A change in
// between gives an error and no copy. The repair of the totals and the rule runner both use it.
#pragma once

#include "plataforma/sistema.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

class ConferenciaArquivo {
public:
    // Notes the file as it is now. Throws ErroArquivo ("Não foi possível ler o arquivo …") when
    // it is missing, a folder, or not a regular file. `mensagemMudou` is the whole text of the
    // error given when the file changes.
    ConferenciaArquivo(std::string caminho, std::string mensagemMudou);

    const InfoArquivo& Info() const noexcept { return antes_; }
    const std::string& Caminho() const noexcept { return caminho_; }

    // Throws the change error.
    [[noreturn]] void Mudou() const;
    // Throws the change error when the path names another file now, or the file has another
    // size or modification time; with `fd`, also when that open file is not the one noted.
    void Confere(Descritor fd = kSemDescritor) const;
    // Reads `tamanho` bytes of `fd` from `inicio` into `destino`; a short read is a change.
    void Rele(Descritor fd, std::uint64_t inicio, std::size_t tamanho, std::string& destino) const;
    // Reads the bytes of `fd` from `inicio` again: they must be `esperado`.
    void ConfereTrecho(Descritor fd, std::uint64_t inicio, std::string_view esperado) const;

    // Whether `outro` names this same file (also through another path or a link to it).
    bool MesmoArquivo(const std::string& outro) const;
    // Throws ErroArquivo when the copy `saida` would be written over this very file.
    void RecusaComoSaida(const std::string& saida) const;

private:
    std::string caminho_;
    std::string mensagem_;
    InfoArquivo antes_;
};

} // namespace tabulon
