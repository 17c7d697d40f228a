// SPDX-License-Identifier: GPL-3.0-or-later
// The rule editor dialog and the rule list of the main window.
#include "base/arquivos.h"
#include "janelas/acaoexecutar.h"
#include "janelas/apoio_gui.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// The rule text the editor stores when saved untouched right after opening, and also after
// choosing "Nenhum" among the suggested actions.
const QString kAbertura = QStringLiteral(
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;-1;0;0;0;0;2;;");
// What suggested action 3 stores, as listaNovaAcaoEExecutar checks; it also serves as a known
// first rule in the edit and file tests.
const std::string kArquivo9999 =
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;9999;;;;;0;-1;-1;-1;;8;-1;-1;-1;-1;;;;;;1;-1;-1;-1;-1;0;0;0;0;2;;";
// A rule with two actions; loaded, it opens action row 2 with destination "na Coluna 6" and 3
// decimals, and saving it unchanged must give back the same text.
const std::string kDuasAcoes =
    "0;-1;-1;-1;-1;0;-1;-1;-1;-1;A;;;;;0;-1;-1;-1;;1;2;-1;-1;-1;X;;;;;4;5;-1;-1;-1;1;-1;-1;-1;3;;";

// A rule editor over its own rule list, as the main window would open it.
struct Editor {
    // Each given rule goes into the last row, raw in column 0 and translated in column 1, and the
    // list then grows by one row. So the list always ends with an empty row. Tag 0 makes a save
    // append a rule and add a row; tag 1 makes it overwrite row linhaAtual.
    explicit Editor(int tag, std::vector<std::string> regras = {}, int linhaAtual = 0)
        : lista(2, 1), modelo(lista, 0, 0) {
        PreencheVocabularios(vocabularios);
        for (const auto& r : regras) {
            lista.SetCells(0, lista.RowCount() - 1, r);
            lista.SetCells(1, lista.RowCount() - 1, Traduz(vocabularios, r));
            lista.SetRowCount(lista.RowCount() + 1);
        }
        // Called after filling the list so that the model reports the rows just written before the
        // dialog reads it.
        modelo.Sincroniza();
        dialogo = std::make_unique<TformAcaoExecutar>(vocabularios, lista, modelo, linhaAtual);
        dialogo->Tag = tag;
        dialogo->show();
    }
    Vocabularios vocabularios;
    StringGrid lista;
    GradeModelo modelo;
    // Declared last, so the dialog is destroyed before the model and list it was given.
    std::unique_ptr<TformAcaoExecutar> dialogo;
    TformAcaoExecutar* operator->() { return dialogo.get(); }
};

// setCurrentIndex alone does not emit activated, which Qt sends only for user choices. Emitting it
// runs the dialog's handlers as a real pick would.
void Escolhe(QComboBox* combo, int indice) {
    combo->setCurrentIndex(indice);
    emit combo->activated(indice);
}

// Runs `acao` on the modal dialog that the next call opens.
void NoDialogo(std::function<void(QWidget*)> acao) {
    // The zero-delay timer only fires once the event loop runs, which the modal dialog's own loop
    // does after it opens. So this must be queued before the click that opens the dialog, or the
    // lambda finds no modal widget.
    QTimer::singleShot(0, [acao] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        acao(modal);
    });
}

void Atualiza(QWidget* dialogo) {
    // Button1 is the dialog's "Atualiza" button, found by object name because the callers only
    // hold a QWidget.
    dialogo->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
}

QStringList Regras(TformPrincipal& w) {
    QStringList regras;
    // Includes the trailing empty row, so a list with one rule gives two entries.
    for (int row = 0; row < w.GradeAcoes().RowCount(); ++row) {
        regras << Q(w.GradeAcoes().Cells(0, row));
    }
    return regras;
}

void ApertaDelete(TformPrincipal& w) {
    QKeyEvent evento(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the key press synchronously and straight to gridAcoes, so the result can
    // be checked on the next line without the grid having focus.
    QApplication::sendEvent(w.gridAcoes, &evento);
}

} // namespace

class TesteAcoes : public QObject {
    Q_OBJECT
private slots:
    void editorAoAbrir();
    void conectoresAbremEFecham();
    void acaoSugeridaCarregada();
    void edicaoSemMudancaGravaOMesmo();
    void carregaRegraComLinhasSaltadas();
    void pontoEVirgulaRecusado();
    void listaNovaAcaoEExecutar();
    void listaApagar();
    void listaSalvarEAbrir();
    void listaAbrirComErro();
};

