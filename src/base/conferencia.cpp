// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/conferencia.h"

#include "base/arquivos.h"
#include "base/erros.h"

namespace tabulon {

namespace {

// Two infos name the same file when device and identity match, whatever path reached it; size and
// time are not compared here.
bool MesmaIdentidade(const InfoArquivo& a, const InfoArquivo& b) {
    return a.dispositivo == b.dispositivo && a.identidade == b.identidade;
}

bool Igual(const InfoArquivo& a, const InfoArquivo& b) {
    return MesmaIdentidade(a, b) && a.tamanho == b.tamanho && a.modificacaoNs == b.modificacaoNs;
}

} // namespace

ConferenciaArquivo::ConferenciaArquivo(std::string caminho, std::string mensagemMudou)
    : caminho_(std::move(caminho)), mensagem_(std::move(mensagemMudou)) {
    // Only regular files: a FIFO or a device would hang or change under the work.
    int codigo = InfoDoCaminho(caminho_, antes_);
    if (codigo == 0 && !antes_.regular) {
        codigo = antes_.pasta ? kErroEhPasta : kErroNaoEhArquivoComum;
    }
    if (codigo != 0) {
        FalhaLeitura(caminho_, codigo);
    }
}

void ConferenciaArquivo::Mudou() const {
    throw ErroArquivo(mensagem_);
}

void ConferenciaArquivo::Confere(Descritor fd) const {
    InfoArquivo agora;
    // The path is checked first, then the open descriptor. The path may now name a replacement
    // while fd still reads the old file, and each check catches one of those two cases.
    if (InfoDoCaminho(caminho_, agora) != 0 || !Igual(agora, antes_)) {
        Mudou();
    }
    if (fd != kSemDescritor && (InfoDe(fd, agora) != 0 || !Igual(agora, antes_))) {
        Mudou();
    }
}

void ConferenciaArquivo::Rele(Descritor fd, std::uint64_t inicio, std::size_t tamanho,
                              std::string& destino) const {
    destino.resize(tamanho);
    std::size_t feitos = 0;
    // A read may return fewer bytes than asked, so it loops. A return of 0 before tamanho bytes
    // means the file now ends earlier, and Mudou, which never returns, ends the loop.
    while (feitos < tamanho) {
        std::size_t n = 0;
        if (LeEm(fd, destino.data() + feitos, tamanho - feitos, inicio + feitos, n) != 0 ||
            n == 0) {
            Mudou();
        }
        feitos += n;
    }
}

void ConferenciaArquivo::ConfereTrecho(Descritor fd, std::uint64_t inicio,
                                       std::string_view esperado) const {
    std::string lido;
    Rele(fd, inicio, esperado.size(), lido);
    if (lido != esperado) {
        Mudou();
    }
}

bool ConferenciaArquivo::MesmoArquivo(const std::string& outro) const {
    InfoArquivo info;
    return InfoDoCaminho(outro, info) == 0 && MesmaIdentidade(info, antes_);
}

void ConferenciaArquivo::RecusaComoSaida(const std::string& saida) const {
    // A path that does not exist yet fails InfoDoCaminho inside MesmoArquivo, so only an existing
    // file can match by identity.
    if (saida == caminho_ || MesmoArquivo(saida)) {
        throw ErroArquivo("O arquivo de saída \"" + saida + "\" é o próprio arquivo \"" + caminho_ +
                          "\": escolha outro nome. Nenhum arquivo foi gravado.");
    }
}

} // namespace tabulon
