// SPDX-License-Identifier: GPL-3.0-or-later
// The record tabs driven through the real main window: opening and loading, the stop question,
// restart, layouts, hints, search and hidden marked rows.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// Four CRLF lines, pipe-delimited with a leading pipe: one 0000, two C100 and one 9999. The tab
// names expected below, such as "C100 [2]", carry these counts.
const QByteArray kSped = "|0000|a|\r\n|C100|b|c|\r\n|C100|d|\r\n|9999|4|\r\n";

// A choice of the user in a drop-down (code that sets an item runs no handler).
void Escolhe(QComboBox* combo, int indice) {
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices.
    // Emitting it by hand runs the handlers tied to a user's pick.
    combo->setCurrentIndex(indice);
    emit combo->activated(indice);
}

// coluna is the grid column, counted from 1. The model has no line-number column, so it reads
// model column coluna - 1: Dica(w, 1, 2) reads model column 1. linhaVista is a model row, below
// the header row.
QString Dica(TformPrincipal& w, int aba, int coluna, int linhaVista = 0) {
    return w.Modelo(aba)
        .data(w.Modelo(aba).index(linhaVista, coluna - 1), Qt::ToolTipRole)
        .toString();
}

} // namespace

// Drives the real main window. Each slot writes its input file with Grava into the window's
// temporary folder or its own QTemporaryDir, then opens it through the scripted user.
class TesteRegistros : public QObject {
    Q_OBJECT
private slots:
    void abreArquivoSped();
    void delimitadorEmBranco();
    void leituraFiltrada();
    void arquivoInteiro();
    void escPerguntaAntesDaLinha();
    void atualizarDuranteALeituraReinicia();
    void layoutDistribuidoTitulaColunas();
    void dicasDeBloco();
    void buscaEProximo();
    void ocultaLinhasMarcadas();
    void acentosEmDuasCodificacoes();
    void colunaNenhumDesabilitaFiltro();
    void limiteDaGradeAvisa();
};

// Opens the sample file with the SPED settings and checks the tabs, the cells, the model view, the
// status text and the search list, then reloads.
void TesteRegistros::abreArquivoSped() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Grava writes the bytes into the folder and returns the file's path.
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);

    // filtrosVistos gets one entry per open dialog shown, so a single empty entry means the dialog
    // came up once, with an empty filter.
    QCOMPARE(usuario.filtrosVistos, QStringList({QString()}));
    // After opening, the title is the bare file name followed by " — Tabulon".
    QCOMPARE(w.windowTitle(), QFileInfo(arquivo).fileName() + " — Tabulon");
    QVERIFY(w.buttonAtualiza->isEnabled());
    // One tab per record code, in the order the codes first appear, each with its line count.
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));
    // Celula reads the grid as (tab, column, row). Column 0 of a record row holds the file line
    // number, so the two C100 lines show 2 and 3.
    QCOMPARE(Celula(w, 1, 0, 1), QStringLiteral("2"));
    QCOMPARE(Celula(w, 1, 1, 1), QStringLiteral("C100"));
    QCOMPARE(Celula(w, 1, 3, 1), QStringLiteral("c"));
    QCOMPARE(Celula(w, 1, 0, 2), QStringLiteral("3"));
    QCOMPARE(w.Grade(1).RowCount(), 4);
    // On screen: the header row and line numbers are the view's headers.
    QCOMPARE(w.Modelo(1).rowCount(), 3);
    QCOMPARE(w.Modelo(1).headerData(0, Qt::Vertical).toString(), QStringLiteral("2"));
    QCOMPARE(w.Modelo(1).headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    QCOMPARE(w.Modelo(1).data(w.Modelo(1).index(0, 1)).toString(), QStringLiteral("b"));
    QCOMPARE(w.ListBox1->count(), 3);
    QCOMPARE(w.ListBox1->item(1)->text(), QStringLiteral("C100"));
    // Only the start and end of the status text are fixed, because the elapsed time varies between
    // runs.
    QVERIFY(w.TextoStatus().startsWith("Estimado 00:00. Decorridos 00:00:0"));
    QVERIFY(w.TextoStatus().endsWith(". Lendo linha 4/4 do arquivo \"" + arquivo +
                                     "\". Pressione \"ESC\" para interromper."));
    // The search list is ready for the tab in front, "Todas as colunas" last.
    QCOMPARE(w.comboBusca->count(), 501);
    QCOMPARE(w.comboBusca->itemText(0), QStringLiteral("Selecione a coluna"));
    QCOMPARE(w.comboBusca->itemText(500), QStringLiteral("Todas as colunas"));
    QCOMPARE(usuario.mensagens.size(), 0);

    // "Atualizar" loads the same file again, from scratch.
    w.buttonAtualiza->click();
    // Reloading rebuilds the same three tabs rather than adding to them.
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));
    QCOMPARE(w.Grade(1).RowCount(), 4);
}

