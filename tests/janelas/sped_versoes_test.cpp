// SPDX-License-Identifier: GPL-3.0-or-later
// SPED files in the main window with the shipped "Sped Fiscal" layout chosen: each file gets the
// field names and hints of its own type and layout version (EFD ICMS/IPI, EFD Contribuições,
// ECD) and the record hierarchy of its type, and what follows the 9999 line stays out of the
// tabs. The layout page shows any built-in type and version.
#include "janelas/apoio_gui.h"
#include "janelas/browser.h"
#include "janelas/filhos.h"
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/interacao_roteirizada.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// Opens the sample SPED files of the test data folder in the main window and checks, per file, the
// header text of chosen columns, the layout version reported in the status text, tooltips and
// column widths, and parent and child records. Most tests pick layout 1 and emit activated, then
// open a file queued in InteracaoRoteirizada through the open menu item; one opens the file with
// no layout chosen so the window picks Sped Fiscal itself. AbaDe turns a record code into the
// index of its tab in TabSheets, the index that Celula, AtivaAba and DefineLinhaAtual take. The
// last test drives the layout page viewer, whose SPED combo box lists built-in layout types and
// versions.
const QString kPasta = QStringLiteral(TABULON_DADOS_TESTE "/sped/");

// The record tab of `codigo`, -1 when the load made none.
int AbaDe(TformPrincipal& w, const QString& codigo) {
    // Walks TabSheets, not the tab widget, so the result is the sheet index the window's other
    // calls use.
    for (int i = 0; i < static_cast<int>(w.TabSheets.size()); ++i) {
        const int posicao = w.PageControl1->indexOf(w.TabSheets[static_cast<std::size_t>(i)]);
        // A sheet not in PageControl1 gives -1 and is skipped; the tab text is the code followed
        // by " [", as in "9999 [1]".
        if (posicao >= 0 && w.PageControl1->tabText(posicao).startsWith(codigo + " [")) {
            return i;
        }
    }
    return -1;
}

} // namespace

class TesteSpedVersoes : public QObject {
    Q_OBJECT
private slots:
    void cabecalhosDaVersaoDoArquivo_data();
    void cabecalhosDaVersaoDoArquivo();
    void layoutDoProprioTipoSemConfiguracao_data();
    void layoutDoProprioTipoSemConfiguracao();
    void dicaEAssinatura();
    void filhosPelaHierarquiaDoTipo();
    void paginaDoLeiauteDeCadaTipo();
};

void TesteSpedVersoes::cabecalhosDaVersaoDoArquivo_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QString>("cabecalho");
    QTest::addColumn<QString>("status");
    // The 020 layout is not in the table, so the nearest one, 019, names the fields and column 13
    // of 0200 is CEST.
    QTest::newRow("v020 CEST") << "fiscal_v020.txt"
                               << "0200" << 13 << "[13] CEST"
                               << "Leiaute 020 fora da tabela de leiautes: usado o leiaute 019, "
                                  "o mais próximo.";
    QTest::newRow("v017 K200") << "fiscal_v017.txt"
                               << "K200" << 2 << "[2] DT_EST"
                               << "Leiaute 017.";
    // Layout 002 has no CEST field, so the same column has no header text.
    QTest::newRow("v002 sem CEST") << "fiscal_v002.txt"
                                   << "0200" << 13 << ""
                                   << "Leiaute 002.";
    QTest::newRow("v002 C170") << "fiscal_v002.txt"
                               << "C170" << 38 << ""
                               << "Leiaute 002.";
    QTest::newRow("Contribuições") << "contribuicoes.txt"
                                   << "0000" << 2 << "[2] COD_VER"
                                   << "EFD Contribuições, leiaute 006.";
    // The same column of M210 has a different field in layouts 004 and 006.
    QTest::newRow("Contribuições 004 M210") << "contribuicoes_v004.txt"
                                            << "M210" << 8 << "[8] VL_CONT_APUR"
                                            << "EFD Contribuições, leiaute 004.";
    QTest::newRow("Contribuições 006 M210") << "contribuicoes_v006.txt"
                                            << "M210" << 8 << "[8] ALIQ_PIS"
                                            << "EFD Contribuições, leiaute 006.";
    QTest::newRow("Contribuições 006 C500") << "contribuicoes_v006.txt"
                                            << "C500" << 15 << "[15] CHV_DOCe"
                                            << "EFD Contribuições, leiaute 006.";
    // With no I010 record, the ECD layout version is chosen by the file's year.
    QTest::newRow("ECD") << "ecd.txt"
                         << "0000" << 2 << "[2] LECD"
                         << "ECD, leiaute 9.00 (pelo ano do arquivo, que não tem o registro I010).";
    QTest::newRow("ECD 8.00") << "ecd_v8.txt"
                              << "I155" << 9 << "[9] IND_DC_FIN"
                              << "ECD, leiaute 8.00 fora da tabela de leiautes: usado o leiaute "
                                 "9.00, o mais próximo.";
    QTest::newRow("ECD J800") << "ecd_j800.txt"
                              << "J800" << 6 << "[6] IND_FIM_RTF"
                              << "ECD, leiaute 9.00.";
}

