// SPDX-License-Identifier: GPL-3.0-or-later
// The SPED check and the repair of the totals on the main window: "Verificar arquivo" (menu
// and button) checks the loaded file and shows the "Problemas" list, whose lines open in their
// record tab; "Corrigir totais do SPED ..." writes the adjusted copy of the files the user picks.
#pragma once

#include <cstddef>
#include <string>

namespace tabulon {

class TformPrincipal;
class TformProblemas;

// Adds the menu items and buttons to the main window and connects them.
void InstalaVerificacao(TformPrincipal& janela);

// Checks the loaded data file and shows the list (made on first use, then reused).
void VerificaArquivoCarregado(TformPrincipal& janela);

// Brings the record tab that holds line `linha` of the loaded file to the front and selects the
// cell of field `campo` (the record code's cell when 0). False when no tab holds the line.
bool MostraLinhaDoArquivo(TformPrincipal& janela, std::size_t linha, const std::string& registro,
                          int campo);

// Asks for one or more files and writes the copy with corrected totals of each.
void CorrigeTotaisDeArquivos(TformPrincipal& janela);

// The list window, when a check has made it.
TformProblemas* JanelaProblemas(TformPrincipal& janela);

} // namespace tabulon
