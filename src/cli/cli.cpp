// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line tool's dispatcher: reads the arguments with CLI11, runs the chosen command
// and turns every outcome into an exit code (see comando.h for how a command joins the tool).
#include "cli/cli.h"

#include "base/arquivos.h"
#include "base/erros.h"
#include "cli/comando.h"
#include "plataforma/sistema.h"
#include "plataforma/temporarios.h"
#include "registros/estado.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <ostream>
#include <random>
#include <regex>

namespace tabulon::cli {

namespace {

std::vector<ComandoRegistrado>& Registro() {
    // The vector is a function-local static, so RegistroComando objects built during static
    // initialization in other files find it constructed, whatever order the files initialize in.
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
        // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). "obrigatório" is 12
        // bytes and counts 11.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Breaks `texto` into lines of at most `largura` characters at blanks.
std::string Quebra(const std::string& texto, std::size_t largura) {
    // Breaks greedily: a word joins the current line when the line, one blank and the word fit,
    // and otherwise starts a new line. A word longer than largura sits alone on its line and is
    // not cut. With largura 10, "abc defg hij" gives "abc defg" and then "hij", since adding "
    // hij" would make 12.
    std::string resultado;
    std::size_t linha = 0;
    std::size_t i = 0;
    while (i < texto.size()) {
        const std::size_t fim = std::min(texto.find(' ', i), texto.size());
        const std::size_t palavra = Caracteres(texto.substr(i, fim - i));
        const std::size_t bytes = fim - i;
        // The first word of a line never causes a break, so no empty line is made.
        if (linha > 0 && linha + 1 + palavra > largura) {
            resultado += '\n';
            linha = 0;
        } else if (linha > 0) {
            resultado += ' ';
            ++linha;
        }
        resultado.append(texto, i, bytes);
        linha += palavra;
        // Skips the blank that ended the word. Consecutive blanks give empty words, and each one
        // still adds a blank.
        i = fim + 1;
    }
    return resultado;
}

// The description column starts at 30 and the help is 80 wide, which leaves 50 characters per
// description line.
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
        label("Env", "variável");
        label("Needs", "exige");
        label("Excludes", "exclui");
        column_width(kColunaDescricao);
    }
    // A command in "--help-all" (and in the man page made of it) opens a paragraph of its own.
    std::string make_expanded(const CLI::App* comando) const override {
        // The leading newline puts a blank line before each command.
        return "\n" + CLI::Formatter::make_expanded(comando);
    }
    // As CLI11 lays an option out, but aligned by characters rather than bytes ("obrigatório").
    std::string make_option(const CLI::Option* opcao, bool posicional) const override {
        std::string opcoes = make_option_opts(opcao);
        // CLI11 appends the accepted values (":{texto,csv}") to the type name, which already
        // lists them.
        if (const std::size_t p = opcoes.find(":{"); p != std::string::npos) {
            const std::size_t fim = opcoes.find('}', p);
            opcoes.erase(p, fim == std::string::npos ? std::string::npos : fim + 1 - p);
        }
        const std::string nome = "  " + make_option_name(opcao, posicional) + opcoes;
        const std::string descricao =
            Quebra(make_option_desc(opcao), kLarguraAjuda - kColunaDescricao);
        const std::string recuo(kColunaDescricao, ' ');
        std::string texto = nome;
        // The width is measured in characters, not bytes, so accented names align. A name that
        // reaches the description column puts the description on the next line, indented.
        const std::size_t largura = Caracteres(nome);
        if (largura >= kColunaDescricao) {
            texto += "\n" + recuo;
        } else {
            texto += std::string(kColunaDescricao - largura, ' ');
        }
        // Each wrapped line of the description is indented to the description column.
        for (const char c : descricao) {
            texto += c;
            if (c == '\n') {
                texto += recuo;
            }
        }
        return texto + "\n";
    }
};

// The option or argument named in a CLI11 message "NOME: ..." (or "NOME is required").
std::string NomeNaMensagem(const std::string& texto, const std::string& fim) {
    // Example: "--saida is required" with " is required" gives "--saida". An absent ending gives
    // an empty name.
    const std::size_t p = texto.find(fim);
    return p == std::string::npos ? std::string() : texto.substr(0, p);
}

// "a opção --x" / "o argumento X", after `preposicao` ("", "de", "em") joined to the article.
std::string DescreveNome(const std::string& nome, const std::string& preposicao) {
    // A leading '-' marks an option, which takes the feminine article. ("--saida", "de") gives "da
    // opção --saida", and ("ARQUIVO", "em") gives "no argumento ARQUIVO".
    const bool opcao = nome.rfind('-', 0) == 0;
    std::string artigo = opcao ? "a" : "o";
    if (preposicao == "de") {
        artigo = "d" + artigo;
    } else if (preposicao == "em") {
        artigo = "n" + artigo;
    }
    return artigo + (opcao ? " opção " : " argumento ") + nome;
}

// `texto` with its first letter (ASCII) in upper case.
std::string Maiuscula(std::string texto) {
    if (!texto.empty() && texto[0] >= 'a' && texto[0] <= 'z') {
        texto[0] = static_cast<char>(texto[0] - 'a' + 'A');
    }
    return texto;
}

// The reason a CLI11 check gives (after "NOME: "), in Portuguese: our own checks speak it
// already; CLI11's own validators do not.
std::string MotivoDoValidador(const std::string& motivo) {
    std::smatch m;
    // Example: "x not in {texto,csv}" becomes "\"x\" não é um dos valores aceitos (texto, csv)".
    // The step p += 2 moves past the inserted blank, so the comma just replaced is not found
    // again.
    if (std::regex_match(motivo, m, std::regex(R"((.*) not in \{(.*)\})"))) {
        std::string valores = m[2];
        for (std::size_t p = 0; (p = valores.find(',', p)) != std::string::npos; p += 2) {
            valores.replace(p, 1, ", ");
        }
        return "\"" + m[1].str() + "\" não é um dos valores aceitos (" + valores + ")";
    }
    if (std::regex_match(motivo, m, std::regex(R"(Value (.*) not in range (.*) to (.*))"))) {
        return "\"" + m[1].str() + "\" não está entre " + m[2].str() + " e " + m[3].str();
    }
    if (std::regex_match(motivo, m, std::regex(R"(File does not exist: (.*))"))) {
        return "o arquivo \"" + m[1].str() + "\" não existe";
    }
    if (std::regex_match(motivo, m, std::regex(R"((Directory|Path) does not exist: (.*))"))) {
        return "a pasta \"" + m[2].str() + "\" não existe";
    }
    return motivo;
}

// One Portuguese line for an argument error found by CLI11 (whose own texts are English).
std::string MotivoEmPortugues(const CLI::ParseError& e) {
    const std::string texto = e.what();
    std::smatch m;
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        const std::string nome = NomeNaMensagem(texto, " is required");
        // A name holding a blank is not a single option or argument, so the general text "Faltam
        // opções obrigatórias." is used instead.
        if (nome == "A subcommand") {
            return "Nenhum comando informado.";
        }
        if (!nome.empty() && nome.find(' ') == std::string::npos) {
            return "Falta " + DescreveNome(nome, "") + ".";
        }
        return "Faltam opções obrigatórias.";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        // Example: "Expected exactly 1 arguments to --saida, got 0" gives "Falta o valor da opção
        // --saida.". When the count given is not below the count expected, the patterns below are
        // tried.
        if (std::regex_match(
                texto, m,
                std::regex(R"(Expected (exactly|at least) (\d+) arguments to (.*), got (\d+))")) &&
            std::stoul(m[4]) < std::stoul(m[2])) {
            return "Falta o valor " + DescreveNome(m[3], "de") + ".";
        }
        if (std::regex_match(texto, m,
                             std::regex(R"((\S+): (At least .*|\d+ required .* missing))"))) {
            return "Falta o valor " + DescreveNome(m[1], "de") + ".";
        }
        // Any other "NAME: ..." mismatch is reported as too many values.
        if (std::regex_match(texto, m,
                             std::regex(R"((\S+)( was given a disallowed flag override|: .*))"))) {
            return "Valores demais " + DescreveNome(m[1], "em") + ".";
        }
        return "Número errado de valores.";
    }
    if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) {
        const std::string nome = NomeNaMensagem(texto, ": ");
        if (!nome.empty()) {
            return "Valor inválido " + DescreveNome(nome, "em") + ": " +
                   MotivoDoValidador(texto.substr(nome.size() + 2)) + ".";
        }
        return "Valor inválido.";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
        if (std::regex_match(texto, m, std::regex(R"(Could not convert: (\S+) = (.*))")) ||
            std::regex_match(texto, m,
                             std::regex(R"(The value (.*) is not an allowed value for (\S+))"))) {
            // The two patterns capture the name and the value in opposite order, and convert picks
            // which group is which. "Could not convert: --linhas = abc" gives "Valor inválido na
            // opção --linhas: \"abc\".".
            const bool convert = texto.rfind("Could", 0) == 0;
            return "Valor inválido " + DescreveNome(convert ? m[1] : m[2], "em") + ": \"" +
                   (convert ? m[2] : m[1]).str() + "\".";
        }
        if (std::regex_match(
                texto, m,
                std::regex(
                    R"((\S+): (too many inputs for a flag|Should be true/false or a number))"))) {
            return Maiuscula(DescreveNome(m[1], "")) + " não aceita valor.";
        }
        return "Valor inválido.";
    }
    // The requires and excludes texts are tried on any error class not matched above, and each
    // needs a single word on both sides.
    if (std::regex_match(texto, m, std::regex(R"((\S+) requires (\S+))"))) {
        return Maiuscula(DescreveNome(m[1], "")) + " exige " + DescreveNome(m[2], "") + ".";
    }
    if (std::regex_match(texto, m, std::regex(R"((\S+) excludes (\S+))"))) {
        return Maiuscula(DescreveNome(m[1], "")) + " não pode ser usada com " +
               DescreveNome(m[2], "") + ".";
    }
    return "Argumentos inválidos.";
}

