// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at a real desk: it fits a laptop screen, every long task shows progress and
// stops with ESC, the problem list docks under the grid, and the habits a spreadsheet user
// brings (selection sum, copy, filter by a value, the keyboard) work.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/filhos.h"
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_qt.h"
#include "janelas/interacao_roteirizada.h"
#include "janelas/problemas.h"
#include "janelas/rotulo_elidido.h"
#include "janelas/selecao_grade.h"
#include "janelas/tarefa_longa.h"
#include "janelas/verificacao_janela.h"
#include "verificacao/sped_exemplo.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const QString kCompleto = QStringLiteral(TABULON_DADOS_TESTE "/sped/fiscal_completo_v018.txt");

// The tab index whose record code is `codigo`.
int Aba(TformPrincipal& w, const std::string& codigo) {
    // Scans the tab list in order and returns the first index whose record code equals `codigo`,
    // so it is also the index into StringGrids and the models.
    for (std::size_t i = 0; i < w.Abas().ListBox1.size(); ++i) {
        if (w.Abas().ListBox1[i] == codigo) {
            return static_cast<int>(i);
        }
    }
    // No tab has that record code.
    return -1;
}

// The index is cast to an unsigned size, so `aba` must be a real tab index, never the -1 that Aba
// returns on a miss.
QTableView* Grade(TformPrincipal& w, int aba) {
    return w.StringGrids[static_cast<std::size_t>(aba)];
}

void EscolheSpedFiscal(TformPrincipal& w) {
    // The check wants an index above 0, because index 0 of the combo is the entry the tests use
    // for reading without a layout.
    const int k = w.comboLayout->findText(QStringLiteral("Sped Fiscal"));
    QVERIFY(k > 0);
    w.comboLayout->setCurrentIndex(k);
    // setCurrentIndex alone does not emit `activated`, which Qt sends only for the user's own
    // choice, so it is emitted by hand to run the window's handler as if the user had picked the
    // layout.
    emit w.comboLayout->activated(k);
}

// Selects model rows [r0, r1] x columns [c0, c1] of tab `aba`.
void Seleciona(TformPrincipal& w, int aba, int r0, int c0, int r1, int c1) {
    // The current index is put on the top-left cell first, so the cursor and the selection anchor
    // start where the rectangle starts.
    QTableView* visao = Grade(w, aba);
    visao->setCurrentIndex(w.Modelo(aba).index(r0, c0));
    // ClearAndSelect drops any earlier selection, so only the rectangle from (r0, c0) to (r1, c1)
    // stays selected.
    visao->selectionModel()->select(
        QItemSelection(w.Modelo(aba).index(r0, c0), w.Modelo(aba).index(r1, c1)),
        QItemSelectionModel::ClearAndSelect);
}

// The model column of the field named `nome` in tab `aba` ("[7] VL_ITEM").
int ColunaDoCampo(TformPrincipal& w, int aba, const QString& nome) {
    for (int c = 0; c < w.Modelo(aba).columnCount(); ++c) {
        // Matching on a space plus the name keeps a short name from hitting a longer one: "ICMS"
        // does not match "[5] ALIQ_ICMS", while "ALIQ_ICMS" does.
        if (w.Modelo(aba).headerData(c, Qt::Horizontal).toString().endsWith(" " + nome)) {
            return c;
        }
    }
    // No header ends with that field name.
    return -1;
}

// `n` lines of one record, "|R|i|", as a file: one tab of n rows.
QString GravaLinhas(const QString& pasta, int n) {
    QByteArray bytes;
    // Twelve bytes per line is only a reserve hint; "|R|0|\r\n" is seven bytes and the line grows
    // with the digits of i.
    bytes.reserve(n * 12);
    for (int i = 0; i < n; ++i) {
        // With "|" as the delimiter each line gives the fields "R" and the number, which a copy
        // turns into "R\t0", "R\t1" and so on.
        bytes += "|R|" + QByteArray::number(i) + "|\r\n";
    }
    return Grava(pasta, QStringLiteral("linhas.txt"), bytes);
}

// The SPED reading settings, and `bytes` opened as a file of the test's folder.
void AbreSped(JanelaDeTeste& t, InteracaoRoteirizada& usuario, const QByteArray& bytes) {
    // The settings go first so that they already apply when Abre reads the file.
    ConfiguraSped(*t.janela);
    Abre(*t.janela, usuario, Grava(t.temporario->path(), "sped.txt", bytes));
}

// The height of the grid on screen in the tab in front.
int AlturaDaGrade(TformPrincipal& w) {
    // The grid widget of whichever tab is active, measured as laid out now.
    return Grade(w, w.AbaAtiva())->height();
}

// Where the height goes, for a failure message.
QString Alturas(TformPrincipal& w) {
    // Every part of the window's height is listed in one line, so a failed height check shows
    // which part took the room.
    return QStringLiteral("janela %1, menu %2, Panel2 %3, Panel3 %4, abas %5, grade %6, Panel5 %7, "
                          "status %8, filhos %9")
        .arg(w.height())
        .arg(w.MainMenu1->height())
        .arg(w.Panel2->height())
        .arg(w.Panel3->height())
        .arg(w.PageControl1->height())
        .arg(AlturaDaGrade(w))
        .arg(w.Panel5->height())
        .arg(w.StatusBar1->height())
        .arg(QStringLiteral("%1 (máx. %2, %3)")
                 .arg(w.Grades().painelFilhos->height())
                 .arg(w.Grades().painelFilhos->maximumHeight())
                 .arg(w.Grades().painelFilhos->Dobrado() ? "dobrado" : "aberto"));
}

} // namespace

