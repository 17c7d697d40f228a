// SPDX-License-Identifier: GPL-3.0-or-later
// One problem found in a SPED file: where it is (line, record, field) and what is wrong, in a
// short Portuguese sentence with the value found and the value expected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tabulon {

enum class TipoProblema : std::uint8_t {
    Estrutura, // order of the lines, blocks, records and their parents
    Campo,     // number of fields, numbers, dates, sizes
    Totais,    // 9900, X990, 9990 and 9999
    Conteudo,  // the guide's rules on the contents: sums, codes, check digits, dates, values
};

// "Estrutura", "Campo", "Totais", "Conteúdo".
std::string_view NomeTipo(TipoProblema tipo);

// How much a problem weighs: an error makes the return be refused; a warning (the guide's
// "advertência") is shown but does not stop it.
enum class Gravidade : std::uint8_t {
    Erro,
    Aviso,
};

// "erro", "aviso".
std::string_view NomeGravidade(Gravidade gravidade);

struct Problema {
    std::size_t linha = 0; // line of the file, from 1
    std::string registro;  // record code of that line (may be empty on a malformed line)
    int campo = 0;         // field number (1 = REG); 0 when no single field is at fault
    std::string nomeCampo; // the field's name in the file's layout, when known
    TipoProblema tipo = TipoProblema::Estrutura;
    Gravidade gravidade = Gravidade::Erro;
    std::string regra; // the id of the rule that found it; empty for the checks of form
    std::string mensagem;
};

// The field as the lists show it: "[3] QTD_REG_BLC", "[5]" without a name, "" without a field.
std::string DescreveCampo(const Problema& problema);

// The record and field a text line names before its message: "C100 VL_ICMS", "9900
// QTD_REG_BLC", "C100 [5]" without a field name, "C100" without a field.
std::string RegistroECampo(const Problema& problema);

// Bytes of a data file as they may stand in a message: valid UTF-8 (read as Windows-1252 when
// they are not UTF-8), control characters written as "\x1B", and no more than `limite`
// characters, the text cut with "…" (0: no limit). Only the bytes that can show are read, so a
// 2 GiB field costs no more than a short one.
std::string TextoDoArquivo(std::string_view bytes, std::size_t limite = 60);

// A value quoted in a message: "\"abc\"", cut at about 60 characters.
std::string CitaValor(std::string_view bytes);

// Makes a message fit for any output: valid UTF-8 (a byte that is not is read as
// Windows-1252), control characters escaped. Messages are built from short texts; this is the
// last guard for a value that reached one unquoted.
void GaranteTextoSeguro(std::string& mensagem);

} // namespace tabulon
