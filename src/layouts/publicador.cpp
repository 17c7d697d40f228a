// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/publicador.h"

#include "base/arquivos.h"
#include "base/erros.h"
#include "registros/estado.h"

#include <algorithm>
#include <set>

namespace tabulon {

// Both questions are asked by DescobreLayouts through dialogo.Pergunta, and only a yes leads to a
// fetch.
const std::string MENSAGEM_NENHUM_LAYOUT = "Nenhum arquivo de layout disponível em seu "
                                           "computador. Deseja atualizar os arquivos "
                                           "disponíveis no site?";
const std::string MENSAGEM_SEM_LISTA = "Arquivo de layouts disponíveis (layouts_disponiveis.txt) "
                                       "não existe em seu computador. Posso copiar o arquivo "
                                       "disponível no site?";

namespace {

// The text opening every "no access" message. SemAcesso adds to it the address that was tried.
const std::string kSemAcesso = "Não foi possível acessar o site do Tabulon. Verifique suas "
                               "configurações de acesso a internet.";

std::string Aspas(const std::string& nome) {
    return "\"" + nome + "\"";
}

// The message of a site that gave no layout list, naming the address tried.
std::string SemAcesso(const std::string& servidor) {
    // The server address is joined directly to the list's path, so the list is named as it was
    // asked for.
    return kSemAcesso + " Endereço: " + servidor + std::string(CAMINHO_LISTA_LAYOUTS);
}

// The list is checked by ProblemaNaListaLayouts before it is written. A response that is not a
// list never replaces the local copy.
ResultadoBusca BuscaLista(const std::string& servidor, const PastasLayout& pastas,
                          const Cancelamento& cancelado) {
    return BuscaArquivo(servidor, CAMINHO_LISTA_LAYOUTS, pastas.Gravacao(),
                        std::string(ARQUIVO_LISTA_LAYOUTS), LIMITE_LISTA, cancelado,
                        ProblemaNaListaLayouts);
}

// The lines of a layout file up to its first blank line.
ListaTextos LinhasAteBranco(std::string_view corpo) {
    // Splits the body into lines and keeps those before the first blank line. A body without a
    // blank line keeps every line.
    ListaTextos linhas = DivideLinhas(corpo);
    const auto branca = std::find_if(linhas.begin(), linhas.end(),
                                     [](const std::string& l) { return EmBranco(l); });
    linhas.erase(branca, linhas.end());
    return linhas;
}

std::string NaLinha(const std::string& motivo, std::size_t linha) {
    // Line numbers are shown counting from 1: index 0 reads "(linha 1)".
    return motivo + " (linha " + std::to_string(linha + 1) + ")";
}

// A record code as layout files write them ("0000", "C100"): not blank, short, and no markup
// (a page served in place of a file has "<" in its first part).
bool CodigoPlausivel(std::string_view codigo) {
    // The code is the first field of a records line. A limit of 64 characters rules out long text
    // that merely lacks a ";".
    return !EmBranco(codigo) && codigo.size() <= 64 &&
           codigo.find_first_of("<>") == std::string_view::npos;
}

// Only whether the trimmed text reads as an integer matters. The value is thrown away.
bool Inteiro(std::string_view texto) {
    long long n = 0;
    return LeInteiro(Aparado(texto), n);
}

// What happens to each layout file of the list.
class ObservadorBusca {
public:
    // Every hook does nothing by default, and Falha returns false. With this base class, a file
    // that fails ends its line, so the fields file is not fetched after a failed records file.
    virtual ~ObservadorBusca() = default;
    virtual void ChaveInvalida(const std::string&) {}
    virtual void Inicio(const std::string&) {}
    // A file not updated, with the reason; true goes on with the same line's next file.
    virtual bool Falha(const std::string&, const std::string&) { return false; }
    // A file done, fetched or not.
    virtual void Fim(const std::string&) {}
};

// Fetches the two files of the layout of each line, up to the first blank line, each key once;
// a line whose key cannot be a file name is skipped. False when cancelled.
bool BuscaLayoutsDaLista(const ListaTextos& linhas, const std::string& servidor,
                         const PastasLayout& pastas, const Cancelamento& cancelado,
                         ObservadorBusca& observador) {
    // Keys already handled. A repeated key in a later line fetches nothing and calls no hook.
    std::set<std::string> feitas;
    for (const std::string& linha : linhas) {
        // A blank line ends the list, as LinhasAteBranco does when the list is checked.
        if (EmBranco(linha)) {
            break;
        }
        const std::string chave = ChaveDaLinha(linha);
        // A key with other characters could turn into an odd file name. It is reported and its
        // files are not fetched.
        if (!ChaveValida(chave)) {
            observador.ChaveInvalida(chave);
            continue;
        }
        if (!feitas.insert(chave).second) {
            continue;
        }
        // The records file comes first on purpose, because the fields file is checked against the
        // records file just saved.
        for (const std::string& nome : {NomeArquivoRegistros(chave), NomeArquivoCampos(chave)}) {
            // Cancellation is checked before each file. Once cancelled, no hook is called for that
            // file.
            if (cancelado && cancelado()) {
                return false;
            }
            observador.Inicio(nome);
            std::string falha;
            try {
                // A records file is checked by itself. A fields file is checked against the
                // records file in the folders, either the one just written or the older copy when
                // its fetch failed.
                const bool campos = nome == NomeArquivoCampos(chave);
                const ValidaConteudo valida = [&](std::string_view corpo) {
                    if (!campos) {
                        return ProblemaNosRegistrosLayout(corpo);
                    }
                    // The records file of the same key, as it is now (fetched or not), when
                    // it is one.
                    const std::string caminho = pastas.Localiza(NomeArquivoRegistros(chave));
                    std::string registros =
                        caminho.empty() ? std::string() : LeArquivoSeExistir(caminho).value_or("");
                    // A records file that fails its own check counts as missing, so the fields
                    // file gets the looser check that needs no record codes.
                    if (!ProblemaNosRegistrosLayout(registros).empty()) {
                        registros.clear();
                    }
                    return ProblemaNosCamposLayout(corpo, registros);
                };
                const ResultadoBusca r =
                    BuscaArquivo(servidor, std::string(CAMINHO_LAYOUTS) + nome, pastas.Gravacao(),
                                 nome, LIMITE_LAYOUT, cancelado, valida);
                // A cancelled fetch ends everything at once, without Falha or Fim.
                if (r.cancelado) {
                    return false;
                }
                falha = r.falha;
            } catch (const ErroArquivo& e) {
                falha = e.what();
            }
            // A clean file always moves on. A failed one moves on only when the observer says so.
            // Either way Fim runs once per file that was tried and not cancelled.
            const bool segue = falha.empty() || observador.Falha(nome, falha);
            observador.Fim(nome);
            if (!segue) {
                break;
            }
        }
    }
    return true;
}

} // namespace

ResultadoBusca BuscaArquivo(const std::string& servidor, std::string_view caminho,
                            const std::string& pasta, const std::string& nome, std::uint64_t limite,
                            const Cancelamento& cancelado, const ValidaConteudo& valida) {
    // The limit and the cancellation go to HttpGet with the request. A cancelled request returns
    // with its second member set, and the address is left out of that message.
    OpcoesHttp opcoes;
    opcoes.limiteBytes = limite;
    opcoes.cancelado = cancelado;
    const std::string endereco = servidor + std::string(caminho);
    const RespostaHttp resposta = HttpGet(endereco, opcoes);
    if (!resposta.Ok()) {
        if (resposta.erro == ErroHttp::Cancelado) {
            return {DescreveFalhaHttp(resposta, opcoes), true};
        }
        return {DescreveFalhaHttp(resposta, opcoes) + "; endereço: " + endereco};
    }
    // The check runs before anything is written, so a response that is wrong leaves the local file
    // as it was.
    if (valida) {
        if (const std::string problema = valida(resposta.corpo); !problema.empty()) {
            return {problema + "; endereço: " + endereco};
        }
    }
    // The folder is created before the file is written, because the write folder may not exist on
    // a first run. The name is joined directly onto the folder path.
    CriaPasta(pasta);
    GravaArquivoAtomico(pasta + nome, resposta.corpo);
    return {};
}

std::string ProblemaNaListaLayouts(std::string_view corpo) {
    const std::string motivo = "a resposta do servidor não é uma lista de layouts";
    const ListaTextos linhas = LinhasAteBranco(corpo);
    // The list must be non-empty and pass EhListaLayouts. Then each line needs at least five ";"
    // fields, a one-character second field and integers in the third to fifth: "k;S;1;2;3" passes,
    // while "k;;1;2;3" is rejected at its line.
    if (linhas.empty() || !EhListaLayouts(linhas)) {
        return NaLinha(motivo, 0);
    }
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const ListaTextos partes = Explode(linhas[i], ";");
        // (A key that cannot be a file name is a list line all the same: it is skipped, and
        // said so, when the files are fetched.)
        if (partes.size() < 5 || partes[1].size() != 1 || !Inteiro(partes[2]) ||
            !Inteiro(partes[3]) || !Inteiro(partes[4])) {
            return NaLinha(motivo, i);
        }
    }
    return {};
}