void TesteAcoes::editorAoAbrir() {
    // Records beeps and messages and supplies the scripted answers and file names that the tests
    // below read and fill.
    InteracaoRoteirizada usuario;
    Editor e(0);
    QCOMPARE(e->windowTitle(), QStringLiteral("Ação a Executar"));
    QCOMPARE(e->size(), QSize(675, 458));
    QCOMPARE(e->GroupBox1->title(), QStringLiteral(" Condições (Se)"));
    QCOMPARE(e->GroupBox2->title(), QStringLiteral(" Ações (Faça) "));
    QCOMPARE(e->Label1->text(), QStringLiteral("Ações pré-definidas:"));
    QCOMPARE(e->Label2->text(), QStringLiteral("Número de casas decimais nos resultados:"));
    QCOMPARE(e->comboAcoesSugeridas->count(), 4);
    QCOMPARE(e->comboAcoesSugeridas->currentText(), QStringLiteral("Nenhum"));
    QCOMPARE(e->comboAcoesSugeridas->itemText(3),
             QStringLiteral("[SPED] Totalização - Atualiza quantidade de linhas do arquivo"));
    // One entry per column, "Coluna 1" to "Coluna 255".
    QCOMPARE(e->comboCampos[0]->count(), 255);
    QCOMPARE(e->comboCampos[0]->itemText(254), QStringLiteral("Coluna 255"));
    QCOMPARE(e->comboCamposD[0]->itemText(0), QStringLiteral("na Coluna 1"));
    QCOMPARE(e->comboCondicao[0]->count(), 6);
    QCOMPARE(e->comboAcao[0]->count(), 10);
    QCOMPARE(e->comboConector[0]->count(), 3);
    QCOMPARE(e->comboConectorA[0]->count(), 2);
    QCOMPARE(e->comboDecimais->currentText(), QStringLiteral("2"));
    // Of the five condition rows and the five action rows, only the first is open. Action contents
    // are editConteudo[5..9], after the five condition contents.
    for (int k = 0; k < 5; ++k) {
        const bool primeira = k == 0;
        QCOMPARE(e->comboCampos[k]->isEnabled(), primeira);
        QCOMPARE(e->editConteudo[k]->isEnabled(), primeira);
        QCOMPARE(e->comboAcao[k]->isEnabled(), primeira);
        QCOMPARE(e->editConteudo[k + 5]->isEnabled(), primeira);
        // Closed rows show no selection (-1), not the first item.
        QCOMPARE(e->comboCampos[k]->currentIndex(), primeira ? 0 : -1);
    }
    // "Atualiza" at once stores the opening state in the last row and adds a row.
    e->Button1->click();
    QCOMPARE(Q(e.lista.Cells(0, 0)), kAbertura);
    QCOMPARE(Q(e.lista.Cells(1, 0)),
             QStringLiteral("[] então [(Copiar o conteúdo da coluna na \"Coluna 1\")] - "
                            "Resultados de operações com 2 decimais."));
    QCOMPARE(e.lista.RowCount(), 2);
    // A successful save hides the dialog.
    QVERIFY(!e->isVisible());
}

void TesteAcoes::conectoresAbremEFecham() {
    InteracaoRoteirizada usuario;
    Editor e(0);
    // Opening row 2 resets its field and condition to the first item, rather than leaving them
    // with no selection.
    Escolhe(e->comboConector[0], 1); // "e"
    QVERIFY(e->comboCampos[1]->isEnabled());
    QCOMPARE(e->comboCampos[1]->currentIndex(), 0);
    QCOMPARE(e->comboCondicao[1]->currentIndex(), 0);
    QVERIFY(e->comboConector[1]->isEnabled());
    e->editConteudo[1]->setText(QStringLiteral("x"));
    Escolhe(e->comboConector[1], 2); // "ou" opens row 3
    QVERIFY(e->comboCampos[2]->isEnabled());
    // Closing from the first connector clears every later row: no selection, empty text and no
    // connector.
    Escolhe(e->comboConector[0], 0); // the empty item closes rows 2..5
    for (int k = 1; k < 5; ++k) {
        QVERIFY(!e->comboCampos[k]->isEnabled());
        QCOMPARE(e->comboCampos[k]->currentIndex(), -1);
        QCOMPARE(e->editConteudo[k]->text(), QString());
    }
    for (int k = 1; k < 4; ++k) {
        QCOMPARE(e->comboConector[k]->currentIndex(), -1);
    }
    // The action connector works the same way for the action rows.
    Escolhe(e->comboConectorA[0], 1);
    QVERIFY(e->comboAcao[1]->isEnabled());
    QCOMPARE(e->comboAcao[1]->currentIndex(), 0);
    Escolhe(e->comboConectorA[0], 0);
    QVERIFY(!e->comboAcao[1]->isEnabled());
    e->Button1->click();
    // Closed connectors are written as -1, not 0.
    QCOMPARE(Q(e.lista.Cells(0, 0)),
             QStringLiteral("0;-1;-1;-1;-1;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;"
                            "-1;-1;-1;0;-1;-1;-1;2;;"));
}

