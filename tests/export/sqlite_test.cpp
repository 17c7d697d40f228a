// SPDX-License-Identifier: GPL-3.0-or-later
// The database export, read back with the sqlite3 library: tables, columns and types, row counts,
// sums, parent lines and the join views checked against the file's own lines; adding a second
// file, refusing the same file twice; a killed or full-disk export leaves no database.
#include "cli/roda_cli.h"
#include "export/apoio_exportacao.h"
#include "export/le_banco.h"

#include <charconv>
#include <cmath>
#include <map>
#include <set>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tabulon {
namespace {

using teste::BancoLido;
using teste::LinhaSped;
using teste::SpedCarregado;

const std::string kCompleto = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_completo_v018.txt";
const std::string kOutro = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_v017.txt";

double Valor(const std::string& texto) {
    std::string numero = texto;
    std::replace(numero.begin(), numero.end(), ',', '.');
    double v = 0;
    std::from_chars(numero.data(), numero.data() + numero.size(), v);
    return v;
}

// The file's lines up to its 9999 line.
std::vector<LinhaSped> Dados(const std::string& caminho) {
    std::vector<LinhaSped> linhas = teste::LinhasSped(caminho);
    const auto fim = std::find_if(linhas.begin(), linhas.end(),
                                  [](const LinhaSped& l) { return l.campos[0] == "9999"; });
    linhas.erase(fim + (fim == linhas.end() ? 0 : 1), linhas.end());
    return linhas;
}

// For each line of `filho`, the number of the nearest line of `pai` above it.
std::map<std::size_t, std::size_t> PaisEsperados(const std::vector<LinhaSped>& linhas,
                                                 const std::string& filho, const std::string& pai) {
    std::map<std::size_t, std::size_t> pais;
    std::size_t ultimo = 0;
    for (const LinhaSped& l : linhas) {
        if (l.campos[0] == pai) {
            ultimo = l.numero;
        } else if (l.campos[0] == filho) {
            pais[l.numero] = ultimo;
        }
    }
    return pais;
}

class ExportacaoSqlite : public teste::PastaDeExportacao {
protected:
    ResultadoExportacao Exporta(const SpedCarregado& sped, OpcoesExportacao opcoes) {
        ObservadorExportacao observador;
        return tabulon::Exporta(sped.Abas(), prefixo, opcoes, observador);
    }
};

TEST_F(ExportacaoSqlite, TabelasTiposLinhasEPaisComoNoArquivo) {
    const SpedCarregado sped(kCompleto);
    ASSERT_GT(sped.abas->versaoSped, 0);
    const auto r = Exporta(sped, sped.Opcoes(FormatoExportacao::Sqlite));
    ASSERT_EQ(r.arquivos, std::vector<std::string>{"orvane_export_registros_20240331_0000.sqlite"});
    EXPECT_EQ(r.caminhoUnico, prefixo + r.arquivos[0]);
    EXPECT_EQ(Arquivos(), r.arquivos); // no temporary file beside it
    const BancoLido banco(r.caminhoUnico);
    const std::vector<LinhaSped> linhas = Dados(kCompleto);

    // A table per record, as many rows as the file has lines of it.
    std::map<std::string, std::size_t> contagem;
    for (const LinhaSped& l : linhas) {
        ++contagem[l.campos[0]];
    }
    for (const auto& [codigo, n] : contagem) {
        EXPECT_EQ(banco.Um("SELECT count(*) FROM \"" + codigo + "\""), std::to_string(n)) << codigo;
    }
    std::set<std::string> tabelas;
    for (const auto& t : banco.Consulta("SELECT name FROM sqlite_master WHERE type = 'table'")) {
        tabelas.insert(t[0]);
    }
    EXPECT_EQ(tabelas.size(), contagem.size() + 1);
    EXPECT_EQ(tabelas.count("arquivo"), 1u);

    // The layout's names and types after our own columns.
    const std::vector<std::string> c100 = banco.Colunas("C100");
    ASSERT_GE(c100.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(c100.begin(), c100.begin() + 14),
              (std::vector<std::string>{
                  "arquivo INTEGER", "linha INTEGER", "linha_pai INTEGER", "REG TEXT",
                  "IND_OPER TEXT", "IND_EMIT TEXT", "COD_PART TEXT", "COD_MOD TEXT", "COD_SIT TEXT",
                  "SER TEXT", "NUM_DOC TEXT", "CHV_NFE TEXT", "DT_DOC TEXT", "DT_E_S TEXT"}));
    EXPECT_EQ(c100[14], "VL_DOC REAL");

    // The money of the documents adds up to the file's; codes keep their zeros; ISO dates;
    // an empty field is NULL; Latin-1 text comes out as UTF-8.
    double soma = 0;
    for (const LinhaSped& l : linhas) {
        if (l.campos[0] == "C100" && l.campos.size() > 11) {
            soma += Valor(l.campos[11]);
        }
    }
    EXPECT_NEAR(std::stod(banco.Um("SELECT total(VL_DOC) FROM C100")), soma, 0.005);
    EXPECT_EQ(banco.Tipo("SELECT VL_DOC FROM C100 LIMIT 1"), "real");
    EXPECT_EQ(banco.Um("SELECT COD_INF FROM C110 LIMIT 1"), "000001");
    EXPECT_EQ(banco.Um("SELECT DT_DOC FROM C100 ORDER BY linha LIMIT 1"), "2024-03-05");
    EXPECT_EQ(banco.Um("SELECT count(*) FROM C100 WHERE COD_SIT = '02' AND DT_DOC IS NULL"), "1");
    EXPECT_EQ(banco.Um("SELECT NOME FROM \"0000\""),
              "DOCES \xC3\x81GUA BRANCA IND\xC3\x9ASTRIA E COM\xC3\x89RCIO LTDA");

    // Each row's parent line, two levels down too, and the views that join them.
    for (const auto& [filho, pai] : std::vector<std::pair<std::string, std::string>>{
             {"C170", "C100"}, {"C190", "C100"}, {"C191", "C190"}, {"0175", "0150"}}) {
        const auto esperados = PaisEsperados(linhas, filho, pai);
        if (esperados.empty()) {
            continue;
        }
        for (const auto& l : banco.Consulta("SELECT linha, linha_pai FROM \"" + filho + "\"")) {
            EXPECT_EQ(std::stoul(l[1]), esperados.at(std::stoul(l[0]))) << filho << " " << l[0];
        }
        EXPECT_EQ(banco.Um("SELECT count(*) FROM \"" + filho + "_com_pai\" f JOIN \"" + pai +
                           "\" p ON p.linha = f.linha_pai WHERE f.\"" + pai + "_REG\" = p.REG"),
                  std::to_string(esperados.size()))
            << filho;
    }
    std::map<std::size_t, std::string> numeros;
    for (const LinhaSped& l : linhas) {
        if (l.campos[0] == "C100") {
            numeros[l.numero] = l.campos[7];
        }
    }
    const auto c170 = PaisEsperados(linhas, "C170", "C100");
    for (const auto& l : banco.Consulta("SELECT linha, C100_NUM_DOC FROM C170_com_pai")) {
        EXPECT_EQ(l[1], numeros.at(c170.at(std::stoul(l[0]))));
    }
    EXPECT_EQ(banco.Um("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                       "name = 'C170_linha_pai'"),
              "1");
    EXPECT_EQ(banco.Consulta("SELECT nome, tipo, versao, dt_ini, dt_fin, cnpj, tamanho FROM "
                             "arquivo"),
              (std::vector<std::vector<std::string>>{
                  {"fiscal_completo_v018.txt", "EFD ICMS/IPI", "018", "2024-03-01", "2024-03-31",
                   "11222333000181", std::to_string(LeArquivo(kCompleto).size())}}));
}

TEST_F(ExportacaoSqlite, CamposDoPaiEmCadaLinhaAbaixoDele) {
    const SpedCarregado sped(kCompleto);
    OpcoesExportacao opcoes = sped.Opcoes(FormatoExportacao::Sqlite);
    opcoes.comPai = {LeCamposDoPai("C100: NUM_DOC, chv_nfe ,DT_DOC,COD_PART")};
    const auto r = Exporta(sped, opcoes);
    const BancoLido banco(r.caminhoUnico);
    const std::vector<std::string> colunas = banco.Colunas("C191");
    ASSERT_GE(colunas.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(colunas.begin() + 3, colunas.begin() + 8),
              (std::vector<std::string>{"C100_NUM_DOC TEXT", "C100_CHV_NFE TEXT",
                                        "C100_DT_DOC TEXT", "C100_COD_PART TEXT", "REG TEXT"}));
    // The grandchild gets its C100's fields; rows outside C100 get no such columns.
    EXPECT_EQ(banco.Um("SELECT count(*) FROM C191 f JOIN C190 m ON m.linha = f.linha_pai "
                       "JOIN C100 p ON p.linha = m.linha_pai WHERE f.C100_NUM_DOC = p.NUM_DOC "
                       "AND f.C100_DT_DOC IS p.DT_DOC AND f.C100_COD_PART IS p.COD_PART"),
              banco.Um("SELECT count(*) FROM C191"));
    EXPECT_EQ(banco.Um("SELECT count(*) FROM pragma_table_info('0150') WHERE name LIKE 'C100_%'"),
              "0");
    EXPECT_EQ(banco.Um("SELECT C100_DT_DOC FROM C170 ORDER BY linha LIMIT 1"), "2024-03-05");
}

TEST_F(ExportacaoSqlite, AcrescentaOutroArquivoERecusaOMesmo) {
    const std::string banco = prefixo + "ano.sqlite";
    const SpedCarregado primeiro(kCompleto);
    OpcoesExportacao opcoes = primeiro.Opcoes(FormatoExportacao::Sqlite);
    opcoes.banco = banco;
    EXPECT_EQ(Exporta(primeiro, opcoes).caminhoUnico, banco); // made when missing

    const SpedCarregado segundo(kOutro);
    OpcoesExportacao outras = segundo.Opcoes(FormatoExportacao::Sqlite);
    outras.banco = banco;
    Exporta(segundo, outras);
    {
        const BancoLido lido(banco);
        EXPECT_EQ(lido.Consulta("SELECT id, nome, versao FROM arquivo ORDER BY id"),
                  (std::vector<std::vector<std::string>>{{"1", "fiscal_completo_v018.txt", "018"},
                                                         {"2", "fiscal_v017.txt", "017"}}));
        // Each file's rows and links stay apart.
        EXPECT_EQ(lido.Um("SELECT count(*) FROM C170_com_pai WHERE C100_REG IS NULL"), "0");
        EXPECT_EQ(lido.Um("SELECT count(DISTINCT arquivo) FROM C100"), "2");
        EXPECT_EQ(lido.Um("SELECT count(*) FROM \"0000\""), "2");
    }

    const std::string antes = LeArquivo(banco);
    for (const std::string& nome : {kCompleto, kOutro}) {
        const SpedCarregado de_novo(nome);
        OpcoesExportacao mesmas = de_novo.Opcoes(FormatoExportacao::Sqlite);
        mesmas.banco = banco;
        try {
            Exporta(de_novo, mesmas);
            FAIL() << nome;
        } catch (const ErroExportacao& e) {
            EXPECT_EQ(e.motivo, "O arquivo \"" + NomeDe(nome) + "\" já está no banco \"" + banco +
                                    "\" (exportado em 2024-03-31 00:00 como \"" + NomeDe(nome) +
                                    "\"). Nada foi gravado.");
        }
    }
    EXPECT_EQ(LeArquivo(banco), antes);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"ano.sqlite"});

