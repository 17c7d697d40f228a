// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of two returns, ANTES and DEPOIS, record by record and field by field.
//
// Records are matched by their natural key (chaves.h), not by line number: a child record by
// its parent's match plus its own key, a record without a key by its position among the records
// of its code under the same parent. The result holds the records only in ANTES, only in
// DEPOIS, and those whose fields changed (name, before, after), a summary per record code and
// the change of the main totals (totais.h). Line ends, what follows the 9999 line (a digital
// signature) and the totalling lines (9900, X990, 9999) are not data: they never differ.
//
// Both files are read whole; each line is looked at once and its key hashed. A record of ANTES
// tries first the record of DEPOIS after the last match (most records match in sequence), and
// only then a hash table of DEPOIS: no step is quadratic. Field by field comparison runs only on
// lines whose bytes differ.
#pragma once

#include "base/arquivo_dados.h"
#include "comparacao/totais.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

inline constexpr std::uint32_t kSemRegistro = 0xFFFFFFFFu;

enum class TipoDiferenca : std::uint8_t {
    Removido, // only in ANTES
    Incluido, // only in DEPOIS
    Alterado, // in both, some field differs
};

// "removido", "incluído", "alterado".
std::string_view NomeDiferenca(TipoDiferenca tipo);

// A record that differs: its index in each file (kSemRegistro where it is missing).
struct Diferenca {
    TipoDiferenca tipo;
    std::uint32_t antes = kSemRegistro;
    std::uint32_t depois = kSemRegistro;
};

// A field of a matched pair of lines, as the two files have it. Fields are paired by name when
// the two layouts differ, by position otherwise.
struct CampoComparado {
    int numeroAntes = 0;    // field number in ANTES (1 = REG); 0 when ANTES has no such field
    int numeroDepois = 0;   // the same in DEPOIS
    std::string nome;       // from the layout; empty when the layout does not name it
    std::string_view antes; // the bytes of the field (views into the files)
    std::string_view depois;
    bool alterado = false;
};

struct ResumoRegistro {
    std::string codigo;
    std::size_t incluidos = 0;
    std::size_t removidos = 0;
    std::size_t alterados = 0;
    std::size_t iguais = 0;
};

// What is known of each file.
struct ArquivoComparado {
    std::string nome;       // as the caller named it
    std::string descricao;  // "EFD ICMS/IPI, leiaute 017"
    std::size_t linhas = 0; // lines of the data (up to the 9999 line)
};

class ObservadorComparacao {
public:
    virtual ~ObservadorComparacao() = default;
    // About every 30 ms: `feitos` of `total` units of work done. False stops the comparison.
    virtual bool Pulso(std::uint64_t feitos, std::uint64_t total) {
        (void)feitos;
        (void)total;
        return true;
    }
};

class ResultadoComparacao {
public:
    ResultadoComparacao();
    ~ResultadoComparacao();
    ResultadoComparacao(ResultadoComparacao&&) noexcept;
    ResultadoComparacao& operator=(ResultadoComparacao&&) noexcept;

    const ArquivoComparado& Antes() const;
    const ArquivoComparado& Depois() const;
    // The records that differ, in the order of the files: removed and changed ones where ANTES
    // has them, added ones after the record that precedes them in DEPOIS.
    const std::vector<Diferenca>& Diferencas() const;
    // Per record code, in order of first appearance (ANTES, then codes new in DEPOIS).
    const std::vector<ResumoRegistro>& Resumo() const;
    const std::vector<TotalComparado>& Totais() const;
    // What the user is told: files of different types or versions, other line ends, a
    // signature, a file that is not SPED.
    const std::vector<std::string>& Avisos() const;
    // No record differs.
    bool Iguais() const;
    bool Interrompida() const;

    // --- One record (index into ANTES when `depois` is false) ------------------------------
    std::string_view Codigo(bool depois, std::uint32_t registro) const;
    std::size_t Linha(bool depois, std::uint32_t registro) const;
    std::string_view TextoLinha(bool depois, std::uint32_t registro) const;
    // What tells the record from its siblings: "CHV_NFE=3523…", "NUM_ITEM=2", or its
    // position "posição 1".
    std::string Chave(bool depois, std::uint32_t registro) const;
    // The record it hangs under (kSemRegistro at the top).
    std::uint32_t Pai(bool depois, std::uint32_t registro) const;
    // Its match in the other file (kSemRegistro when none).
    std::uint32_t Par(bool depois, std::uint32_t registro) const;

    // The fields of a difference: both lines side by side for a changed record, one side for
    // an added or removed one.
    std::vector<CampoComparado> Campos(const Diferenca& diferenca) const;
    // Only the fields that changed.
    std::vector<CampoComparado> CamposAlterados(const Diferenca& diferenca) const;

    // The record, line and code of a difference as the user sees it: the line in ANTES, or in
    // DEPOIS for an added record.
    std::string_view Codigo(const Diferenca& d) const;

    struct Dados;

private:
    friend ResultadoComparacao Compara(std::shared_ptr<const ArquivoDados>,
                                       std::shared_ptr<const ArquivoDados>, ObservadorComparacao&);
    std::unique_ptr<Dados> dados_;
};

// Compares the bytes of two files (ArquivoDados::Nome names them). A stop by the observer
// leaves a result that says so, with no differences.
ResultadoComparacao Compara(std::shared_ptr<const ArquivoDados> antes,
                            std::shared_ptr<const ArquivoDados> depois,
                            ObservadorComparacao& observador);

// Reads and compares two files. Throws ErroArquivo with the reason when one cannot be read.
ResultadoComparacao ComparaArquivos(const std::string& antes, const std::string& depois,
                                    ObservadorComparacao& observador);

// "3 registros alterados, 1 incluído, 2 removidos"; "nenhuma diferença".
std::string ResumoComparacao(const ResultadoComparacao& resultado);

} // namespace tabulon