void TesteAcoes::acaoSugeridaCarregada() {
    InteracaoRoteirizada usuario;
    Editor e(0);
    // Every 9900 line, those of 9990 and 9999 included: one condition.
    Escolhe(e->comboAcoesSugeridas, 2);
    QVERIFY(e->comboCampos[0]->isEnabled());
    QCOMPARE(e->editConteudo[0]->text(), QStringLiteral("9900"));
    QVERIFY(!e->comboCampos[1]->isEnabled());
    QCOMPARE(e->comboConector[0]->currentIndex(), 0);
    QCOMPARE(e->comboConector[1]->currentIndex(), -1);
    QCOMPARE(e->comboAcao[0]->currentText(),
             QStringLiteral("Escrever o total de linhas para o registro especificado na coluna"));
    QCOMPARE(e->editConteudo[5]->text(), QStringLiteral("2"));
    QCOMPARE(e->comboCamposD[0]->currentText(), QStringLiteral("na Coluna 3"));
    QCOMPARE(e->comboDecimais->currentText(), QStringLiteral("2"));
    // "Nenhum" goes back to the opening state.
    Escolhe(e->comboAcoesSugeridas, 0);
    e->Button1->click();
    QCOMPARE(Q(e.lista.Cells(0, 0)), kAbertura);
}

void TesteAcoes::edicaoSemMudancaGravaOMesmo() {
    InteracaoRoteirizada usuario;
    // Row 1 is edited (tag 1, linhaAtual 1), with kArquivo9999 fixed above it in row 0. The same
    // rule is always the first one.
    for (const std::string& regra : {kArquivo9999, kDuasAcoes}) {
        Editor e(1, {kArquivo9999, regra}, 1);
        if (regra == kDuasAcoes) {
            QVERIFY(e->comboAcao[1]->isEnabled());
            QCOMPARE(e->editConteudo[6]->text(), QString());
            QCOMPARE(e->comboCamposD[1]->currentText(), QStringLiteral("na Coluna 6"));
            QCOMPARE(e->comboDecimais->currentText(), QStringLiteral("3"));
        }
        e->Button1->click();
        // A byte-for-byte match shows that loading the rule into the screen and writing it back
        // loses nothing.
        QCOMPARE(e.lista.Cells(0, 1), regra);
        // Two rules plus the trailing empty row.
        QCOMPARE(e.lista.RowCount(), 3); // edit mode adds no row
    }
}

void TesteAcoes::carregaRegraComLinhasSaltadas() {
    InteracaoRoteirizada usuario;
    Editor e(0);
    // Set beforehand so the check below can see that an out-of-range column leaves this combo as
    // it was.
    e->comboCampos[0]->setCurrentIndex(7);
    // Connector 1 empty but connector 2 "e": row 2 stays closed, row 3 opens. 300 is beyond the
    // column list: that list keeps what it had.
    e->AtualizaTela("300;-1;2;-1;-1;0;-1;0;-1;-1;a;;c;;;0;1;-1;-1;;0;-1;-1;-1;-1;;;;;;0;-1;-1;-1;"
                    "-1;0;0;0;0;;");
    QCOMPARE(e->comboCampos[0]->currentIndex(), 7);
    QVERIFY(!e->comboCampos[1]->isEnabled());
    QVERIFY(e->comboCampos[2]->isEnabled());
    // The third field of the rule text, 2, becomes the selection of the third condition row.
    QCOMPARE(e->comboCampos[2]->currentIndex(), 2);
    // The decimals field of this rule text is empty, and the combo still shows 2.
    QCOMPARE(e->comboDecimais->currentText(), QStringLiteral("2"));
}