    // Something that is not a database is refused and left alone.
    GravaArquivoAtomico(prefixo + "texto.sqlite", "não sou um banco");
    opcoes.banco = prefixo + "texto.sqlite";
    EXPECT_THROW(Exporta(primeiro, opcoes), ErroExportacao);
    EXPECT_EQ(LeArquivo(prefixo + "texto.sqlite"), "não sou um banco");
}

TEST_F(ExportacaoSqlite, NomesQueOSqlLeriaComoComando) {
    // Codes and headings from the data file are names, never SQL.
    StringGrid g = GradeDeTabela({"a\"b", "x"}, {{"1", "Robert'); DROP TABLE arquivo;--"}});
    // The grid's headings as the layout's names.
    class NomesDaGrade : public DescricaoColunas {
    public:
        explicit NomesDaGrade(const StringGrid& g) : g_(g) {}
        std::optional<ColunaPlanilha> Coluna(std::string_view, int campo) const override {
            if (campo < 1 || campo >= g_.ColCount()) {
                return std::nullopt;
            }
            return ColunaDoCampo(g_.Cells(campo, 0), "C", "");
        }

    private:
        const StringGrid& g_;
    } colunas(g);
    OpcoesExportacao opcoes;
    opcoes.formato = FormatoExportacao::Sqlite;
    opcoes.colunas = &colunas;
    ObservadorExportacao observador;
    const auto r = tabulon::Exporta(
        {{&g, "x\"); DROP TABLE arquivo; -- [1]"}, {&g, "sqlite_x [1]"}, {&g, "Arquivo [1]"}},
        prefixo, opcoes, observador);
    const BancoLido banco(r.caminhoUnico);
    EXPECT_EQ(banco.Um("SELECT count(*) FROM arquivo"), "1");
    EXPECT_EQ(banco.Um("SELECT \"a\"\"b\" FROM \"x\"\"); DROP TABLE arquivo; --\""), "1");
    EXPECT_EQ(banco.Um("SELECT x FROM registro_sqlite_x"), "Robert'); DROP TABLE arquivo;--");
    EXPECT_EQ(banco.Um("SELECT count(*) FROM registro_Arquivo"), "1");
}