// Each private slot is a QtTest test function, and QTEST_MAIN at the end runs them one by one in
// the order they are declared.
class TesteTela : public QObject {
    Q_OBJECT
private slots:
    void cabeNaTelaDeUmNotebook();
    void statusLongoEncurtadoComDica();
    void listaDeAcoesRecolhe();
    void tarefaLongaMostraProgressoEParaComEsc();
    void copiaGrandeCancelaEPerguntaAntes();
    void corrigirTotaisParaComEsc();
    void ctrlAECtrlEndSemALinhaVazia();
    void celulaEnormeCopiadaInteira();
    void somaDaSelecaoPeloLayout();
    void buscarContaOcorrencias();
    void filtrarEOcultarEsteValor();
    void problemasEncaixadosSobAGrade();
    void filhosNaOrdemDoArquivo();
    void teclado();
    void menusTeclasDeAcessoENomes();
    void tiposNoDialogoDeArquivo();
};

void TesteTela::cabeNaTelaDeUmNotebook() {
    // When this variable names a folder, a screenshot of each screen size is saved there; when it
    // is empty, nothing is saved.
    const QString capturas = qEnvironmentVariable("TABULON_CAPTURAS");
    const struct {
        int largura;
        int altura;
    } telas[] = {{1366, 768}, {1280, 720}};
    for (const auto& tela : telas) {
        InteracaoRoteirizada usuario;
        JanelaDeTeste t;
        TformPrincipal& w = *t.janela;
        w.resize(tela.largura, tela.altura);
        EscolheSpedFiscal(w);
        Abre(w, usuario, kCompleto);
        // The full sample file is expected to give more than twenty tabs, enough to fill the tab
        // bar.
        QVERIFY(w.PageControl1->count() > 20);
        const int c190 = Aba(w, "C190");
        w.AtivaAba(c190);
        // A filter adds to the status bar.
        w.comboBusca->setCurrentIndex(w.comboBusca->count() - 1);
        w.editBusca->setText(QStringLiteral("000"));
        w.Grades().buttonFiltrar->click();
        QVERIFY(w.Grades().Visao(c190).Filtrada());
        // On failure the row label's text is shown, which tells what the filter left.
        QVERIFY2(w.Modelo(c190).rowCount() >= 2, qPrintable(w.Grades().labelLinhas->text()));
        // Two rows over eleven columns, so the selection label fills in and takes room in the
        // status bar.
        Seleciona(w, c190, 0, 0, 1, 10);
        // The label can be filled only after pending events run, so QTRY_VERIFY polls for it.
        QTRY_VERIFY(!w.labelSelecao->text().isEmpty());
        // Lets the layout settle before anything is measured.
        QApplication::processEvents();
        const QString legenda = QStringLiteral("%1x%2").arg(tela.largura).arg(tela.altura);
        QVERIFY2(w.width() <= tela.largura, qPrintable(legenda + " " + QString::number(w.width())));
        // The minimum width must fit the smaller screen too, so the window can shrink to 1280
        // without cutting widgets.
        QVERIFY2(w.minimumSizeHint().width() <= 1280,
                 qPrintable(QString::number(w.minimumSizeHint().width())));
        QVERIFY2(w.height() <= tela.altura, qPrintable(QString::number(w.height())));
        // The grid has at least half the height; the buttons at the right are on screen.
        QVERIFY2(AlturaDaGrade(w) * 2 >= tela.altura, qPrintable(legenda + " " + Alturas(w)));
        for (QWidget* direita :
             std::initializer_list<QWidget*>{w.buttonExportar, w.Grades().buttonAbas}) {
            // The top-right corner of each button on the right edge, mapped into window
            // coordinates; an x past the window's width would put the button off screen.
            const QPoint canto = direita->mapTo(&w, QPoint(direita->width(), 0));
            QVERIFY2(canto.x() <= w.width(), qPrintable(direita->objectName()));
        }
        if (!capturas.isEmpty()) {
            // grab renders the window to a pixmap as it would show, which is then written out as
            // PNG.
            w.grab().save(capturas + "/tela_" + legenda + ".png");
        }
    }
}

void TesteTela::statusLongoEncurtadoComDica() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.resize(1280, 720);
    // The width is kept to show that a long status text does not widen the window.
    const int antes = w.width();
    const QString longo = QStringLiteral("Lendo o arquivo \"%1\" ").arg(QString(600, 'x'));
    w.DefineTextoStatus(longo);
    // The row label is made long too, so both texts compete for the status bar at once.
    w.Grades().labelLinhas->setText(QStringLiteral("Filtro: 1 de 4 linhas · ") + QString(300, 'y'));
    QApplication::processEvents();
    QCOMPARE(w.width(), antes);
    auto* painel = w.findChild<RotuloElidido*>(QStringLiteral("StatusBar1Painel"));
    QVERIFY(painel != nullptr);
    painel->grab(); // painted as on screen
    // The full text is kept for the program; only what is painted is cut.
    QCOMPARE(w.TextoStatus(), longo);
    // The painted text has an ellipsis and is shorter than the full text, while the tooltip holds
    // the whole of it.
    QVERIFY(painel->TextoVisivel().contains(QStringLiteral("…")));
    QVERIFY(painel->TextoVisivel().size() < longo.size());
    QCOMPARE(painel->toolTip(), longo);
    // A text that fits has no tooltip.
    w.DefineTextoStatus(QStringLiteral("150 linhas"));
    painel->grab();
    QCOMPARE(painel->TextoVisivel(), QStringLiteral("150 linhas"));
    // The tooltip is cleared once the text fits, so a stale long text does not linger.
    QCOMPARE(painel->toolTip(), QString());
}

