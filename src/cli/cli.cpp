#include "cli/cli.h"

#include "cli/comando_atualizar.h"

#include "base/arquivos.h"
#include "export/csv.h"
#include "layouts/arquivos_layout.h"
#include "layouts/cargadados.h"
#include "layouts/documentacao.h"
#include "plataforma/pasta_dados.h"
#include "plataforma/sistema.h"
#include "registros/abas.h"
#include "registros/carga.h"
#include "registros/estado.h"
#include "rules/regras.h"
#include "runner/lote.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>

namespace tabulon::cli {

namespace {

void Ajuda(std::ostream& saida) {
    saida
        << PRG_VERSAO << " - visualização e ajuste de arquivos delimitados (SPED)\n"
        << "\n"
        << "Uso: tabulon-cli COMANDO [ARGUMENTOS]\n"
        << "\n"
        << "Comandos:\n"
        << "  ajustar -r REGRAS.aud -d DELIM [-c N] [-i] ARQUIVO...\n"
        << "                         aplica as ações do arquivo de ajustes a cada arquivo e grava\n"
        << "                         uma cópia ajustada (\"acertado_\" + nome) ao lado dele;\n"
        << "                         -c N é a coluna com os registros (0 = nenhuma), -i ignora a\n"
        << "                         coluna 1; --sped equivale a -d \"|\" -c 1 -i\n"
        << "  traduzir ARQUIVO.aud   mostra a frase de cada ação do arquivo de ajustes\n"
        << "  atualizar              busca de novo no site a lista de layouts e os arquivos de\n"
        << "                         cada layout; termina com 1 se algum não foi atualizado\n"
        << "  --version              mostra a versão do programa\n"
        << "  --help                 mostra esta ajuda\n";
}

void UsoIncorreto(std::ostream& erros, const std::string& texto) {
    erros << texto << " Use \"tabulon-cli --help\" para ver os comandos.\n";
}

// Prints the sentence of every rule of a rule file; blank lines are skipped, and a line that is
// not a rule is told on stderr with its number.
int Traduzir(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.size() != 2) {
        UsoIncorreto(erros, "Uso: tabulon-cli traduzir ARQUIVO.aud.");
        return kUsoIncorreto;
    }
    std::string conteudo;
    try {
        conteudo = LeArquivo(argumentos[1]);
    } catch (const Erro& e) {
        erros << e.what() << "\n";
        return kFalha;
    }
    Vocabularios vocabularios;
    PreencheVocabularios(vocabularios);
    int codigo = kSucesso;
    const ListaTextos linhas = LinhasArquivoRegras(conteudo);
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        if (EmBranco(linhas[i])) {
            continue;
        }
        try {
            saida << Traduz(vocabularios, linhas[i]) << "\n";
        } catch (const ErroRegra& e) {
            erros << argumentos[1] << ", linha " << i + 1 << ": não é uma ação. " << e.what()
                  << "\n";
            codigo = kFalha;
        }
    }
    return codigo;
}

// The arguments of a subcommand: options with a value, options alone, and the rest.
struct Argumentos {
    std::map<std::string, std::string> valores;
    std::set<std::string> marcas;
    std::vector<std::string> livres;
};

// Reads the arguments after the subcommand. Tells why and returns nullopt for an unknown option
// or an option without its value.
std::optional<Argumentos> LeArgumentos(const std::vector<std::string>& argumentos,
                                       const std::set<std::string>& comValor,
                                       const std::set<std::string>& sozinhas, std::ostream& erros) {
    Argumentos lidos;
    for (std::size_t i = 1; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (comValor.count(a) > 0) {
            if (i + 1 >= argumentos.size()) {
                UsoIncorreto(erros, "Falta o valor de " + a + ".");
                return std::nullopt;
            }
            lidos.valores[a] = argumentos[++i];
        } else if (sozinhas.count(a) > 0) {
            lidos.marcas.insert(a);
        } else if (!a.empty() && a[0] == '-') {
            UsoIncorreto(erros, "Opção desconhecida: \"" + a + "\".");
            return std::nullopt;
        } else {
            lidos.livres.push_back(a);
        }
    }
    return lidos;
}

