// Layout files: the layout list "layouts_disponiveis.txt" and each layout's records and fields
// files, and the loading of a layout's two files into the layout tables.
#pragma once

#include "base/erros.h"
#include "base/texto.h"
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

// The same for the files of layout `chave` in `diretorio` (ending with "/"); a file that is
// missing or cannot be read counts as empty.
ResultadoCargaLayout CarregaLayoutDaChave(TabelasLayout& tabelas, const std::string& diretorio,
                                          std::string_view chave,
                                          const ProgressoCargaLayout& progresso = {});

// --- The local catalogue --------------------------------------------------------------------

// True when `diretorio` holds a file matching "orvane_layout_-_*.csv".
bool ExisteArquivoLayout(const std::string& diretorio);

// The keys of the fields files in `diretorio`, in ascending order of file name (letter case
// ignored): for "orvane_layout_-_" + K + "_campos.csv", the key K.
ListaTextos ListaLayoutsLocais(const std::string& diretorio);

// The lines of "layouts_disponiveis.txt" in `diretorio` as bytes; nullopt when it is missing.
std::optional<ListaTextos> LeListaLayouts(const std::string& diretorio);

// A layout list's first line contains "sped_"; anything else (an error page saved by a failed
// download, an empty file) is not a layout list.
bool EhListaLayouts(const ListaTextos& linhas);

} // namespace tabulon