std::string ProblemaNosRegistrosLayout(std::string_view corpo) {
    const std::string motivo = "a resposta do servidor não é um arquivo de registros de layout";
    const ListaTextos linhas = LinhasAteBranco(corpo);
    if (linhas.empty()) {
        return NaLinha(motivo, 0);
    }
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const ListaTextos partes = Explode(linhas[i], ";");
        // Each line before the first blank one needs at least two fields and a plausible code
        // first.
        if (partes.size() < 2 || !CodigoPlausivel(partes[0])) {
            return NaLinha(motivo, i);
        }
    }
    return {};
}

std::string ProblemaNosCamposLayout(std::string_view corpo, std::string_view registros) {
    const std::string motivo = "a resposta do servidor não é um arquivo de campos de layout";
    std::set<std::string> codigos;
    // The record codes of the layout, taken from the first field of each records line.
    for (const std::string& linha : LinhasAteBranco(registros)) {
        const ListaTextos partes = Explode(linha, ";");
        if (!partes.empty()) {
            codigos.insert(partes[0]);
        }
    }
    const ListaTextos linhas = LinhasAteBranco(corpo);
    if (codigos.empty()) {
        // Nothing to compare with: every line but a header is a field line.
        for (std::size_t i = 0; i < linhas.size(); ++i) {
            if (Explode(linhas[i], ";").size() < 6 && (i > 0 || linhas.size() == 1)) {
                return NaLinha(motivo, i);
            }
        }
        return linhas.empty() ? NaLinha(motivo, 0) : std::string();
    }
    // The lines the loader reads (those of the layout's records) are field lines.
    bool algumRegistro = false;
    // With codes, only the lines that start with one of them must have six or more fields. Other
    // lines are left alone, but at least one such line must exist.
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const ListaTextos partes = Explode(linhas[i], ";");
        if (!partes.empty() && codigos.count(partes[0]) > 0) {
            if (partes.size() < 6) {
                return NaLinha(motivo, i);
            }
            algumRegistro = true;
        }
    }
    if (!algumRegistro) {
        return motivo + " (nenhuma linha é de um registro do layout)";
    }
    return {};
}

