// SPDX-License-Identifier: GPL-3.0-or-later
// Errors that reach the user: every one carries a clear Portuguese text (UTF-8).
#pragma once

#include <stdexcept>
#include <string>

namespace tabulon {

class Erro : public std::runtime_error {
public:
    explicit Erro(const std::string& mensagem) : std::runtime_error(mensagem) {}
};

// A file could not be read or written.
class ErroArquivo : public Erro {
public:
    using Erro::Erro;
};

// A list or grid was asked for an index it does not have.
class ErroIndice : public Erro {
public:
    using Erro::Erro;
};

// Text that should hold a number does not.
class ErroConversao : public Erro {
public:
    using Erro::Erro;
};

} // namespace tabulon