// A delimiter made only of a space counts as blank. Opening then stops before any dialog, and
// later "Atualizar" empties the view.
void TesteRegistros::delimitadorEmBranco() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
    w.editDelimitador->setText(QStringLiteral(" "));
    Abre(w, usuario, arquivo);
    // Through the open path, with no layout and a blank delimiter, exactly one information message
    // appears.
    QCOMPARE(usuario.Textos(), QStringList({"Informe delimitador, ou selecione um layout!"}));
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Informacao);
    QVERIFY(usuario.filtrosVistos.isEmpty()); // no dialog was shown
    QVERIFY(!w.buttonAtualiza->isEnabled());

    ConfiguraSped(w);
    usuario.Limpa();
    Abre(w, usuario, arquivo);
    QCOMPARE(Abas(w).size(), 3);
    w.editDelimitador->clear();
    w.buttonAtualiza->click();
    // "Atualizar" reports a blank delimiter with its own shorter text.
    QCOMPARE(usuario.Textos(), QStringList({"Informe delimitador!"}));
    QCOMPARE(Abas(w).size(), 1); // the view was emptied
    // The one tab left after emptying has 2 grid rows.
    QCOMPARE(w.Grade(0).RowCount(), 2);
}

void TesteRegistros::leituraFiltrada() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo =
        Grava(t.temporario->path(), "sped.txt", "|0000|a|\r\n|C100|1|\r\n|C101|2|\r\n|C170|3|\r\n");
    ConfiguraSped(w);
    w.editRegistro->setText(QStringLiteral(" C10 "));
    Abre(w, usuario, arquivo);
    QCOMPARE(Abas(w), QStringList({"C10 [2]"}));
    QCOMPARE(Celula(w, 0, 0, 1), QStringLiteral("2"));
    QCOMPARE(Celula(w, 0, 0, 2), QStringLiteral("3"));
    QCOMPARE(usuario.mensagens.size(), 0);

    w.editRegistro->setText(QStringLiteral("c100"));
    w.buttonAtualiza->click();
    // "c100" matches none of the upper-case codes. The result is one message and a single tab
    // titled with the filter, without a count.
    QCOMPARE(usuario.Textos(), QStringList({"Registro não encontrado."}));
    QCOMPARE(Abas(w), QStringList({"c100"}));
    QCOMPARE(w.Grade(0).RowCount(), 2);
}

// With a delimiter but no record column, the whole file goes to one tab titled with its path.
void TesteRegistros::arquivoInteiro() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
    w.editDelimitador->setText(QStringLiteral("|"));
    Abre(w, usuario, arquivo);
    QCOMPARE(Abas(w), QStringList({arquivo}));
    // 4 file lines give 6 grid rows, the same two extra rows as an emptied grid.
    QCOMPARE(w.Grade(0).RowCount(), 6);
    QCOMPARE(Celula(w, 0, 0, 4), QStringLiteral("4"));
    // No ignore-column setting is made here, so the leading pipe leaves column 1 empty: "|9999|4|"
    // puts 9999 in column 2.
    QCOMPARE(Celula(w, 0, 2, 4), QStringLiteral("9999"));
    // Numbered headers only: no hints.
    QCOMPARE(Dica(w, 0, 2), QString());
}