void TesteAcoes::pontoEVirgulaRecusado() {
    InteracaoRoteirizada usuario;
    Editor e(0);
    // The stored rule uses ";" as its field separator.
    e->editConteudo[0]->setText(QStringLiteral("a;b"));
    e->Button1->click();
    QCOMPARE(usuario.Textos(),
             QStringList({"O valor da condição 1 contém \";\", que não pode ser gravado em uma "
                          "ação. Retire o \";\" para gravar."}));
    // Refused: the dialog stays open and the list keeps its single empty row.
    QVERIFY(e->isVisible());
    QCOMPARE(e.lista.RowCount(), 1);
    QCOMPARE(e.lista.Cells(0, 0), std::string());
}

void TesteAcoes::listaNovaAcaoEExecutar() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // A new window's rule list holds only the empty trailing row.
    QCOMPARE(Regras(w), QStringList({""}));
    w.buttonExecutar->click();
    // Running with no rules only beeps.
    QCOMPARE(usuario.bipes, 1);

    NoDialogo([](QWidget* d) {
        QCOMPARE(d->objectName(), QStringLiteral("formAcaoExecutar"));
        Escolhe(d->findChild<QComboBox*>(QStringLiteral("comboAcoesSugeridas")), 3);
        Atualiza(d);
    });
    w.Button1->click();
    QCOMPARE(Regras(w), QStringList({Q(kArquivo9999), ""}));
    // The model follows the grid: one rule plus the empty row.
    QCOMPARE(w.ModeloAcoes().rowCount(), 2);
    QCOMPARE(w.ModeloAcoes().data(w.ModeloAcoes().index(0, 1)).toString(),
             QStringLiteral("[(se \"Coluna 1\" for igual a \"9999\")] então [(Escrever o total de "
                            "linhas do arquivo na \"Coluna 2\")] - Resultados de operações com 2 "
                            "decimais."));

    // A double click on the empty last row takes a new rule.
    w.gridAcoes->setCurrentIndex(w.ModeloAcoes().index(1, 1));
    // The opening state is saved untouched, so kAbertura is inserted before the empty row.
    NoDialogo([](QWidget* d) { Atualiza(d); });
    emit w.gridAcoes->doubleClicked(w.ModeloAcoes().index(1, 1));
    QCOMPARE(Regras(w), QStringList({Q(kArquivo9999), kAbertura, ""}));

    // A double click on a rule edits it in place.
    w.gridAcoes->setCurrentIndex(w.ModeloAcoes().index(0, 1));
    NoDialogo([](QWidget* d) {
        // Decimals index 4 is stored as the rule's final field, hence the ";4;;" ending checked
        // below.
        d->findChild<QComboBox*>(QStringLiteral("comboDecimais"))->setCurrentIndex(4);
        Atualiza(d);
    });
    emit w.gridAcoes->doubleClicked(w.ModeloAcoes().index(0, 1));
    QVERIFY(Regras(w)[0].endsWith(";4;;"));
    // Still three rows: the edit replaced row 0 instead of adding one.
    QCOMPARE(Regras(w).size(), 3);

    // "Novos Ajustes" starts over.
    w.Button2->click();
    QCOMPARE(Regras(w), QStringList({""}));
}

void TesteAcoes::listaApagar() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    for (int i = 0; i < 2; ++i) {
        // Each pass saves the opening state as a new rule, giving two rules and the empty row.
        NoDialogo([](QWidget* d) { Atualiza(d); });
        w.Button1->click();
    }
    // The empty last row: a beep, no question.
    w.gridAcoes->setCurrentIndex(w.ModeloAcoes().index(2, 1));
    ApertaDelete(w);
    QCOMPARE(usuario.bipes, 1);
    QCOMPARE(usuario.mensagens.size(), 0);

    w.gridAcoes->setCurrentIndex(w.ModeloAcoes().index(0, 1));
    // Answers are used in order: "false" refuses the first delete, "true" confirms the second.
    usuario.respostas << false << true;
    ApertaDelete(w);
    QCOMPARE(usuario.Textos(),
             QStringList({"Confirma exclusão da ação \"[] então [(Copiar o conteúdo da coluna na "
                          "\"Coluna 1\")] - Resultados de operações com 2 decimais.\" ?"}));
    // The confirmation question is raised as an Informacao message.
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Informacao);
    QCOMPARE(Regras(w).size(), 3);
    ApertaDelete(w);
    QCOMPARE(Regras(w), QStringList({kAbertura, ""}));
    // One more confirming answer for the last remaining rule.
    usuario.respostas << true;
    w.gridAcoes->setCurrentIndex(w.ModeloAcoes().index(0, 1));
    ApertaDelete(w);
    QCOMPARE(Regras(w), QStringList({""}));
}

