// SPDX-License-Identifier: GPL-3.0-or-later
// "Comparar com…" on the main window: the Comparação view fills (summary, totals, differences),
// selecting a difference shows both lines side by side with the changed fields marked and
// shows the line in the loaded file's record tab; the view exported as record tabs are, read back.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/comparacao.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "verificacao/sped_exemplo.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const std::string kC100b =
    "|C100|0|1|F001|55|00|1|124|35230111222333000181550010000001241000001234|06012023|"
    "06012023|50,00|0|0,00|0,00|50,00|9|0,00|0,00|0,00|50,00|9,00|0,00|0,00|0,00|0,00|0,00|"
    "0,00|0,00|";

// The example return, and a copy with the second invoice's VL_DOC (line 9) and the first
// invoice's C190 VL_OPR (line 8) changed.
void GravaPar(QTemporaryDir& pasta, QString& antes, QString& depois) {
    antes = pasta.path() + "/original.txt";
    depois = pasta.path() + "/retificadora.txt";
    GravaArquivoAtomico(U(antes), Junta(SpedCerto()));
    auto linhas = SpedCerto();
    std::string c100 = kC100b;
    c100.replace(c100.find("|50,00|0|"), 9, "|55,00|0|");
    Troca(linhas, kC100b, c100);
    Troca(linhas, "|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
          "|C190|000|5102|18,00|90,00|100,00|18,00|0,00|0,00|0,00|0,00||");
    GravaArquivoAtomico(U(depois), Junta(linhas));
}

QString Texto(QAbstractItemModel* modelo, int linha, int coluna) {
    return modelo->index(linha, coluna).data().toString();
}

} // namespace

class TesteComparacao : public QObject {
    Q_OBJECT
private slots:
    void vistaPreencheESelecaoMostraALinha();
    void semArquivoAbertoAvisa();
    void exportaAVista();
};