void TesteTela::listaDeAcoesRecolhe() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.resize(1366, 768);
    QApplication::processEvents();
    // Empty: folded into its strip; the record area has the room.
    QVERIFY(!w.ListaAcoesVisivel());
    QVERIFY(!w.GroupBox1->isVisible());
    // Two pixels of slack over Panel4's size hint: folded, the lower panel is no taller than its
    // strip.
    const int dobrada = w.Panel5->height();
    QVERIFY2(dobrada <= w.Panel4->sizeHint().height() + 2, qPrintable(QString::number(dobrada)));
    // A rule file opened: the list shows itself, as high as it needs.
    const QString regras = Grava(
        t.temporario->path(), "r.aud",
        "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;"
        "2;;\r\n");
    // Queued so the scripted user answers the window's file request with this rule file.
    usuario.arquivos.enqueue(regras);
    w.MenuItem3->trigger();
    // No message is expected; on failure all texts the user saw are joined with "|".
    QVERIFY2(usuario.mensagens.isEmpty(), qPrintable(usuario.Textos().join('|')));
    QVERIFY(w.ListaAcoesVisivel());
    QApplication::processEvents();
    // The action list must be at least 60 pixels high, and the grid must still keep half of the
    // 768.
    QVERIFY(w.gridAcoes->height() >= 3 * 20);
    QVERIFY2(AlturaDaGrade(w) * 2 >= 768, qPrintable(Alturas(w)));
    // The user folds it; "Novo" empties it: it stays folded.
    w.buttonRecolheAcoes->click();
    QVERIFY(!w.ListaAcoesVisivel());
    w.buttonRecolheAcoes->click();
    QVERIFY(w.ListaAcoesVisivel());
    w.MenuItem9->trigger();
    QVERIFY(!w.ListaAcoesVisivel());
}

void TesteTela::tarefaLongaMostraProgressoEParaComEsc() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // The window is made active and the search field focused so that the ESC key clicks below go
    // to a widget of this window.
    w.activateWindow();
    w.editBusca->setFocus();
    w.DefineTextoStatus(QStringLiteral("antes"));
    // Kept so the end of the test can tell whether a click toggled the list.
    const bool listaAntes = w.ListaAcoesVisivel();

    struct Passo {
        int ms;
        std::function<void()> acao;
    };
    // Filled by the first timer while the task runs and checked only after it ends.
    QString vistoEm250;
    bool barraVisivel = false;
    // At 250 ms the progress shows; a click on the window's buttons waits; ESC asks, "No" goes
    // on; ESC again and "Yes" stops.
    QTimer::singleShot(250, &w, [&] {
        vistoEm250 = w.TextoStatus();
        barraVisivel = w.barraProgresso->isVisible();
        QTest::mouseClick(w.buttonRecolheAcoes, Qt::LeftButton);
        // "No" is queued before ESC, so the first confirmation gets false and the task goes on.
        usuario.respostas.enqueue(false);
        QTest::keyClick(w.editBusca, Qt::Key_Escape);
    });
    QTimer::singleShot(450, &w, [&] {
        // The second ESC meets a queued "Yes", which stops the task.
        usuario.respostas.enqueue(true);
        QTest::keyClick(w.editBusca, Qt::Key_Escape);
    });
    QElapsedTimer relogio;
    relogio.start();
    bool parou = false;
    int passos = 0;
    {
        // The task lives in this block so that its destructor runs before the checks that the old
        // status, the hidden bar and a null Atual are back.
        TarefaLonga tarefa(w, QStringLiteral("Contando"),
                           QStringLiteral("Interromper a contagem?"));
        // While it exists, the task is the one Atual returns.
        QCOMPARE(TarefaLonga::Atual(), &tarefa);
        while (relogio.elapsed() < 5000) {
            // Elapsed milliseconds out of 5000 give the progress: at 250 ms that is 5 %, which is
            // when the status text is read; false means the user stopped it.
            if (!tarefa.Avanca(static_cast<std::uint64_t>(relogio.elapsed()), 5000)) {
                parou = true;
                break;
            }
            ++passos;
            // A short sleep stands for a step of real work between two progress calls.
            QThread::usleep(200);
        }
        QVERIFY(tarefa.Interrompida());
    }
    QVERIFY(parou);
    // The stop comes after the second ESC at about 450 ms, far below the 5 seconds the loop would
    // otherwise run.
    QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
    QVERIFY2(vistoEm250.startsWith(QStringLiteral("Contando… ")) &&
                 vistoEm250.endsWith(QStringLiteral("%. Pressione \"ESC\" para interromper.")),
             qPrintable(vistoEm250));
    QVERIFY(barraVisivel);
    // Exactly two questions: one answered "No", one "Yes".
    QCOMPARE(usuario.Textos(), QStringList({"Interromper a contagem?", "Interromper a contagem?"}));
    QCOMPARE(w.ListaAcoesVisivel(), listaAntes); // the click did not get through
    QCOMPARE(TarefaLonga::Atual(), nullptr);
    // The status of before is back, and the progress bar gone.
    QCOMPARE(w.TextoStatus(), QStringLiteral("antes"));
    QVERIFY(!w.barraProgresso->isVisible());
    // Input reaches the window again.
    QTest::mouseClick(w.buttonRecolheAcoes, Qt::LeftButton);
    // Once the task is gone the same click toggles the list again.
    QCOMPARE(w.ListaAcoesVisivel(), !listaAntes);
}

