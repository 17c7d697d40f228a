// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivos.h"
#include "base/erros.h"
#include "layouts/cargadados.h"
#include "registros/apresentacao.h"
#include "registros/carga.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tabulon {
namespace {

// Answers the stop question from a queue and can act at the first pulse (as a user would while
// the load processes events).
class ObservadorRoteirizado : public ObservadorCarga {
public:
    // Scripted answers, taken from the front, one per stop question.
    std::deque<bool> respostas;
    // Number of stop questions asked.
    int perguntas = 0;
    int pulsos = 0;
    // Runs once, at the first pulse, to mimic a user acting while the load runs.
    std::function<void()> noPrimeiroPulso;

    void Pulso(const std::string&) override {
        // The post-increment makes only the first pulse see zero, so the hook runs once per
        // observer.
        if (pulsos++ == 0 && noPrimeiroPulso) {
            noPrimeiroPulso();
        }
    }
    bool ConfirmaInterrupcao() override {
        ++perguntas;
        if (respostas.empty()) {
            // With no scripted answer left, the reply is false: the load is not interrupted.
            return false;
        }
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
};

class Carga : public ::testing::Test {
protected:
    void SetUp() override {
        estado = std::make_unique<EstadoPrograma>();
        abas = std::make_unique<AbasRegistro>();
        abas->PreparaGrades();
        // One temporary file per process, rewritten by each Carrega and removed in TearDown.
        caminho = (std::filesystem::temp_directory_path() /
                   ("tabulon_carga_" + std::to_string(::getpid()) + ".txt"))
                      .string();
    }
    void TearDown() override { std::filesystem::remove(caminho); }

    ResultadoCarga Carrega(const std::string& conteudo, int coluna, int inicio,
                           std::string filtro = "", bool comLayout = false) {
        // The content is written whole before loading, so each call sees only its own text.
        GravaArquivoAtomico(caminho, conteudo);
        ConfiguracaoCarga config;
        config.arquivo = caminho;
        config.delimitador = '|';
        config.colunaRegistros = coluna;
        config.inicioCampos = inicio;
        config.filtro = std::move(filtro);
        config.comLayout = comLayout;
        ReiniciaVisao(*abas, *estado);
        // The fixture's observer is passed, so scripted answers and counters set by a test apply
        // to this load.
        return CarregaRegistros(*abas, *estado, config, observador);
    }

    // Captions of visible tabs only.
    std::vector<std::string> Legendas() const {
        std::vector<std::string> legendas;
        for (int i = 0; i < abas->Quantidade(); ++i) {
            if (abas->Aba(i).visivel) {
                legendas.push_back(abas->Aba(i).legenda);
            }
        }
        return legendas;
    }

    // Cells 0 to colunas-1 of one row of a tab.
    std::vector<std::string> Linha(int aba, int row, int colunas) const {
        std::vector<std::string> celulas;
        for (int c = 0; c < colunas; ++c) {
            celulas.push_back(abas->Grade(aba).Cells(c, row));
        }
        return celulas;
    }

