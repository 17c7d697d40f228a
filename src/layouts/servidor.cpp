// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/servidor.h"

#include "base/arquivos.h"
#include "base/erros.h"
#include "base/texto.h"
#include "plataforma/pasta_dados.h"

#include <cstdlib>

#ifndef TABULON_SERVIDOR_PADRAO
// Used only when the build does not define TABULON_SERVIDOR_PADRAO; EnderecoPadrao still
// normalizes it, so a final "/" given here is dropped.
#define TABULON_SERVIDOR_PADRAO "http://tabulon.example.com.br"
#endif

namespace tabulon {

namespace {

// The length check comes first, so a text shorter than the prefix is false rather than compared in
// part; letter case is ignored only for ASCII.
bool ComecaSemCaixa(std::string_view texto, std::string_view prefixo) {
    return texto.size() >= prefixo.size() &&
           IguaisSemCaixaAscii(texto.substr(0, prefixo.size()), prefixo);
}

} // namespace

std::string NormalizaEndereco(std::string_view endereco) {
    std::string normal = Apara(endereco);
    while (!normal.empty() && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

std::string EnderecoPadrao() {
    return NormalizaEndereco(TABULON_SERVIDOR_PADRAO);
}

std::string ProblemaNoEndereco(std::string_view endereco) {
    const std::string aparado = Apara(endereco);
    if (aparado.empty()) {
        return "o endereço está em branco";
    }
    std::size_t esquema = 0;
    if (ComecaSemCaixa(aparado, "http://")) {
        esquema = 7;
    } else if (ComecaSemCaixa(aparado, "https://")) {
        esquema = 8;
    } else {
        return "o endereço deve começar com http:// ou https://";
    }
    const std::string normal = NormalizaEndereco(aparado);
    for (const char c : normal) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return "o endereço não pode ter espaços nem caracteres de controle";
        }
    }
    for (const char c : {'?', '#'}) {
        if (normal.find(c, esquema) != std::string::npos) {
            return "o endereço não pode ter \"?\" nem \"#\"";
        }
    }
    const std::string_view servidor =
        normal.size() <= esquema
            ? std::string_view()
            : std::string_view(normal).substr(esquema, normal.find('/', esquema) - esquema);
    if (servidor.empty() || servidor.front() == ':' || servidor.front() == '@') {
        return "falta o nome do servidor depois de " + aparado.substr(0, esquema);
    }
    return {};
}

std::string EnderecoGravado(const std::string& pastaDados) {
    if (pastaDados.empty()) {
        return {};
    }
    const auto conteudo = LeArquivoSeExistir(pastaDados + std::string(ARQUIVO_SERVIDOR));
    // A file over 4096 bytes counts as holding no address; only its first line is read.
    if (!conteudo || conteudo->size() > 4096) {
        return {};
    }
    const ListaTextos linhas = DivideLinhas(*conteudo);
    if (linhas.empty() || !ProblemaNoEndereco(linhas.front()).empty()) {
        return {};
    }
    return NormalizaEndereco(linhas.front());
}

void GravaEnderecoServidor(const std::string& pastaDados, const std::string& endereco) {
    const std::string caminho = pastaDados + std::string(ARQUIVO_SERVIDOR);
    const std::string normal = NormalizaEndereco(endereco);
    // Saving the default or an empty address removes the file instead of writing it, so the
    // built-in address is used again.
    if (normal.empty() || normal == EnderecoPadrao()) {
        if (ArquivoExiste(caminho)) {
            if (const int codigo = RemoveArquivo(caminho)) {
                throw ErroArquivo("Não foi possível remover o arquivo \"" + caminho +
                                  "\": " + DescreveErroSistema(codigo) + ".");
            }
        }
        return;
    }
    if (const std::string problema = ProblemaNoEndereco(normal); !problema.empty()) {
        throw Erro("Endereço do site inválido: " + problema + ".");
    }
    CriaPasta(pastaDados);
    GravaArquivoAtomico(caminho, normal + "\n");
}

EnderecoEscolhido EscolheEndereco(const std::string& pastaDados) {
    // An empty variable counts as unset; a set one is only normalized, never checked with
    // ProblemaNoEndereco.
    if (const char* ambiente = std::getenv("TABULON_SERVIDOR"); ambiente && *ambiente) {
        return {NormalizaEndereco(ambiente), OrigemEndereco::Ambiente};
    }
    if (std::string gravado = EnderecoGravado(pastaDados); !gravado.empty()) {
        return {std::move(gravado), OrigemEndereco::Usuario};
    }
    return {EnderecoPadrao(), OrigemEndereco::Padrao};
}

std::string EnderecoServidor() {
    return EscolheEndereco(PastaDadosDoUsuario("Tabulon")).endereco;
}

} // namespace tabulon
