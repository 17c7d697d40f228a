// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED check, its apuração and the repair of the totals on the main window: "Verificar
// arquivo" (menu and button) checks the loaded file and shows the "Problemas" list, whose lines
// open in their record tab; "Apuração do ICMS ..." shows the C190 totals and E110 declared beside
// recomputed; "Corrigir totais do SPED ..." writes the adjusted copy of the files the user picks.
// A check shows its progress from its first fraction of a second (reading the file, then its
// lines) and ESC asks "Interromper a verificação?"; the window answers throughout.
#pragma once

#include <cstddef>
#include <string>

namespace tabulon {

class TformPrincipal;
class TformProblemas;
class TformApuracao;

// Adds the menu items and buttons to the main window and connects them.
void InstalaVerificacao(TformPrincipal& janela);

// Checks the loaded data file and shows the list (made on first use, then reused).
void VerificaArquivoCarregado(TformPrincipal& janela);

// Recomputes the apuração of the loaded file and shows it (made on first use, then reused).
void MostraApuracaoDoArquivo(TformPrincipal& janela);

// Brings the record tab that holds line `linha` of the loaded file to the front and selects the
// cell of field `campo` (the record code's cell when 0). False when no tab holds the line.
bool MostraLinhaDoArquivo(TformPrincipal& janela, std::size_t linha, const std::string& registro,
                          int campo);

// Asks for one or more files and writes the copy with corrected totals of each.
void CorrigeTotaisDeArquivos(TformPrincipal& janela);

// The list window, when a check has made it.
TformProblemas* JanelaProblemas(TformPrincipal& janela);
// The apuração window, when it has been shown.
TformApuracao* JanelaApuracao(TformPrincipal& janela);

} // namespace tabulon