void TesteRegistros::escPerguntaAntesDaLinha() {
    // The same run is made twice, answering Yes and then No to the stop question.
    for (const bool sim : {true, false}) {
        InteracaoRoteirizada usuario;
        JanelaDeTeste t;
        TformPrincipal& w = *t.janela;
        const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
        ConfiguraSped(w);
        // ESC while the lines are read (handled while the load processes events): it asks
        // before the next line. A slow machine may process events once while the file's bytes
        // are still being read; the key waits for the first pulse of the lines.
        std::function<void()> aperta = [&] {
            // Until the status shows "Lendo linha", the lambda re-queues itself through the
            // std::function that holds it, so ESC is pressed only once line reading has begun.
            if (!w.TextoStatus().contains(QStringLiteral("Lendo linha"))) {
                QTimer::singleShot(0, &w, aperta);
                return;
            }
            // Confirms the key lands while a load is still running.
            QVERIFY(t.estado.EM_EXECUCAO);
            w.activateWindow();
            w.editRegistro->setFocus();
            QTest::keyClick(w.editRegistro, Qt::Key_Escape);
        };
        QTimer::singleShot(0, &w, aperta);
        // The answer is queued before Abre because the question is asked from inside the load.
        usuario.respostas.enqueue(sim);
        Abre(w, usuario, arquivo);
        QCOMPARE(usuario.Textos(), QStringList({"Interromper a leitura do arquivo?"}));
        QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Confirmacao);
        QCOMPARE(usuario.mensagens[0].botoes, Interacao::Botoes::SimNao);
        // Whatever the answer, the question clears PARAR, and the load has ended by the time Abre
        // returns.
        QVERIFY(!t.estado.PARAR);
        QVERIFY(!t.estado.EM_EXECUCAO);
        if (sim) {
            // Yes stops after the first line: "Lidas 1/4", with only the first tab's grid left.
            QCOMPARE(w.TextoStatus(),
                     " Decorridos 00:00:00. Lidas 1/4 linhas do arquivo \"" + arquivo + "\".");
            QCOMPARE(w.Grade(0).RowCount(), 2);
        } else {
            // No lets the load run to the end, with all three tabs.
            QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));
        }
    }
}

// A second "Atualizar" during a load asks the stop question. Yes restarts the load, which then
// runs to completion and leaves no flag set.
void TesteRegistros::atualizarDuranteALeituraReinicia() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);
    // "Atualizar" again while the load runs (the click is handled while it processes events):
    // it asks, and Yes starts a new load that runs to the end.
    int cliquesDuranteALeitura = 0;
    // This timer fires while the load started below processes events. The counter records that it
    // really fired during a load, and its click raises the question.
    QTimer::singleShot(0, &w, [&] {
        if (t.estado.EM_EXECUCAO) {
            ++cliquesDuranteALeitura;
        }
        w.buttonAtualiza->click();
    });
    // Yes to the question asked by the click inside the load.
    usuario.respostas.enqueue(true);
    w.buttonAtualiza->click();
    // Exactly one click happened while the load was running.
    QCOMPARE(cliquesDuranteALeitura, 1);
    QCOMPARE(usuario.Textos(), QStringList({"Interromper a leitura do arquivo?"}));
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));
    QVERIFY(w.TextoStatus().startsWith("Estimado"));
    QVERIFY(!t.estado.EM_EXECUCAO);
    // REINICIAR is cleared once the restarted load has run.
    QVERIFY(!t.estado.REINICIAR);
}