// Only ASCII letters, digits, "_" and "-", and at least one of them, so a key turned into a file
// name carries no dot or path separator.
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

bool DescobreLayouts(CatalogoLayouts& catalogo, const PastasLayout& pastas,
                     const std::string& servidor, DialogoDescoberta& dialogo,
                     const Cancelamento& cancelado) {
    // The first fetch, when there is no layout file at all.
    if (!ExisteArquivoLayout(pastas) && dialogo.Pergunta(MENSAGEM_NENHUM_LAYOUT)) {
        // First step, taken only when no layout file exists and the user agrees: the list is
        // fetched and then the files of each of its keys.
        ResultadoBusca lista;
        try {
            lista = BuscaLista(servidor, pastas, cancelado);
        } catch (const ErroArquivo& e) {
            dialogo.MostraErro(e.what());
            return false;
        }
        if (lista.cancelado) {
            return false;
        }
        const auto linhas = LeListaLayouts(pastas);
        // The catalogue takes the list file now on disk even when it is not a list. The last step
        // replaces it only with a real list.
        if (linhas) {
            catalogo.LAYOUTS_DISPONIVEIS_C = *linhas;
        }
        if (linhas && EhListaLayouts(*linhas)) {
            ObservadorBusca ignora;
            // Failures of single files are not reported here: the observer ignores them. Only
            // cancellation ends the discovery.
            if (!BuscaLayoutsDaLista(*linhas, servidor, pastas, cancelado, ignora)) {
                return false;
            }
        } else if (linhas || !lista.Ok()) {
            // Asked for and not had: a list that is no list, or no list at all.
            dialogo.MostraErro(SemAcesso(servidor));
        }
    }
    // The layout list must exist.
    if (!LeListaLayouts(pastas) && dialogo.Pergunta(MENSAGEM_SEM_LISTA)) {
        // Second step: when there is still no list file and the user agrees, only the list is
        // fetched.
        try {
            const ResultadoBusca lista = BuscaLista(servidor, pastas, cancelado);
            if (lista.cancelado) {
                return false;
            }
            // A failed fetch is shown, and the discovery still returns true.
            if (!lista.Ok()) {
                dialogo.MostraErro(SemAcesso(servidor));
            }
        } catch (const ErroArquivo& e) {
            dialogo.MostraErro(e.what());
            return false;
        }
    }
    // Its lines, when it is a layout list, hold each layout's reading settings.
    if (auto linhas = LeListaLayouts(pastas); linhas && EhListaLayouts(*linhas)) {
        // Third step, run on every call: a real list on disk becomes the catalogue's list of
        // layouts.
        catalogo.LAYOUTS_DISPONIVEIS_C = std::move(*linhas);
    }
    // True even after errors were shown. False only when cancelled or when an error while reading
    // or writing a file was shown.
    return true;
}

