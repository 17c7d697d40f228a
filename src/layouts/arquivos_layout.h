// SPDX-License-Identifier: GPL-3.0-or-later
// Layout files: the layout list "layouts_disponiveis.txt" and each layout's records and fields
// files, and the loading of a layout's two files into the layout tables.
#pragma once

#include "base/erros.h"
#include "base/texto.h"
#include "layouts/leiautes_sped.h"
#include "layouts/tabelas.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

inline constexpr std::string_view PREFIXO_LAYOUT = "orvane_layout_-_";
inline constexpr std::string_view SUFIXO_REGISTROS = "_registros.csv";
inline constexpr std::string_view SUFIXO_CAMPOS = "_campos.csv";
inline constexpr std::string_view ARQUIVO_LISTA_LAYOUTS = "layouts_disponiveis.txt";

std::string NomeArquivoRegistros(std::string_view chave);
std::string NomeArquivoCampos(std::string_view chave);

// Position, counting from 1, of the first record code equal to `texto`; 0 when none is.
int AScan(const TabelaRegistros& codigos, std::string_view texto);

// A layout file line that the loader cannot take. Its text names the file and the line.
class ErroLayout : public Erro {
public:
    using Erro::Erro;
};

// What a load tells the user besides errors: one text per file whose content went beyond the
// tables (300 records, 90 fields per record), which the loader ignored.
struct ResultadoCargaLayout {
    ListaTextos avisos;
};

// Progress of a load: called with position 0 and the line count - 1 when a file starts, then
// with each line read.
using ProgressoCargaLayout = std::function<void(int posicao, int maximo)>;

// Empties the seven tables and fills them from the two files' contents (Windows-1252 bytes).
// The names are only used in messages. A malformed line throws ErroLayout; the tables keep what
// was stored before it.
ResultadoCargaLayout CarregaLayoutDeTextos(TabelasLayout& tabelas, std::string_view registros,
                                           std::string_view campos,
                                           const std::string& nomeRegistros,
                                           const std::string& nomeCampos,
                                           const ProgressoCargaLayout& progresso = {});

// Where layout files are looked up, each folder ending with "/": the downloads in the user's
// data folder first, then the shipped set next to the program. A single folder serves as both.
struct PastasLayout {
    PastasLayout(std::string unica) : programa(std::move(unica)) {} // NOLINT: one folder
    PastasLayout(std::string dadosUsuario, std::string pastaPrograma)
        : dados(std::move(dadosUsuario)), programa(std::move(pastaPrograma)) {}
    std::string dados; // where downloads are written; empty: the program's folder
    std::string programa;

    // The folder downloads go to.
    const std::string& Gravacao() const { return dados.empty() ? programa : dados; }
    // The path of file `nome` in the first folder that has it; empty when none has.
    std::string Localiza(std::string_view nome) const;
};

// The same for the files of layout `chave`, each file looked up in `pastas`; a file that is
// missing or cannot be read counts as empty.
ResultadoCargaLayout CarregaLayoutDaChave(TabelasLayout& tabelas, const PastasLayout& pastas,
                                          std::string_view chave,
                                          const ProgressoCargaLayout& progresso = {});

// --- The local catalogue --------------------------------------------------------------------

// True when a folder of `pastas` holds a file matching "orvane_layout_-_*.csv".
bool ExisteArquivoLayout(const PastasLayout& pastas);

// The keys of the fields files in the folders of `pastas`, each once, in ascending order of
// file name (letter case ignored): for "orvane_layout_-_" + K + "_campos.csv", the key K.
ListaTextos ListaLayoutsLocais(const PastasLayout& pastas);

// The lines of "layouts_disponiveis.txt" (the first found in `pastas`) as bytes; nullopt when
// there is none.
std::optional<ListaTextos> LeListaLayouts(const PastasLayout& pastas);

// The layout key of a line of the layout list: its first part, blanks removed.
std::string ChaveDaLinha(std::string_view linha);
// The line of the layout list that holds the reading settings of layout `chave`: the first
// line with that key, wherever it stands; nullptr when no line has it.
const std::string* LinhaDoLayout(const ListaTextos& lista, std::string_view chave);

// A layout list's first line contains "sped_"; anything else (an error page saved by a failed
// download, an empty file) is not a layout list.
bool EhListaLayouts(const ListaTextos& linhas);

// The layout of the catalogue `chaves` (keys in drop-down order) that a SPED file of `tipo` opens
// with when the user has chosen none: its position in `chaves`, or -1 when there is none. The
// SPED Fiscal layout serves EFD ICMS/IPI, EFD Contribuições and ECD alike: with it chosen, the
// built-in tables give each file the fields of its own type and version. Another kind of SPED
// file gets no layout, and numbered columns.
int LayoutDoTipoSped(const ListaTextos& chaves, TipoSped tipo);

} // namespace tabulon
