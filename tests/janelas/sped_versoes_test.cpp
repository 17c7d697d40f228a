// SPDX-License-Identifier: GPL-3.0-or-later
// SPED files in the main window with the shipped "Sped Fiscal" layout chosen: each file gets the
// field names and hints of its own layout version, other kinds of SPED file numbered columns,
// and what follows the 9999 line stays out of the tabs.
#include "janelas/apoio_gui.h"
#include "janelas/grade_modelo.h"
#include "janelas/interacao_roteirizada.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const QString kPasta = QStringLiteral(TABULON_DADOS_TESTE "/sped/");

// The record tab of `codigo`, -1 when the load made none.
int AbaDe(TformPrincipal& w, const QString& codigo) {
    for (int i = 0; i < static_cast<int>(w.TabSheets.size()); ++i) {
        const int posicao = w.PageControl1->indexOf(w.TabSheets[static_cast<std::size_t>(i)]);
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
    void dicaEAssinatura();
};

void TesteSpedVersoes::cabecalhosDaVersaoDoArquivo_data() {
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QString>("cabecalho");
    QTest::addColumn<QString>("status");
    QTest::newRow("v020 CEST") << "fiscal_v020.txt"
                               << "0200" << 13 << "[13] CEST"
                               << "Leiaute 020 fora da tabela de leiautes: usado o leiaute 019, "
                                  "o mais próximo.";
    QTest::newRow("v017 K200") << "fiscal_v017.txt"
                               << "K200" << 2 << "[2] DT_EST"
                               << "Leiaute 017.";
    QTest::newRow("v002 sem CEST") << "fiscal_v002.txt"
                                   << "0200" << 13 << ""
                                   << "Leiaute 002.";
    QTest::newRow("v002 C170") << "fiscal_v002.txt"
                               << "C170" << 38 << ""
                               << "Leiaute 002.";
    QTest::newRow("Contribuições") << "contribuicoes.txt"
                                   << "0000" << 2 << "2"
                                   << "Arquivo EFD Contribuições, não EFD ICMS/IPI";
    QTest::newRow("ECD") << "ecd.txt"
                         << "0000" << 2 << "2"
                         << "Arquivo ECD, não EFD ICMS/IPI";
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
    w.comboLayout->setCurrentIndex(1); // "Sped Fiscal", the shipped files
    emit w.comboLayout->activated(1);
    usuario.arquivos.enqueue(kPasta + arquivo);
    w.MenuItem2->trigger();
    QCOMPARE(usuario.Textos(), QStringList());
    const int aba = AbaDe(w, codigo);
    QVERIFY(aba >= 0);
    QCOMPARE(Celula(w, aba, coluna, 0), cabecalho);
    QVERIFY2(w.TextoStatus().contains(status), qPrintable(w.TextoStatus()));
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
    QCOMPARE(w.PageControl1->count(), 16);
    QCOMPARE(w.PageControl1->tabText(15), QStringLiteral("9999 [1]"));
    QVERIFY2(w.TextoStatus().contains(QStringLiteral(
                 "Leiaute 017. O arquivo traz assinatura digital após o registro 9999 (320 "
                 "bytes).")),
             qPrintable(w.TextoStatus()));

    const int aba = AbaDe(w, QStringLiteral("0200"));
    QCOMPARE(w.Modelo(aba).data(w.Modelo(aba).index(0, 12), Qt::ToolTipRole).toString(),
             QStringLiteral("Coluna: 13\nRegistro: 0200 - TABELA DE IDENTIFICAÇÃO DO ITEM "
                            "(PRODUTO E SERVIÇOS)\nCampo: CEST - Código Especificador da "
                            "Substituição Tributária"));
    // The column is as wide as its field name needs.
    QCOMPARE(w.StringGrids[static_cast<std::size_t>(aba)]->columnWidth(12),
             QFontMetrics(w.comboLayout->font()).horizontalAdvance(QStringLiteral("CEST")) + 40);
}

QTEST_MAIN(TesteSpedVersoes)
#include "sped_versoes_test.moc"
