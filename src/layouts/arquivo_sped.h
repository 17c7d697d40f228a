// SPDX-License-Identifier: GPL-3.0-or-later
// What a SPED file is, read from its own bytes: its kind and layout version (from the 0000 line)
// and where its data end (at the 9999 line; a signed return carries its digital signature after
// it, and some programs leave blank lines or a Ctrl-Z there).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

enum class TipoSped {
    NaoSped,       // the first line is not a 0000 line
    Fiscal,        // EFD ICMS/IPI
    Contribuicoes, // EFD Contribuições
    Ecd,           // ECD (bookkeeping)
    Outro,         // another SPED file (ECF, ...): letters such as "LECF" in field 2
    Desconhecido,  // a 0000 line that tells none of these
};

struct IdentificacaoSped {
    TipoSped tipo = TipoSped::NaoSped;
    int codVer = 0;                // COD_VER as the file writes it; 0 when it is not a number
    int versao = 0;                // Fiscal: the layout version to use (a COD_VER of the table)
    bool versaoAproximada = false; // Fiscal: COD_VER is not in the table, `versao` is the nearest
};

// Identifies a file from its first line (with or without its line end): a SPED file starts
// with "|0000|". EFD ICMS/IPI has the start date of the period (8 digits) in field 4 of 0000,
// EFD Contribuições in field 6 (both have a numeric COD_VER in field 2); ECD has "LECD" in
// field 2; upper-case letters starting with "L" there name another SPED file.
IdentificacaoSped IdentificaSped(std::string_view primeiraLinha);
// The same from a file's bytes (only its first line is read).
IdentificacaoSped IdentificaArquivoSped(std::string_view arquivo);

// "EFD ICMS/IPI", "EFD Contribuições", "ECD", "SPED de outro tipo"; empty for NaoSped and
// Desconhecido.
std::string_view NomeDoTipoSped(TipoSped tipo);

// Where the data of a SPED file end: the offset just after the line end of its last line that
// starts with "|9999|". What follows is the file's trailer (signature, blank lines, 0x1A). For
// a file that does not start with "|0000|", or has no 9999 line, the whole file is data: the
// result is arquivo.size().
std::size_t FimDosDadosSped(std::string_view arquivo);

// The note that tells the user about a trailer: a digital signature (any byte other than blanks,
// line ends and 0x1A) or trailing bytes, with their number. Empty for an empty trailer.
std::string TextoTrailerSped(std::string_view trailer);

} // namespace tabulon
