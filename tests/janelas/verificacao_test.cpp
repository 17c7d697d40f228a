// SPDX-License-Identifier: GPL-3.0-or-later
// "Verificar arquivo", "Apuração do ICMS" and "Corrigir totais do SPED" on the main window: the
// Problemas list fills with severity and rule, sorts and filters, and a double-click or Enter
// shows the line in its record tab (for a sum, the line of the total); ESC stops a check; the
// apuração shows and exports its tables.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/apuracao_janela.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "janelas/problemas.h"
#include "janelas/verificacao_janela.h"
#include "verificacao/retorno_regras.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// The small return of the content rules with three faults: a wrong C990 (a total), a C100
// whose ICMS is not its C190's (an error, line 24) and whose value is not either (a warning).
QString GravaSpedComErros(QTemporaryDir& pasta) {
    auto linhas = RetornoRegras();
    for (std::string& l : linhas) {
        if (l.starts_with("|C990|")) {
            l = "|C990|99|";
        } else if (l.starts_with("|C100|0|1|F001|55|")) {
            l.replace(l.find("|1500,00|0|"), 11, "|1510,00|0|");
            l.replace(l.find("|1500,00|270,00|"), 16, "|1500,00|280,00|");
        }
    }
    const QString caminho = pasta.path() + "/sped.txt";
    GravaArquivoAtomico(U(caminho), JuntaLinhas(linhas));
    return caminho;
}

// The small file of the checks of form with a wrong C990 and a wrong 9900 of C100.
QString GravaSpedComTotaisErrados(QTemporaryDir& pasta) {
    auto linhas = SpedCerto();
    Troca(linhas, "|C990|6|", "|C990|7|");
    Troca(linhas, "|9900|C100|2|", "|9900|C100|5|");
    const QString caminho = pasta.path() + "/sped.txt";
    GravaArquivoAtomico(U(caminho), Junta(linhas));
    return caminho;
}

void AbreSped(TformPrincipal& w, InteracaoRoteirizada& usuario, const QString& arquivo) {
    w.editDelimitador->setText(QStringLiteral("|"));
    w.checkIgnora1->setChecked(true);
    w.comboColuna->setCurrentIndex(1);
    usuario.arquivos.enqueue(arquivo);
    w.MenuItem2->trigger();
}

QAction* Acao(TformPrincipal& w, const char* nome) {
    return w.findChild<QAction*>(QString::fromUtf8(nome));
}

QString Texto(QTableView* grade, int linha, int coluna) {
    return grade->model()->index(linha, coluna).data().toString();
}

QStringList Itens(QComboBox* c) {
    QStringList itens;
    for (int i = 0; i < c->count(); ++i) {
        itens << c->itemText(i);
    }
    return itens;
}

} // namespace

class TesteVerificacao : public QObject {
    Q_OBJECT
private slots:
    void listaPreencheFiltraEOrdena();
    void duploCliqueEEnterMostramALinha();
    void escInterrompeAVerificacao();
    void apuracaoMostraEExporta();
    void semArquivoAbertoAvisa();
    void corrigirTotaisGravaCopia();
};