// Copies the layout list and the two SPED tables from TABULON_PUBLICACAO into a fresh folder, then
// builds the window on that folder.
void TesteRegistros::layoutDistribuidoTitulaColunas() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    for (const QString& origem :
         {QStringLiteral(TABULON_PUBLICACAO "/arquivos_texto/layouts_disponiveis.txt"),
          QStringLiteral(TABULON_PUBLICACAO
                         "/downloads/layouts/orvane_layout_-_sped_fiscal_registros.csv"),
          QStringLiteral(TABULON_PUBLICACAO
                         "/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv")}) {
        // QFile::copy fails if the target already exists, so a fresh folder is used.
        QVERIFY(QFile::copy(origem, pasta.path() + "/" + QFileInfo(origem).fileName()));
    }
    // The window is built on the temporary folder that holds the copied layout files.
    JanelaDeTeste t(pasta.path());
    TformPrincipal& w = *t.janela;
    const QString arquivo = Grava(pasta.path(), "sped.txt", kSped);

    // Choosing the layout applies its reading settings.
    Escolhe(w.comboLayout, 1);
    QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
    QCOMPARE(w.comboColuna->currentIndex(), 1);
    QVERIFY(w.checkIgnora1->isChecked());
    QVERIFY(w.checkExibe->isChecked());
    QCOMPARE(t.estado.INICIO_CAMPOS, 1);

    Abre(w, usuario, arquivo);
    // The catalog index is one less than the combo index, because "Nenhum" takes index 0.
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, 0);
    // Header cells read "[n] FIELD" for the record's fields. In this tab, column 30 is blank and
    // column 91 keeps its plain number.
    QCOMPARE(Celula(w, 1, 1, 0), QStringLiteral("[1] REG"));
    QCOMPARE(Celula(w, 1, 2, 0), QStringLiteral("[2] IND_OPER"));
    QCOMPARE(Celula(w, 1, 29, 0), QStringLiteral("[29] VL_COFINS_ST"));
    QCOMPARE(Celula(w, 1, 30, 0), QString());
    QCOMPARE(Celula(w, 1, 91, 0), QStringLiteral("91"));
    // "Selecione a coluna", the 15 fields of 0000, "Todas as colunas".
    QCOMPARE(w.comboBusca->count(), 17);
    // Column 3 gets a width of its own, unlike the default 90 of numbered columns.
    const int larguraCodPart = w.StringGrids[1]->columnWidth(3);
    QVERIFY2(larguraCodPart > 40 && larguraCodPart != 90,
             qPrintable(QString::number(larguraCodPart)));
    QCOMPARE(Dica(w, 1, 2),
             QStringLiteral("Coluna: 2\nRegistro: C100 - NOTA FISCAL (CÓDIGO 01), NOTA FISCAL "
                            "AVULSA (CÓDIGO 1B), NOTA FISCAL DE PRODUTOR (CÓDIGO 04), NF-e "
                            "(CÓDIGO 55) e NFC-e (CÓDIGO 65)\n"
                            "Campo: IND_OPER - Indicador do tipo de operação:"));
    // The header cell shows the same hint.
    QCOMPARE(w.Modelo(1).headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), Dica(w, 1, 2));

    // "Nenhum": back to the numbered columns at the next load; the settings are cleared.
    Escolhe(w.comboLayout, 0);
    // Going back to "Nenhum" clears the settings the layout had filled in.
    QCOMPARE(w.editDelimitador->text(), QString());
    QCOMPARE(w.comboColuna->currentIndex(), 0);
    QVERIFY(!w.checkIgnora1->isChecked());
    QCOMPARE(t.estado.INICIO_CAMPOS, 0);
}