// The reading settings of the main window, as options: -d DELIM, -c N (the item of "Contém os
// Registros", 0 = "Nenhum"), -i ("Ignora coluna 1"); --sped is -d "|" -c 1 -i.
struct Leitura {
    char delimitador = '|';
    int coluna = 0;
    bool ignora = false;
};

std::optional<Leitura> LeituraDosArgumentos(const Argumentos& a, std::ostream& erros) {
    Leitura leitura;
    std::string delimitador;
    const bool sped = a.marcas.count("--sped") > 0;
    if (sped) {
        delimitador.assign(1, '|');
        leitura.coluna = 1;
        leitura.ignora = true;
    }
    if (const auto d = a.valores.find("-d"); d != a.valores.end()) {
        delimitador = d->second;
    }
    if (const auto c = a.valores.find("-c"); c != a.valores.end()) {
        long long coluna = 0;
        if (!LeInteiro(c->second, coluna) || coluna < 0 || coluna > 500) {
            UsoIncorreto(erros, "A coluna dos registros (-c) deve ser um número de 0 a 500.");
            return std::nullopt;
        }
        leitura.coluna = static_cast<int>(coluna);
    }
    leitura.ignora = leitura.ignora || a.marcas.count("-i") > 0;
    if (delimitador.size() != 1 || EmBranco(delimitador)) {
        UsoIncorreto(erros, "Informe o delimitador (-d) com um caractere, ou use --sped.");
        return std::nullopt;
    }
    leitura.delimitador = delimitador[0];
    return leitura;
}

// A progress bar on stderr, redrawn on the run's clock.
class BarraDeProgresso : public ObservadorLote {
public:
    BarraDeProgresso(std::ostream& erros, std::string nome, bool ativa)
        : erros_(erros), nome_(std::move(nome)), ativa_(ativa) {}
    ~BarraDeProgresso() override {
        if (ativa_ && desenhou_) {
            erros_ << "\r" << std::string(72, ' ') << "\r" << std::flush;
        }
    }
    void Progresso(const ProgressoLote& p) override {
        if (!ativa_ || p.total == 0) {
            return;
        }
        const int largura = 30;
        const auto cheio = static_cast<int>(largura * p.linha / p.total);
        erros_ << "\r[" << std::string(static_cast<std::size_t>(cheio), '#')
               << std::string(static_cast<std::size_t>(largura - cheio), ' ') << "] "
               << 100 * p.linha / p.total << "% " << nome_.substr(0, 30) << std::flush;
        desenhou_ = true;
    }

private:
    std::ostream& erros_;
    std::string nome_;
    bool ativa_;
    bool desenhou_ = false;
};

// Runs the rules of a rule file over data files, as "Processar" does.
int Ajustar(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    const auto lidos = LeArgumentos(argumentos, {"-r", "-d", "-c"}, {"-i", "--sped"}, erros);
    if (!lidos) {
        return kUsoIncorreto;
    }
    const auto regrasArquivo = lidos->valores.find("-r");
    const std::vector<std::string>& arquivos = lidos->livres;
    if (regrasArquivo == lidos->valores.end() || arquivos.empty()) {
        UsoIncorreto(erros, "Uso: tabulon-cli ajustar -r REGRAS.aud -d DELIM [-c N] [-i] "
                            "ARQUIVO...");
        return kUsoIncorreto;
    }
    const auto leitura = LeituraDosArgumentos(*lidos, erros);
    if (!leitura) {
        return kUsoIncorreto;
    }

    std::vector<RegraCompilada> regras;
    try {
        ListaTextos linhas;
        for (const std::string& l : LinhasArquivoRegras(LeArquivo(regrasArquivo->second))) {
            if (!EmBranco(l)) {
                linhas.push_back(l);
            }
        }
        regras = CompilaRegras(linhas);
    } catch (const Erro& e) {
        erros << e.what() << "\n";
        return kUsoIncorreto;
    }
    if (regras.empty()) {
        erros << "O arquivo de ajustes \"" << regrasArquivo->second << "\" não tem nenhuma ação.\n";
        return kUsoIncorreto;
    }

    ConfiguracaoLote config;
    config.delimitador = leitura->delimitador;
    config.colunaRegistro = ColunaRegistro(leitura->coluna, leitura->ignora);
    const bool terminal = ErroPadraoEhTerminal();
    for (const std::string& arquivo : arquivos) {
        try {
            BarraDeProgresso barra(erros, NomeDe(arquivo), terminal);
            const ResultadoLote r = ProcessaArquivo(arquivo, regras, config, barra);
            saida << arquivo << ": " << r.linhas << " linhas, " << r.acertos
                  << " linhas acertadas -> " << r.saida << "\n";
        } catch (const Erro& e) {
            erros << e.what() << "\n";
            return kFalha;
        }
    }
    return kSucesso;
}