void TesteTela::copiaGrandeCancelaEPerguntaAntes() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.editDelimitador->setText(QStringLiteral("|"));
    w.checkIgnora1->setChecked(true);
    // One row more than a spreadsheet holds; the expected message below puts that limit at
    // 1.048.576, so n is 1.048.577.
    const int n = static_cast<int>(kLinhasPlanilha) + 1;
    Abre(w, usuario, GravaLinhas(t.temporario->path(), n));
    QCOMPARE(w.Grade(0).RowCount(), n + 2);
    QTableView* visao = Grade(w, 0);
    w.activateWindow();
    visao->setFocus();
    // The clipboard is set to a known text, so a copy that is cancelled or stopped shows up as
    // this text left in place.
    QApplication::clipboard()->setText(QStringLiteral("antes"));

    // More rows than a spreadsheet takes: asked first; "Cancelar" copies nothing.
    QTest::keyClick(visao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(usuario.Textos(),
             QStringList({"A seleção tem 1.048.577 linhas, mais do que uma planilha aceita "
                          "(1.048.576). Para levar todas as linhas a uma planilha, use "
                          "\"Exportar\"."}));
    // The buttons offered, in order; the indices queued in `escolhas` below pick among them.
    QCOMPARE(usuario.botoesVistos.last(), QStringList({"Exportar…", "Copiar assim mesmo"}));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));

    // "Exportar…" opens the export instead.
    QString modal;
    // Runs once the modal export window's own event loop has started: it records the window's name
    // and closes it, or the keystroke that opened it would never return.
    QTimer::singleShot(0, &w, [&] {
        if (QWidget* janela = QApplication::activeModalWidget()) {
            modal = janela->objectName();
            janela->close();
        }
    });
    // Choice 0 is "Exportar…".
    usuario.escolhas.enqueue(0);
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(modal, QStringLiteral("formExportacao"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));
    w.activateWindow();
    visao->setFocus();

    // "Copiar assim mesmo", then ESC and "Yes" during the copy: nothing copied, and said so.
    usuario.Limpa();
    // Choice 1 is "Copiar assim mesmo", and the "Yes" answers the question ESC raises during the
    // copy.
    usuario.escolhas.enqueue(1);
    usuario.respostas.enqueue(true);
    // Posted with a zero delay, so the ESC arrives as soon as the copy first lets events through.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(visao, Qt::Key_Escape); });
    QAction* copiar = visao->findChild<QAction*>(QStringLiteral("acaoCopiar"));
    copiar->trigger(); // what Ctrl+C runs
    QVERIFY(!usuario.Textos().isEmpty());
    QCOMPARE(usuario.Textos().last(), QStringLiteral("Interromper a cópia?"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("antes"));
    QCOMPARE(w.TextoStatus(), QStringLiteral("Cópia interrompida: nada foi copiado."));

    // Copied to the end: every row, none more.
    usuario.escolhas.enqueue(1);
    copiar->trigger();
    const QString texto = QApplication::clipboard()->text();
    // One newline per row: n newlines means every line was copied and no trailing empty row came
    // with them.
    QCOMPARE(texto.count('\n'), n);
    QVERIFY(texto.startsWith(QStringLiteral("R\t0\nR\t1\n")));
    QVERIFY(texto.endsWith(QStringLiteral("R\t%1\n").arg(n - 1)));
}

void TesteTela::corrigirTotaisParaComEsc() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // A file the repair reads in more than one step.
    auto linhas = SpedCerto();
    const std::string c190 = "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||";
    // Linha's result minus one is used as the vector offset, so the 20000 copies go in just before
    // that C190 line and make the file long enough to be read in steps.
    linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(Linha(linhas, c190) - 1), 20000,
                  c190);
    const QString arquivo = t.temporario->path() + "/sped.txt";
    GravaArquivoAtomico(U(arquivo), Junta(linhas));
    w.activateWindow();
    w.editBusca->setFocus();
    // ESC while the file is read, and "Yes": no copy, and the user is told.
    usuario.listasArquivos.enqueue({arquivo});
    usuario.respostas.enqueue(true);
    // The ESC waits for the first chance the repair gives to process events.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(w.editBusca, Qt::Key_Escape); });
    w.findChild<QAction*>(QStringLiteral("menuCorrigir"))->trigger();
    QCOMPARE(usuario.Textos(),
             QStringList({"Interromper a correção dos totais?",
                          arquivo + ": interrompido; nenhuma cópia foi gravada."}));
    // A stopped repair leaves no copy of the file beside it.
    QVERIFY(!QFileInfo::exists(t.temporario->path() + "/acertado_sped.txt"));
    // Without ESC the copy is written.
    usuario.Limpa();
    usuario.listasArquivos.enqueue({arquivo});
    w.findChild<QAction*>(QStringLiteral("menuCorrigir"))->trigger();
    QVERIFY(QFileInfo::exists(t.temporario->path() + "/acertado_sped.txt"));
    // A repair that runs to the end tells the user once.
    QCOMPARE(usuario.mensagens.size(), 1);
}

void TesteTela::ctrlAECtrlEndSemALinhaVazia() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Besides the 0000 and 9999 lines, three C100 lines with three fields each, so the C100 tab
    // has three columns.
    AbreSped(t, usuario, "|0000|a|\r\n|C100|1|x|\r\n|C100|2|y|\r\n|C100|3|z|\r\n|9999|5|\r\n");
    const int c100 = Aba(w, "C100");
    w.AtivaAba(c100);
    QTableView* visao = Grade(w, c100);
    QCOMPARE(w.Modelo(c100).rowCount(), 4); // three lines and the empty last row
    w.activateWindow();
    visao->setFocus();
    visao->setCurrentIndex(w.Modelo(c100).index(0, 0));
    QTest::keyClick(visao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+A copies only the three lines, not the empty last row, tab-separated with a newline
    // after each row.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("C100\t1\tx\nC100\t2\ty\nC100\t3\tz\n"));
    // Ctrl+End: the last line's last column; with Shift, the range up to it.
    QTest::keyClick(visao, Qt::Key_End, Qt::ControlModifier);
    // Row 2 and column 2 are the third line and its third field, "z".
    QCOMPARE(visao->currentIndex().row(), 2);
    QCOMPARE(visao->currentIndex().column(), 2);
    visao->setCurrentIndex(w.Modelo(c100).index(1, 1));
    QTest::keyClick(visao, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    // From (1, 1), Ctrl+Shift+End selects to (2, 2), so the copy holds "2\ty" and "3\tz".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\ty\n3\tz\n"));
}

void TesteTela::celulaEnormeCopiadaInteira() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    // A field of 9000 bytes, far longer than the grid shows.
    const QByteArray enorme(9000, 'Z');
    Abre(w, usuario,
         Grava(t.temporario->path(), "sped.txt",
               "|0000|" + enorme + "\xC9|fim|\r\n|0000|x|y|\r\n")); // Windows-1252 "É"
    // The grid gives 4001 characters of a value that holds 9001.
    QCOMPARE(w.Modelo(0).data(w.Modelo(0).index(0, 1)).toString().size(), 4001); // on screen
    Seleciona(w, 0, 0, 1, 0, 2);
    // The copy reads the stored value, not the shortened one on screen.
    w.Grades().Copiar(false);
    // The Windows-1252 byte reaches the clipboard decoded as "É".
    QCOMPARE(QApplication::clipboard()->text(), QString(9000, 'Z') + QStringLiteral("É\tfim\n"));
}

