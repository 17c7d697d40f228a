// SPDX-License-Identifier: GPL-3.0-or-later
// What the program does with the publisher's web server: fetching a file, layout discovery at
// start-up, the layout files update and the version check. Every function here blocks on the
// network: the windows call them off the GUI thread.
#pragma once

#include "layouts/arquivos_layout.h"
#include "layouts/tabelas.h"
#include "plataforma/http.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

inline constexpr std::string_view CAMINHO_LISTA_LAYOUTS =
    "/tabulon/arquivos_texto/layouts_disponiveis.txt";
inline constexpr std::string_view CAMINHO_LAYOUTS = "/tabulon/downloads/layouts/";
inline constexpr std::string_view CAMINHO_VERSAO = "/tabulon/arquivos_texto/ultima_versao.txt";

// The most each download may bring: no publisher file comes near these.
inline constexpr std::uint64_t LIMITE_LISTA = std::uint64_t{1} << 20;
inline constexpr std::uint64_t LIMITE_LAYOUT = std::uint64_t{16} << 20;
inline constexpr std::uint64_t LIMITE_VERSAO = 4096;

extern const std::string MENSAGEM_NENHUM_LAYOUT; // "Nenhum arquivo de layout disponível ..."
extern const std::string MENSAGEM_SEM_LISTA; // "Arquivo de layouts disponíveis ... não existe"

// Asked now and then during a request; true stops it (the local files stay as they were).
using Cancelamento = std::function<bool()>;

// The outcome of fetching one file: empty `falha` when the file was replaced, else why not
// ("não encontrado no servidor (404)", "tempo esgotado", …). Only a 2xx answer is a download.
struct ResultadoBusca {
    std::string falha;
    bool cancelado = false;
    bool Ok() const { return falha.empty(); }
};

// Why a downloaded body is not what its file should be (empty when it is): a 200 answer may
// still be a captive portal's or an expired session's page.
using ValidaConteudo = std::function<std::string(std::string_view corpo)>;

// GETs `servidor` + `caminho`; a 2xx body of at most `limite` bytes that `valida` accepts (when
// given) replaces the local file `nome` in `pasta` (created when missing), whole or not at all.
// Any other outcome leaves the local file as it was; `falha` then ends with the address tried
// ("…; endereço: http://…"). Throws ErroArquivo when the folder or the file cannot be written.
ResultadoBusca BuscaArquivo(const std::string& servidor, std::string_view caminho,
                            const std::string& pasta, const std::string& nome, std::uint64_t limite,
                            const Cancelamento& cancelado = {}, const ValidaConteudo& valida = {});

// What a download must be before it replaces a local file. Each gives the reason in Portuguese,
// lower case, or an empty text when the body is fine.
// The layout list: a first line with "sped_" and, up to the first blank line, lines of five
// ";"-separated parts (a key, a one-character delimiter, three integers).
std::string ProblemaNaListaLayouts(std::string_view corpo);
// A records file: up to the first blank line (at least one line), "code;description" lines.
std::string ProblemaNosRegistrosLayout(std::string_view corpo);
// A fields file of the layout whose records file is `registros` (empty when there is none to
// compare with): at least one line of one of its records, each such line of six parts; without
// records, every line but a header of six parts.
std::string ProblemaNosCamposLayout(std::string_view corpo, std::string_view registros);

// A layout key becomes part of file names: only letters, digits, "_" and "-" are taken.
bool ChaveValida(std::string_view chave);

// The questions and messages of the discovery.
class DialogoDescoberta {
public:
    virtual ~DialogoDescoberta() = default;
    virtual bool Pergunta(const std::string& texto) = 0; // Yes/No; true for Yes
    virtual void MostraErro(const std::string& texto) = 0;
};

// Discovery at start-up up to loading the layout list into LAYOUTS_DISPONIVEIS_C: offers the
// first fetch when there is no layout file, makes sure the list exists. Downloads go to
// `pastas.Gravacao()`. Returns false when it ended early (the list could not be written, which
// is shown as what it is).
bool DescobreLayouts(CatalogoLayouts& catalogo, const PastasLayout& pastas,
                     const std::string& servidor, DialogoDescoberta& dialogo,
                     const Cancelamento& cancelado = {});

enum class FimAtualizacao {
    ErroNaLista, // the list could not be written: the update ends with an error
    NaoEhLista,  // the local list is missing, empty or not a layout list
    Atualizada,  // every listed layout was tried
    Cancelada,   // the user stopped it
};

struct ResultadoAtualizacao {
    FimAtualizacao fim = FimAtualizacao::Atualizada;
    int falhas = 0; // files that were not updated
};

// The fetching part of the layout files update; `registra` gets each log text (without the
// time, which the caller adds), from the calling thread. Each file that fails keeps its old
// copy and gets a line naming it and the reason. Each layout key is fetched once. `progresso`
// hears the files done and the files to do (the list and two per layout).
ResultadoAtualizacao
AtualizaArquivosLayout(const PastasLayout& pastas, const std::string& servidor,
                       const std::function<void(const std::string&)>& registra,
                       const Cancelamento& cancelado = {},
                       const std::function<void(int feitos, int total)>& progresso = {});

// The last log line and message of an update: "Fim da atualização.", followed by how many files
// were not updated when some failed.
std::string TextoFimAtualizacao(int falhas);

// The program's version as the version check compares it: "v1.0.11".
std::string VersaoDoPrograma();

// The numbers of a well-formed version ("v" and dot-separated numbers, e.g. "v1.0.12");
// nullopt for anything else.
std::optional<std::vector<std::string>> NumerosDaVersao(std::string_view versao);
// True when well-formed `publicada` is newer than well-formed `atual`, number by number (a
// missing number counts as 0).
bool VersaoMaisNova(std::string_view publicada, std::string_view atual);

// The version check: the message to show when a newer, well-formed version is published, else
// nullopt. Silent on every failure.
std::optional<std::string> VerificaVersao(const std::string& servidor,
                                          const Cancelamento& cancelado = {});

} // namespace tabulon