void TesteAcoes::listaSalvarEAbrir() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Suggestion 3 gives kArquivo9999, and suggestion 2 gives the "9900" rule.
    for (int sugerida : {3, 2}) {
        NoDialogo([sugerida](QWidget* d) {
            Escolhe(d->findChild<QComboBox*>(QStringLiteral("comboAcoesSugeridas")), sugerida);
            Atualiza(d);
        });
        w.Button1->click();
    }
    const QStringList salvas = Regras(w);
    const QString arquivo = t.diretorio + "/regras.aud";
    // The queued name answers the save dialog opened by MenuItem5.
    usuario.arquivos.enqueue(arquivo);
    w.MenuItem5->trigger();
    QCOMPARE(usuario.filtrosVistos.last(), QStringLiteral("Arquivos de ações (*.aud)"));
    const std::string conteudo = LeArquivo(U(arquivo));
    // Each rule is followed by CRLF. The empty trailing row is not written.
    QCOMPARE(Q(conteudo), salvas[0] + "\r\n" + salvas[1] + "\r\n");

    // Opening replaces a longer list entirely.
    for (int i = 0; i < 2; ++i) {
        NoDialogo([](QWidget* d) { Atualiza(d); });
        w.Button1->click();
    }
    // Four rules and the empty row, so opening the two-rule file must shrink the list.
    QCOMPARE(Regras(w).size(), 5);
    usuario.arquivos.enqueue(arquivo);
    w.MenuItem3->trigger();
    QCOMPARE(Regras(w), salvas);
    // The translation column is rebuilt from the file text, not read from it.
    QVERIFY(Q(w.GradeAcoes().Cells(1, 1)).startsWith("[(se \"Coluna 1\" for igual a \"9900\")"));
    // Cancelling the dialog changes nothing.
    w.MenuItem3->trigger();
    QCOMPARE(Regras(w), salvas);
    QCOMPARE(usuario.mensagens.size(), 0);
}

void TesteAcoes::listaAbrirComErro() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    NoDialogo([](QWidget* d) { Atualiza(d); });
    w.Button1->click();
    const QString arquivo = t.diretorio + "/ruim.aud";
    GravaArquivoAtomico(U(arquivo), kArquivo9999 + "\r\n\r\n" + kDuasAcoes +
                                        "\r\nlinha estragada\r\n" + kArquivo9999 + "\r\n");
    usuario.arquivos.enqueue(arquivo);
    w.MenuItem3->trigger();
    // The rule saved earlier is replaced. Only the lines before the broken one remain, plus the
    // empty row.
    QCOMPARE(Regras(w), QStringList({Q(kArquivo9999), Q(kDuasAcoes), ""}));
    QCOMPARE(usuario.mensagens.size(), 1);
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Erro);
    // The same message as the command line's, naming the file line.
    QVERIFY(usuario.mensagens[0].texto.startsWith("Arquivo de ajustes \"" + arquivo +
                                                  "\", linha 4: não é uma ação."));
    QVERIFY(
        usuario.mensagens[0].texto.endsWith("As ações das linhas anteriores foram carregadas."));

    // A file that cannot be read leaves the list as it was.
    usuario.Limpa();
    usuario.arquivos.enqueue(t.diretorio + "/nao_existe.aud");
    w.MenuItem3->trigger();
    // The two loaded rules and the empty row are kept.
    QCOMPARE(Regras(w).size(), 3);
    QCOMPARE(usuario.mensagens.size(), 1);
    QVERIFY(usuario.mensagens[0].texto.startsWith("Não foi possível ler o arquivo"));
}

// QTEST_MAIN supplies main with a QApplication and runs each private slot as a test. The moc
// include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TesteAcoes)
#include "acoes_test.moc"