// Header titles and hints come from the built-in tables even with "Nenhum" selected. A code the
// tables lack, like X990, falls back to the block texts.
void TesteRegistros::dicasDeBloco() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // With the built-in layout's tables, records it knows take their texts from it, even with
    // "Nenhum" in the drop-down; a code it does not know gets the block texts.
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", "|C001|0|\r\n|X990|2|\r\n");
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);
    QCOMPARE(Celula(w, 0, 1, 0), QStringLiteral("[1] REG"));
    QCOMPARE(Celula(w, 0, 2, 0), QStringLiteral("[2] IND_MOV"));
    QCOMPARE(Celula(w, 1, 2, 0), QStringLiteral("[2] QTD_LIN_X"));
    QCOMPARE(Celula(w, 1, 3, 0), QString());
    QCOMPARE(Dica(w, 0, 2),
             QStringLiteral("Coluna: 2\nRegistro: C001 - ABERTURA DO BLOCO C\nCampo: IND_MOV - "
                            "Indicador de movimento:"));
    QCOMPARE(Dica(w, 1, 1), QStringLiteral("Coluna: 1\nRegistro: X990 - ENCERRAMENTO DO BLOCO "
                                           "X\nCampo: REG - Texto fixo contendo “X990”"));
    // Past X990's two known fields, column 3 has neither a title nor a hint.
    QCOMPARE(Dica(w, 1, 3), QString());
}

void TesteRegistros::buscaEProximo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QByteArray conteudo;
    for (int i = 1; i <= 8; ++i) {
        const char* valor = (i == 2 || i == 5) ? "ABC" : (i == 7 ? "xabcx" : "nada");
        conteudo += "|C100|" + QByteArray::number(i) + "|" + valor + "|\r\n";
    }
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", conteudo);
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);

    // Before "Busca em" has a column, "Buscar" asks for one.
    w.comboBusca->setCurrentIndex(-1);
    w.buttonBuscar->click();
    QCOMPARE(usuario.Textos(), QStringList({"Escolha em \"Busca em:\" a coluna onde buscar."}));

    // Item n of "Busca em" is column n, and column 3 holds the searched values.
    w.comboBusca->setCurrentIndex(3);
    w.editBusca->setText(QStringLiteral("abc"));
    w.buttonBuscar->click();
    // Matching rows show their line number in brackets in column 0 and in the row header; others
    // keep the plain number.
    QCOMPARE(Celula(w, 0, 0, 2), QStringLiteral("[2]"));
    QCOMPARE(Celula(w, 0, 0, 5), QStringLiteral("[5]"));
    QCOMPARE(Celula(w, 0, 0, 7), QStringLiteral("[7]"));
    QCOMPARE(Celula(w, 0, 0, 3), QStringLiteral("3"));
    // The cursor is placed on the first match, and "Próximo" becomes the button Enter presses.
    QCOMPARE(w.LinhaAtual(0), 2);
    QCOMPARE(w.BotaoPadrao(), w.buttonProximo);
    QCOMPARE(w.Modelo(0).headerData(1, Qt::Vertical).toString(), QStringLiteral("[2]"));

    w.buttonProximo->click();
    QCOMPARE(w.LinhaAtual(0), 5);
    // F3 anywhere in the window is "Próximo".
    w.activateWindow();
    w.editBusca->setFocus();
    QTest::keyClick(w.editBusca, Qt::Key_F3);
    QCOMPARE(w.LinhaAtual(0), 7);
    w.buttonProximo->click(); // nothing below: starts over from the top
    QCOMPARE(w.LinhaAtual(0), 2);
    // Wrapping to the top shows no message; the one message is the earlier request for a column.
    QCOMPARE(usuario.mensagens.size(), 1);
}