void TesteTela::somaDaSelecaoPeloLayout() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    EscolheSpedFiscal(w);
    Abre(w, usuario, kCompleto);
    const int c190 = Aba(w, "C190");
    w.AtivaAba(c190);
    const int cst = ColunaDoCampo(w, c190, QStringLiteral("CST_ICMS"));
    const int cfop = ColunaDoCampo(w, c190, QStringLiteral("CFOP"));
    const int aliq = ColunaDoCampo(w, c190, QStringLiteral("ALIQ_ICMS"));
    const int vlOpr = ColunaDoCampo(w, c190, QStringLiteral("VL_OPR"));
    // The four fields sit side by side in this order, so a range from CST_ICMS to VL_OPR spans
    // exactly those four columns.
    QVERIFY(cst > 0 && cfop == cst + 1 && aliq == cfop + 1 && vlOpr == aliq + 1);
    // At most three rows, and never the last model row, which the count leaves out with the minus
    // one.
    const int linhas = std::min(3, w.Modelo(c190).rowCount() - 1);
    QVERIFY(linhas >= 2);
    // Builds the label the window should show from the same cells with SomaDecimal, so the
    // expected average, count and sum are exact decimals rather than floating point.
    const auto texto = [&](std::initializer_list<int> colunas) {
        SomaDecimal esperada;
        for (int r = 0; r < linhas; ++r) {
            for (int c : colunas) {
                esperada.Acrescenta(U(w.Modelo(c190).data(w.Modelo(c190).index(r, c)).toString()));
            }
        }
        return QStringLiteral("Média: %1 · Contagem: %2 · Soma: %3")
            .arg(Q(esperada.Media()))
            .arg(esperada.Quantidade())
            .arg(Q(esperada.Soma()));
    };
    // One column of values: count, sum and average, exact.
    Seleciona(w, c190, 0, vlOpr, linhas - 1, vlOpr);
    QTRY_COMPARE(w.labelSelecao->text(), texto({vlOpr}));
    QVERIFY(w.labelSelecao->text().contains(QStringLiteral("Contagem: %1").arg(linhas)));
    // CST and CFOP are typed "N" by the guide but are codes: they never count.
    Seleciona(w, c190, 0, cst, linhas - 1, vlOpr);
    // Of CST_ICMS, CFOP, ALIQ_ICMS and VL_OPR only the last two count.
    QTRY_COMPARE(w.labelSelecao->text(), texto({aliq, vlOpr}));
    Seleciona(w, c190, 0, 0, linhas - 1, cfop);
    // From column 0 up to CFOP no column counts, so the label is empty.
    QTRY_COMPARE(w.labelSelecao->text(), QString());
    // One cell: nothing, as in a spreadsheet.
    Seleciona(w, c190, 0, vlOpr, 0, vlOpr);
    QTRY_COMPARE(w.labelSelecao->text(), QString());

    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURAS")) {
        w.resize(1366, 768);
        Seleciona(w, c190, 0, vlOpr, linhas - 1, vlOpr + 2);
        QTRY_VERIFY(!w.labelSelecao->text().isEmpty());
        w.grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/soma_selecao.png");
    }

    // Without a layout, every cell that reads as a number counts.
    w.comboLayout->setCurrentIndex(0);
    emit w.comboLayout->activated(0);
    ConfiguraSped(w);
    Abre(w, usuario,
         Grava(t.temporario->path(), "s.txt", "|X|0,10|a|\r\n|X|0,20|-1|\r\n|X|0,30|2|\r\n"));
    Seleciona(w, 0, 0, 0, 2, 2);
    // Columns 0 to 2 hold X, 0,10, a / X, 0,20, -1 / X, 0,30, 2; five cells read as numbers,
    // summing to 0,10 + 0,20 - 1 + 0,30 + 2 = 1,60, and 1,60 / 5 = 0,32.
    QTRY_COMPARE(w.labelSelecao->text(), QStringLiteral("Média: 0,32 · Contagem: 5 · Soma: 1,60"));
}

void TesteTela::buscarContaOcorrencias() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    AbreSped(t, usuario, "|C100|a|\r\n|C100|ab|\r\n|C100|b|\r\n|C100|ba|\r\n|9999|5|\r\n");
    w.AtivaAba(Aba(w, "C100"));
    // The search combo is set to its third entry for every case below.
    w.comboBusca->setCurrentIndex(2);
    const struct {
        const char* texto;
        const char* status;
    } casos[] = {{"a", "3 ocorrências"}, {"ab", "1 ocorrência"}, {"z", "Nenhuma ocorrência"}};
    for (const auto& caso : casos) {
        w.editBusca->setText(QString::fromUtf8(caso.texto));
        w.buttonBuscar->click();
        QCOMPARE(w.TextoStatus(), QString::fromUtf8(caso.status));
    }
}

