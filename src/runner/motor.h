// SPDX-License-Identifier: GPL-3.0-or-later
// The line adjustment engine: whether a rule's conditions hold for a line (TrataLinha) and what
// the line becomes under its actions (AcertaLinha), with the per-file counters that the counting
// actions read.
#pragma once

#include "base/erros.h"
#include "base/texto.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

inline constexpr int kSlotsRegistros = 1001;

// An action that could not be carried out (not a number, a column outside the line, a division
// by zero). The text says why.
class ErroAcao : public Erro {
public:
    using Erro::Erro;
};

// The counters of the file being adjusted. The record and block tables hold whole-file counts,
// taken before the first line is adjusted, so that totals written on a line count the lines that
// come after it too.
struct ContadoresArquivo {
    std::array<std::string, kSlotsRegistros> REGIDENT;      // record codes, in order of appearance
    std::array<std::int32_t, kSlotsRegistros> REGCONTA{};   // lines of each code in the file
    std::array<std::string, kSlotsRegistros> BLOCOIDENT;    // first characters of the codes
    std::array<std::int32_t, kSlotsRegistros> BLOCOCONTA{}; // lines of each block in the file
    int registrosUsados = 0;
    int blocosUsados = 0;
    std::int32_t QTD_LINHAS_ARQ = 0; // position of the line being adjusted

    void Limpa();
    // Lines of the file whose record code is `codigo`; nullopt when there is none.
    std::optional<std::int32_t> TotalDoRegistro(std::string_view codigo) const;
    // Lines of the file whose record code starts with the first character of `codigo`.
    std::optional<std::int32_t> TotalDoBloco(std::string_view codigo) const;
};

// Lowest index whose element equals `texto` exactly, or -1.
int AScan(std::span<const std::string> busca, std::string_view texto);
// Lowest index whose element is blank after trimming, or 0 when none is.
int ANext(std::span<const std::string> busca);

// A rule string read once: what the conditions and the actions need, position by position.
// Positions that do not hold what they must are kept as errors, raised when a line reaches them,
// so that the results are those of reading the string for every line.
class RegraCompilada {
public:
    explicit RegraCompilada(std::string_view regra);

    struct Condicao {
        int coluna = 0; // element index (the stored column + 1)
        int operador = 0;
        std::string valor;
        int conector = 0;     // joins this condition to the ones before (0 for the first)
        bool coringa = false; // the value holds "?"
    };
    struct Item {
        std::optional<int> coluna; // nullopt: not an integer
        bool percentual = false;
    };
    struct Acao {
        std::optional<int> tipo;
        std::string valor;          // the action value as stored
        std::optional<int> numero;  // the value read as an integer (kinds 0 and 7)
        std::vector<Item> itens;    // the value's items (kinds 3 to 6)
        std::optional<int> destino; // element index of the target
    };

    // The rule for a file in Windows-1252 (Latin-1): condition and action values converted, and
    // "?" standing for one byte. Throws ErroRegra naming a value that Windows-1252 cannot hold.
    RegraCompilada ParaWindows1252() const;
    // Whether the conditions can answer differently on a file in UTF-8 and in Windows-1252: a
    // value that is not ASCII, or a "?" that stands for one character.
    bool DependeDaCodificacao() const;
    // The file's encoding the rule is for: UTF-8 (the default) or Windows-1252.
    bool Utf8() const { return utf8_; }

    const std::string& Erro() const { return erro_; }
    const std::vector<Condicao>& Condicoes() const { return condicoes_; }
    const std::vector<Acao>& Acoes() const { return acoes_; }
    int Decimais() const { return decimais_; }
    // The highest element index the conditions read (-1 without conditions).
    int MaiorColuna() const { return maiorColuna_; }
    bool UsaTotais() const { return usaTotais_; }

private:
    std::string erro_; // why TrataLinha cannot read the rule; empty when it can
    std::vector<Condicao> condicoes_;
    std::vector<Acao> acoes_;
    int decimais_ = 2;
    int maiorColuna_ = -1;
    bool usaTotais_ = false;
    bool utf8_ = true;
};

// The elements of a line split at the delimiter, as Explode gives them, split only as far as
// they are asked for.
class CamposLinha {
public:
    void Define(std::string_view linha, char delimitador);
    // Elements already split (they must outlive the use).
    void Define(const ListaTextos& campos);
    // Whether element `i` exists, and the element.
    bool Existe(int i);
    std::string_view Campo(int i);
    // Every element.
    void Todos(std::vector<std::string>& campos);

private:
    void DivideAte(int i);

    std::string_view linha_;
    char delimitador_ = '|';
    std::vector<std::string_view> campos_;
    std::size_t resto_ = 0; // offset of what is not yet split
    bool completa_ = false;
};

// Whether `regra`'s conditions hold for the line. Throws ErroRegra for a rule whose conditions
// cannot be read.
bool TrataLinha(CamposLinha& campos, const RegraCompilada& regra);

// Applies `regra`'s actions to `campos` in place. A failed action changes nothing and throws
// ErroAcao; what the earlier actions wrote stays. The line total of a record that the file does
// not have is 0, never an empty count; with `ausentes`, such a record's code is added to it.
void AcertaLinha(std::vector<std::string>& campos, const RegraCompilada& regra,
                 const ContadoresArquivo& contadores, std::string_view codigoDaLinha,
                 std::vector<std::string>* ausentes = nullptr);

// Convenience forms over rule strings and field lists, as the rule editor stores them.
bool TrataLinha(const ListaTextos& CAMPOS, std::string_view ACOES);
void AcertaLinha(ListaTextos& CAMPOS, std::string_view ACOES, const ContadoresArquivo& contadores,
                 std::string_view codigoDaLinha);

// Numbers in data fields: the comma as decimal separator, an optional sign, blanks around.
std::optional<double> LeNumero(std::string_view texto);
// `valor` with exactly `decimais` decimals and the comma, halfway cases away from zero on the
// decimal value ("2,345" with 2 decimals is "2,35").
std::string FormataNumero(double valor, int decimais);

} // namespace tabulon
