#include "layouts/publicador.h"

#include "base/arquivos.h"
#include "base/erros.h"
#include "layouts/arquivos_layout.h"
#include "layouts/http.h"
#include "registros/estado.h"

namespace tabulon {

const std::string MENSAGEM_NENHUM_LAYOUT = "Nenhum arquivo de layout disponível em seu "
                                           "computador. Deseja atualizar os arquivos "
                                           "disponíveis no site?";
const std::string MENSAGEM_SEM_LISTA = "Arquivo de layouts disponíveis (layouts_disponiveis.txt) "
                                       "não existe em seu computador. Posso copiar o arquivo "
                                       "disponível no site?";

namespace {

const std::string kErroConexao = "Erro ao conectar ao servidor do Tabulon.";
const std::string kSemAcesso = "Não foi possível acessar o site do Tabulon. Verifique suas "
                               "configurações de acesso a internet.";

std::string Aspas(const std::string& nome) {
    return "\"" + nome + "\"";
}

bool BuscaLista(const std::string& servidor, const std::string& diretorio) {
    return BuscaArquivo(servidor, CAMINHO_LISTA_LAYOUTS, diretorio,
                        std::string(ARQUIVO_LISTA_LAYOUTS));
}

// Fetches the two files of the layout of each line, up to the first blank line; a line whose
// key cannot be a file name is skipped. `porArquivo` is told of each file before (falha
// false) and after a failure (falha true), and decides whether a failure ends the line.
void BuscaLayoutsDaLista(const ListaTextos& linhas, const std::string& servidor,
                         const std::string& diretorio,
                         const std::function<void(const std::string&)>& chaveInvalida,
                         const std::function<bool(const std::string&, bool falha)>& porArquivo) {
    for (const std::string& linha : linhas) {
        if (EmBranco(linha)) {
            break;
        }
        const std::string chave = ChaveDaLinha(linha);
        if (!ChaveValida(chave)) {
            chaveInvalida(chave);
            continue;
        }
        for (const std::string& nome : {NomeArquivoRegistros(chave), NomeArquivoCampos(chave)}) {
            porArquivo(nome, false);
            try {
                BuscaArquivo(servidor, std::string(CAMINHO_LAYOUTS) + nome, diretorio, nome);
            } catch (const ErroArquivo&) {
                if (!porArquivo(nome, true)) {
                    break;
                }
            }
        }
    }
}

} // namespace

bool BuscaArquivo(const std::string& servidor, std::string_view caminho,
                  const std::string& diretorio, const std::string& nome) {
    const RespostaHttp resposta = HttpGet(servidor + std::string(caminho));
    if (!resposta.sucesso) {
        return false;
    }
    GravaArquivoAtomico(diretorio + nome, resposta.corpo);
    return true;
}

bool ChaveValida(std::string_view chave) {
    if (chave.empty()) {
        return false;
    }
    for (const char c : chave) {
        const bool permitido = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!permitido) {
            return false;
        }
    }
    return true;
}

std::string ChaveDaLinha(std::string_view linha) {
    const ListaTextos partes = Explode(linha, ";");
    return partes.empty() ? std::string() : Apara(partes[0]);
}

bool DescobreLayouts(CatalogoLayouts& catalogo, const std::string& diretorio,
                     const std::string& servidor, DialogoDescoberta& dialogo) {
    const std::string lista = diretorio + std::string(ARQUIVO_LISTA_LAYOUTS);
    // The first fetch, when there is no layout file at all.
    if (!ExisteArquivoLayout(diretorio) && dialogo.Pergunta(MENSAGEM_NENHUM_LAYOUT)) {
        try {
            BuscaLista(servidor, diretorio);
        } catch (const ErroArquivo&) {
            dialogo.MostraErro(kErroConexao);
            return false;
        }
        if (auto linhas = LeListaLayouts(diretorio)) {
            catalogo.LAYOUTS_DISPONIVEIS_C = *linhas;
            if (EhListaLayouts(*linhas)) {
                BuscaLayoutsDaLista(
                    *linhas, servidor, diretorio, [](const std::string&) {},
                    [](const std::string&, bool falha) { return !falha; });
            } else {
                dialogo.MostraErro(kSemAcesso);
            }
        }
    }
    // The layout list must exist.
    if (!ArquivoExiste(lista) && dialogo.Pergunta(MENSAGEM_SEM_LISTA)) {
        try {
            BuscaLista(servidor, diretorio);
        } catch (const ErroArquivo&) {
            dialogo.MostraErro(kErroConexao);
            return false;
        }
    }
    // Its lines, when it is a layout list, hold each layout's reading settings.
    if (auto linhas = LeListaLayouts(diretorio); linhas && EhListaLayouts(*linhas)) {
        catalogo.LAYOUTS_DISPONIVEIS_C = std::move(*linhas);
    }
    return true;
}

FimAtualizacao AtualizaArquivosLayout(const std::string& diretorio, const std::string& servidor,
                                      const std::function<void(const std::string&)>& registra) {
    registra(" Atualização iniciada");
    registra(" Atualizando arquivo " + Aspas(std::string(ARQUIVO_LISTA_LAYOUTS)));
    try {
        BuscaLista(servidor, diretorio);
    } catch (const ErroArquivo&) {
        registra(kErroConexao);
        registra("Fim da atualização com erro.");
        return FimAtualizacao::ErroNaLista;
    }
    const auto linhas = LeListaLayouts(diretorio);
    if (!linhas || !EhListaLayouts(*linhas)) {
        registra(" " + kSemAcesso);
        return FimAtualizacao::NaoEhLista;
    }
    BuscaLayoutsDaLista(
        *linhas, servidor, diretorio,
        [&registra](const std::string& chave) {
            registra(" Chave de layout inválida na lista, nenhum arquivo foi buscado: " +
                     Aspas(chave));
        },
        [&registra](const std::string& nome, bool falha) {
            registra((falha ? " Erro ao atualizar arquivo " : " Atualizando arquivo ") +
                     Aspas(nome));
            return true;
        });
    return FimAtualizacao::Atualizada;
}

std::string VersaoDoPrograma() {
    const std::string versao(PRG_VERSAO);
    const auto p = versao.find(" v");
    return p == std::string::npos ? std::string() : Apara(versao.substr(p + 1));
}

std::optional<std::string> VerificaVersao(const std::string& servidor) {
    try {
        const RespostaHttp resposta = HttpGet(servidor + std::string(CAMINHO_VERSAO));
        if (!resposta.sucesso) {
            return std::nullopt;
        }
        const ListaTextos linhas = DivideLinhas(resposta.corpo);
        if (linhas.size() >= 3) {
            return std::nullopt; // an error page, not a version
        }
        std::string publicada;
        for (const auto& linha : linhas) {
            publicada += linha + "\r\n";
        }
        publicada = Apara(publicada);
        const std::string nossa = VersaoDoPrograma();
        if (publicada == nossa) {
            return std::nullopt;
        }
        return "Você está utilizando a versão \"" + nossa + "\". A versão \"" + publicada +
               "\" já está disponível para download em \"" + servidor + "/tabulon/downloads/\".";
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tabulon