void TesteSpedVersoes::cabecalhosDaVersaoDoArquivo() {
    QFETCH(QString, arquivo);
    QFETCH(QString, codigo);
    QFETCH(int, coluna);
    QFETCH(QString, cabecalho);
    QFETCH(QString, status);
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Index 0 is "Nenhum"; setting the index alone runs no handler, hence the emit that follows.
    w.comboLayout->setCurrentIndex(1); // "Sped Fiscal", the shipped files
    emit w.comboLayout->activated(1);
    // The next file dialog answers with this path, which MenuItem2 then opens.
    usuario.arquivos.enqueue(kPasta + arquivo);
    w.MenuItem2->trigger();
    // The load shows no message for any of the rows.
    QCOMPARE(usuario.Textos(), QStringList());
    const int aba = AbaDe(w, codigo);
    QVERIFY(aba >= 0);
    // Row 0 holds the header text of each column.
    QCOMPARE(Celula(w, aba, coluna, 0), cabecalho);
    // The status text names the file type, the layout used and any fallback.
    QVERIFY2(w.TextoStatus().contains(status), qPrintable(w.TextoStatus()));
}

void TesteSpedVersoes::layoutDoProprioTipoSemConfiguracao_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QString>("cabecalho");
    QTest::addColumn<QString>("status");
    // Each row also names the record one level up, so the test can check the hierarchy.
    QTest::addColumn<QString>("pai"); // the parent of `codigo`, reached by "Registro pai"
    QTest::newRow("EFD ICMS/IPI 017") << "fiscal_v017.txt"
                                      << "K200" << 2 << "[2] DT_EST"
                                      << "Leiaute 017."
                                      << "K100";
    QTest::newRow("Contribuições 004") << "contribuicoes_v004.txt"
                                       << "M210" << 8 << "[8] VL_CONT_APUR"
                                       << "EFD Contribuições, leiaute 004."
                                       << "M200";
    QTest::newRow("Contribuições 006") << "contribuicoes_v006.txt"
                                       << "M210" << 8 << "[8] ALIQ_PIS"
                                       << "EFD Contribuições, leiaute 006."
                                       << "M200";
    QTest::newRow("ECD 9.00") << "ecd_v9.txt"
                              << "I155" << 4 << "[4] VL_SLD_INI"
                              << "ECD, leiaute 9.00."
                              << "I150";
    QTest::newRow("ECD 8.00") << "ecd_v8.txt"
                              << "I155" << 9 << "[9] IND_DC_FIN"
                              << "ECD, leiaute 8.00 fora da tabela de leiautes: usado o leiaute "
                                 "9.00, o mais próximo."
                              << "I150";
}