void TesteComparacao::vistaPreencheESelecaoMostraALinha() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QString antes;
    QString depois;
    GravaPar(*t.temporario, antes, depois);
    ConfiguraSped(w);
    Abre(w, usuario, antes);

    QAction* comparar = w.findChild<QAction*>(QStringLiteral("menuComparar"));
    QVERIFY(comparar != nullptr);
    QCOMPARE(comparar->text(), QStringLiteral("Co&mparar com…"));
    QVERIFY(w.MenuItem1->actions().contains(comparar));
    usuario.arquivos.enqueue(depois);
    comparar->trigger();
    QCOMPARE(usuario.Textos(), QStringList());

    TformComparacao* vista = JanelaComparacao(w);
    QVERIFY(vista != nullptr);
    QVERIFY(vista->isVisible());
    QVERIFY(
        vista->labelResumo->text().contains(QStringLiteral("Resultado: 2 registros alterados")));
    QVERIFY(w.TextoStatus().startsWith(QStringLiteral("Comparação: 2 registros alterados")));

    // The summary per record code, in file order.
    QTableWidget* resumo = vista->gridResumo;
    QStringList codigos;
    for (int i = 0; i < resumo->rowCount(); ++i) {
        codigos << resumo->item(i, 0)->text();
    }
    QCOMPARE(codigos.mid(0, 3), (QStringList{"0000", "0001", "B001"}));
    const int c100 = static_cast<int>(codigos.indexOf(QStringLiteral("C100")));
    QVERIFY(c100 >= 0);
    QCOMPARE(resumo->item(c100, 3)->text(), QStringLiteral("1")); // alterados
    QCOMPARE(resumo->item(c100, 4)->text(), QStringLiteral("1")); // iguais

    // The totals: the amount to pay is absent from this return; the C190 group changed.
    QCOMPARE(vista->listaTotais->count(), 1);
    QCOMPARE(vista->listaTotais->item(0)->text(),
             QStringLiteral("C190 CST_ICMS=000 CFOP=5102 VL_OPR: 150,00 -> 140,00 (-10,00)"));

    // The differences, one per changed field.
    QAbstractItemModel* lista = vista->gridDiferencas->model();
    QCOMPARE(lista->rowCount(), 2);
    QCOMPARE(Texto(lista, 0, 1), QStringLiteral("C190"));
    QCOMPARE(Texto(lista, 0, 2), QStringLiteral("8"));
    QCOMPARE(Texto(lista, 0, 5), QStringLiteral("[5] VL_OPR"));
    QCOMPARE(Texto(lista, 1, 0), QStringLiteral("alterado"));
    QCOMPARE(Texto(lista, 1, 4),
             QStringLiteral("CHV_NFE=35230111222333000181550010000001241000001234"));
    QCOMPARE(Texto(lista, 1, 5), QStringLiteral("[12] VL_DOC"));
    QCOMPARE(Texto(lista, 1, 6), QStringLiteral("50,00"));
    QCOMPARE(Texto(lista, 1, 7), QStringLiteral("55,00"));

    // Selecting the C100 difference: both lines side by side, the changed field marked...
    vista->gridDiferencas->setCurrentIndex(lista->index(1, 0));
    QTableWidget* lado = vista->gridLadoALado;
    QCOMPARE(lado->rowCount(), 29);
    QCOMPARE(lado->currentRow(), 11);
    QCOMPARE(lado->item(11, 0)->text(), QStringLiteral("[12] VL_DOC"));
    QCOMPARE(lado->item(11, 1)->text(), QStringLiteral("50,00"));
    QCOMPARE(lado->item(11, 2)->text(), QStringLiteral("55,00"));
    QVERIFY(lado->item(11, 1)->font().bold());
    QCOMPARE(lado->item(7, 0)->text(), QStringLiteral("[8] NUM_DOC"));
    QCOMPARE(lado->item(7, 1)->text(), QStringLiteral("124"));
    QVERIFY(!lado->item(7, 1)->font().bold());
    QVERIFY(vista->labelLinhas->text().contains(QStringLiteral("original.txt:9")));
    QVERIFY(vista->labelLinhas->text().contains(QStringLiteral("retificadora.txt:9")));

    // ...and line 9 of the loaded file shown in its record tab, on the changed field.
    int aba = w.AbaAtiva();
    QCOMPARE(w.LegendaAba(aba), QStringLiteral("C100 [2]"));
    QModelIndex atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(w.Modelo(aba).headerData(atual.row(), Qt::Vertical).toString(), QStringLiteral("9"));
    QCOMPARE(atual.data().toString(), QStringLiteral("50,00"));

    // The C190 difference: line 8, field VL_OPR.
    vista->gridDiferencas->setCurrentIndex(lista->index(0, 0));
    aba = w.AbaAtiva();
    QCOMPARE(w.LegendaAba(aba), QStringLiteral("C190 [2]"));
    atual = w.StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    QCOMPARE(w.Modelo(aba).headerData(atual.row(), Qt::Vertical).toString(), QStringLiteral("8"));
    QCOMPARE(atual.data().toString(), QStringLiteral("100,00"));
    QCOMPARE(lado->item(lado->currentRow(), 2)->text(), QStringLiteral("90,00"));

    // A second comparison reuses the view: the same file against itself.
    usuario.arquivos.enqueue(antes);
    comparar->trigger();
    QCOMPARE(w.findChildren<TformComparacao*>().size(), 1);
    QCOMPARE(vista->gridDiferencas->model()->rowCount(), 0);
    QVERIFY(vista->labelResumo->text().contains(QStringLiteral("Resultado: nenhuma diferença")));

    if (qEnvironmentVariableIsSet("TABULON_CAPTURAS")) {
        usuario.arquivos.enqueue(depois);
        comparar->trigger();
        vista->gridDiferencas->setCurrentIndex(lista->index(1, 0));
        vista->grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/comparacao.png");
        w.grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/comparacao_principal.png");
    }
}