// Loads the layout `chave` of the program's folder into the tables; the text of a failure goes
// to `erros`. Returns the exit code (kSucesso when it loaded).
int CarregaLayoutLocal(TabelasLayout& tabelas, const std::string& chave, std::ostream& erros) {
    const PastasLayout pasta(PastaDadosDoUsuario("Tabulon"), DiretorioDoPrograma());
    const ListaTextos locais = ListaLayoutsLocais(pasta);
    if (std::find(locais.begin(), locais.end(), chave) == locais.end()) {
        UsoIncorreto(erros, "O layout \"" + chave + "\" não está na pasta de dados (" +
                                pasta.dados + ") nem na pasta do programa (" + pasta.programa +
                                ").");
        return kUsoIncorreto;
    }
    try {
        for (const auto& aviso : CarregaLayoutDaChave(tabelas, pasta, chave).avisos) {
            erros << aviso << "\n";
        }
    } catch (const Erro& e) {
        erros << e.what() << "\n";
        return kFalha;
    }
    return kSucesso;
}

// Loads a data file into record tabs as the window does and writes them as CSV, as the export
// dialog does.
int Exportar(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    const auto lidos = LeArgumentos(argumentos, {"-d", "-c", "-o", "--registros", "--layout"},
                                    {"-i", "--sped", "--unico"}, erros);
    if (!lidos) {
        return kUsoIncorreto;
    }
    const auto pastaOpcao = lidos->valores.find("-o");
    if (lidos->livres.size() != 1 || pastaOpcao == lidos->valores.end()) {
        UsoIncorreto(erros, "Uso: tabulon-cli exportar -d DELIM [-c N] [-i] [--registros "
                            "C100,C170] [--unico] -o PASTA ARQUIVO");
        return kUsoIncorreto;
    }
    const auto leitura = LeituraDosArgumentos(*lidos, erros);
    if (!leitura) {
        return kUsoIncorreto;
    }
    const std::string& arquivo = lidos->livres[0];
    const std::string& pasta = pastaOpcao->second;
    const bool unico = lidos->marcas.count("--unico") > 0;
    const auto layout = lidos->valores.find("--layout");
    const std::string chaveLayout = layout == lidos->valores.end() ? std::string() : layout->second;
    const auto registrosOpcao = lidos->valores.find("--registros");
    const ListaTextos registros = registrosOpcao == lidos->valores.end()
                                      ? ListaTextos{}
                                      : Explode(registrosOpcao->second, ",");

    auto estado = std::make_unique<EstadoPrograma>();
    CarregaLayout(estado->tabelas);
    if (!chaveLayout.empty()) {
        if (const int codigo = CarregaLayoutLocal(estado->tabelas, chaveLayout, erros);
            codigo != kSucesso) {
            return codigo;
        }
    }
    auto abas = std::make_unique<AbasRegistro>();
    abas->PreparaGrades();
    ConfiguracaoCarga config;
    config.arquivo = arquivo;
    config.delimitador = leitura->delimitador;
    config.colunaRegistros = leitura->coluna;
    config.inicioCampos = leitura->ignora ? 1 : 0;
    config.comLayout = !chaveLayout.empty();
    try {
        ObservadorCarga observador;
        ReiniciaVisao(*abas, *estado);
        const ResultadoCarga r = CarregaRegistros(*abas, *estado, config, observador);
        if (r.fim != FimCarga::Concluida) {
            erros << r.mensagem << " Nada foi exportado.\n";
            return kFalha;
        }

        std::vector<AbaParaExportar> exportar;
        for (int i = 0; i < NUM_ABAS && abas->Aba(i).visivel; ++i) {
            const std::string& legenda = abas->Aba(i).legenda;
            if (registros.empty() || std::find(registros.begin(), registros.end(),
                                               CodigoParaExportacao(legenda)) != registros.end()) {
                exportar.push_back({&abas->Grade(i), legenda});
            }
        }
        for (const std::string& codigo : registros) {
            const bool achou = std::any_of(exportar.begin(), exportar.end(), [&](const auto& a) {
                return CodigoParaExportacao(a.legenda) == codigo;
            });
            if (!achou) {
                erros << "O registro \"" << codigo << "\" não está no arquivo \"" << arquivo
                      << "\". Nada foi exportado.\n";
                return kFalha;
            }
        }

        std::error_code erroPasta;
        std::filesystem::create_directories(pasta, erroPasta);
        const std::string destino = pasta.ends_with('/') ? pasta : pasta + "/";
        const std::time_t agora = std::time(nullptr);
        std::tm quando{};
        localtime_r(&agora, &quando);
        const ResultadoExportacao resultado = ExportaXLS(exportar, destino, unico, quando);
        for (const auto& nome : resultado.arquivos) {
            saida << destino << nome << "\n";
        }
    } catch (const Erro& e) {
        erros << e.what() << "\n";
        return kFalha;
    }
    return kSucesso;
}