// With no settings (no delimiter, no layout), a SPED file of each type whose layouts the program
// carries opens with the SPED Fiscal layout chosen by itself, as the command line's --sped: the
// fields and the record hierarchy of its own type and version.
void TesteSpedVersoes::layoutDoProprioTipoSemConfiguracao() {
    QFETCH(QString, arquivo);
    QFETCH(QString, codigo);
    QFETCH(int, coluna);
    QFETCH(QString, cabecalho);
    QFETCH(QString, status);
    QFETCH(QString, pai);
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // No layout chosen and no delimiter, as for a user who has set nothing.
    QCOMPARE(w.comboLayout->currentIndex(), 0);
    QCOMPARE(w.editDelimitador->text(), QString());
    // Opening with no layout makes the window choose Sped Fiscal and its "|" delimiter on its own,
    // with no question asked.
    w.AbreArquivoDados(kPasta + arquivo);
    QCOMPARE(usuario.Textos(), QStringList());
    QCOMPARE(w.comboLayout->currentText(), QStringLiteral("Sped Fiscal"));
    QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
    QVERIFY2(w.TextoStatus().contains(status), qPrintable(w.TextoStatus()));
    const int aba = AbaDe(w, codigo);
    QVERIFY(aba >= 0);
    // Column 1 is always the record code, REG.
    QCOMPARE(Celula(w, aba, 1, 0), QStringLiteral("[1] REG"));
    QCOMPARE(Celula(w, aba, coluna, 0), cabecalho);
    w.AtivaAba(aba);
    // With a data row current, RegistroPai activates the tab of that row's parent record.
    w.DefineLinhaAtual(aba, 1);
    w.Grades().RegistroPai();
    QCOMPARE(w.AbaAtiva(), AbaDe(w, pai));
}

void TesteSpedVersoes::dicaEAssinatura() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.comboLayout->setCurrentIndex(1);
    emit w.comboLayout->activated(1);
    usuario.arquivos.enqueue(kPasta + "fiscal_assinado.txt");
    w.MenuItem2->trigger();
    QCOMPARE(usuario.Textos(), QStringList());
    // Sixteen tabs, the last being 9999: the signature bytes after 9999 make no tab of their own.
    QCOMPARE(w.PageControl1->count(), 16);
    QCOMPARE(w.PageControl1->tabText(15), QStringLiteral("9999 [1]"));
    QVERIFY2(w.TextoStatus().contains(QStringLiteral(
                 "Leiaute 017. O arquivo traz assinatura digital após o registro 9999 (320 "
                 "bytes).")),
             qPrintable(w.TextoStatus()));

    const int aba = AbaDe(w, QStringLiteral("0200"));
    // Model column 12 is shown to the user as column 13, and its tooltip joins the record's and
    // the field's descriptions.
    QCOMPARE(w.Modelo(aba).data(w.Modelo(aba).index(0, 12), Qt::ToolTipRole).toString(),
             QStringLiteral("Coluna: 13\nRegistro: 0200 - TABELA DE IDENTIFICAÇÃO DO ITEM "
                            "(PRODUTO E SERVIÇOS)\nCampo: CEST - Código Especificador da "
                            "Substituição Tributária"));
    // The column is as wide as its field name needs.
    QCOMPARE(w.StringGrids[static_cast<std::size_t>(aba)]->columnWidth(12),
             QFontMetrics(w.comboLayout->font()).horizontalAdvance(QStringLiteral("CEST")) + 40);
}