void TesteTela::filtrarEOcultarEsteValor() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Four C170 lines whose third column holds A, B, A, A and whose fourth holds 10, 10, 20, 10.
    AbreSped(t, usuario, "|C170|1|A|10|\r\n|C170|2|B|10|\r\n|C170|3|A|20|\r\n|C170|4|A|10|\r\n");
    QTableView* visao = Grade(w, 0);
    // The vertical header of each row left in the model, i.e. the file line of each visible row.
    const auto vistas = [&] {
        QStringList linhas;
        for (int i = 0; i < w.Modelo(0).rowCount(); ++i) {
            linhas << w.Modelo(0).headerData(i, Qt::Vertical).toString();
        }
        return linhas;
    };
    // The context menu of a cell offers both; "Filtrar por este valor" on "A" (line 1).
    const auto menu = [&](int linha, int coluna, const char* acao) {
        QStringList itens;
        // Runs once the popup is open: it lists the items, closes the menu and triggers the chosen
        // action; QVERIFY here only leaves this callback.
        QTimer::singleShot(0, &w, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(m != nullptr);
            for (QAction* a : m->actions()) {
                itens << a->text();
            }
            QAction* escolhida = m->findChild<QAction*>(QString::fromUtf8(acao));
            m->close();
            QVERIFY(escolhida != nullptr);
            escolhida->trigger();
        });
        const QRect celula = visao->visualRect(w.Modelo(0).index(linha, coluna));
        // The signal is emitted directly with the cell's center, in viewport coordinates, instead
        // of a real right click.
        emit visao->customContextMenuRequested(celula.center());
        return itens;
    };
    const QStringList itens = menu(0, 2, "acaoFiltrarValor");
    QVERIFY(itens.contains(QStringLiteral("Filtrar por este valor")));
    QVERIFY(itens.contains(QStringLiteral("Ocultar este valor")));
    QCOMPARE(vistas(), QStringList({"1", "3", "4"}));
    // Then "Ocultar este valor" on "20" (line 3), within that filter.
    menu(1, 3, "acaoOcultarValor");
    QCOMPARE(vistas(), QStringList({"1", "4"}));
    QCOMPARE(w.Grades().labelLinhas->text(), QStringLiteral("Filtro: 2 de 4 linhas"));
    w.Grades().buttonLimparFiltro->click();
    // Clearing the filter brings back every line and the empty last row, whose header is "".
    QCOMPARE(vistas(), QStringList({"1", "2", "3", "4", ""}));
}

void TesteTela::problemasEncaixadosSobAGrade() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.resize(1366, 768);
    auto linhas = SpedCerto();
    // The C990 count no longer matches, so the check reports at least one problem.
    Troca(linhas, "|C990|6|", "|C990|7|");
    const QString arquivo = t.temporario->path() + "/sped.txt";
    GravaArquivoAtomico(U(arquivo), Junta(linhas));
    ConfiguraSped(w);
    Abre(w, usuario, arquivo);
    w.findChild<QAction*>(QStringLiteral("menuVerificar"))->trigger();
    TformProblemas* lista = JanelaProblemas(w);
    QVERIFY(lista != nullptr);
    QVERIFY(w.dockProblemas != nullptr);
    QCOMPARE(w.dockProblemas->widget(), lista);
    // Shown inside the dock, not as a window of its own.
    QVERIFY(!lista->isWindow());
    QVERIFY(w.dockProblemas->isVisible());
    QCOMPARE(w.dockWidgetArea(w.dockProblemas), Qt::BottomDockWidgetArea);
    QApplication::processEvents();
    // Under the grid, and both in the window.
    QTableView* problemas = lista->gridProblemas;
    QVERIFY(problemas->isVisible());
    // The dock's top is at or below the bottom of the tab widget, i.e. under the grid.
    QVERIFY(w.dockProblemas->mapTo(&w, QPoint(0, 0)).y() >=
            w.PageControl1->mapTo(&w, QPoint(0, w.PageControl1->height())).y());
    // Enter on a problem: its cell is current and on screen, with the list still shown.
    problemas->setCurrentIndex(problemas->model()->index(0, 0));
    QTest::keyClick(problemas, Qt::Key_Return);
    QTableView* visao = Grade(w, w.AbaAtiva());
    // The current line of the active tab is the C990 line whose count was changed.
    QCOMPARE(w.Grade(w.AbaAtiva()).Cells(1, w.LinhaAtual(w.AbaAtiva())), std::string("C990"));
    QVERIFY(visao->height() > 100);
    // The current cell's rectangle meets the viewport, so it was scrolled into view.
    QVERIFY(visao->viewport()->rect().intersects(visao->visualRect(visao->currentIndex())));
    QVERIFY(w.dockProblemas->isVisible());
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURAS")) {
        w.grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/problemas_encaixados.png");
    }
    // ESC in the list closes the dock; the next check opens it again, the same list.
    QTest::keyClick(problemas, Qt::Key_Escape);
    QVERIFY(!w.dockProblemas->isVisible());
    w.findChild<QAction*>(QStringLiteral("menuVerificar"))->trigger();
    QVERIFY(w.dockProblemas->isVisible());
    // Opening again reuses the same list instead of making a second one.
    QCOMPARE(w.findChildren<TformProblemas*>().size(), 1);
    // Closed by its own button, it opens again too.
    w.dockProblemas->close();
    QVERIFY(!w.dockProblemas->isVisible());
    w.findChild<QAction*>(QStringLiteral("menuVerificar"))->trigger();
    QVERIFY(w.dockProblemas->isVisible());
}