// The progress total counts the list plus two files for each distinct valid key. With three keys
// the total is 7, and the progress goes from 1 after the list up to 7.
ResultadoAtualizacao AtualizaArquivosLayout(const PastasLayout& pastas, const std::string& servidor,
                                            const std::function<void(const std::string&)>& registra,
                                            const Cancelamento& cancelado,
                                            const std::function<void(int, int)>& progresso) {
    ResultadoAtualizacao resultado;
    const auto avanca = [&progresso](int feitos, int total) {
        if (progresso) {
            progresso(feitos, total);
        }
    };
    // Reports zero progress at the start, so the caller can show an empty bar before any request.
    avanca(0, 1);
    // Logs the cancellation and returns the result with the failures counted so far.
    const auto cancela = [&] {
        registra(" Atualização cancelada.");
        resultado.fim = FimAtualizacao::Cancelada;
        return resultado;
    };
    registra(" Atualização iniciada");
    const std::string nomeLista(ARQUIVO_LISTA_LAYOUTS);
    registra(" Atualizando arquivo " + Aspas(nomeLista));
    try {
        const ResultadoBusca lista = BuscaLista(servidor, pastas, cancelado);
        if (lista.cancelado) {
            return cancela();
        }
        // A failed list fetch counts as one failure, and the files are then fetched from the local
        // copy of the list.
        if (!lista.Ok()) {
            // The update goes on with the local copy of the list.
            registra(" Erro ao atualizar arquivo " + Aspas(nomeLista) + ": " + lista.falha);
            ++resultado.falhas;
        }
    } catch (const ErroArquivo& e) {
        registra(e.what());
        registra("Fim da atualização com erro.");
        resultado.fim = FimAtualizacao::ErroNaLista;
        ++resultado.falhas;
        return resultado;
    }
    const auto linhas = LeListaLayouts(pastas);
    // Without a real list, on disk or fetched, no layout file can be fetched, so the update ends
    // with NaoEhLista.
    if (!linhas || !EhListaLayouts(*linhas)) {
        registra(" " + SemAcesso(servidor));
        resultado.fim = FimAtualizacao::NaoEhLista;
        return resultado;
    }
    // Two files for each layout key that will be fetched.
    std::set<std::string> chaves;
    // Chooses keys the way BuscaLayoutsDaLista does: stop at a blank line, skip invalid keys and
    // count a repeated key once. This keeps the total equal to the number of Fim calls.
    for (const std::string& linha : *linhas) {
        if (EmBranco(linha)) {
            break;
        }
        if (const std::string chave = ChaveDaLinha(linha); ChaveValida(chave)) {
            chaves.insert(chave);
        }
    }
    const int total = 1 + 2 * static_cast<int>(chaves.size());
    int feitos = 1;
    avanca(feitos, total);
    // Logs each file, counts its failures in resultado.falhas and moves the progress on each Fim.
    class Registro : public ObservadorBusca {
    public:
        Registro(const std::function<void(const std::string&)>& r, int& f,
                 std::function<void()> depois)
            : registra_(r), f_(f), depois_(std::move(depois)) {}
        void ChaveInvalida(const std::string& chave) override {
            registra_(" Chave de layout inválida na lista, nenhum arquivo foi buscado: " +
                      Aspas(chave));
        }
        void Inicio(const std::string& nome) override {
            registra_(" Atualizando arquivo " + Aspas(nome));
        }
        // Returning true keeps going after a failure, so a fields file is still fetched after its
        // records file failed. It is then checked against the older records file on disk, if there
        // is one.
        bool Falha(const std::string& nome, const std::string& motivo) override {
            registra_(" Erro ao atualizar arquivo " + Aspas(nome) + ": " + motivo);
            ++f_;
            return true;
        }
        void Fim(const std::string&) override { depois_(); }

    private:
        const std::function<void(const std::string&)>& registra_;
        int& f_;
        std::function<void()> depois_;
    } registro(registra, resultado.falhas, [&] { avanca(++feitos, total); });
    if (!BuscaLayoutsDaLista(*linhas, servidor, pastas, cancelado, registro)) {
        return cancela();
    }
    return resultado;
}