// The edit distance between two names (insertions, deletions, substitutions).
std::size_t Distancia(const std::string& a, const std::string& b) {
    // The edit distance is kept in one row: linha[j] is the distance from the first i bytes of a
    // to the first j bytes of b, and diagonal keeps the previous row's linha[j-1] before it is
    // overwritten. "registro" and "registros" give 1. Bytes are compared, not characters.
    std::vector<std::size_t> linha(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        linha[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = linha[0];
        linha[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t acima = linha[j];
            linha[j] = std::min(
                {linha[j] + 1, linha[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = acima;
        }
    }
    return linha[b.size()];
}

// The option or command nearest to the unknown `argumento` ("--registro" -> "--registros"), or
// empty when none is near enough: a unique prefix, or a name at most 2 edits away (1 for short
// names).
std::string Sugestao(const std::string& argumento, const std::vector<std::string>& nomes) {
    // The "=value" part is dropped, so "--saida=x" is compared as "--saida".
    const std::string procurado = argumento.substr(0, argumento.find('='));
    std::string melhor;
    std::size_t menor = std::string::npos;
    std::vector<std::string> prefixados;
    for (const std::string& nome : nomes) {
        // A prefix counts only from 3 characters on, and a unique prefix wins over distance.
        // "--regi" is suggested as "--registros" even though they are 5 edits apart.
        if (procurado.size() >= 3 && nome.rfind(procurado, 0) == 0) {
            prefixados.push_back(nome);
        }
        const std::size_t d = Distancia(procurado, nome);
        if (d < menor) {
            menor = d;
            melhor = nome;
        }
    }
    if (prefixados.size() == 1) {
        return prefixados.front();
    }
    // Example: "-x" is 2 characters, so it allows only 1 edit. A distance of 0 gives no
    // suggestion.
    const std::size_t limite = procurado.size() <= 4 ? 1 : 2;
    return menor > 0 && menor <= limite ? melhor : std::string();
}

// The names a user may have meant on the command line of `app` (a command, or the tool):
// its options' long and short names, its own commands and the tool's options.
std::vector<std::string> NomesConhecidos(const CLI::App& app) {
    std::vector<std::string> nomes;
    // Walks from the command up through its parents, so a command's list also holds the tool's own
    // options, such as -q and --help.
    for (const CLI::App* a = &app; a != nullptr; a = a->get_parent()) {
        for (const CLI::Option* opcao : a->get_options()) {
            for (const std::string& n : opcao->get_lnames()) {
                nomes.push_back("--" + n);
            }
            for (const std::string& n : opcao->get_snames()) {
                nomes.push_back("-" + n);
            }
        }
    }
    for (const CLI::App* sub : app.get_subcommands({})) {
        // Command names are offered bare, without dashes.
        nomes.push_back(sub->get_name());
    }
    return nomes;
}

// The arguments CLI11 did not recognise, of the tool and of the chosen command ("--", which
// ended the options, is no such argument: CLI11 keeps it among them).
std::vector<std::string> Desconhecidos(const CLI::App& app) {
    std::vector<std::string> extras = app.remaining(true);
    // std::erase removes every "--".
    std::erase(extras, "--");
    return extras;
}

// The examples at the end of each command's "--help" (the man page has them all in EXAMPLES).
const std::map<std::string, std::string>& Exemplos() {
    static const std::map<std::string, std::string> exemplos = {
        {"ajustar", "  tabulon-cli ajustar --sped --sugeridas sped.txt\n"
                    "  tabulon-cli ajustar --sped -r regras.aud janeiro.txt fevereiro.txt"},
        {"atualizar", "  tabulon-cli atualizar\n"
                      "  tabulon-cli atualizar --servidor http://espelho.exemplo.com.br"},
        {"comparar", "  tabulon-cli comparar original.txt retificadora.txt\n"
                     "  tabulon-cli comparar --formato csv janeiro.txt janeiro_ajustado.txt > "
                     "diferencas.csv"},
        {"corrigir", "  tabulon-cli corrigir sped.txt\n"
                     "  tabulon-cli corrigir janeiro.txt fevereiro.txt"},
        {"exportar", "  tabulon-cli exportar --sped -o planilhas sped.txt\n"
                     "  tabulon-cli exportar --sped --registros C100,C170 --unico -o planilhas "
                     "sped.txt\n"
                     "  tabulon-cli exportar --sped --formato xlsx -o planilhas sped.txt\n"
                     "  tabulon-cli exportar --sped --registros C100 --saida - sped.txt | less\n"
                     "  gunzip -c sped.txt.gz | tabulon-cli exportar --sped --registros C170 "
                     "--saida c170.csv -\n"
                     "  tabulon-cli exportar --sped --formato sqlite --com-pai "
                     "C100:NUM_DOC,CHV_NFE -o banco sped.txt"},
        {"layout", "  tabulon-cli layout > layout.html"},
        {"resumo", "  tabulon-cli resumo sped.txt"},
        {"traduzir", "  tabulon-cli traduzir regras.aud"},
        {"verificar", "  tabulon-cli verificar sped.txt\n"
                      "  tabulon-cli verificar -q --formato csv *.txt > problemas.csv\n"
                      "  tabulon-cli verificar --estrito --formato json sped.txt\n"
                      "  gunzip -c sped.txt.gz | tabulon-cli verificar -"},
    };
    return exemplos;
}

void UsoIncorreto(std::ostream& erros, const std::string& motivo, const std::string& comando) {
    // Example: motivo "Falta a opção --saida." with comando "exportar" prints that text followed
    // by "Use \"tabulon-cli exportar --help\" para ver as opções.".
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
    // Unknown arguments are kept instead of failing the parse, so they can be reported below with
    // a suggestion.
    app.allow_extras();
    // File names may start with "/" on Windows too: no "/option" spelling (the commands take
    // this setting from here).
    app.allow_windows_style_options(false);
    app.footer(kRodape);
    bool versao = false;
    app.add_flag("-v,--version", versao, "mostra a versão do programa");
    app.add_flag("-q,--quiet", terminal.silencioso,
                 "não mostra barras de progresso nem mensagens de acompanhamento (só os erros "
                 "e os resultados)");
    // The tool's options are taken after the command too ("verificar -q x.txt").
    app.fallthrough();

    // Each command's App maps to the function its monta returned. After parsing, the chosen
    // command is looked up by pointer.
    std::map<const CLI::App*, ExecucaoComando> execucoes;
    for (const ComandoRegistrado& c : ComandosRegistrados()) {
        CLI::App* sub = app.add_subcommand(c.nome, c.descricao);
        sub->group("Comandos");
        // The footer is emptied before monta runs, so proprio below holds only what monta set, and
        // the examples follow it after a blank line.
        sub->footer("");
        sub->set_help_flag("-h,--help", "mostra esta ajuda"); // again, in the group "Opções"
        sub->set_help_all_flag();
        sub->fallthrough();
        execucoes[sub] = c.monta(*sub);
        if (const auto exemplos = Exemplos().find(c.nome); exemplos != Exemplos().end()) {
            const std::string proprio = sub->get_footer();
            sub->footer((proprio.empty() ? "" : proprio + "\n\n") + "Exemplos:\n" +
                        exemplos->second);
        }
    }

    // CLI11's vector form of parse takes the arguments last first, so they are reversed here.
    std::vector<std::string> invertidos(argumentos.rbegin(), argumentos.rend());
    // Gives the name of the chosen command, or an empty name. It also serves the parse-error path,
    // where the command may already be known.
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
    // Only the first unknown argument is reported. Its suggestion comes from the names of the
    // command it followed, or of the tool when there is no command.
    if (const auto extras = Desconhecidos(app); !extras.empty()) {
        const CLI::App& onde = comando.empty() ? app : *app.get_subcommands().front();
        const std::string perto = Sugestao(extras.front(), NomesConhecidos(onde));
        UsoIncorreto(terminal.erros,
                     "Argumento desconhecido: \"" + extras.front() + "\"" +
                         (perto.empty() ? "" : " (você quis dizer " + perto + "?)") + ".",
                     comando);
        return kUsoIncorreto;
    }
    // This runs after parsing, because -q may come after the command.
    if (terminal.silencioso) {
        terminal.progresso = false;
    }
    // --version is checked before the missing-command case, so "tabulon-cli -v" works alone. With
    // a command it is a usage error.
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
        // Every command was added to execucoes in the loop above, so the lookup finds it. An
        // ErroUso from the command becomes a usage message with its help hint. Other exceptions go
        // up to Executa.
        return execucoes.at(app.get_subcommands().front())(terminal);
    } catch (const ErroUso& e) {
        UsoIncorreto(terminal.erros, e.what(), comando);
        return kUsoIncorreto;
    }
}

} // namespace

RegistroComando::RegistroComando(const char* nome, const char* descricao, MontaComando monta) {
    // Each RegistroComando adds one entry. Entries are not checked for repeated names.
    Registro().push_back({nome, descricao, monta});
}

std::vector<ComandoRegistrado> ComandosRegistrados() {
    // The copy is sorted by name, so the help lists commands alphabetically whatever order the
    // files registered them in.
    std::vector<ComandoRegistrado> comandos = Registro();
    std::sort(comandos.begin(), comandos.end(),
              [](const auto& a, const auto& b) { return a.nome < b.nome; });
    return comandos;
}

// The standard input copied into a temporary file of the system's temporary folder, removed
// when this goes (and by the interruption handlers, before).
class CopiaEntrada {
public:
    explicit CopiaEntrada(std::istream* entrada) {
        std::error_code erro;
        // Falls back to the current folder when the system gives no temporary folder.
        std::string pasta = TextoDoCaminho(std::filesystem::temp_directory_path(erro));
        if (erro || pasta.empty()) {
            pasta = ".";
        }
        if (pasta.back() != '/' && pasta.back() != '\\') {
            pasta += '/';
        }
        std::random_device aleatorio;
        Descritor fd = kSemDescritor;
        int codigo = kErroArquivoJaExiste;
        // CriaExclusivo fails with kErroArquivoJaExiste rather than open an existing file, so a
        // name already taken only leads to another random name. Any other error stops the loop at
        // once. After 16 taken names, that code remains and becomes the error below.
        for (int tentativa = 0; tentativa < 16 && codigo == kErroArquivoJaExiste; ++tentativa) {
            caminho_ = pasta + "tabulon-entrada-" + std::to_string(aleatorio()) + ".txt";
            codigo = CriaExclusivo(caminho_, fd);
        }
        if (codigo != 0) {
            throw ErroArquivo("Não foi possível criar um arquivo temporário para a entrada "
                              "padrão em \"" +
                              pasta + "\": " + DescreveErroSistema(codigo) + ".");
        }
        // The file is registered before anything is written to it, so an interruption during the
        // copy also removes it.
        vaga_ = RegistraTemporario(caminho_);
        try {
            // Only the user reads what came through the pipe (a return's data, often).
            if (const int c = DefinePermissoes(fd, 0600)) {
                Falha(c);
            }
            Copia(entrada, fd);
        } catch (...) {
            Fecha(fd);
            Remove();
            throw;
        }
        // A failure to close is treated like a failed write. The file is removed first, because
        // Falha throws and the destructor will not run.
        if (const int c = Fecha(fd)) {
            Remove();
            Falha(c);
        }
    }
    ~CopiaEntrada() { Remove(); }
    CopiaEntrada(const CopiaEntrada&) = delete;
    CopiaEntrada& operator=(const CopiaEntrada&) = delete;

    const std::string& Caminho() const { return caminho_; }

private:
    void Copia(std::istream* entrada, Descritor destino) {
        std::vector<char> bloco(std::size_t{1} << 20);
        for (;;) {
            std::size_t lidos = 0;
            // With a stream given, gcount reports the bytes of the last read, including a short
            // final read. Otherwise the process's standard input descriptor is read. A count of 0
            // ends the copy.
            if (entrada != nullptr) {
                entrada->read(bloco.data(), static_cast<std::streamsize>(bloco.size()));
                lidos = static_cast<std::size_t>(entrada->gcount());
            } else if (const int c = Le(EntradaPadrao(), bloco.data(), bloco.size(), lidos)) {
                throw ErroArquivo(
                    "Não foi possível ler a entrada padrão: " + DescreveErroSistema(c) + ".");
            }
            if (lidos == 0) {
                return;
            }
            if (const int c = EscreveTudo(destino, bloco.data(), lidos)) {
                Falha(c);
            }
        }
    }
    [[noreturn]] void Falha(int codigo) const {
        throw ErroArquivo("Não foi possível copiar a entrada padrão para o arquivo temporário \"" +
                          caminho_ + "\": " + DescreveErroSistema(codigo) + ".");
    }
    void Remove() {
        // Remove can be called more than once: once caminho_ is cleared, later calls, the
        // destructor's among them, do nothing. The result of RemoveArquivo is not checked.
        if (!caminho_.empty()) {
            RemoveArquivo(caminho_);
            DesregistraTemporario(vaga_);
            vaga_ = -1;
            caminho_.clear();
        }
    }

    std::string caminho_;
    int vaga_ = -1;
};

std::string Terminal::Caminho(const std::string& argumento) {
    if (argumento != "-") {
        return argumento;
    }
    // The first "-" copies standard input once, and every later "-" reuses that same copy for as
    // long as the Terminal holds it.
    if (!copiaEntrada) {
        copiaEntrada = std::make_shared<CopiaEntrada>(entrada);
    }
    return copiaEntrada->Caminho();
}

std::ostream& Terminal::Acompanhamento() {
    // A stream with no buffer discards every write, setting its own error state instead of
    // printing.
    static std::ostream nenhum(nullptr); // writes go nowhere
    return silencioso ? nenhum : erros;
}

std::ostream& Terminal::SaidaBinaria() {
    // Text already written is flushed before the mode changes, and only the process's real
    // standard output changes mode.
    saida.flush();
    if (saidaDoProcesso) {
        SaidaPadraoBinaria();
    }
    return saida;
}

bool VerificaEntradas(const std::vector<std::string>& arquivos, std::ostream& erros) {
    bool todos = true;
    for (const std::string& arquivo : arquivos) {
        if (arquivo == "-") {
            continue; // the standard input
        }
        Descritor fd = kSemDescritor;
        // Each file is opened only to test that it can be read, then closed. Every failure is
        // reported and the loop goes on, so one call lists all unreadable files.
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
            bool progresso, std::istream* entrada) {
    Terminal terminal{saida, erros, progresso};
    terminal.entrada = entrada;
    // The streams are compared by address, so only std::cout counts as the process's own output.
    terminal.saidaDoProcesso = &saida == &std::cout;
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
