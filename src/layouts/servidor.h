// SPDX-License-Identifier: GPL-3.0-or-later
// The publisher's web server: where layout files, the published version and the product page
// are. Its address is, in this order of precedence: the environment variable TABULON_SERVIDOR,
// the address the user saved ("Configurações…" in the window; the file "servidor.txt" of the
// user's data folder), the address the program was built with. The command-line tool's
// "--servidor" comes before all of them, for one run.
#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// The file of the user's data folder that holds the saved address.
inline constexpr std::string_view ARQUIVO_SERVIDOR = "servidor.txt";

// The address the program was built with, without a final "/".
std::string EnderecoPadrao();

// Why `endereco` cannot be the publisher's address ("o endereço deve começar com http:// ou
// https://", …); empty when it can. Blanks around it and final "/" are allowed.
std::string ProblemaNoEndereco(std::string_view endereco);

// `endereco` without the blanks around it and without final "/".
std::string NormalizaEndereco(std::string_view endereco);

// The address saved in `pastaDados` (ending with its separator); empty when none is saved or
// the file does not hold a valid address.
std::string EnderecoGravado(const std::string& pastaDados);

// Saves `endereco` as the user's address in `pastaDados` (created when missing); an empty
// address, or the default, removes the saved one. Throws Erro when the address is not valid,
// ErroArquivo when the folder or the file cannot be written.
void GravaEnderecoServidor(const std::string& pastaDados, const std::string& endereco);

enum class OrigemEndereco {
    Ambiente, // TABULON_SERVIDOR
    Usuario,  // saved by the user
    Padrao,   // built in
};

struct EnderecoEscolhido {
    std::string endereco; // "http://" + host, without a final "/"
    OrigemEndereco origem = OrigemEndereco::Padrao;
};

// The address in use for the user's data folder `pastaDados`, and where it comes from.
EnderecoEscolhido EscolheEndereco(const std::string& pastaDados);

// The address in use, for the user's data folder of the program.
std::string EnderecoServidor();

} // namespace tabulon