std::string TextoFimAtualizacao(int falhas) {
    // Zero or fewer failures give the plain closing message.
    if (falhas <= 0) {
        return "Fim da atualização.";
    }
    if (falhas == 1) {
        return "Fim da atualização. 1 arquivo não foi atualizado.";
    }
    return "Fim da atualização. " + std::to_string(falhas) + " arquivos não foram atualizados.";
}

std::string VersaoDoPrograma() {
    // Takes the text from the "v" after the first " v" and trims it: "X v1.2" gives "v1.2". It is
    // empty when the text has no " v".
    const std::string versao(PRG_VERSAO);
    const auto p = versao.find(" v");
    return p == std::string::npos ? std::string() : Apara(versao.substr(p + 1));
}

// Each part between dots must be 1 to 18 digits, so stoull cannot overflow. "v1..2", "v1.a" and a
// bare "v" give nullopt.
std::optional<std::vector<std::string>> NumerosDaVersao(std::string_view versao) {
    if (versao.size() < 2 || versao.front() != 'v') {
        return std::nullopt;
    }
    std::vector<std::string> numeros;
    for (const std::string& parte : Explode(std::string(versao.substr(1)) + ".", ".")) {
        if (parte.empty() || parte.size() > 18 ||
            parte.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        numeros.push_back(parte);
    }
    return numeros;
}

// Compares the numbers one by one and takes missing parts as 0. "v1.10" is newer than "v1.9".
// "v1.2" and "v1.2.0" are equal, which gives false. A version that cannot be read also gives
// false.
bool VersaoMaisNova(std::string_view publicada, std::string_view atual) {
    const auto nova = NumerosDaVersao(publicada);
    const auto nossa = NumerosDaVersao(atual);
    if (!nova || !nossa) {
        return false;
    }
    const std::size_t n = std::max(nova->size(), nossa->size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned long long a = i < nova->size() ? std::stoull((*nova)[i]) : 0;
        const unsigned long long b = i < nossa->size() ? std::stoull((*nossa)[i]) : 0;
        if (a != b) {
            return a > b;
        }
    }
    return false;
}

std::optional<std::string> VerificaVersao(const std::string& servidor,
                                          const Cancelamento& cancelado) {
    try {
        OpcoesHttp opcoes;
        // A small byte limit, because the answer should be a single version line.
        opcoes.limiteBytes = LIMITE_VERSAO;
        opcoes.cancelado = cancelado;
        const RespostaHttp resposta = HttpGet(servidor + std::string(CAMINHO_VERSAO), opcoes);
        if (!resposta.Ok()) {
            return std::nullopt;
        }
        const ListaTextos linhas = DivideLinhas(resposta.corpo);
        // Three or more lines are taken for a page rather than a version, so no notice is given.
        if (linhas.size() >= 3) {
            return std::nullopt; // an error page, not a version
        }
        std::string publicada;
        for (const auto& linha : linhas) {
            // The lines are joined with CR LF and trimmed, so a version followed by a line break
            // reads as the version alone.
            publicada += linha + "\r\n";
        }
        publicada = Apara(publicada);
        const std::string nossa = VersaoDoPrograma();
        if (!VersaoMaisNova(publicada, nossa)) {
            return std::nullopt;
        }
        return "Você está utilizando a versão \"" + nossa + "\". A versão \"" + publicada +
               "\" já está disponível para download em \"" + servidor + "/tabulon/downloads/\".";
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace tabulon
