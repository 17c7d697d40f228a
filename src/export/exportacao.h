// SPDX-License-Identifier: GPL-3.0-or-later
// What every export format shares: the record tabs to export and their data rows, the
// destination folder, the file names, progress and stop, and the error that tells which files
// were completed before a failure or a stop.
#pragma once

#include "base/erros.h"
#include "registros/grade.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A table to export: a record tab, or any grid whose row 0 holds the headings, column 0 each
// row's number and the columns from 1 its cells (a plain table of a view). `aba`: the tab's index
// in the load (ParentescoExportacao::abas), for the parent links; -1 for none.
struct AbaParaExportar {
    const StringGrid* grade;
    std::string legenda;
    int aba = -1;
};

struct ResultadoExportacao {
    std::vector<std::string> arquivos; // names written, in order
    std::string caminhoUnico;          // the single file's full path, when one file was asked
};

class ObservadorExportacao {
public:
    virtual ~ObservadorExportacao() = default;
    // Now and then during an export: `feitas` of `total` data rows are written. Returning false
    // stops the export.
    virtual bool Progresso(std::size_t feitas, std::size_t total) {
        (void)feitas;
        (void)total;
        return true;
    }
};

// An export that failed or was stopped. The files completed before it stay, whole; the file
// being written is not left behind. what() is the reason followed by those files, one a line.
class ErroExportacao : public ErroArquivo {
public:
    ErroExportacao(const std::string& motivo, std::vector<std::string> arquivos,
                   bool interrompida = false);
    std::string motivo;                // the reason alone
    std::vector<std::string> arquivos; // names completed before the failure, in order
    bool interrompida;                 // stopped by the user
};

// The record code of a tab caption: what stands before the first " ["; empty without one.
std::string CodigoParaExportacao(std::string_view legenda);

// "orvane_export_registro_" + code + extension; characters a file name cannot hold become "_".
std::string NomeExportacaoRegistro(std::string_view codigo, std::string_view extensao = ".csv");
// "orvane_export_registros_" + YYYYMMDD_HHMM + extension
std::string NomeExportacaoUnica(const std::tm& quando, std::string_view extensao = ".csv");

// Creates the folder (and the folders above it) when missing. Throws ErroArquivo with the real
// reason when it cannot be created or is not a folder.
void PreparaPastaExportacao(const std::string& pasta);

// One data row of a record tab as the export reads it. The views are valid during the call.
struct LinhaExportada {
    int row = 0;
    std::string_view numero;               // column 0 as the grid shows it
    std::uint32_t numeroArquivo = 0;       // the line's number in the file; 0 when not known
    std::vector<std::string_view>* campos; // columns 1.. ; none past the row's last cell
    bool utf8 = true;                      // the window shows the line as UTF-8 (else 1252)
};

// Calls `visita` for every data row of the grid, from row 1 up to the first row whose column 1
// is blank. `visita` returns false to stop.
void PercorreLinhasDeDados(const StringGrid& grade,
                           const std::function<bool(const LinhaExportada&)>& visita);

// How many data rows the grid has (see PercorreLinhasDeDados).
std::size_t ContaLinhasDeDados(const StringGrid& grade);
std::size_t ContaLinhasDeDados(const std::vector<AbaParaExportar>& abas);

// The refusal of an export with no data rows, as its message.
extern const char* const kSemLinhasParaExportar;
// The reason of an export the user stopped.
extern const char* const kExportacaoInterrompida;
// The refusal of a database export by a build made without SQLite.
extern const char* const kSqliteIndisponivel;
// Whether this build writes SQLite databases (a Windows build made without SQLite does not).
bool SqliteDisponivel();

// The final message of an export (`pasta` as the user chose it).
std::string MensagemFimExportacao(const ResultadoExportacao& r, const std::string& pasta,
                                  bool unicoArquivo);

// Calls the observer about every 4096 rows; throws the stop when it says so.
class ContadorProgresso {
public:
    ContadorProgresso(ObservadorExportacao& observador, std::size_t total,
                      const std::vector<std::string>& feitos)
        : observador_(observador), total_(total), feitos_(feitos) {}
    void Linha() {
        if ((++feitas_ & 4095u) == 0) {
            Pergunta();
        }
    }
    void Pergunta();
    // The same question without the throw, for a library's callback: false to stop.
    bool Continua();
    // Rows written so far.
    std::size_t Feitas() const { return feitas_; }

private:
    ObservadorExportacao& observador_;
    std::size_t total_;
    std::size_t feitas_ = 0;
    const std::vector<std::string>& feitos_;
};

} // namespace tabulon