void TesteComparacao::semArquivoAbertoAvisa() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.findChild<QAction*>(QStringLiteral("menuComparar"))->trigger();
    QCOMPARE(usuario.Textos(),
             QStringList{QStringLiteral("Abra um arquivo de dados antes de compará-lo.")});
    QVERIFY(JanelaComparacao(w) == nullptr);
}

void TesteComparacao::exportaAVista() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QString antes;
    QString depois;
    GravaPar(*t.temporario, antes, depois);
    ConfiguraSped(w);
    Abre(w, usuario, antes);
    usuario.arquivos.enqueue(depois);
    w.findChild<QAction*>(QStringLiteral("menuComparar"))->trigger();
    TformComparacao* vista = JanelaComparacao(w);
    QVERIFY(vista != nullptr);

    // The standard CSV: one file per table, in a folder the export makes.
    const QString pastaCsv = t.temporario->path() + QStringLiteral("/comparação csv");
    QCOMPARE(vista->comboFormato->itemText(2), QStringLiteral("CSV padrão (UTF-8)"));
    vista->comboFormato->setCurrentIndex(2);
    usuario.pastas.enqueue(pastaCsv);
    usuario.Limpa();
    vista->buttonExportar->click();
    QCOMPARE(usuario.Textos().size(), 1);
    QVERIFY2(usuario.Textos()[0].startsWith(QStringLiteral("Fim da exportação.")),
             qPrintable(usuario.Textos()[0]));
    QVERIFY(usuario.Textos()[0].contains(QStringLiteral("orvane_export_registro_Diferenças.csv")));
    QCOMPARE(QDir(pastaCsv).entryList(QDir::Files).size(), 3);
    QCOMPARE(LeArquivo(U(pastaCsv) + "/orvane_export_registro_Diferenças.csv"),
             std::string("linha,Diferença,Registro,Linha antes,Linha depois,Chave,Campo,Antes,"
                         "Depois\n"
                         "1,alterado,C190,8,8,\"CST_ICMS=000, CFOP=5102, ALIQ_ICMS=18,00\","
                         "[5] VL_OPR,\"100,00\",\"90,00\"\n"
                         "2,alterado,C100,9,9,"
                         "CHV_NFE=35230111222333000181550010000001241000001234,[12] VL_DOC,"
                         "\"50,00\",\"55,00\"\n"));

    // The workbook: the three tables as sheets of one file.
    const QString pastaXlsx = t.temporario->path() + QStringLiteral("/planilha");
    vista->comboFormato->setCurrentIndex(1);
    usuario.pastas.enqueue(pastaXlsx);
    usuario.Limpa();
    vista->buttonExportar->click();
    const QStringList criados = QDir(pastaXlsx).entryList(QDir::Files);
    QCOMPARE(criados.size(), 1);
    QCOMPARE(usuario.Textos(),
             QStringList{QStringLiteral("Fim da exportação. Foi criado o arquivo \"") + pastaXlsx +
                         QStringLiteral("/") + criados[0] + QStringLiteral("\".")});
    QVERIFY(criados[0].endsWith(QStringLiteral(".xlsx")));
    // A zip (its sheets are read back by the core suite's test of the same export).
    QCOMPARE(LeArquivo(U(pastaXlsx + QStringLiteral("/") + criados[0])).substr(0, 2),
             std::string("PK"));

    // A folder that cannot be made: the reason, and nothing written.
    GravaArquivoAtomico(U(t.temporario->path()) + "/arquivo", "x");
    usuario.pastas.enqueue(t.temporario->path() + QStringLiteral("/arquivo/sub"));
    usuario.Limpa();
    vista->buttonExportar->click();
    QCOMPARE(usuario.mensagens.size(), 1);
    QVERIFY(vista->buttonExportar->isEnabled());

    if (qEnvironmentVariableIsSet("TABULON_CAPTURAS")) {
        vista->gridDiferencas->setCurrentIndex(vista->gridDiferencas->model()->index(1, 0));
        vista->grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/comparacao_exportar.png");
    }
}

QTEST_MAIN(TesteComparacao)
#include "comparacao_test.moc"