    std::unique_ptr<EstadoPrograma> estado;
    std::unique_ptr<AbasRegistro> abas;
    ObservadorRoteirizado observador;
    std::string caminho;
};

// Four lines, with C100 twice, so one tab gets two rows.
const std::string kSped = "|0000|a|\r\n|C100|b|c|\r\n|C100|d|\r\n|9999|4|\r\n";
using Celulas = std::vector<std::string>;

TEST_F(Carga, UmaAbaPorRegistro) {
    const auto r = Carrega(kSped, 1, 1);
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    // The count in each caption is the tab's row count.
    EXPECT_EQ(Legendas(), (Celulas{"0000 [1]", "C100 [2]", "9999 [1]"}));
    EXPECT_EQ(abas->ListBox1, (Celulas{"0000", "C100", "9999"}));
    const StringGrid& c100 = abas->Grade(1);
    // Header, two records and the empty last row.
    EXPECT_EQ(c100.RowCount(), 4);
    // Column 0 holds the file line number and column 1 the code; a missing field stays empty.
    EXPECT_EQ(Linha(1, 1, 5), (Celulas{"2", "C100", "b", "c", ""}));
    EXPECT_EQ(Linha(1, 2, 5), (Celulas{"3", "C100", "d", "", ""}));
    EXPECT_EQ(Linha(1, 3, 5), (Celulas{"", "", "", "", ""}));
    // Without a layout every header cell shows its own column number.
    for (int c = 1; c < NUM_COLUNAS; ++c) {
        EXPECT_EQ(c100.Cells(c, 0), std::to_string(c));
    }
    // Slot 1, the C100 tab, holds its 2 rows.
    EXPECT_EQ(estado->REGS_BLOCOS[1], 2);
    EXPECT_FALSE(estado->EM_EXECUCAO);
    ASSERT_TRUE(r.status);
    // The status ends with the progress text for the last of the 4 lines.
    EXPECT_NE(r.status->find(". Lendo linha 4/4 do arquivo \"" + caminho + "\"."),
              std::string::npos);
}

TEST_F(Carga, ColunaDoRegistroEIgnoraColuna1) {
    // "Coluna 1" without skipping the first column: every code is the empty text before "|".
    Carrega(kSped, 1, 0);
    EXPECT_EQ(Legendas(), (Celulas{" [4]"}));
    // Each line shifts right by one, so the code moves to column 2 and all 4 lines share the empty
    // code.
    EXPECT_EQ(Linha(0, 1, 4), (Celulas{"1", "", "0000", "a"}));
    // "Coluna 2" without skipping: the same tabs as with the skip, the code in column 2.
    Carrega(kSped, 2, 0);
    EXPECT_EQ(Legendas(), (Celulas{"0000 [1]", "C100 [2]", "9999 [1]"}));
    EXPECT_EQ(Linha(1, 1, 4), (Celulas{"2", "", "C100", "b"}));
}

TEST_F(Carga, CabecalhosDeBlocoELayout) {
    // C001 and C990 open and close block C and 0990 closes block 0; these get titled headers with
    // no layout chosen, while 9999 stays numbered.
    Carrega("|C001|0|\r\n|C990|2|\r\n|0990|9|\r\n|9999|4|\r\n", 1, 1);
    EXPECT_EQ(Linha(0, 0, 4), (Celulas{"", "[1] REG", "[2] IND_MOV", ""}));
    EXPECT_EQ(Linha(1, 0, 4), (Celulas{"", "[1] REG", "[2] QTD_LIN_C", ""}));
    EXPECT_EQ(Linha(2, 0, 3), (Celulas{"", "[1] REG", "[2] QTD_LIN_0"}));
    // Past the titled part the header keeps its column number.
    EXPECT_EQ(abas->Grade(2).Cells(91, 0), "91");
    EXPECT_EQ(Linha(3, 0, 4), (Celulas{"", "1", "2", "3"}));

    // A layout whose C100 has 10 fields titles 1..10, empties 11..90, leaves 91..499.
    for (int f = 1; f <= 10; ++f) {
        // Puts a 10-field C100 in slot 2 of the layout tables.
        estado->tabelas.SPED_CMP_C[2][f] = "F" + std::to_string(f);
    }
    estado->tabelas.SPED_REG_C[2] = "C100";
    Carrega(kSped, 1, 1, "", true);
    const StringGrid& c100 = abas->Grade(1);
    EXPECT_EQ(c100.Cells(1, 0), "[1] F1");
    EXPECT_EQ(c100.Cells(10, 0), "[10] F10");
    EXPECT_EQ(c100.Cells(11, 0), "");
    EXPECT_EQ(c100.Cells(90, 0), "");
    EXPECT_EQ(c100.Cells(91, 0), "91");
    // The tab remembers the table slot it was titled by.
    EXPECT_EQ(abas->Aba(1).registroLayout, 2);
    // The same record without a layout chosen: numbered.
    Carrega(kSped, 1, 1, "", false);
    EXPECT_EQ(abas->Grade(1).Cells(1, 0), "1");
}

TEST_F(Carga, CaixaDoCodigoEUmaSoAba) {
    // Codes differing only in case share one tab: the caption shows the upper case, ListBox1 the
    // first spelling.
    Carrega("|c100|a|\r\n|C100|b|\r\n", 1, 1);
    EXPECT_EQ(Legendas(), (Celulas{"C100 [2]"}));
    EXPECT_EQ(abas->ListBox1, (Celulas{"c100"}));
}

TEST_F(Carga, LinhaEmBrancoEncerraALeitura) {
    // The third line holds only spaces; reading stops there, though the file has 4 lines.
    const auto r = Carrega("|0000|a|\r\n|C100|b|\r\n   \r\n|C100|c|\r\n", 1, 1);
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    EXPECT_EQ(r.linhas, 4u);
    EXPECT_EQ(Legendas(), (Celulas{"0000 [1]", "C100 [1]"}));
    ASSERT_TRUE(r.status);
    EXPECT_EQ(*r.status, "Leitura encerrada na linha 3: linha em branco");
}

// The first load leaves a layout header in tab 0; each empty result below must replace it with the
// plain "Arquivo" tab, numbered headers and two rows.
TEST_F(Carga, LeituraSemLinhasDeixaAPrimeiraAbaLimpa) {
    // After a load with a layout header, a load that reads nothing leaves no trace of it.
    Carrega("|C001|0|\r\n|C100|b|\r\n", 1, 1);
    ASSERT_EQ(abas->Grade(0).Cells(1, 0), "[1] REG");
    struct Caso {
        std::string conteudo;
        std::string status;
    };
    for (const Caso& caso :
         {Caso{"", "O arquivo \"" + caminho + "\" está vazio."},
          Caso{" \r\n|C100|x|\r\n", "Leitura encerrada na linha 1: linha em branco"}}) {
        ReiniciaVisao(*abas, *estado);
        const auto r = Carrega(caso.conteudo, 1, 1);
        EXPECT_EQ(r.fim, FimCarga::Concluida);
        ASSERT_TRUE(r.status);
        EXPECT_EQ(*r.status, caso.status);
        EXPECT_EQ(Legendas(), Celulas{"Arquivo"});
        EXPECT_EQ(Linha(0, 0, 3), (Celulas{"", "1", "2"}));
        EXPECT_EQ(abas->Grade(0).RowCount(), 2);
    }
}

TEST_F(Carga, ColunasUsadasPorAba) {
    // colunasUsadas is the last filled column of the widest line: 0000 fills up to 4, the
    // five-value C100 up to 6.
    Carrega("|0000|a|b|c|\r\n|C100|1|\r\n|C100|1|2|3|4|5|\r\n|C100|9|\r\n", 1, 1);
    EXPECT_EQ(abas->Aba(0).colunasUsadas, 4);
    EXPECT_EQ(abas->Aba(1).colunasUsadas, 6);
}

TEST_F(Carga, Filtrada) {
    const std::string arquivo =
        "|0000|a|\r\n|C100|1|\r\n|C101|2|\r\n|C170|3|\r\n|C100|4|\r\n|9999|6|\r\n";
    struct Caso {
        std::string filtro;
        int coluna;
        FimCarga fim;
        std::vector<std::string> numeros; // column 0 of the rows loaded
    };
    const std::vector<Caso> casos = {
        {"C10", 1, FimCarga::Concluida, {"2", "3", "5"}},
        {"C100", 1, FimCarga::Concluida, {"2", "5"}},
        {"0000", 1, FimCarga::Concluida, {"1"}},
        {"c100", 1, FimCarga::NaoEncontrado, {}},
        {"C100", 2, FimCarga::NaoEncontrado, {}},
    };
    for (const auto& caso : casos) {
        const auto r = Carrega(arquivo, caso.coluna, caso.coluna == 1 ? 1 : 0, caso.filtro);
        EXPECT_EQ(r.fim, caso.fim) << caso.filtro;
        std::vector<std::string> numeros;
        // Skips the header row and the empty last row.
        for (int row = 1; row + 1 < abas->Grade(0).RowCount(); ++row) {
            numeros.push_back(abas->Grade(0).Cells(0, row));
        }
        EXPECT_EQ(numeros, caso.numeros) << caso.filtro;
        // A filtered tab is captioned with the filter and its count, or with the filter alone when
        // nothing matched.
        const std::string legenda =
            caso.numeros.empty() ? caso.filtro
                                 : caso.filtro + " [" + std::to_string(caso.numeros.size()) + "]";
        EXPECT_EQ(Legendas(), Celulas{legenda}) << caso.filtro;
        if (caso.fim == FimCarga::NaoEncontrado) {
            EXPECT_EQ(r.mensagem, "Registro não encontrado.");
        }
    }
    // Without a layout the filter's code gives the block headers.
    Carrega("|C001|0|\r\n|C990|2|\r\n", 1, 1, "C990");
    EXPECT_EQ(Linha(0, 0, 3), (Celulas{"", "[1] REG", "[2] QTD_LIN_C"}));
}

TEST_F(Carga, ArquivoInteiro) {
    // Column 0 loads every line into one tab captioned with the file path.
    const auto r = Carrega("|0000|a|\r\n|C100|b|c|\r\n", 0, 1);
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    EXPECT_EQ(Legendas(), Celulas{caminho});
    EXPECT_EQ(Linha(0, 1, 4), (Celulas{"1", "0000", "a", ""}));
    EXPECT_EQ(Linha(0, 2, 4), (Celulas{"2", "C100", "b", "c"}));
    EXPECT_EQ(abas->Grade(0).RowCount(), 4);
    // The grid has columns up to 499, all numbered.
    EXPECT_EQ(abas->Grade(0).Cells(499, 0), "499");
}

TEST_F(Carga, EscAntesDaLeituraPerguntaNaPrimeiraLinha) {
    // A stop request set before reading is seen at the first line; the scripted true ends the
    // load.
    estado->PARAR = true;
    observador.respostas = {true};
    const auto r = Carrega(kSped, 1, 1);
    EXPECT_EQ(observador.perguntas, 1);
    EXPECT_EQ(r.fim, FimCarga::Interrompida);
    EXPECT_FALSE(estado->PARAR);
    EXPECT_FALSE(estado->EM_EXECUCAO);
    ASSERT_TRUE(r.status);
    // Only the first of the 4 lines counts as read, and both flags are cleared afterwards.
    EXPECT_EQ(*r.status, " Decorridos 00:00:00. Lidas 1/4 linhas do arquivo \"" + caminho + "\".");
    EXPECT_EQ(abas->Grade(0).RowCount(), 2); // nothing was loaded
    EXPECT_TRUE(abas->ListBox1.empty());
}

TEST_F(Carga, AtualizarDuranteALeitura) {
    // "Atualizar" while loading asks to stop and restart: Yes ends the load asking for a new
    // one; No goes on and keeps the restart request for a later stop.
    for (const bool resposta : {true, false}) {
        // A fresh observer per round resets the counters and the answer queue.
        observador = ObservadorRoteirizado();
        observador.respostas = {resposta};
        observador.noPrimeiroPulso = [this] {
            // The hook runs inside the load, so the running flag must be set.
            ASSERT_TRUE(estado->EM_EXECUCAO);
            estado->PARAR = true;
            estado->REINICIAR = true;
        };
        const auto r = Carrega(kSped, 1, 1);
        EXPECT_EQ(observador.perguntas, 1);
        // Yes ends with Reiniciar and clears the restart flag; No finishes the load and leaves the
        // restart request set.
        EXPECT_EQ(r.fim, resposta ? FimCarga::Reiniciar : FimCarga::Concluida);
        EXPECT_EQ(estado->REINICIAR, !resposta);
        EXPECT_FALSE(estado->PARAR);
    }
}

TEST_F(Carga, LimitesEncerramEmOrdem) {
    // A column that holds no record codes (another value on every line) stops at the 1001st.
    std::string muitosCodigos;
    // 1001 distinct codes exceed the limit of 1000, so the thousandth tab is the last.
    for (int i = 1; i <= 1001; ++i) {
        muitosCodigos += "|R" + std::to_string(i) + "|x|\r\n";
    }
    // "|L" then 499 "|x": after the skipped empty field that is 500 columns, one too many.
    std::string linhaLonga = "|L";
    for (int i = 0; i < 499; ++i) {
        linhaLonga += "|x";
    }
    struct Caso {
        std::string conteudo;
        int coluna;
        std::string mensagem;
        int abasVisiveis;
    };
    const std::vector<Caso> casos = {
        {muitosCodigos, 1,
         "A leitura parou na linha 1001: o registro \"R1001\" seria o 1001º registro diferente. "
         "Nenhum leiaute tem tantos registros: a coluna escolhida não parece conter os códigos "
         "de registro.",
         1000},
        {"|A|x|\r\n" + linhaLonga + "\r\n", 1,
         "A leitura parou na linha 2: a linha tem mais de 499 colunas, o máximo que uma aba "
         "pode mostrar.",
         1},
        {"|A|x|\r\n|B|\r\n", 2,
         "A leitura parou na linha 2: a linha não tem a coluna 2, que deveria conter o registro.",
         1},
    };
    for (const auto& caso : casos) {
        const auto r = Carrega(caso.conteudo, caso.coluna, 1);
        EXPECT_EQ(r.fim, FimCarga::Limite);
        EXPECT_EQ(r.mensagem, caso.mensagem);
        EXPECT_FALSE(estado->EM_EXECUCAO);
        // Tabs made before the stop remain visible.
        EXPECT_EQ(static_cast<int>(Legendas().size()), caso.abasVisiveis);
    }
    // 499 fields after the skipped one still fit.
    const auto r = Carrega("|A" + linhaLonga.substr(4) + "\r\n", 0, 1);
    EXPECT_EQ(r.fim, FimCarga::Concluida);
    EXPECT_EQ(abas->Grade(0).Cells(499, 1), "x");
}

TEST_F(Carga, ArquivoAusenteNaoDeixaCargaRodando) {
    ConfiguracaoCarga config;
    config.arquivo = "/nao/existe.txt";
    config.delimitador = '|';
    config.colunaRegistros = 1;
    ReiniciaVisao(*abas, *estado);
    // The missing file throws, and the running flag is still cleared.
    EXPECT_THROW(CarregaRegistros(*abas, *estado, config, observador), ErroArquivo);
    EXPECT_FALSE(estado->EM_EXECUCAO);
}

TEST(TextosDeStatus, Formatos) {
    // Elapsed time is HH:MM:SS with fractions dropped; 3723.9 s is 1 h 2 min 3 s, and hours wrap
    // at 24.
    EXPECT_EQ(FormataDecorrido(0), "00:00:00");
    EXPECT_EQ(FormataDecorrido(3723.9), "01:02:03");
    EXPECT_EQ(FormataDecorrido(25 * 3600), "01:00:00"); // 25 hours wrap
    // The estimate shows hours and minutes: 3723.9 s gives 01:02.
    EXPECT_EQ(FormataEstimado(3723.9), "01:02");
    // The second argument, 130 s, is shown as the estimate 00:02; 65 s is the elapsed time.
    EXPECT_EQ(TextoProgresso(65, 130, 500, 1000, "/d/sped.txt"),
              "Estimado 00:02. Decorridos 00:01:05. Lendo linha 500/1000 do arquivo "
              "\"/d/sped.txt\". Pressione \"ESC\" para interromper.");
    EXPECT_EQ(TextoInterrupcao(5, 12, 40, "x.txt"),
              " Decorridos 00:00:05. Lidas 12/40 linhas do arquivo \"x.txt\".");
}

TEST(Dicas, TextosPorCaso) {
    auto t = std::make_unique<TabelasLayout>();
    // Empty tables show which hints exist without any layout loaded: the block opening and closing
    // records.
    const auto vazias = std::make_unique<TabelasLayout>();
    CarregaLayout(*t);
    struct Caso {
        const TabelasLayout* tabelas;
        std::string legenda;
        int coluna;
        std::string dica;
    };
    const std::vector<Caso> casos = {
        {t.get(), "0000 [1]", 2,
         "Coluna: 2\r\nRegistro: 0000 - ABERTURA DO ARQUIVO DIGITAL E IDENTIFICAÇÃO DA "
         "ENTIDADE\r\nCampo: COD_VER - Código da versão do leiaute conforme a tabela indicada "
         "no Ato Cotepe ."},
        {vazias.get(), "C990 [1]", 1,
         "Coluna: 1\r\nRegistro: C990 - ENCERRAMENTO DO BLOCO C\r\nCampo: REG - Texto fixo "
         "contendo “C990”"},
        {vazias.get(), "C990 [1]", 2,
         "Coluna: 2\r\nRegistro: C990 - ENCERRAMENTO DO BLOCO C\r\nCampo: QTD_LIN_C - "
         "Quantidade total de linhas do Bloco C."},
        {vazias.get(), "C001 [1]", 1,
         "Coluna: 1\r\nRegistro: C001 - ABERTURA DO BLOCO  C\r\nCampo: REG - Texto fixo "
         "contendo “C001”"},
        {vazias.get(), "C001 [1]", 2,
         "Coluna: 2\r\nRegistro: C001 - ABERTURA DO BLOCO  C\r\nCampo: IND_MOV - Indicador de "
         "movimento."},
        // The tables answer first, whatever layout the drop-down shows.
        {t.get(), "C001 [1]", 2,
         "Coluna: 2\r\nRegistro: C001 - ABERTURA DO BLOCO C\r\nCampo: IND_MOV - Indicador de "
         "movimento:"},
    };
    // Where the tables have the record, their text is used, as the last case shows against the
    // empty-table C001.
    for (const auto& caso : casos) {
        EXPECT_EQ(ExibeHint(*caso.tabelas, caso.legenda, caso.coluna), caso.dica)
            << caso.legenda << " " << caso.coluna;
    }
    // The code is the text before " [": a path caption or an empty code gives "".
    EXPECT_EQ(CodigoDaLegenda("C100 [12]"), "C100");
    EXPECT_EQ(CodigoDaLegenda("/dados/sped.txt"), "");
    EXPECT_EQ(CodigoDaLegenda(" [4]"), "");

    // Only headers with "[" have hints: numbered and empty headers, and column 0, never.
    StringGrid g(4, 2);
    g.SetCells(1, 0, "[1] REG");
    g.SetCells(2, 0, "2");
    EXPECT_EQ(DicaDaCelula(g, *t, "C990 [1]", 1).substr(0, 9), "Coluna: 1");
    EXPECT_EQ(DicaDaCelula(g, *t, "C990 [1]", 2), "");
    EXPECT_EQ(DicaDaCelula(g, *t, "C990 [1]", 3), "");
    EXPECT_EQ(DicaDaCelula(g, *t, "C990 [1]", 0), "");
}

} // namespace
} // namespace tabulon
