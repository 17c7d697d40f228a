// What the program does with the publisher's web server: fetching a file, layout discovery at
// start-up, the layout files update and the version check.
#pragma once

#include "layouts/tabelas.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

inline constexpr std::string_view CAMINHO_LISTA_LAYOUTS =
    "/tabulon/arquivos_texto/layouts_disponiveis.txt";
inline constexpr std::string_view CAMINHO_LAYOUTS = "/tabulon/downloads/layouts/";
inline constexpr std::string_view CAMINHO_VERSAO = "/tabulon/arquivos_texto/ultima_versao.txt";

extern const std::string MENSAGEM_NENHUM_LAYOUT; // "Nenhum arquivo de layout disponível ..."
extern const std::string MENSAGEM_SEM_LISTA; // "Arquivo de layouts disponíveis ... não existe"

// GETs `servidor` + `caminho`; when a response comes back, its body replaces the local file
// `nome` in `diretorio`, whole or not at all. Returns whether a response came back; a failed
// request changes nothing. Throws ErroArquivo when the local file cannot be written.
bool BuscaArquivo(const std::string& servidor, std::string_view caminho,
                  const std::string& diretorio, const std::string& nome);

// A layout key becomes part of file names: only letters, digits, "_" and "-" are taken.
bool ChaveValida(std::string_view chave);
// The layout key of a line of the layout list: its first part, blanks removed.
std::string ChaveDaLinha(std::string_view linha);

// The questions and messages of the discovery.
class DialogoDescoberta {
public:
    virtual ~DialogoDescoberta() = default;
    virtual bool Pergunta(const std::string& texto) = 0; // Yes/No; true for Yes
    virtual void MostraErro(const std::string& texto) = 0;
};

// Discovery at start-up up to loading the layout list into LAYOUTS_DISPONIVEIS_C: offers the
// first fetch when there is no layout file, makes sure the list exists. Returns false when it
// ended early (the list could not be written): the local layouts are then not listed.
bool DescobreLayouts(CatalogoLayouts& catalogo, const std::string& diretorio,
                     const std::string& servidor, DialogoDescoberta& dialogo);

enum class FimAtualizacao {
    ErroNaLista, // the list could not be fetched: the update ends with an error
    NaoEhLista,  // the local list is missing, empty or not a layout list
    Atualizada,  // the files of every listed layout were fetched
};

// The fetching part of the layout files update; `registra` gets each log text (without the
// time, which the window adds).
FimAtualizacao AtualizaArquivosLayout(const std::string& diretorio, const std::string& servidor,
                                      const std::function<void(const std::string&)>& registra);

// The program's version as the version check compares it: "v1.0.11".
std::string VersaoDoPrograma();

// The version check: the message to show when the published version differs, else nullopt.
// Silent on every failure.
std::optional<std::string> VerificaVersao(const std::string& servidor);

} // namespace tabulon