#ifndef _WIN32
// Runs `exporta` in a child process; returns how it ended (waitpid's status).
template <class F>
int EmOutroProcesso(F&& exporta) {
    const pid_t filho = ::fork();
    if (filho == 0) {
        int codigo = 0;
        try {
            exporta();
        } catch (const ErroExportacao&) {
            codigo = 3;
        } catch (...) {
            codigo = 4;
        }
        ::_exit(codigo);
    }
    int estado = 0;
    ::waitpid(filho, &estado, 0);
    return estado;
}

// Kills its own process once the export's temporary file is there.
class Morre : public ObservadorExportacao {
public:
    explicit Morre(std::filesystem::path pasta) : pasta_(std::move(pasta)) {}
    bool Progresso(std::size_t, std::size_t) override {
        for (const auto& e : std::filesystem::directory_iterator(pasta_)) {
            if (e.path().filename().string().find(".tabulon-") != std::string::npos) {
                ::raise(SIGKILL);
            }
        }
        return true;
    }

private:
    std::filesystem::path pasta_;
};

TEST_F(ExportacaoSqlite, MortaOuSemEspacoNaoDeixaBancoNoNomeFinal) {
    const SpedCarregado sped(kCompleto);
    const OpcoesExportacao opcoes = sped.Opcoes(FormatoExportacao::Sqlite);
    // The disk fills up: the file cannot grow past 16 kB.
    const int cheio = EmOutroProcesso([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limite{16384, 16384};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        Exporta(sped, opcoes);
    });
    ASSERT_TRUE(WIFEXITED(cheio));
    EXPECT_EQ(WEXITSTATUS(cheio), 3);
    EXPECT_TRUE(Arquivos().empty());

    // Killed while it writes: the temporary file stays, named after its target, and nothing
    // under the final name; the next export of that target removes it.
    const int morta = EmOutroProcesso([&] {
        Morre morre(pasta);
        tabulon::Exporta(sped.Abas(), prefixo, opcoes, morre);
    });
    ASSERT_TRUE(WIFSIGNALED(morta));
    const std::vector<std::string> sobras = Arquivos();
    ASSERT_EQ(sobras.size(), 1u);
    EXPECT_TRUE(sobras[0].starts_with(".orvane_export_registros_20240331_0000.sqlite.tabulon-"))
        << sobras[0];
    const auto r = Exporta(sped, opcoes);
    EXPECT_EQ(Arquivos(), r.arquivos);
}

