// SPDX-License-Identifier: GPL-3.0-or-later
// Running the rule list over a data file: an adjusted copy "acertado_" + name is written next to
// it (or under another name), and only once it is complete. The data file itself is never
// written. Lines no rule changes keep their bytes and their own line ends; a changed line ends
// in CR LF; when no line changes, the copy is the file byte for byte.
#pragma once

#include "base/erros.h"
#include "runner/motor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabulon {

// How the second pass writes the copy: chosen by the file (the default), or one way for tests.
enum class SegundaPassada { Automatica, CopiaTrechos, RelendoBlocos };

struct ConfiguracaoLote {
    char delimitador = '|';
    // Element of a line that holds its record code; -1: none, every record code is empty.
    int colunaRegistro = -1;
    SegundaPassada segunda = SegundaPassada::Automatica;
    // The copy's name; empty for NomeAcertado of the file. Never the file itself.
    std::string saida = {};
};

// The record column of the main window's settings: "Contém os Registros" item index
// (0 = "Nenhum") and "Ignora coluna 1".
int ColunaRegistro(int indiceColuna, bool ignoraColuna1);

// A file the run could not adjust; the text names the file, the line when there is one, and
// the reason.
class ErroLote : public Erro {
public:
    using Erro::Erro;
};

struct ProgressoLote {
    std::size_t linha = 0; // last line written
    std::size_t total = 0; // lines of the file
    std::size_t acertos = 0;
    double decorrido = 0; // seconds
    double estimado = 0;  // seconds
};

class ObservadorLote {
public:
    virtual ~ObservadorLote() = default;
    // About every 30 ms and once at the end of the file.
    virtual void Progresso(const ProgressoLote& progresso) { (void)progresso; }
    // Between the two passes over the file (tests change the file here).
    virtual void PrimeiraPassadaConcluida(const std::string& caminho) { (void)caminho; }
};

struct ResultadoLote {
    std::string saida;         // the adjusted copy
    std::size_t linhas = 0;    // lines of the data
    std::size_t acertos = 0;   // lines some rule held for
    std::size_t alteradas = 0; // lines whose bytes changed
    // A SPED file's bytes after its 9999 line (digital signature, blank lines, Ctrl-Z), and
    // whether the copy keeps them: only when no line changed.
    std::uint64_t bytesApos9999 = 0;
    bool trailerMantido = false;
    bool assinatura = false; // the trailer holds more than blank lines and Ctrl-Z
    // Records whose line total an action asked for but the file does not have (0 was written),
    // in the order they were met: on a SPED file, 9900 lines that the list should not have.
    std::vector<std::string> registrosAusentes;
};

// The rules of the rule list, read once. Throws ErroLote for one whose conditions cannot be read.
std::vector<RegraCompilada> CompilaRegras(const ListaTextos& regras);

// "acertado_" + the file's name, in the file's folder.
std::string NomeAcertado(const std::string& caminho);

// What the summary says of a SPED file's trailer; empty when it has none.
std::string TextoTrailer(const ResultadoLote& resultado);
// What the summary says of records whose line total was asked for but that the file does not
// have; empty when there are none.
std::string TextoRegistrosAusentes(const ResultadoLote& resultado);
// Every note of the summary of one file, in order: the trailer's, the absent records'.
std::vector<std::string> NotasLote(const ResultadoLote& resultado);

// Adjusts one file. A file of Latin-1 (any data line that is not UTF-8) is compared and
// written with the rule values in Windows-1252. A SPED file ("|0000|" first, "|" delimiter)
// ends at its 9999 line: its trailer goes into the copy only when no line changed. Throws ErroLote
// (or ErroArquivo) and leaves no adjusted copy when the file cannot be read, a line lacks the
// record column, the file has more than 1001 record codes, the copy would replace the file
// itself, the file changes during the run, or the copy cannot be written.
ResultadoLote ProcessaArquivo(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                              const ConfiguracaoLote& config, ObservadorLote& observador);

} // namespace tabulon