// In an EFD Contribuições file 0150 and 0200 belong to the 0140 of their establishment (in EFD
// ICMS/IPI they hang from 0001).
void TesteSpedVersoes::filhosPelaHierarquiaDoTipo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.comboLayout->setCurrentIndex(1);
    emit w.comboLayout->activated(1);
    usuario.arquivos.enqueue(kPasta + "contribuicoes_v006.txt");
    w.MenuItem2->trigger();
    QCOMPARE(usuario.Textos(), QStringList());
    // In EFD Contribuições, 0140 is the parent of 0150 and 0200.
    const int aba0140 = AbaDe(w, QStringLiteral("0140"));
    QVERIFY(aba0140 >= 0);
    w.AtivaAba(aba0140);
    w.DefineLinhaAtual(aba0140, 1);
    FilhosModelo& filhos = w.Grades().painelFilhos->Modelo();
    // Four children are listed; 0150 is in row 0 and 0200 in row 2.
    QCOMPARE(filhos.rowCount(), 4);
    QCOMPARE(filhos.data(filhos.index(0, 0)).toString(), QStringLiteral("0150"));
    QCOMPARE(filhos.data(filhos.index(2, 0)).toString(), QStringLiteral("0200"));
    const int abaC170 = AbaDe(w, QStringLiteral("C170"));
    w.AtivaAba(abaC170);
    w.DefineLinhaAtual(abaC170, 1);
    // C170 leads back to C100, as in EFD ICMS/IPI.
    w.Grades().RegistroPai();
    QCOMPARE(w.AbaAtiva(), AbaDe(w, QStringLiteral("C100")));

    // Screenshot at a fixed 1366×768 size, only when TABULON_CAPTURAS is set.
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURAS")) {
        w.resize(1366, 768);
        w.AtivaAba(AbaDe(w, QStringLiteral("C500")));
        w.grab().save(qEnvironmentVariable("TABULON_CAPTURAS") + "/contribuicoes_c500.png");
    }
}

void TesteSpedVersoes::paginaDoLeiauteDeCadaTipo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    TformBrowser visualizador(w.estado, w.comboLayout, &w);
    visualizador.FormShow();
    // Nothing is chosen in the SPED combo when the viewer opens.
    QCOMPARE(visualizador.comboLeiauteSped->currentIndex(), -1);
    QCOMPARE(visualizador.comboLeiauteSped->itemText(0), QStringLiteral("ICMS/IPI 019"));
    const int item = visualizador.comboLeiauteSped->findText(QStringLiteral("Contribuições 006"));
    QVERIFY(item > 0);
    // The list runs ICMS/IPI first, then Contribuições, then ECD.
    QVERIFY(visualizador.comboLeiauteSped->findText(QStringLiteral("ECD 9.00")) > item);
    visualizador.comboLeiauteSped->setCurrentIndex(item);
    // Setting the index alone does not refresh the page, so the change handler is called by hand.
    visualizador.comboLeiauteSpedChange();
    const QString pagina = visualizador.HTMLViewer1->toPlainText();
    QVERIFY(pagina.startsWith(QStringLiteral("EFD Contribuições – leiaute 006")));
    QVERIFY(pagina.contains(QStringLiteral("CHV_DOCe")));
    // The Contribuições 006 page has CHV_DOCe and no "Bloco E" section.
    QVERIFY(!pagina.contains(QStringLiteral("Bloco E")));
    // The layouts of the drop-down give their page again.
    visualizador.comboLayout->setCurrentIndex(0);
    visualizador.comboLayoutChange();
    // Choosing from the layout combo clears the SPED selection and replaces its page.
    QCOMPARE(visualizador.comboLeiauteSped->currentIndex(), -1);
    QVERIFY(!visualizador.HTMLViewer1->toPlainText().contains(QStringLiteral("leiaute 006")));
    // The SPED combo box must end left of Label2 so the two do not overlap.
    QVERIFY(visualizador.comboLeiauteSped->geometry().right() <
            visualizador.Label2->geometry().left());

    // The screenshot needs the viewer shown and the Contribuições 006 page reloaded.
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURAS")) {
        visualizador.show();
        visualizador.comboLeiauteSped->setCurrentIndex(item);
        visualizador.comboLeiauteSpedChange();
        visualizador.grab().save(qEnvironmentVariable("TABULON_CAPTURAS") +
                                 "/layout_contribuicoes_006.png");
    }
}

QTEST_MAIN(TesteSpedVersoes)
#include "sped_versoes_test.moc"
