// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's dispatcher: reads the arguments with CLI11, runs the chosen command
// and turns every outcome into an exit code (see comando.h for how a command joins the tool).
#include "cli/cli.h"

#include "base/erros.h"
#include "cli/comando.h"
#include "plataforma/sistema.h"
#include "registros/estado.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <ostream>

namespace tabulon::cli {

namespace {

std::vector<ComandoRegistrado>& Registro() {
    static std::vector<ComandoRegistrado> comandos;
    return comandos;
}

const char* const kRodape =
    "Códigos de saída: 0 sucesso; 1 quando um arquivo falha (ausente, ilegível, que não\n"
    "é um arquivo comum, ou que não pôde ser ajustado ou gravado); 2 para argumentos\n"
    "errados e, em ajustar e corrigir, para um arquivo que não pode ser lido ou (corrigir)\n"
    "que não é SPED, enquanto os outros arquivos da lista seguem; 130 ou 143 quando\n"
    "interrompido (Ctrl+C ou sinal de término), sem deixar arquivos temporários.\n"
    "Use \"tabulon-cli COMANDO --help\" para ver as opções de um comando.";

// Characters of a UTF-8 text.
std::size_t Caracteres(const std::string& texto) {
    return static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Breaks `texto` into lines of at most `largura` characters at blanks.
std::string Quebra(const std::string& texto, std::size_t largura) {
    std::string resultado;
    std::size_t linha = 0;
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t fim = std::min(texto.find(' ', i), texto.size());
        const std::size_t palavra = Caracteres(texto.substr(i, fim - i));
        const std::size_t bytes = fim - i;
        if (linha > 0 && linha + 1 + palavra > largura) {
            resultado += '\n';
            linha = 0;
        } else if (linha > 0) {
            resultado += ' ';
            ++linha;
        }
        resultado.append(texto, i, bytes);
        linha += palavra;
        i = fim + 1;
    }
    return resultado;
}

constexpr std::size_t kColunaDescricao = 30;
constexpr std::size_t kLarguraAjuda = 80;

// The help texts of CLI11 in Portuguese, the meanings of the options wrapped to fit 80 columns.
class FormatadorPortugues : public CLI::Formatter {
public:
    FormatadorPortugues() {
        label("Usage", "Uso");
        label("OPTIONS", "OPÇÕES");
        label("SUBCOMMAND", "COMANDO");
        label("SUBCOMMANDS", "COMANDOS");
        label("Positionals", "Argumentos");
        label("REQUIRED", "(obrigatório)");
        label("TEXT", "TEXTO");
        column_width(kColunaDescricao);
    }
    // A command in "--help-all" (and in the man page made of it) opens a paragraph of its own.
    std::string make_expanded(const CLI::App* comando) const override {
        return "\n" + CLI::Formatter::make_expanded(comando);
    }
    // As CLI11 lays an option out, but aligned by characters rather than bytes ("obrigatório").
    std::string make_option(const CLI::Option* opcao, bool posicional) const override {
        const std::string nome =
            "  " + make_option_name(opcao, posicional) + make_option_opts(opcao);
        const std::string descricao =
            Quebra(make_option_desc(opcao), kLarguraAjuda - kColunaDescricao);
        const std::string recuo(kColunaDescricao, ' ');
        std::string texto = nome;
        const std::size_t largura = Caracteres(nome);
        if (largura >= kColunaDescricao) {
            texto += "\n" + recuo;
        } else {
            texto += std::string(kColunaDescricao - largura, ' ');
        }
        for (const char c : descricao) {
            texto += c;
            if (c == '\n') {
                texto += recuo;
            }
        }
        return texto + "\n";
    }
};

// What comes after "prefixo" in `texto`, or nullopt.
std::optional<std::string> Apos(const std::string& texto, const std::string& prefixo) {
    if (texto.rfind(prefixo, 0) != 0) {
        return std::nullopt;
    }
    return texto.substr(prefixo.size());
}

// The option or argument named in a CLI11 message "NOME: ..." (or "NOME is required").
std::string NomeNaMensagem(const std::string& texto, const std::string& fim) {
    const std::size_t p = texto.find(fim);
    return p == std::string::npos ? std::string() : texto.substr(0, p);
}

// "a opção --x" / "o argumento X", after `preposicao` ("", "de", "em") joined to the article.
std::string DescreveNome(const std::string& nome, const std::string& preposicao) {
    const bool opcao = nome.rfind('-', 0) == 0;
    std::string artigo = opcao ? "a" : "o";
    if (preposicao == "de") {
        artigo = "d" + artigo;
    } else if (preposicao == "em") {
        artigo = "n" + artigo;
    }
    return artigo + (opcao ? " opção " : " argumento ") + nome;
}

// One Portuguese line for an argument error found by CLI11.
std::string MotivoEmPortugues(const CLI::ParseError& e) {
    const std::string texto = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        const std::string nome = NomeNaMensagem(texto, " is required");
        if (!nome.empty()) {
            return "Falta " + DescreveNome(nome, "") + ".";
        }
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        std::string nome = NomeNaMensagem(texto, ": ");
        if (const auto resto = Apos(texto, "Expected exactly "); resto && nome.empty()) {
            const std::size_t a = resto->find(" arguments to ");
            const std::size_t b = resto->rfind(", got ");
            if (a != std::string::npos && b != std::string::npos && b > a) {
                nome = resto->substr(a + 14, b - a - 14);
            }
        }
        if (!nome.empty()) {
            return "Falta o valor " + DescreveNome(nome, "de") + ".";
        }
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        // Our checks give the reason in Portuguese: "NOME: motivo".
        const std::string nome = NomeNaMensagem(texto, ": ");
        if (!nome.empty()) {
            return "Valor inválido " + DescreveNome(nome, "em") + ": " +
                   texto.substr(nome.size() + 2) + ".";
        }
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        if (const auto resto = Apos(texto, "Could not convert: ")) {
            return "Valor inválido: " + *resto + ".";
        }
    }
    return "Argumentos inválidos (" + texto + ").";
}

// The arguments CLI11 did not recognise, of the tool and of the chosen command.
std::vector<std::string> Desconhecidos(const CLI::App& app) {
    return app.remaining(true);
}

void UsoIncorreto(std::ostream& erros, const std::string& motivo, const std::string& comando) {
    erros << motivo << " Use \"tabulon-cli" << (comando.empty() ? "" : " " + comando)
          << " --help\" para ver " << (comando.empty() ? "os comandos" : "as opções") << ".\n";
}

int ExecutaComandos(const std::vector<std::string>& argumentos, Terminal& terminal) {
    CLI::App app(std::string(PRG_VERSAO) +
                     " - visualização e ajuste de arquivos delimitados, como os do SPED Fiscal\n",
                 "tabulon-cli");
    app.formatter(std::make_shared<FormatadorPortugues>());
    app.option_defaults()->group("Opções");
    app.set_help_flag("-h,--help", "mostra esta ajuda");
    app.set_help_all_flag("--help-all", "mostra a ajuda de todos os comandos");
    app.allow_extras();
    // File names may start with "/" on Windows too: no "/option" spelling (the commands take
    // this setting from here).
    app.allow_windows_style_options(false);
    app.footer(kRodape);
    bool versao = false;
    app.add_flag("-v,--version", versao, "mostra a versão do programa");

    std::map<const CLI::App*, ExecucaoComando> execucoes;
    for (const ComandoRegistrado& c : ComandosRegistrados()) {
        CLI::App* sub = app.add_subcommand(c.nome, c.descricao);
        sub->group("Comandos");
        sub->footer("");
        sub->set_help_flag("-h,--help", "mostra esta ajuda"); // again, in the group "Opções"
        sub->set_help_all_flag();
        execucoes[sub] = c.monta(*sub);
    }

    std::vector<std::string> invertidos(argumentos.rbegin(), argumentos.rend());
    const auto chosen = [&]() -> std::string {
        const auto s = app.get_subcommands();
        return s.empty() ? std::string() : s.front()->get_name();
    };
    try {
        app.parse(invertidos);
    } catch (const CLI::CallForAllHelp&) {
        terminal.saida << app.help("", CLI::AppFormatMode::All);
        return kSucesso;
    } catch (const CLI::CallForHelp&) {
        terminal.saida << app.help();
        return kSucesso;
    } catch (const CLI::ParseError& e) {
        UsoIncorreto(terminal.erros, MotivoEmPortugues(e), chosen());
        return kUsoIncorreto;
    }
    const std::string comando = chosen();
    if (const auto extras = Desconhecidos(app); !extras.empty()) {
        UsoIncorreto(terminal.erros, "Argumento desconhecido: \"" + extras.front() + "\".",
                     comando);
        return kUsoIncorreto;
    }
    if (versao) {
        if (!comando.empty()) {
            UsoIncorreto(terminal.erros, "\"--version\" não aceita outros argumentos.", "");
            return kUsoIncorreto;
        }
        terminal.saida << PRG_VERSAO << "\n";
        return kSucesso;
    }
    if (comando.empty()) {
        UsoIncorreto(terminal.erros, "Nenhum comando informado.", "");
        return kUsoIncorreto;
    }
    try {
        return execucoes.at(app.get_subcommands().front())(terminal);
    } catch (const ErroUso& e) {
        UsoIncorreto(terminal.erros, e.what(), comando);
        return kUsoIncorreto;
    }
}

} // namespace