void TesteVerificacao::listaPreencheFiltraEOrdena() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString arquivo = GravaSpedComErros(*t.temporario);
    AbreSped(w, usuario, arquivo);

    QVERIFY(w.findChild<QPushButton*>(QStringLiteral("buttonVerificar")) != nullptr);
    w.findChild<QPushButton*>(QStringLiteral("buttonVerificar"))->click();
    TformProblemas* lista = JanelaProblemas(w);
    QVERIFY(lista != nullptr);
    QVERIFY(lista->isVisible());
    QCOMPARE(usuario.mensagens.size(), 0);
    QTableView* grade = lista->gridProblemas;
    QCOMPARE(grade->model()->rowCount(), 3);
    // Line, severity, rule, record, field, kind, message (record and field said once).
    QCOMPARE(Texto(grade, 0, 0), QStringLiteral("24"));
    QCOMPARE(Texto(grade, 0, 1), QStringLiteral("erro"));
    QCOMPARE(Texto(grade, 0, 2), QStringLiteral("C100_SOMA_C190"));
    QCOMPARE(Texto(grade, 0, 3), QStringLiteral("C100"));
    QCOMPARE(Texto(grade, 0, 4), QStringLiteral("[22] VL_ICMS"));
    QCOMPARE(Texto(grade, 0, 5), QStringLiteral("Conteúdo"));
    QCOMPARE(Texto(grade, 0, 6), QStringLiteral("280,00; soma dos C190 270,00 (diferença 10,00)"));
    QCOMPARE(Texto(grade, 1, 1), QStringLiteral("aviso"));
    QCOMPARE(Texto(grade, 1, 2), QStringLiteral("C100_VL_DOC_C190"));
    QCOMPARE(Texto(grade, 2, 3), QStringLiteral("C990"));
    QCOMPARE(Texto(grade, 2, 6), QStringLiteral("informado 99, encontrado 16"));
    QVERIFY2(lista->labelResumo->text().contains(
                 QStringLiteral("3 problemas, 2 erros e 1 aviso (1 de totais, 2 de conteúdo)")),
             qPrintable(lista->labelResumo->text()));
    QVERIFY(w.TextoStatus().startsWith(QStringLiteral("Verificação: 3 problemas")));
    // The count of each rule, the most frequent first.
    QCOMPARE(Itens(lista->comboRegra),
             QStringList({"Todas as regras (3)", "verificação de forma (1)", "C100_SOMA_C190 (1)",
                          "C100_VL_DOC_C190 (1)"}));

    // Sorting by line, descending; then by field.
    grade->sortByColumn(ModeloProblemas::Linha, Qt::DescendingOrder);
    QCOMPARE(Texto(grade, 0, 3), QStringLiteral("C990"));
    grade->sortByColumn(ModeloProblemas::Campo, Qt::AscendingOrder);
    QCOMPARE(Texto(grade, 0, 3), QStringLiteral("C990"));

    // Filtering by severity, by kind, by rule.
    lista->comboGravidade->setCurrentIndex(lista->comboGravidade->findText("Avisos"));
    QCOMPARE(grade->model()->rowCount(), 1);
    QCOMPARE(Texto(grade, 0, 2), QStringLiteral("C100_VL_DOC_C190"));
    lista->comboGravidade->setCurrentIndex(lista->comboGravidade->findText("Erros"));
    QCOMPARE(grade->model()->rowCount(), 2);
    lista->comboTipo->setCurrentIndex(lista->comboTipo->findText(QStringLiteral("Totais")));
    QCOMPARE(grade->model()->rowCount(), 1);
    lista->comboTipo->setCurrentIndex(0);
    lista->comboGravidade->setCurrentIndex(0);
    lista->comboRegra->setCurrentIndex(lista->comboRegra->findText("C100_SOMA_C190 (1)"));
    QCOMPARE(grade->model()->rowCount(), 1);
    QCOMPARE(Texto(grade, 0, 0), QStringLiteral("24"));
    lista->comboRegra->setCurrentIndex(lista->comboRegra->findText("verificação de forma (1)"));
    QCOMPARE(grade->model()->rowCount(), 1);
    QCOMPARE(Texto(grade, 0, 3), QStringLiteral("C990"));

    // A second check reuses the window.
    Acao(w, "menuVerificar")->trigger();
    QCOMPARE(w.findChildren<TformProblemas*>().size(), 1);

    if (qEnvironmentVariableIsSet("TABULON_CAPTURAS")) {
        lista->comboRegra->setCurrentIndex(0);
        lista->grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/problemas.png");
    }
}

void TesteVerificacao::duploCliqueEEnterMostramALinha() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    AbreSped(w, usuario, GravaSpedComErros(*t.temporario));
    Acao(w, "menuVerificar")->trigger();
    TformProblemas* lista = JanelaProblemas(w);
    QVERIFY(lista != nullptr);

    // Double-click on the sum of the C100 (line 24): the C100 that declares the total.
    QTableView* grade = lista->gridProblemas;
    const QModelIndex indice = grade->model()->index(0, ModeloProblemas::Mensagem);
    grade->scrollTo(indice);
    const QPoint ponto = grade->visualRect(indice).center();
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    int aba = w.AbaAtiva();
    QVERIFY(w.LegendaAba(aba).startsWith(QStringLiteral("C100 [")));
    QModelIndex atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(atual.row(), 0);
    QCOMPARE(atual.data().toString(), QStringLiteral("280,00"));
    QCOMPARE(w.Modelo(aba).headerData(atual.row(), Qt::Vertical).toString(), QStringLiteral("24"));

    // Enter on the C990 problem (field 2).
    grade->setCurrentIndex(grade->model()->index(2, 0));
    QTest::keyClick(grade, Qt::Key_Return);
    aba = w.AbaAtiva();
    QCOMPARE(w.LegendaAba(aba), QStringLiteral("C990 [1]"));
    atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(atual.row(), 0);
    QCOMPARE(atual.column(), 1);
    QCOMPARE(atual.data().toString(), QStringLiteral("99"));
    QCOMPARE(usuario.mensagens.size(), 0);

    // A line the tabs do not hold is told.
    QVERIFY(!MostraLinhaDoArquivo(w, 999, "C100", 2));
}