void TesteTela::filhosNaOrdemDoArquivo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    PainelFilhos& painel = *w.Grades().painelFilhos;
    // No SPED links yet: the pane is its title strip.
    QVERIFY(painel.Dobrado());
    EscolheSpedFiscal(w);
    // The first C100 has a C190 only, so the C190 tab comes before the C110 and C170 tabs.
    const QByteArray sped = "|0000|x|\r\n|C100|0|1|\r\n|C190|000|5102|\r\n|C100|0|2|\r\n"
                            "|C110|A|\r\n|C170|1|\r\n|C190|000|6102|\r\n|9999|8|\r\n";
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", sped));
    QCOMPARE(Abas(w),
             QStringList({"0000 [1]", "C100 [2]", "C190 [2]", "C110 [1]", "C170 [1]", "9999 [1]"}));
    // Once SPED links exist the pane opens.
    QVERIFY(!painel.Dobrado());
    const int c100 = Aba(w, "C100");
    w.AtivaAba(c100);
    w.DefineLinhaAtual(c100, 2); // file line 4
    FilhosModelo& filhos = painel.Modelo();
    QStringList vistos;
    for (int i = 0; i < filhos.rowCount(); ++i) {
        vistos << filhos.data(filhos.index(i, 0)).toString();
    }
    QCOMPARE(vistos, QStringList({"C110", "5", "C170", "6", "C190", "7"}));
    // Without the layout there are no links: the pane folds again.
    w.comboLayout->setCurrentIndex(0);
    emit w.comboLayout->activated(0);
    ConfiguraSped(w);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", sped));
    QVERIFY(painel.Dobrado());
    // Folded, the pane is capped below 60 pixels.
    QVERIFY(painel.maximumHeight() < 60);
}

void TesteTela::teclado() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    AbreSped(t, usuario, "|0000|a|\r\n|C100|1|x|\r\n|C170|1|y|\r\n|9999|4|\r\n");
    // Four tabs: 0000, C100, C170 and 9999.
    QCOMPARE(w.PageControl1->count(), 4);
    w.activateWindow();
    // Ctrl+Shift+Tab from inside the grid: the tab before, not the cell before.
    w.PageControl1->setCurrentIndex(2);
    QTableView* visao = Grade(w, w.AbaAtiva());
    visao->setFocus();
    visao->setCurrentIndex(w.Modelo(w.AbaAtiva()).index(0, 1));
    QTest::keyClick(visao, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    // The grid of the tab that was left keeps its current column, so the keys changed the tab, not
    // the cell.
    QCOMPARE(visao->currentIndex().column(), 1);
    // Ctrl+PgUp / Ctrl+PgDn too.
    Grade(w, w.AbaAtiva())->setFocus();
    // The tab change can move focus, so the key goes to whatever has focus now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(w.PageControl1->currentIndex(), 1);

    // Tab leaves the grid (it does not walk its cells).
    visao = Grade(w, w.AbaAtiva());
    visao->setFocus();
    const QModelIndex antes = visao->currentIndex();
    QTest::keyClick(visao, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != visao);
    QCOMPARE(visao->currentIndex(), antes);

    // The commands of the buttons from the keyboard.
    w.comboBusca->setCurrentIndex(w.comboBusca->count() - 1);
    w.editBusca->setText(QStringLiteral("x"));
    w.AtivaAba(Aba(w, "C100"));
    Grade(w, w.AbaAtiva())->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F,
                    Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(w.Grades().Visao(w.AbaAtiva()).Filtrada());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.editBusca);
    usuario.Limpa();
    QTest::keyClick(w.editBusca, Qt::Key_F9); // "Executar" with no rule: a beep
    QCOMPARE(usuario.bipes, 1);
    QTest::keyClick(w.editBusca, Qt::Key_F7); // "Verificar arquivo"
    QVERIFY(JanelaProblemas(w) != nullptr);
    QVERIFY(w.dockProblemas->isVisible());

    // The tab order follows the screen.
    const QList<QWidget*> esperada = {w.comboLayout,
                                      w.editDelimitador,
                                      w.checkIgnora1,
                                      w.comboColuna,
                                      w.editRegistro,
                                      w.buttonAtualiza,
                                      w.comboBusca,
                                      w.editBusca,
                                      w.buttonBuscar,
                                      w.buttonProximo,
                                      w.Grades().checkSemAcentos,
                                      w.Grades().buttonFiltrar,
                                      w.buttonExportar,
                                      w.Button2,
                                      w.Button1,
                                      w.buttonExecutar};
    QList<QWidget*> vistos;
    QWidget* atual = w.comboLayout;
    // The focus chain is circular, so the walk is bounded by 5000 steps or 60 widgets; it keeps
    // only visible, enabled widgets of this window that Tab can reach.
    for (int i = 0; i < 5000 && vistos.size() < 60; ++i) {
        if (atual->isVisible() && atual->isEnabled() && (atual->focusPolicy() & Qt::TabFocus) &&
            atual->window() == &w) {
            vistos << atual;
        }
        atual = atual->nextInFocusChain();
    }
    // k counts how much of the expected list appears in order within the chain; other widgets may
    // sit between them.
    int k = 0;
    for (QWidget* v : vistos) {
        if (k < esperada.size() && v == esperada[k]) {
            ++k;
        }
    }
    // On failure the first expected widget not found in order is named.
    QVERIFY2(k == esperada.size(),
             qPrintable(esperada[std::min<qsizetype>(k, esperada.size() - 1)]->objectName()));
    const auto posicao = [&](QWidget* x) { return vistos.indexOf(x); };
    // The active grid comes between "Exportar" and Button2 in the Tab order.
    QVERIFY(posicao(w.buttonExportar) < posicao(Grade(w, w.AbaAtiva())));
    QVERIFY(posicao(Grade(w, w.AbaAtiva())) < posicao(w.Button2));
}