RegistroComando::RegistroComando(const char* nome, const char* descricao, MontaComando monta) {
    Registro().push_back({nome, descricao, monta});
}

std::vector<ComandoRegistrado> ComandosRegistrados() {
    std::vector<ComandoRegistrado> comandos = Registro();
    std::sort(comandos.begin(), comandos.end(),
              [](const auto& a, const auto& b) { return a.nome < b.nome; });
    return comandos;
}

bool VerificaEntradas(const std::vector<std::string>& arquivos, std::ostream& erros) {
    bool todos = true;
    for (const std::string& arquivo : arquivos) {
        Descritor fd = kSemDescritor;
        if (const int codigo = AbreLeitura(arquivo, fd)) {
            erros << "Não foi possível ler o arquivo \"" << arquivo
                  << "\": " << DescreveErroSistema(codigo) << ".\n";
            todos = false;
        } else {
            Fecha(fd);
        }
    }
    return todos;
}

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros,
            bool progresso) {
    Terminal terminal{saida, erros, progresso};
    try {
        return ExecutaComandos(argumentos, terminal);
    } catch (const std::bad_alloc&) {
        erros << "Memória insuficiente para concluir a operação.\n";
    } catch (const Erro& e) {
        erros << e.what() << "\n";
    } catch (const std::exception& e) {
        erros << "Erro inesperado (" << e.what() << ").\n";
    } catch (...) {
        erros << "Erro inesperado.\n";
    }
    return kFalha;
}

} // namespace tabulon::cli
