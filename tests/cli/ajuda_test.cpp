// SPDX-License-Identifier: GPL-3.0-or-later
// The command line as users expect it: help for the tool and each command, one-line reasons for
// wrong arguments, and no exception escaping a command.
#include "cli/cli.h"
#include "cli/comando.h"
#include "cli/roda_cli.h"

#include <gtest/gtest.h>
#include <new>
#include <sstream>
#include <stdexcept>

namespace tabulon::cli {
namespace {

using teste::Resultado;
using teste::Roda;

// What a failing command throws, chosen by its argument.
ExecucaoComando MontaFalha(CLI::App& comando) {
    // The option is bound to *tipo when the command is set up, but the lambda only reads it after
    // parsing. The shared_ptr keeps the string alive for as long as the returned executor lives.
    auto tipo = std::make_shared<std::string>();
    comando.add_option("TIPO", *tipo, "o que lançar");
    return [tipo](Terminal&) -> int {
        if (*tipo == "memoria") {
            throw std::bad_alloc();
        }
        if (*tipo == "erro") {
            throw Erro("O arquivo \"x\" falhou.");
        }
        if (*tipo == "padrao") {
            throw std::length_error("basic_string::_M_create");
        }
        // A value that is not an exception class at all, so only a catch-all handler can turn it
        // into a message.
        throw 42;
    };
}
// Registering at namespace scope makes "falha-de-teste" a command that Roda can run in the test
// below.
const RegistroComando falha("falha-de-teste", "lança exceções para os testes", MontaFalha);

// English words CLI11 would print if a text escaped translation.
void SemIngles(const std::string& texto) {
    for (const char* palavra : {"Usage", "Options", "OPTIONS", "REQUIRED", "Positionals",
                                "SUBCOMMAND", "required", "Expected", "expected", "TEXT "}) {
        EXPECT_EQ(texto.find(palavra), std::string::npos) << palavra << " em:\n" << texto;
    }
}

TEST(CliAjuda, ListaTodosOsComandosEAAjudaDeCada) {
    const Resultado geral = Roda({"--help"});
    EXPECT_EQ(geral.codigo, kSucesso);
    EXPECT_EQ(geral.erros, "");
    SemIngles(geral.saida);
    EXPECT_NE(geral.saida.find("Uso: tabulon-cli"), std::string::npos);
    const auto comandos = ComandosRegistrados();
    // These four commands must be registered, whatever else is there.
    for (const char* esperado : {"ajustar", "exportar", "layout", "traduzir"}) {
        EXPECT_TRUE(std::any_of(comandos.begin(), comandos.end(), [&](const auto& c) {
            return c.nome == esperado;
        })) << esperado;
    }
    for (const auto& c : comandos) {
        // The two leading spaces and the trailing space match the name as an entry in the command
        // list, not as part of some other word.
        EXPECT_NE(geral.saida.find("  " + c.nome + " "), std::string::npos) << c.nome;
        EXPECT_NE(geral.saida.find(c.descricao), std::string::npos) << c.nome;

        // Both the long and the short help flag must print that command's own usage line and exit
        // with kSucesso.
        for (const char* ajuda : {"--help", "-h"}) {
            const Resultado r = Roda({c.nome, ajuda});
            EXPECT_EQ(r.codigo, kSucesso) << c.nome;
            EXPECT_EQ(r.erros, "");
            EXPECT_NE(r.saida.find("Uso: tabulon-cli " + c.nome), std::string::npos) << r.saida;
            SemIngles(r.saida);
        }
    }
    // The man page is made of --help-all: every option of every command, with its meaning.
    const Resultado tudo = Roda({"--help-all"});
    EXPECT_EQ(tudo.codigo, kSucesso);
    SemIngles(tudo.saida);
    // Each option appears with its placeholder, as --help-all must print it. "--sped " and
    // "--unico " keep a trailing space because they take no value.
    for (const char* opcao :
         {"-r,--regras REGRAS.aud", "-d,--delimitador CARACTERE", "-c,--coluna N",
          "-i,--ignora-coluna1", "--sped ", "-o,--pasta PASTA", "--registros C100,C170", "--unico ",
          "--layout CHAVE", "Códigos de saída:"}) {
        EXPECT_NE(tudo.saida.find(opcao), std::string::npos) << opcao;
    }
}

TEST(CliAjuda, ArgumentoErradoDaUmaLinhaEmPortugues) {
    struct Caso {
        std::vector<std::string> argumentos;
        std::string motivo;
    };
    const std::vector<Caso> casos = {
        {{"ajustar", "--sped", "-r"}, "Falta o valor da opção --regras."},
        {{"ajustar", "--sped", "a.txt"},
         "Informe o arquivo de ajustes (--regras) ou use --sugeridas."},
        {{"ajustar", "--sped", "-r", "a.aud"}, "Falta o argumento ARQUIVO."},
        {{"ajustar", "-r", "a.aud", "-c", "x", "a.txt"},
         "Valor inválido na opção --coluna: a coluna dos registros deve ser um número de 0 a "
         "500."},
        {{"ajustar", "-r", "a.aud", "-d", ";;", "a.txt"},
         "Valor inválido na opção --delimitador: o delimitador deve ser um caractere visível."},
        {{"ajustar", "-r", "a.aud", "-d", " ", "a.txt"},
         "Valor inválido na opção --delimitador: o delimitador deve ser um caractere visível."},
        {{"exportar", "--sped", "-o", "p", "--planilha", "a.txt"},
         "Argumento desconhecido: \"--planilha\"."},
        {{"exportar", "--sped", "-o", "p", "a.txt", "b.txt"}, "Argumento desconhecido: \"b.txt\"."},
        {{"layout", "a", "b"}, "Argumento desconhecido: \"b\"."},
        {{"traduzir"}, "Falta o argumento ARQUIVO.aud."},
        {{"fazer"}, "Argumento desconhecido: \"fazer\"."},
        {{}, "Nenhum comando informado."},
    };
    for (const Caso& caso : casos) {
        const Resultado r = Roda(caso.argumentos);
        const std::string nome = caso.argumentos.empty() ? "" : caso.argumentos[0];
        EXPECT_EQ(r.codigo, kUsoIncorreto) << nome;
        EXPECT_EQ(r.saida, "");
        // rfind with position 0 is a starts-with test. The message must begin with the reason,
        // followed by the pointer to the tool's help.
        EXPECT_EQ(r.erros.rfind(caso.motivo + " Use \"tabulon-cli", 0), 0u) << r.erros;
        // Exactly one newline: the whole complaint fits on one line.
        EXPECT_EQ(std::count(r.erros.begin(), r.erros.end(), '\n'), 1) << r.erros;
        SemIngles(r.erros);
    }
}

TEST(CliAjuda, NenhumaExcecaoEscapaDeUmComando) {
    const struct {
        const char* tipo;
        const char* mensagem;
    } casos[] = {
        {"memoria", "Memória insuficiente para concluir a operação.\n"},
        {"erro", "O arquivo \"x\" falhou.\n"},
        {"padrao", "Erro inesperado (basic_string::_M_create).\n"},
        {"outro", "Erro inesperado.\n"},
    };
    for (const auto& caso : casos) {
        // bad_alloc gets the memory message, an Erro prints its own text, a standard exception
        // adds its what() text in parentheses, and anything else gets the plain message. All of
        // them exit with kFalha.
        const Resultado r = Roda({"falha-de-teste", caso.tipo});
        EXPECT_EQ(r.codigo, kFalha) << caso.tipo;
        EXPECT_EQ(r.erros, caso.mensagem);
        EXPECT_EQ(r.saida, "");
    }
}

} // namespace
} // namespace tabulon::cli
