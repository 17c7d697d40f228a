// SPDX-License-Identifier: GPL-3.0-or-later
// Adjustment rules: the vocabularies whose indices a rule string stores, the suggested rules,
// the rule string itself, its sentence (Traduz) and rule files (".aud").
#pragma once

#include "base/erros.h"
#include "base/texto.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

struct Vocabularios {
    std::array<std::string, 6> OPCCONDICAO; // condition operators
    std::array<std::string, 3> OPCCONECTOR; // connectors between conditions
    std::array<std::string, 10> OPCACAO;    // action kinds
};

// Fills the three vocabularies with their fixed texts.
void PreencheVocabularios(Vocabularios& vocabularios);

// The suggested rules offered by the rule editor: titles and rule strings.
extern const std::array<std::string_view, 4> ACOESSUGERIDAST;
extern const std::array<std::string_view, 4> ACOESSUGERIDASC;

// The three SPED suggested rules (the block, record and file totals) as the rule editor stores
// them, ready to run.
ListaTextos RegrasSugeridasSped();

inline constexpr int kPosicoesRegra = 41;
// The most decimals a rule's results can have.
inline constexpr int kMaxDecimais = 20;

// A text that is not a rule string (too few positions, a number that is not one).
class ErroRegra : public Erro {
public:
    using Erro::Erro;
};

// The decimal integer held by position `posicao` of a split rule string, read after trimming.
// Throws ErroRegra when the position is missing or holds no integer.
long long NumeroDaPosicao(const ListaTextos& elementos, int posicao);

// The sentence of a rule string, as the rule list shows it. Throws ErroRegra for a text that is
// not a rule string.
std::string Traduz(const Vocabularios& vocabularios, std::string_view regra);

// What the rule editor's controls hold, position by position: a list's selected index (-1 for
// none) or an edit's text.
struct CamposRegra {
    std::array<int, 5> colunaCondicao{0, -1, -1, -1, -1};
    std::array<int, 5> operador{0, -1, -1, -1, -1};
    std::array<std::string, 5> valorCondicao;
    std::array<int, 4> conector{0, -1, -1, -1};
    std::array<int, 5> tipoAcao{0, -1, -1, -1, -1};
    std::array<std::string, 5> valorAcao;
    std::array<int, 5> colunaAcao{0, -1, -1, -1, -1};
    std::array<int, 4> conectorAcao{0, 0, 0, 0};
    int decimais = 2;
};

// The 41-position rule string of `campos`: every position followed by ";". Throws ErroRegra
// when a value holds ";", which the format cannot carry; the text names the condition or action.
std::string ComponeRegra(const CamposRegra& campos);

// Checks what every reader of rule strings needs: that Traduz can render it, that each condition
// up to the first column "-1" has integer column, operator and connector, and that the decimals
// are empty or 0 to kMaxDecimais. Throws ErroRegra saying what is wrong.
void VerificaRegra(const Vocabularios& vocabularios, std::string_view regra);

// --- Rule files ------------------------------------------------------------------------------

// A rule file's content: each rule string that is not blank, one per line, each ending in
// CR LF.
std::string TextoArquivoRegras(const ListaTextos& regras);

// The rule strings of a rule file's content, as written: a line ends at CR LF, LF or CR; a
// Ctrl-Z ends the file; an empty file reads as one empty rule string.
ListaTextos LinhasArquivoRegras(std::string_view conteudo);

// A rule file read for use: every rule string with the number of its file line, and one
// message for each line that is not a rule, naming the file and the line. Blank lines are
// skipped; a UTF-8 byte-order mark is ignored, and a file that is not UTF-8 is read as
// Windows-1252. The window, `ajustar` and `traduzir` all read rule files through this.
struct RegraDoArquivo {
    std::size_t linha = 0;
    std::string regra;
};
struct ArquivoRegras {
    std::vector<RegraDoArquivo> regras;
    std::vector<std::string> erros;
    std::vector<std::size_t> erroLinhas; // the file line of each message
};
ArquivoRegras LeArquivoRegras(std::string_view conteudo, const std::string& nome,
                              const Vocabularios& vocabularios);

} // namespace tabulon
