// SPDX-License-Identifier: GPL-3.0-or-later
// What the writers of the export formats see: a record as it is exported (its columns as the
// layout has them, the parent fields joined), a data row with its parent's line and fields, and
// the interface a format's writer implements; the values as the standard CSV and the database
// hold them.
#pragma once

#include "export/colunas.h"
#include "export/exportador.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A record as it is exported.
struct RegistroParaEscrita {
    std::string codigo;      // the record code ("" when the caption has none)
    const StringGrid* grade; // its tab
    std::size_t linhas = 0;  // data rows
    std::size_t campos = 0;  // cells the widest row fills (grid columns 1..campos)
    // Columns 1.. as the layout describes them, as many as the layout has or the rows fill
    // (the most of the two); a name is empty where the layout has none.
    std::vector<ColunaPlanilha> colunas;
    // The ancestors' fields joined to each row, named "C100_NUM_DOC".
    std::vector<ColunaPlanilha> colunasPai;
    std::string codigoPai;    // the parent record in the hierarchy; empty for none
    bool comLinhaPai = false; // rows know their parent's line
};

// A data row as it is exported.
struct LinhaParaEscrita {
    const LinhaExportada* linha = nullptr;
    std::uint32_t linhaPai = 0; // the parent's line number; 0 for none
    // One value per column of colunasPai (empty where the row has no such ancestor).
    const std::vector<std::string_view>* camposPai = nullptr;
    bool utf8Pai = true; // the ancestors' lines are UTF-8 (else Windows-1252)
    // Changes whenever the parent values do (the rows below one parent share it; never 0).
    std::uint64_t versaoPai = 0;
};

// Tells whether a row's parent values are the very ones of the row before, so that a writer
// renders them once for all the rows below one parent.
class ValoresDoPaiRepetidos {
public:
    void Reinicia() { anterior_ = 0; }
    bool Repetidos(const LinhaParaEscrita& linha) {
        const bool iguais = anterior_ != 0 && linha.versaoPai == anterior_;
        anterior_ = linha.versaoPai;
        return iguais;
    }

private:
    std::uint64_t anterior_ = 0;
};

// The writer of a format. The loop calls, for each output file: AbreArquivo; for each of its
// records AbreRegistro, EscreveLinha per row, FechaRegistro; then ConcluiArquivo. A failure throws
// ErroArquivo; a writer destroyed before ConcluiArquivo leaves no file behind.
class EscritorExportacao {
public:
    virtual ~EscritorExportacao() = default;
    virtual std::string_view Extensao() const = 0;
    // Every record into one file, whatever was chosen (a database).
    virtual bool SempreUmArquivo() const { return false; }
    // The writer sees every row of a file's records once (MedeLinha) before it opens the file:
    // a workbook sizes its columns and sheets so.
    virtual bool MedeAntes() const { return false; }
    virtual void MedeLinha(const RegistroParaEscrita& registro, const LinhaParaEscrita& linha) {
        (void)registro;
        (void)linha;
    }
    // `caminho`: the file's first-choice name. `progresso`: for pauses between rows.
    virtual void AbreArquivo(const std::string& caminho,
                             const std::vector<const RegistroParaEscrita*>& registros,
                             ContadorProgresso& progresso) = 0;
    virtual void AbreRegistro(const RegistroParaEscrita& registro) = 0;
    virtual void EscreveLinha(const LinhaParaEscrita& linha) = 0;
    virtual void FechaRegistro() = 0;
    // Completes the file; returns the full path it took.
    virtual std::string ConcluiArquivo() = 0;
};

// The writers, one per format (their files: csv.cpp, csv_padrao.cpp, xlsx.cpp, sqlite.cpp).
std::unique_ptr<EscritorExportacao> EscritorCsv(const OpcoesExportacao& opcoes);
std::unique_ptr<EscritorExportacao> EscritorCsvPadrao(const OpcoesExportacao& opcoes);
std::unique_ptr<EscritorExportacao> EscritorXlsx(const OpcoesExportacao& opcoes);
std::unique_ptr<EscritorExportacao> EscritorSqlite(const OpcoesExportacao& opcoes);

// The names of a record's columns in the standard CSV and the database: `proprias` (the
// writer's own columns, "linha" first), the parent fields, then the record's columns (the
// layout's name, or "campo_" + its number). A name already used, without regard to ASCII case
// (as SQLite and data tools compare them), gets "_2", "_3"…: the guide names two fields of C170
// ALIQ_PIS.
std::vector<std::string> NomesDeDados(const RegistroParaEscrita& registro,
                                      const std::vector<std::string>& proprias);

// A field value as the standard CSV and the database hold it.
struct ValorDeDados {
    enum class Tipo { Nulo, Texto, Inteiro, Real } tipo = Tipo::Nulo;
    std::string_view texto; // Texto: the text; numbers: the field as written (decimal comma)
    std::int64_t inteiro = 0;
    double real = 0;
};
// Empty -> Nulo; a number column's value that is a number -> Inteiro (a count column's value
// without a comma) or Real; a date column's valid DDMMAAAA -> Texto "AAAA-MM-DD"; anything else
// -> Texto as written, in UTF-8 (`utf8` false: converted from Windows-1252). `buffer` holds
// converted text; the views are valid while it lives unchanged.
ValorDeDados ValorDoCampo(std::string_view campo, const ColunaPlanilha& coluna, bool utf8,
                          std::string& buffer);

} // namespace tabulon