// Prints the documentation page of a local layout, or of the built-in one.
int Layout(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.size() > 2) {
        UsoIncorreto(erros, "Uso: tabulon-cli layout [CHAVE]");
        return kUsoIncorreto;
    }
    auto tabelas = std::make_unique<TabelasLayout>();
    if (argumentos.size() == 2) {
        if (const int codigo = CarregaLayoutLocal(*tabelas, argumentos[1], erros);
            codigo != kSucesso) {
            return codigo;
        }
    } else {
        CarregaLayout(*tabelas);
    }
    for (const std::string& linha : PaginaDocumentacao(*tabelas)) {
        saida << linha << "\n";
    }
    return kSucesso;
}

} // namespace

int Executa(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
    if (argumentos.empty()) {
        UsoIncorreto(erros, "Nenhum comando informado.");
        return kUsoIncorreto;
    }
    const std::string& comando = argumentos[0];
    if (comando == "traduzir") {
        return Traduzir(argumentos, saida, erros);
    }
    if (comando == "ajustar") {
        return Ajustar(argumentos, saida, erros);
    }
    if (comando == "exportar") {
        return Exportar(argumentos, saida, erros);
    }
    if (comando == "layout") {
        return Layout(argumentos, saida, erros);
    }
    if (comando == "atualizar") {
        return Atualizar(argumentos, saida, erros);
    }
    const bool versao = comando == "--version" || comando == "-v";
    const bool ajuda = comando == "--help" || comando == "-h";
    if (!versao && !ajuda) {
        UsoIncorreto(erros, "Argumento desconhecido: \"" + comando + "\".");
        return kUsoIncorreto;
    }
    if (argumentos.size() > 1) {
        UsoIncorreto(erros, "Argumento desconhecido: \"" + argumentos[1] + "\" (\"" + comando +
                                "\" não aceita outros argumentos).");
        return kUsoIncorreto;
    }
    if (versao) {
        saida << PRG_VERSAO << "\n";
    } else {
        Ajuda(saida);
    }
    return kSucesso;
}

} // namespace tabulon::cli
