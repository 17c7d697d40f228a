// SPDX-License-Identifier: GPL-3.0-or-later
// The batch rule runner dialog, with the main window's rules and settings.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/executaacoes.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const std::string kTotalArquivo =
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;2;;";

// The main window with one rule in its list and the SPED reading settings.
void Prepara(TformPrincipal& w) {
    // Row 0 of the rule list gets the rule text in column 0 and "regra" in column 1, and
    // SetRowCount(2) leaves one more row after it. With this rule, the runs below end with each
    // file's 9999 value set to its line count.
    w.GradeAcoes().SetCells(0, 0, kTotalArquivo);
    w.GradeAcoes().SetCells(1, 0, "regra");
    w.GradeAcoes().SetRowCount(2);
    // The runner uses these reading settings: the "|" delimiter, checkIgnora1 and column choice 1.
    // semDelimitadorOuSemArquivo clears the delimiter to reach its refusal.
    w.editDelimitador->setText(QStringLiteral("|"));
    w.checkIgnora1->setChecked(true);
    w.comboColuna->setCurrentIndex(1);
}

// Reads the dialog's file grid by column and then row. Row 0 holds the titles, so listed files
// start at row 1.
QString Celula(TformExecutaAcoes& e, int col, int row) {
    return Q(e.Lista().Cells(col, row));
}

// sendEvent delivers the key straight to the grid view, so the view's key handling runs whatever
// widget has focus.
void Tecla(TformExecutaAcoes& e, Qt::Key tecla) {
    QKeyEvent evento(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(e.StringGrid1, &evento);
}

} // namespace

class TesteExecutaAcoes : public QObject {
    Q_OBJECT
private slots:
    void abreAPartirDoExecutar();
    void adicionaEApaga();
    void processaDoisArquivos();
    void erroParaNoArquivo();
    void semDelimitadorOuSemArquivo();
    void excecaoDeixaODialogoUsavel_data();
    void excecaoDeixaODialogoUsavel();
};

void TesteExecutaAcoes::abreAPartirDoExecutar() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    bool abriu = false;
    // buttonExecutar opens the dialog modally, so click() returns only once it closes. A
    // zero-delay timer runs these checks inside the dialog's own event loop, and accept() ends
    // that loop. A failing QVERIFY here only returns from the lambda, so the abriu flag is checked
    // after click().
    QTimer::singleShot(0, [&] {
        auto* e = qobject_cast<TformExecutaAcoes*>(QApplication::activeModalWidget());
        QVERIFY(e);
        abriu = true;
        QCOMPARE(e->windowTitle(), QStringLiteral("Executa Acoes"));
        QCOMPARE(e->size(), QSize(863, 392));
        QCOMPARE(e->Button1->text(), QStringLiteral("Adiciona Arquivos"));
        QCOMPARE(e->Button2->text(), QStringLiteral("Processar"));
        QStringList titulos;
        for (int c = 0; c < 6; ++c) {
            titulos << Celula(*e, c, 0);
        }
        QCOMPARE(titulos, QStringList({"Arquivo", "Progresso", "Acertos", "Decorrido", "Estimado",
                                       "Status"}));
        QCOMPARE(e->StringGrid1->columnWidth(0), 440);
        // The two rows are the titles and one empty row waiting for the first file.
        QCOMPARE(e->Lista().RowCount(), 2);
        e->accept();
    });
    t->buttonExecutar->click();
    QVERIFY(abriu);
}

void TesteExecutaAcoes::adicionaEApaga() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    TformExecutaAcoes e(*t.janela);
    e.show();
    // A key on the empty last row beeps.
    Tecla(e, Qt::Key_Down);
    QCOMPARE(usuario.bipes, 1);

    // Button1 takes the next scripted file list. Each file gets a row below the titles and the
    // empty row moves down, so two files give 4 rows.
    usuario.listasArquivos.enqueue({"/d/a.txt", "/d/b.txt"});
    e.Button1->click();
    QCOMPARE(Celula(e, 0, 1), QStringLiteral("/d/a.txt"));
    QCOMPARE(Celula(e, 0, 2), QStringLiteral("/d/b.txt"));
    QCOMPARE(e.Lista().RowCount(), 4);

    // View row 0 is grid row 1, the first file, as the question text shows.
    e.StringGrid1->setCurrentIndex(e.StringGrid1->model()->index(0, 0));
    // The first Delete takes the answer false and removes nothing. The second takes true, so
    // /d/b.txt moves up to row 1.
    usuario.respostas << false << true;
    Tecla(e, Qt::Key_Delete);
    QCOMPARE(usuario.Textos(), QStringList({"Confirma exclusão do arquivo \"/d/a.txt\" ?"}));
    QCOMPARE(e.Lista().RowCount(), 4);
    Tecla(e, Qt::Key_Delete);
    QCOMPARE(Celula(e, 0, 1), QStringLiteral("/d/b.txt"));
    // One more yes removes /d/b.txt; the empty row remains as the grid's last row.
    usuario.respostas << true;
    e.StringGrid1->setCurrentIndex(e.StringGrid1->model()->index(0, 0));
    Tecla(e, Qt::Key_Delete);
    QCOMPARE(e.Lista().RowCount(), 2); // the header and one empty row again
    QCOMPARE(Celula(e, 0, 1), QString());
}