TEST_F(ExportacaoSqlite, AcrescimoSemEspacoOuMortoDeixaOBancoComoEstava) {
    const std::string banco = prefixo + "ano.sqlite";
    const SpedCarregado primeiro(kOutro);
    OpcoesExportacao opcoes = primeiro.Opcoes(FormatoExportacao::Sqlite);
    opcoes.banco = banco;
    Exporta(primeiro, opcoes);
    const std::string antes = LeArquivo(banco);

    const SpedCarregado segundo(kCompleto);
    OpcoesExportacao mais = segundo.Opcoes(FormatoExportacao::Sqlite);
    mais.banco = banco;
    // Room for the copy of the database and a few pages more: the new rows do not fit.
    const int cheio = EmOutroProcesso([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const auto tamanho = static_cast<rlim_t>(antes.size() + 8192);
        const rlimit limite{tamanho, tamanho};
        ::setrlimit(RLIMIT_FSIZE, &limite);
        Exporta(segundo, mais);
    });
    ASSERT_TRUE(WIFEXITED(cheio));
    EXPECT_EQ(WEXITSTATUS(cheio), 3);
    EXPECT_EQ(LeArquivo(banco), antes);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"ano.sqlite"});

    const int morta = EmOutroProcesso([&] {
        Morre morre(pasta);
        tabulon::Exporta(segundo.Abas(), prefixo, mais, morre);
    });
    ASSERT_TRUE(WIFSIGNALED(morta));
    EXPECT_EQ(LeArquivo(banco), antes);

    // Afterwards the same file goes in whole.
    Exporta(segundo, mais);
    const BancoLido lido(banco);
    EXPECT_EQ(lido.Um("SELECT count(*) FROM arquivo"), "2");
    const std::vector<LinhaSped> linhas = Dados(kCompleto);
    const auto c100 = std::count_if(linhas.begin(), linhas.end(),
                                    [](const LinhaSped& l) { return l.campos[0] == "C100"; });
    EXPECT_EQ(lido.Um("SELECT count(*) FROM C100 WHERE arquivo = 2"), std::to_string(c100));
}
#endif

