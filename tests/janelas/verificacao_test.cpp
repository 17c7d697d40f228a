// SPDX-License-Identifier: GPL-3.0-or-later
// "Verificar arquivo" and "Corrigir totais do SPED" on the main window: the Problemas list fills,
// sorts and filters, and a double-click or Enter shows the line in its record tab.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "janelas/problemas.h"
#include "janelas/verificacao_janela.h"
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// The example file with a wrong C990 (line 11) and a wrong 9900 of C100 (line 31).
QString GravaSpedComErros(QTemporaryDir& pasta) {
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

QString Texto(TformProblemas& lista, int linha, int coluna) {
    return lista.gridProblemas->model()->index(linha, coluna).data().toString();
}

} // namespace

class TesteVerificacao : public QObject {
    Q_OBJECT
private slots:
    void listaPreencheFiltraEOrdena();
    void duploCliqueEEnterMostramALinha();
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
    QCOMPARE(lista->gridProblemas->model()->rowCount(), 2);
    QCOMPARE(Texto(*lista, 0, 0), QStringLiteral("11"));
    QCOMPARE(Texto(*lista, 0, 1), QStringLiteral("C990"));
    QCOMPARE(Texto(*lista, 0, 2), QStringLiteral("[2] QTD_LIN_C"));
    QCOMPARE(Texto(*lista, 0, 3), QStringLiteral("Totais"));
    QCOMPARE(Texto(*lista, 0, 4), QStringLiteral("C990: informado 7, encontrado 6"));
    QCOMPARE(Texto(*lista, 1, 4), QStringLiteral("9900 C100: informado 5, encontrado 2"));
    QVERIFY(lista->labelResumo->text().contains(QStringLiteral("2 problemas (2 de totais)")));
    QVERIFY(w.TextoStatus().startsWith(QStringLiteral("Verificação: 2 problemas")));

    // Sorting by line, descending; then by field.
    lista->gridProblemas->sortByColumn(ModeloProblemas::Linha, Qt::DescendingOrder);
    QCOMPARE(Texto(*lista, 0, 0), QStringLiteral("31"));
    lista->gridProblemas->sortByColumn(ModeloProblemas::Campo, Qt::AscendingOrder);
    QCOMPARE(Texto(*lista, 0, 0), QStringLiteral("11"));

    // Filtering by kind.
    lista->comboTipo->setCurrentIndex(lista->comboTipo->findText(QStringLiteral("Estrutura")));
    QCOMPARE(lista->gridProblemas->model()->rowCount(), 0);
    lista->comboTipo->setCurrentIndex(lista->comboTipo->findText(QStringLiteral("Totais")));
    QCOMPARE(lista->gridProblemas->model()->rowCount(), 2);

    // A second check reuses the window.
    Acao(w, "menuVerificar")->trigger();
    QCOMPARE(w.findChildren<TformProblemas*>().size(), 1);

    if (qEnvironmentVariableIsSet("TABULON_CAPTURAS")) {
        lista->comboTipo->setCurrentIndex(0);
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

    // Double-click on the 9900 problem (line 31: the 7th 9900 line, field 3).
    QTableView* grade = lista->gridProblemas;
    const QModelIndex indice = grade->model()->index(1, ModeloProblemas::Mensagem);
    grade->scrollTo(indice);
    const QPoint ponto = grade->visualRect(indice).center();
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    int aba = w.AbaAtiva();
    QCOMPARE(w.LegendaAba(aba), QStringLiteral("9900 [25]"));
    QModelIndex atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(atual.row(), 6);
    QCOMPARE(atual.column(), 2);
    QCOMPARE(atual.data().toString(), QStringLiteral("5"));
    QCOMPARE(w.Modelo(aba).headerData(atual.row(), Qt::Vertical).toString(), QStringLiteral("31"));

    // Enter on the C990 problem (line 11, field 2).
    grade->setCurrentIndex(grade->model()->index(0, 0));
    QTest::keyClick(grade, Qt::Key_Return);
    aba = w.AbaAtiva();
    QCOMPARE(w.LegendaAba(aba), QStringLiteral("C990 [1]"));
    atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(atual.row(), 0);
    QCOMPARE(atual.column(), 1);
    QCOMPARE(atual.data().toString(), QStringLiteral("7"));
    QCOMPARE(usuario.mensagens.size(), 0);

    // A line the tabs do not hold (the load was filtered to one record) is told.
    QVERIFY(!MostraLinhaDoArquivo(w, 999, "C100", 2));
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
    const QString arquivo = GravaSpedComErros(*t.temporario);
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
