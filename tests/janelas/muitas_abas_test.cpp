// SPDX-License-Identifier: GPL-3.0-or-later
// A return with 120 different records in the main window: a tab for each, all within reach of
// the tab list ("Abas ▾"), the widgets of a tab made when a load first needs it.
#include "janelas/apoio_gui.h"
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/interacao_roteirizada.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

const QString kPasta = QStringLiteral(TABULON_DADOS_TESTE "/sped/");

// The captions the fixture's tabs must have: its record codes in order, with their counts.
QStringList LegendasDoArquivo(const QString& caminho) {
    QFile arquivo(caminho);
    arquivo.open(QIODevice::ReadOnly);
    QStringList codigos;
    QMap<QString, int> linhas;
    for (const QByteArray& linha : arquivo.readAll().split('\n')) {
        if (linha.startsWith('|')) {
            const QString codigo = QString::fromLatin1(linha.split('|').at(1));
            if (!linhas.contains(codigo)) {
                codigos << codigo;
            }
            ++linhas[codigo];
        }
    }
    QStringList legendas;
    for (const QString& codigo : codigos) {
        legendas << QStringLiteral("%1 [%2]").arg(codigo).arg(linhas[codigo]);
    }
    return legendas;
}

// The entries of the tab list, submenus opened (each as the user would open it).
QList<QAction*> EntradasDoMenu(QMenu* menu) {
    emit menu->aboutToShow();
    QList<QAction*> entradas;
    for (QAction* a : menu->actions()) {
        if (a->menu() != nullptr) {
            entradas << EntradasDoMenu(a->menu());
        } else {
            entradas << a;
        }
    }
    return entradas;
}

} // namespace

class TesteMuitasAbas : public QObject {
    Q_OBJECT
private slots:
    void cadaRegistroNaSuaAba();
};

void TesteMuitasAbas::cadaRegistroNaSuaAba() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    w.comboLayout->setCurrentIndex(1); // "Sped Fiscal", the shipped files
    emit w.comboLayout->activated(1);
    // Before any load there is the first tab only.
    QCOMPARE(w.TabSheets.size(), std::size_t{1});

    const QStringList esperadas = LegendasDoArquivo(kPasta + "muitos_registros.txt");
    QCOMPARE(esperadas.size(), 120);
    Abre(w, usuario, kPasta + "muitos_registros.txt");
    QCOMPARE(usuario.Textos(), QStringList());
    QCOMPARE(Abas(w), esperadas);
    QCOMPARE(w.StringGrids.size(), std::size_t{120});

    // A grid made by the load is set up as the first one, and titled by the layout.
    QTableView* ultima = w.StringGrids[119];
    QCOMPARE(ultima->objectName(), QStringLiteral("StringGrid120"));
    QCOMPARE(ultima->model()->columnCount(), 499);
    QCOMPARE(ultima->selectionBehavior(), QAbstractItemView::SelectItems);
    QCOMPARE(ultima->horizontalHeader()->sectionSize(498), 90);
    QCOMPARE(ultima->accessibleName(), QStringLiteral("Linhas da aba de registro 120"));
    QVERIFY(!ultima->tabKeyNavigation());
    // In the focus chain with the other grids: after the one before it, before the tab list.
    QList<QWidget*> cadeia;
    for (QWidget* x = w.StringGrids[118]; x != nullptr && cadeia.size() < 500;
         x = x->nextInFocusChain()) {
        cadeia << x;
    }
    QVERIFY(cadeia.indexOf(ultima) > 0);
    QVERIFY(cadeia.indexOf(ultima) < cadeia.indexOf(w.Grades().buttonAbas));
    QCOMPARE(Celula(w, 119, 1, 0), QStringLiteral("[1] REG"));
    QCOMPARE(Celula(w, 119, 1, 1), QStringLiteral("9999"));

    // The tab list reaches every tab, grouped by block, and brings each to the front.
    QMenu* menu = w.Grades().buttonAbas->menu();
    emit menu->aboutToShow();
    QStringList grupos;
    for (QAction* a : menu->actions()) {
        grupos << a->text();
    }
    QCOMPARE(grupos, QStringList({"Bloco 0", "Bloco B", "Bloco C", "Bloco D", "Bloco E", "Bloco G",
                                  "Bloco H", "Bloco K", "Bloco 1", "Bloco 9"}));
    const QList<QAction*> entradas = EntradasDoMenu(menu);
    QStringList textos;
    for (QAction* a : entradas) {
        textos << a->text();
    }
    QCOMPARE(textos, esperadas);
    for (int i : {0, 89, 90, 100, 119}) {
        EntradasDoMenu(menu).at(i)->trigger();
        QCOMPARE(w.AbaAtiva(), i);
        QCOMPARE(w.PageControl1->currentIndex(), i);
        QCOMPARE(Celula(w, i, 1, 1), esperadas.at(i).left(4));
        const QList<QAction*> marcadas = EntradasDoMenu(menu);
        QVERIFY(marcadas.at(i)->isChecked());
        QCOMPARE(std::count_if(marcadas.begin(), marcadas.end(),
                               [](QAction* a) { return a->isChecked(); }),
                 1);
    }

    // A return with fewer records hides the other tabs and keeps their widgets; the list is flat.
    Abre(w, usuario, kPasta + "fiscal_v017.txt");
    QCOMPARE(w.PageControl1->count(), 16);
    QCOMPARE(w.StringGrids.size(), std::size_t{120});
    QVERIFY(!w.AbaVisivel(16));
    QCOMPARE(EntradasDoMenu(menu).size(), 16);
    const QList<QAction*> itens = menu->actions();
    QCOMPARE(itens.size(), 16);
    QVERIFY(std::none_of(itens.begin(), itens.end(), [](QAction* a) { return a->menu(); }));
    // And the big one again, in the same widgets.
    Abre(w, usuario, kPasta + "muitos_registros.txt");
    QCOMPARE(Abas(w), esperadas);
    QCOMPARE(w.StringGrids.size(), std::size_t{120});
    QCOMPARE(w.StringGrids[119], ultima);
    QCOMPARE(usuario.Textos(), QStringList());
}

QTEST_MAIN(TesteMuitasAbas)
#include "muitas_abas_test.moc"
