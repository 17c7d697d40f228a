// SPDX-License-Identifier: GPL-3.0-or-later
// What a SPED file is, read from its own bytes: its kind and layout version (from the 0000 line,
// and for an ECD from its I010 line), where its data end (at the 9999 line; a signed return
// carries its digital signature after it, and some programs leave blank lines or a Ctrl-Z there),
// and where each of its records ends (one line, or several for the ECD's J800/J801).
#pragma once

#include "base/arquivo_dados.h"
#include "layouts/leiautes_sped.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulon {

struct IdentificacaoSped {
    TipoSped tipo = TipoSped::NaoSped;
    // The layout version as the file states it: COD_VER of 0000 (EFD ICMS/IPI, EFD
    // Contribuições), the leiaute of I010 COD_VER_LC for an ECD (8 for "8.00"), or for an ECD
    // without I010 the leiaute of the year it covers; 0 when it is not a number.
    int codVer = 0;
    int versao = 0;                // the layout version to use (a version of the type's table)
    bool versaoAproximada = false; // codVer is not in the table, `versao` is the nearest
    bool versaoPeloAno = false;    // ECD without an I010 line: codVer comes from DT_FIN's year
    bool moedaFuncional = false;   // ECD: 0000 IDENT_MF is "S" (the I-records' additional fields)
};

// Identifies a file from its first line (with or without its line end): a SPED file starts
// with "|0000|". EFD ICMS/IPI has the start date of the period (8 digits) in field 4 of 0000,
// EFD Contribuições in field 6 (both have a numeric COD_VER in field 2); ECD has "LECD" in
// field 2 (its version then comes from the year of DT_FIN, field 4); upper-case letters starting
// with "L" there name another SPED file.
IdentificacaoSped IdentificaSped(std::string_view primeiraLinha);
// The same from a file's bytes: the first line, and for an ECD the COD_VER_LC of its first I010
// line, which overrides the year.
IdentificacaoSped IdentificaArquivoSped(std::string_view arquivo);

// What the status bar says of the layout version that names the fields: "Leiaute 017." (EFD
// ICMS/IPI), "EFD Contribuições, leiaute 006.", "ECD, leiaute 9.00.", with the version used when
// the file's own is not in the table. Empty for a type without layouts.
std::string NotaLeiauteSped(const IdentificacaoSped& id);

// "EFD ICMS/IPI", "EFD Contribuições", "ECD", "SPED de outro tipo"; empty for NaoSped and
// Desconhecido.
std::string_view NomeDoTipoSped(TipoSped tipo);

// Where the data of a SPED file end: the offset just after the line end of its last line that
// starts with "|9999|". What follows is the file's trailer (signature, blank lines, 0x1A). For
// a file that does not start with "|0000|", or has no 9999 line, the whole file is data: the
// result is arquivo.size().
std::size_t FimDosDadosSped(std::string_view arquivo);

// Whether the records of a file type may span several physical lines: the ECD's J800 and J801
// carry a whole RTF document, line breaks included, and end at the line that closes it with
// "|J800FIM|" ("|J801FIM|").
bool RegistrosEmVariasLinhas(TipoSped tipo);

// Walks the records of a SPED file as LeitorLinhas walks lines, and is where every reader
// learns where a record ends. A record is one line; where records may span lines, a J800/J801
// line that does not close its document goes on up to and including the line that does. A
// document that is not closed before a line that starts another record ("|" + four letters or
// digits + "|") or before the end of the bytes leaves the record its first line alone. The
// record's text keeps its inner line ends byte for byte.
class LeitorRegistrosSped {
public:
    // `variasLinhas`: RegistrosEmVariasLinhas of the file's type. `completo`: false when more
    // bytes may follow `bytes` (a block of a file read in blocks); a record whose closing line
    // may lie beyond them is then not given, and Pendente() says where it starts.
    LeitorRegistrosSped(std::string_view bytes, bool variasLinhas, std::size_t inicio = 0,
                        bool completo = true) noexcept;
    // Gives the next record (without the line end of its last line) and its offset; false at
    // the end, or at a pending record.
    bool Proxima(std::string_view& registro, std::size_t& inicio) noexcept;
    // Offset of the next record.
    std::size_t Posicao() const noexcept { return leitor_.Posicao(); }
    // Physical lines of the record last given.
    std::size_t Linhas() const noexcept { return linhas_; }
    // Where the record that may go on past the bytes starts; npos when there is none.
    std::size_t Pendente() const noexcept { return pendente_; }

private:
    std::string_view bytes_;
    LeitorLinhas leitor_;
    bool variasLinhas_;
    bool completo_;
    std::size_t linhas_ = 0;
    std::size_t pendente_ = std::string_view::npos;
};

// Number of records by the rule of LeitorRegistrosSped.
std::size_t ContaRegistrosSped(std::string_view bytes, bool variasLinhas) noexcept;

// The note that tells the user about a trailer: a digital signature (any byte other than blanks,
// line ends and 0x1A) or trailing bytes, with their number. Empty for an empty trailer.
std::string TextoTrailerSped(std::string_view trailer);

} // namespace tabulon
