// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a data file into the record tabs: one tab per record code (or the lines of one record,
// or the whole file in one tab), with progress, stop and restart.
//
// The loop runs on the caller's thread. Every ~30 ms it hands the observer the progress text so
// that the window repaints and processes pending events; the flags that those events may set
// (PARAR, REINICIAR) are looked at on every line.
#pragma once

#include "base/arquivo_dados.h"
#include "registros/abas.h"
#include "registros/estado.h"

#include <memory>
#include <optional>
#include <string>

namespace tabulon {

// The settings of one load, fixed when it starts.
struct ConfiguracaoCarga {
    std::string arquivo; // the data file, as the open dialog gave it
    char delimitador = '\0';
    int colunaRegistros = 0; // item index of "Contém os Registros": 0 = none, k = "Coluna k"
    int inicioCampos = 0;    // INICIO_CAMPOS
    std::string filtro;      // "Exibe Registros", trimmed
    bool comLayout = false;  // a layout is chosen in "Layout:"
    // The layout chosen is SPED Fiscal: a SPED file of a type whose layouts the program carries
    // (EFD ICMS/IPI, EFD Contribuições, ECD) gets the fields of its own type and layout version,
    // another kind of SPED file numbered columns.
    bool leiauteSpedFiscal = false;
};

class ObservadorCarga {
public:
    virtual ~ObservadorCarga() = default;
    // About every 30 ms, and once at the end: show `status`, bring the record tabs on screen up
    // to date and process pending events.
    virtual void Pulso(const std::string& status) { (void)status; }
    // Asks "Interromper a leitura do arquivo?"; true for Yes.
    virtual bool ConfirmaInterrupcao() { return true; }
    // True when the program is ending: the load stops at once, asking nothing.
    virtual bool Encerrando() { return false; }
};

enum class FimCarga {
    Concluida,     // end of the file or a blank line
    Interrompida,  // stopped by the user
    Reiniciar,     // stopped by the user, who asked for a new load
    Limite,        // a line beyond the limits of the record tabs
    NaoEncontrado, // the record filter occurs in no line
    Encerrada,     // the program is ending
};

struct ResultadoCarga {
    FimCarga fim = FimCarga::Concluida;
    std::optional<std::string> status; // what the status bar shows at the end, if it changes
    std::string mensagem;              // the information text for Limite and NaoEncontrado
    std::size_t linhas = 0;            // lines in the file (its data, for a SPED file)
    // For a SPED file: the layout version used or the kind of file, and the bytes after the
    // 9999 line (signature, blank lines), as the status bar tells them; empty when none.
    std::string avisoSped;
    std::size_t bytesAposDados = 0; // bytes after the 9999 line, not loaded
};

// Step 3 of every load: empties the record tabs (the first stays visible) and lets go of the
// previous file.
void ReiniciaVisao(AbasRegistro& abas, EstadoPrograma& estado);

// The load after the reset and the delimiter check: reads the data file whole and shows it as
// `config` says. With the delimiter "|", a file whose first line is a 0000 line is a SPED file:
// its data end at the 9999 line, and what follows it is neither loaded nor counted; a record that
// spans several lines (an ECD's J800/J801) is one line of its tab, its text kept whole. Sets and
// clears EM_EXECUCAO; consumes PARAR and REINICIAR. Throws ErroArquivo when the file cannot be read
// (nothing is loaded then).
ResultadoCarga CarregaRegistros(AbasRegistro& abas, EstadoPrograma& estado,
                                const ConfiguracaoCarga& config, ObservadorCarga& observador);

} // namespace tabulon