void TesteExecutaAcoes::processaDoisArquivos() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    const std::string a = U(t.diretorio) + "/a.txt";
    const std::string b = U(t.diretorio) + "/b.txt";
    // The two files have 2 and 4 lines. Their 9999 field starts at 0, so the rule has a value to
    // change.
    GravaArquivoAtomico(a, "|0000|x|\r\n|9999|0|\r\n");
    GravaArquivoAtomico(b, "|0000|x|\r\n|C100|y|\r\n|C100|z|\r\n|9999|0|\r\n");
    TformExecutaAcoes e(*t.janela);
    e.show();
    usuario.listasArquivos.enqueue({Q(a), Q(b)});
    e.Button1->click();
    e.Button2->click();
    QCOMPARE(usuario.Textos(), QStringList({"Processamento finalizado!"}));
    // Progress reads lines done over lines in the file. Acertos is 1 for a.txt because only its
    // 9999 line differs in the output.
    QCOMPARE(Celula(e, 1, 1), QStringLiteral("2/2"));
    QCOMPARE(Celula(e, 2, 1), QStringLiteral("1"));
    QCOMPARE(Celula(e, 5, 1), QStringLiteral("Concluído"));
    QCOMPARE(Celula(e, 1, 2), QStringLiteral("4/4"));
    // Column 3 is the elapsed time, which stays at zero for files this small.
    QCOMPARE(Celula(e, 3, 2), QStringLiteral("00:00:00"));
    QCOMPARE(Celula(e, 5, 2), QStringLiteral("Concluído"));
    // Each output is written beside its input with the prefix "acertado_". The 9999 value becomes
    // the line count: 2 for a.txt and 4 for b.txt. Every other line is copied as read.
    QCOMPARE(LeArquivo(U(t.diretorio) + "/acertado_a.txt"),
             std::string("|0000|x|\r\n|9999|2|\r\n"));
    QCOMPARE(LeArquivo(U(t.diretorio) + "/acertado_b.txt"),
             std::string("|0000|x|\r\n|C100|y|\r\n|C100|z|\r\n|9999|4|\r\n"));
    // Processar is enabled again once the run is over.
    QVERIFY(e.Button2->isEnabled());
}

void TesteExecutaAcoes::erroParaNoArquivo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    const std::string a = U(t.diretorio) + "/a.txt";
    const std::string c = U(t.diretorio) + "/c.txt";
    GravaArquivoAtomico(a, "|0000|x|\r\n|9999|0|\r\n");
    GravaArquivoAtomico(c, "|0000|x|\r\n|9999|0|\r\n");
    TformExecutaAcoes e(*t.janela);
    e.show();
    // The middle path does not exist, so the run meets its error on the second file.
    usuario.listasArquivos.enqueue({Q(a), t.diretorio + "/falta.txt", Q(c)});
    e.Button1->click();
    e.Button2->click();
    // Only the error is shown; no "Processamento finalizado!" follows a stopped run.
    QCOMPARE(usuario.mensagens.size(), 1);
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Erro);
    QVERIFY(usuario.mensagens[0].texto.contains("falta.txt"));
    // a.txt finished and keeps its output. c.txt comes after the failing file and is never
    // started, so its status stays empty and it gets no output.
    QCOMPARE(Celula(e, 5, 1), QStringLiteral("Concluído"));
    QCOMPARE(Celula(e, 5, 2), QStringLiteral("Erro"));
    QCOMPARE(Celula(e, 5, 3), QString());
    QVERIFY(!ArquivoExiste(U(t.diretorio) + "/acertado_c.txt"));
    QVERIFY(ArquivoExiste(U(t.diretorio) + "/acertado_a.txt"));
}