// The command line: a database made, another file added, the same file refused with its
// reason and the database left byte for byte as it was.
TEST_F(ExportacaoSqlite, LinhaDeComandoAcrescentaERecusaOMesmoArquivo) {
    const std::string banco = prefixo + "ano.sqlite";
    const auto acrescenta = [&](const std::string& arquivo) {
        return cli::teste::Roda({"exportar", "--sped", "--acrescentar", banco, arquivo});
    };
    const auto primeiro = acrescenta(kCompleto);
    ASSERT_EQ(primeiro.codigo, cli::kSucesso) << primeiro.erros;
    EXPECT_EQ(primeiro.saida, banco + "\n");
    const auto segundo = acrescenta(kOutro);
    ASSERT_EQ(segundo.codigo, cli::kSucesso) << segundo.erros;
    const std::string antes = LeArquivo(banco);

    const auto repetido = acrescenta(kOutro);
    EXPECT_EQ(repetido.codigo, cli::kFalha);
    EXPECT_EQ(repetido.saida, "");
    EXPECT_NE(
        repetido.erros.find("O arquivo \"fiscal_v017.txt\" já está no banco \"" + banco + "\""),
        std::string::npos)
        << repetido.erros;
    EXPECT_EQ(LeArquivo(banco), antes);
    EXPECT_EQ(Arquivos(), std::vector<std::string>{"ano.sqlite"});
    EXPECT_EQ(BancoLido(banco).Um("SELECT group_concat(nome, ' ') FROM arquivo"),
              "fiscal_completo_v018.txt fiscal_v017.txt");
}

} // namespace
} // namespace tabulon