// ESC during a check asks "Interromper a verificação?": Yes stops it (nothing is listed), No
// lets it end. The question comes while the file is still being read: the check answers ESC
// from its first moments.
void TesteVerificacao::escInterrompeAVerificacao() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    AbreSped(w, usuario, GravaSpedComErros(*t.temporario));
    for (const bool para : {true, false}) {
        usuario.Limpa();
        usuario.respostas.enqueue(para);
        QWidget* foco = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &w;
        QApplication::postEvent(foco, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, {}));
        Acao(w, "menuVerificar")->trigger();
        QCOMPARE(usuario.Textos(), QStringList({"Interromper a verificação?"}));
        if (para) {
            QCOMPARE(w.TextoStatus(), QStringLiteral("Verificação interrompida."));
            QVERIFY(JanelaProblemas(w) == nullptr);
        } else {
            QVERIFY(w.TextoStatus().startsWith(QStringLiteral("Verificação: 3 problemas")));
            QVERIFY(JanelaProblemas(w) != nullptr);
        }
        QVERIFY(!w.estado.EM_EXECUCAO);
        QVERIFY(!w.estado.PARAR);
    }
}

void TesteVerificacao::apuracaoMostraEExporta() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    AbreSped(w, usuario, GravaSpedComErros(*t.temporario));
    Acao(w, "menuApuracao")->trigger();
    TformApuracao* tela = JanelaApuracao(w);
    QVERIFY(tela != nullptr);
    QVERIFY(tela->isVisible());
    // Entradas, their total, saídas, their total.
    QCOMPARE(tela->gridC190->model()->rowCount(), 5);
    QCOMPARE(Texto(tela->gridC190, 4, 0), QStringLiteral("Total das saídas"));
    QCOMPARE(Texto(tela->gridC190, 4, 7), QStringLiteral("609,00"));
    QCOMPARE(tela->gridE110->model()->rowCount(), 14);
    QCOMPARE(Texto(tela->gridE110, 0, 1), QStringLiteral("VL_TOT_DEBITOS"));
    QCOMPARE(Texto(tela->gridE110, 0, 5), QStringLiteral("confere"));
    QVERIFY(tela->labelArquivo->text().contains(QStringLiteral("O E110 confere")));

    // Export: the two tables, as the record tabs export.
    const QString pasta = t.temporario->path() + "/apuracao";
    usuario.pastas.enqueue(pasta);
    tela->buttonExportar->click();
    QVERIFY(QFile::exists(pasta + "/orvane_export_registro_APURACAO_C190.csv"));
    QVERIFY(QFile::exists(pasta + "/orvane_export_registro_APURACAO_E110.csv"));
    QCOMPARE(usuario.Textos().size(), 1);
    QVERIFY(usuario.Textos()[0].startsWith(QStringLiteral("Apuração exportada:")));

    // A double-click on an E110 row shows the E110.
    const QModelIndex e110 = tela->gridE110->model()->index(0, 0);
    tela->gridE110->scrollTo(e110);
    const QPoint ponto = tela->gridE110->visualRect(e110).center();
    QTest::mouseClick(tela->gridE110->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(tela->gridE110->viewport(), Qt::LeftButton, {}, ponto);
    QVERIFY(w.LegendaAba(w.AbaAtiva()).startsWith(QStringLiteral("E110 [")));

    if (qEnvironmentVariableIsSet("TABULON_CAPTURAS")) {
        tela->grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/apuracao.png");
    }
}

void TesteVerificacao::semArquivoAbertoAvisa() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    Acao(*t.janela, "menuVerificar")->trigger();
    QCOMPARE(usuario.Textos(), QStringList({"Abra um arquivo de dados antes de verificá-lo."}));
    QVERIFY(JanelaProblemas(*t.janela) == nullptr);
}

void TesteVerificacao::corrigirTotaisGravaCopia() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    const QString arquivo = GravaSpedComTotaisErrados(*t.temporario);
    const QString naoSped = t.temporario->path() + "/planilha.csv";
    GravaArquivoAtomico(U(naoSped), "A;B\r\n");
    usuario.listasArquivos.enqueue({arquivo, naoSped});
    Acao(*t.janela, "menuCorrigir")->trigger();

    const QString copia = t.temporario->path() + "/acertado_sped.txt";
    QCOMPARE(usuario.Textos().size(), 1);
    QCOMPARE(usuario.Textos()[0],
             copia + ": 2 totais corrigidos.\r\n\r\nO arquivo \"" + naoSped +
                 "\" não é um arquivo SPED: a primeira linha não é o registro 0000. Nenhum "
                 "arquivo foi gravado.");
    QCOMPARE(QString::fromStdString(LeArquivo(U(copia))),
             QString::fromStdString(Junta(SpedCerto())));
    QVERIFY(!QFile::exists(t.temporario->path() + "/acertado_planilha.csv"));
}

QTEST_MAIN(TesteVerificacao)
#include "verificacao_test.moc"