void TesteTela::menusTeclasDeAcessoENomes() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Every menu and entry has an access key, none twice at one level.
    const auto tecla = [](const QString& texto) {
        const int i = texto.indexOf('&');
        return i >= 0 && i + 1 < texto.size() ? texto.at(i + 1).toLower() : QChar();
    };
    QSet<QChar> titulos;
    QStringList menus;
    for (QAction* m : w.MainMenu1->actions()) {
        menus << m->text();
        const QChar k = tecla(m->text());
        // A top-level menu's key may not repeat among the top-level menus.
        QVERIFY2(!k.isNull() && !titulos.contains(k), qPrintable(m->text()));
        titulos.insert(k);
        QSet<QChar> itens;
        // Entries are checked per menu: a key may repeat in another menu but not in this one, and
        // separators are skipped.
        for (QAction* a : m->menu()->actions()) {
            if (a->isSeparator()) {
                continue;
            }
            const QChar ki = tecla(a->text());
            QVERIFY2(!ki.isNull() && !itens.contains(ki), qPrintable(a->text()));
            itens.insert(ki);
        }
    }
    QCOMPARE(menus.first(), QStringLiteral("&Arquivo"));
    QVERIFY(menus.contains(QStringLiteral("&Registros")));
    QVERIFY(menus.contains(QStringLiteral("A&justes")));
    // The commands asked for, with their keys.
    const struct {
        const char* nome;
        QKeySequence tecla;
    } atalhos[] = {
        {"acaoNovaAcao", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {"acaoExecutar", QKeySequence(Qt::Key_F9)},
        {"acaoFiltrar", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {"menuVerificar", QKeySequence(Qt::Key_F7)},
        {"acaoExportar", QKeySequence(Qt::CTRL | Qt::Key_E)},
    };
    QSet<QString> teclas;
    for (const auto& a : atalhos) {
        auto* acao = w.findChild<QAction*>(QString::fromUtf8(a.nome));
        QVERIFY2(acao != nullptr, a.nome);
        QCOMPARE(acao->shortcut(), a.tecla);
    }
    // A shortcut that works window-wide must be unique; widget-scoped ones fire only while their
    // widget has focus, so they may repeat and are not recorded.
    for (QAction* acao : w.findChildren<QAction*>()) {
        if (!acao->shortcut().isEmpty()) {
            const QString k = acao->shortcut().toString();
            QVERIFY2(acao->shortcutContext() == Qt::WidgetShortcut || !teclas.contains(k),
                     qPrintable(k));
            if (acao->shortcutContext() != Qt::WidgetShortcut) {
                teclas.insert(k);
            }
        }
    }

    // Labels are buddies of their fields; fields without a text have a name; buttons a hint.
    for (QLabel* rotulo :
         {w.labelLayout, w.Label1, w.labelIdentificador, w.labelRegistro, w.Label4}) {
        QVERIFY2(rotulo->buddy() != nullptr, qPrintable(rotulo->objectName()));
        // The '&' in a label gives it an access key that moves focus to its buddy.
        QVERIFY(rotulo->text().contains('&'));
    }
    QCOMPARE(w.labelLayout->buddy(), w.comboLayout);
    QCOMPARE(w.Label4->buddy(), w.comboBusca);
    for (QWidget* campo : std::initializer_list<QWidget*>{
             w.editBusca, w.gridAcoes, w.PageControl1, w.StringGrids[0],
             w.Grades().painelFilhos->gridFilhos, w.buttonRecolheAcoes, w.Grades().buttonAbas}) {
        QVERIFY2(!campo->accessibleName().isEmpty(), qPrintable(campo->objectName()));
    }
    // Every visible, named button of this window other than a check box must have a tooltip.
    for (QAbstractButton* botao : w.findChildren<QAbstractButton*>()) {
        if (botao->isVisibleTo(&w) && qobject_cast<QCheckBox*>(botao) == nullptr &&
            botao->window() == &w && !botao->objectName().isEmpty()) {
            QVERIFY2(!botao->toolTip().isEmpty(), qPrintable(botao->objectName()));
        }
    }
}

void TesteTela::tiposNoDialogoDeArquivo() {
    QTemporaryDir pasta;
    QDir(pasta.path()).mkdir(QStringLiteral("subpasta"));
    // One file with a .txt suffix and one with no suffix, beside a folder.
    Grava(pasta.path(), QStringLiteral("sped.txt"), "|0000|\r\n");
    Grava(pasta.path(), QStringLiteral("LEIAME"), "x");
    TiposDeArquivo tipos;
    QCOMPARE(tipos.type(QFileInfo(pasta.path() + "/subpasta")), QStringLiteral("Pasta"));
    QCOMPARE(tipos.type(QFileInfo(pasta.path() + "/sped.txt")), QStringLiteral("Arquivo TXT"));
    QCOMPARE(tipos.type(QFileInfo(pasta.path() + "/LEIAME")), QStringLiteral("Arquivo"));
    // In the dialog's "Tipo" column.
    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta.path());
    // The Qt dialog is forced so that its widgets and file system model exist and can be found.
    dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
    PreparaDialogoArquivo(dialogo);
    auto* modelo = dialogo.findChild<QFileSystemModel*>();
    QVERIFY(modelo != nullptr);
    // QFileSystemModel fills in the background, so the test polls until the folder's column 2, the
    // type column, has text.
    QTRY_VERIFY(modelo->index(pasta.path() + "/subpasta").isValid() &&
                !modelo->index(pasta.path() + "/subpasta", 2).data().toString().isEmpty());
    QCOMPARE(modelo->index(pasta.path() + "/subpasta", 2).data().toString(),
             QStringLiteral("Pasta"));
}

// Creates the application object and runs every test slot of TesteTela.
QTEST_MAIN(TesteTela)
#include "tela_test.moc"