void TesteExecutaAcoes::semDelimitadorOuSemArquivo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    TformExecutaAcoes e(*t.janela);
    e.show();
    // With no file listed, Processar only beeps, before any setting is checked.
    e.Button2->click();
    QCOMPARE(usuario.bipes, 1); // no file listed
    // The open dialog sees the main window's cleared delimiter when Processar runs. The path need
    // not exist, because the settings are refused before any file is read.
    t->editDelimitador->clear();
    usuario.listasArquivos.enqueue({"/d/a.txt"});
    e.Button1->click();
    e.Button2->click();
    QCOMPARE(usuario.Textos(), QStringList({"Informe delimitador, ou selecione um layout!"}));
}

void TesteExecutaAcoes::excecaoDeixaODialogoUsavel_data() {
    // There are two rows: one for std::bad_alloc and one for any other exception, each with the
    // start of the error text the dialog must show.
    QTest::addColumn<bool>("semMemoria");
    QTest::addColumn<QString>("inicioDaMensagem");
    QTest::newRow("memória") << true
                             << QStringLiteral("Memória insuficiente para processar o arquivo");
    QTest::newRow("outra") << false << QStringLiteral("Erro inesperado ao processar o arquivo");
}

// Whatever the runner throws, the file shows "Erro", the user reads why, and the dialog can run
// again and be closed.
void TesteExecutaAcoes::excecaoDeixaODialogoUsavel() {
    QFETCH(bool, semMemoria);
    QFETCH(QString, inicioDaMensagem);
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Prepara(*t.janela);
    const std::string a = U(t.diretorio) + "/a.txt";
    const std::string b = U(t.diretorio) + "/b.txt";
    GravaArquivoAtomico(a, "|0000|x|\r\n|9999|0|\r\n");
    GravaArquivoAtomico(b, "|0000|x|\r\n|9999|0|\r\n");
    TformExecutaAcoes e(*t.janela);
    e.show();
    int chamadas = 0;
    // DefineProcessador replaces the per-file call. The first call throws and every later call
    // hands over to ProcessaArquivo, so a second run processes both files.
    e.DefineProcessador([&](const std::string& arquivo, const std::vector<RegraCompilada>& regras,
                            const ConfiguracaoLote& config, ObservadorLote& observador) {
        if (++chamadas == 1) {
            if (semMemoria) {
                throw std::bad_alloc();
            }
            throw std::runtime_error("falha simulada");
        }
        return ProcessaArquivo(arquivo, regras, config, observador);
    });
    usuario.listasArquivos.enqueue({Q(a), Q(b)});
    e.Button1->click();
    e.Button2->click();

    QCOMPARE(usuario.mensagens.size(), 1);
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Erro);
    QVERIFY2(usuario.mensagens[0].texto.startsWith(inicioDaMensagem),
             qPrintable(usuario.mensagens[0].texto));
    QVERIFY(usuario.mensagens[0].texto.contains(QStringLiteral("a.txt")));
    QCOMPARE(Celula(e, 5, 1), QStringLiteral("Erro"));
    QCOMPARE(Celula(e, 5, 2), QString()); // the run stopped at the failing file
    // After the exception Processando() is false and both buttons are enabled, so the dialog is
    // not left in its running state.
    QVERIFY(!e.Processando());
    QVERIFY(e.Button1->isEnabled());
    QVERIFY(e.Button2->isEnabled());
    // The file whose processing threw has no output.
    QVERIFY(!ArquivoExiste(U(t.diretorio) + "/acertado_a.txt"));

    // A second run goes through, and the dialog closes.
    e.Button2->click();
    // Calls 2 and 3 go to ProcessaArquivo, so the only new message is the final one.
    QCOMPARE(usuario.mensagens.size(), 2);
    QCOMPARE(usuario.mensagens[1].texto, QStringLiteral("Processamento finalizado!"));
    QCOMPARE(Celula(e, 5, 1), QStringLiteral("Concluído"));
    QCOMPARE(Celula(e, 5, 2), QStringLiteral("Concluído"));
    // Escape closes the dialog once no run is active.
    QTest::keyClick(&e, Qt::Key_Escape);
    QVERIFY(!e.isVisible());
}

QTEST_MAIN(TesteExecutaAcoes)
#include "executaacoes_test.moc"