void TesteRegistros::ocultaLinhasMarcadas() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    JanelaDeTeste t(pasta.path());
    TformPrincipal& w = *t.janela;
    const QString arquivo =
        Grava(pasta.path(), "sped.txt", "|0000|a|\r\n|C100|x|\r\n|C100|y|\r\n|C100|x|\r\n");
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);
    // Changing tab checks "Exibe linha anterior" (no tab hides its marks at first).
    w.PageControl1->setCurrentIndex(1);
    QVERIFY(w.checkExibe->isChecked());
    // Column 2 holds the x/y values.
    w.comboBusca->setCurrentIndex(2);
    w.editBusca->setText(QStringLiteral("x"));
    w.buttonBuscar->click();
    QTableView* visao = w.StringGrids[1];
    QVERIFY(!visao->isRowHidden(0));

    // Unchecking it hides the marked rows of the tab in front and remembers that.
    w.checkExibe->setChecked(false);
    QVERIFY(visao->isRowHidden(0));
    QVERIFY(!visao->isRowHidden(1));
    QVERIFY(visao->isRowHidden(2));
    QVERIFY(t.estado.TABS_ESCONDE[1]);
    // Switching tabs resets the check box from each tab's own flag in TABS_ESCONDE.
    w.PageControl1->setCurrentIndex(0);
    QVERIFY(w.checkExibe->isChecked());
    w.PageControl1->setCurrentIndex(1);
    QVERIFY(!w.checkExibe->isChecked());
    QVERIFY(visao->isRowHidden(0));
    // "Ignora coluna 1" leaves the marks alone.
    w.checkIgnora1->setChecked(false);
    // Row 0 still shows its mark "[2]" after the change.
    QCOMPARE(Celula(w, 1, 0, 1), QStringLiteral("[2]"));
}

// The same word is written once as escaped bytes and once as the source's own text. Both must show
// as the same word while the grid keeps the raw bytes.
void TesteRegistros::acentosEmDuasCodificacoes() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo = Grava(t.temporario->path(), "sped.txt",
                                  "|0200|A\xC7\xDA"
                                  "CAR|\r\n|0200|AÇÚCAR|\r\n");
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);
    QCOMPARE(w.Modelo(0).data(w.Modelo(0).index(0, 1)).toString(), QStringLiteral("AÇÚCAR"));
    QCOMPARE(w.Modelo(0).data(w.Modelo(0).index(1, 1)).toString(), QStringLiteral("AÇÚCAR"));
    // The bytes stay as they were.
    QCOMPARE(w.Grade(0).Cells(2, 1), std::string("A\xC7\xDA"
                                                 "CAR"));
    // The search finds both, whatever the case.
    w.comboBusca->setCurrentIndex(2);
    w.editBusca->setText(QStringLiteral("açúcar"));
    w.buttonBuscar->click();
    // One lower-case search marks both rows.
    QCOMPARE(Celula(w, 0, 0, 1), QStringLiteral("[1]"));
    QCOMPARE(Celula(w, 0, 0, 2), QStringLiteral("[2]"));
}

// With "Nenhum" as the record column, the filter, layout and "Exibe linha anterior" controls are
// disabled. Any real column re-enables them.
void TesteRegistros::colunaNenhumDesabilitaFiltro() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    Escolhe(w.comboColuna, 0);
    for (QWidget* c : {static_cast<QWidget*>(w.labelRegistro),
                       static_cast<QWidget*>(w.editRegistro), static_cast<QWidget*>(w.labelLayout),
                       static_cast<QWidget*>(w.comboLayout), static_cast<QWidget*>(w.checkExibe)}) {
        QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
    }
    Escolhe(w.comboColuna, 3);
    QVERIFY(w.editRegistro->isEnabled());
    QVERIFY(w.comboLayout->isEnabled());
    // Entering a reading setting makes "Atualizar" what Enter presses.
    w.activateWindow();
    w.editDelimitador->setFocus();
    // Focusing the delimiter box makes "Atualizar" the default button.
    QCOMPARE(w.BotaoPadrao(), w.buttonAtualiza);
}

void TesteRegistros::limiteDaGradeAvisa() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo =
        Grava(t.temporario->path(), "dados.txt", "|A|1|\r\n|B|2|\r\n|C|\r\n|D|4|\r\n");
    ConfiguraSped(w);
    w.comboColuna->setCurrentIndex(2);
    Abre(w, usuario, arquivo);
    QCOMPARE(usuario.Textos(), QStringList({"A leitura parou na linha 3: a linha não tem a "
                                            "coluna 2, que deveria conter o registro."}));
    QCOMPARE(Abas(w), QStringList({"1 [1]", "2 [1]"}));
    QVERIFY(!t.estado.EM_EXECUCAO);
}

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TesteRegistros)
#include "registros_test.moc"
