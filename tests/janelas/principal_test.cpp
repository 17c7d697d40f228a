// SPDX-License-Identifier: GPL-3.0-or-later
// The main window right after start-up, and the window-wide behaviour of the foundation.
#include "janelas/apoio_gui.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace tabulon;
using namespace tabulon::teste;

// Each private slot runs as its own case under QtTest. Every slot except excecaoViraMensagem
// builds a fresh window and state through JanelaDeTeste, so nothing carries over from one case to
// the next.
class TestePrincipal : public QObject {
    Q_OBJECT
private slots:
    void estadoAposInicializacao();
    void controlesComNomesETextos();
    void dicasDosControlesDeLeitura();
    void menuCompleto();
    void gradesDeRegistro();
    void exportarAcompanhaALargura();
    void escMarcaParada();
    void excecaoViraMensagem();
    void sairEncerraOPrograma();
};

// Checks the window and the shared state in t.estado as they stand right after construction,
// before any file is opened.
void TestePrincipal::estadoAposInicializacao() {
    // usuario is declared before the window, so it is destroyed after it. Messages it records are
    // read back through usuario.mensagens.
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;

    QCOMPARE(w.windowTitle(), QStringLiteral("Tabulon v1.0.11"));
    // 501 entries: "Nenhum" at index 0, then "Coluna 1" to "Coluna 500", so index n stands for
    // column n.
    QCOMPARE(w.comboColuna->count(), 501);
    QCOMPARE(w.comboColuna->itemText(0), QStringLiteral("Nenhum"));
    QCOMPARE(w.comboColuna->itemText(1), QStringLiteral("Coluna 1"));
    QCOMPARE(w.comboColuna->itemText(500), QStringLiteral("Coluna 500"));
    QCOMPARE(w.comboColuna->currentIndex(), 0);

    // Only one tab exists at start, and it is the one in front.
    QCOMPARE(w.PageControl1->count(), 1);
    QCOMPARE(w.AbaAtiva(), 0);
    QCOMPARE(w.LegendaAba(0), QStringLiteral("Arquivo"));
    QVERIFY(w.AbaVisivel(0));
    // The other tabs come with the loads that need them.
    QCOMPARE(w.TabSheets.size(), std::size_t{1});
    // The tab is looked up by object name, so the name "TabSheet1" is itself part of what is
    // checked.
    QVERIFY(w.findChild<QWidget*>(QStringLiteral("TabSheet1")));
    // Asking about tab 1 when only tab 0 exists must answer false.
    QVERIFY(!w.AbaVisivel(1));

    QVERIFY(!w.buttonAtualiza->isEnabled());
    QCOMPARE(w.editDelimitador->text(), QString());
    QCOMPARE(w.editRegistro->text(), QString());
    QVERIFY(!w.checkIgnora1->isChecked());
    // isVisibleTo(&w) asks whether the box would show when the window does, whether or not w
    // itself is on screen.
    QVERIFY(!w.checkExibe->isVisibleTo(&w));
    QVERIFY(!w.checkExibe->isEnabled());
    QCOMPARE(w.TextoStatus(), QString());

    QCOMPARE(t.estado.EM_EXECUCAO, false);
    QCOMPARE(t.estado.REINICIAR, false);
    QCOMPARE(t.estado.INICIO_CAMPOS, 0);
    // No tab starts with its marked rows hidden.
    for (bool esconde : t.estado.TABS_ESCONDE) {
        QVERIFY(!esconde);
    }
    // The program directory ends with the platform separator, so a bare file name can be appended
    // to it to form a path.
    QVERIFY(QString::fromStdString(t.estado.diretorioPrograma).endsWith(QDir::separator()));
    // Start-up shows no message at all.
    QCOMPARE(usuario.mensagens.size(), 0);
}

// Finds controls by object name, then checks their captions, fonts, fixed sizes and the
// left-to-right order of the first row.
void TestePrincipal::controlesComNomesETextos() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;

    const QList<QPair<QString, QString>> rotulos = {
        {"Label2", "Visualização de Arquivos"},
        {"labelLayout", "Layout:"},
        {"Label1", "Delimitador:"},
        {"labelIdentificador", "Contém os Registros:"},
        {"labelRegistro", "Exibe Registros:"},
        {"Label4", "Busca em:"},
        {"Label3", "Ajustes em Arquivos"},
    };
    // QVERIFY2 puts the missing label's name in the failure output.
    for (const auto& [nome, texto] : rotulos) {
        auto* l = w.findChild<QLabel*>(nome);
        QVERIFY2(l, qPrintable(nome));
        QCOMPARE(QString(l->text()).remove('&'), texto); // an access key changes no text
    }
    // pixelSize() returns 16 only if the font was sized in pixels; a point-sized font would give
    // -1.
    QVERIFY(w.Label2->font().bold());
    QCOMPARE(w.Label2->font().pixelSize(), 16);
    QVERIFY(w.Label3->font().bold());

    const QList<QPair<QString, QString>> botoes = {
        {"buttonAtualiza", "Atualizar"}, {"buttonBuscar", "Buscar"},   {"buttonProximo", "Próximo"},
        {"buttonExportar", "Exportar"},  {"Button2", "Novos Ajustes"}, {"Button1", "Nova Ação"},
        {"buttonExecutar", "Executar"},
    };
    for (const auto& [nome, texto] : botoes) {
        auto* b = w.findChild<QPushButton*>(nome);
        QVERIFY2(b, qPrintable(nome));
        QCOMPARE(b->text(), texto);
    }
    QCOMPARE(w.findChild<QCheckBox*>("checkIgnora1")->text().remove('&'),
             QStringLiteral("Ignora coluna 1"));
    QCOMPARE(w.findChild<QCheckBox*>("checkExibe")->text(), QStringLiteral("Exibe linha anterior"));
    QCOMPARE(w.findChild<QGroupBox*>("GroupBox1")->title(), QStringLiteral(" Ações a Executar "));

    // Only existence is checked here. They are fetched as QObject because the names cover several
    // widget types, and MainMenu1 may not be a widget.
    for (const char* nome : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "ToolBar1",
                             "PageControl1", "ListBox1", "gridAcoes", "StatusBar1", "MainMenu1"}) {
        QVERIFY2(w.findChild<QObject*>(nome), nome);
    }
    // The record list exists but is hidden until a load fills it.
    QVERIFY(!w.ListBox1->isVisibleTo(&w));
    QCOMPARE(w.Panel2->height(), 120);
    QCOMPARE(w.Splitter1->handleWidth(), 5);
    QCOMPARE(w.comboLayout->width(), 167);
    QCOMPARE(w.editDelimitador->width(), 24);
    // maxLength 1 keeps the delimiter to a single character.
    QCOMPARE(w.editDelimitador->maxLength(), 1);
    QCOMPARE(w.comboColuna->width(), 100);
    QCOMPARE(w.editRegistro->width(), 48);
    QCOMPARE(w.comboBusca->width(), 167);
    QCOMPARE(w.editBusca->width(), 93);

    // The controls of the first row stand left to right without overlapping.
    const QList<QWidget*> linha1 = {
        w.labelLayout,        w.comboLayout, w.Label1,        w.editDelimitador, w.checkIgnora1,
        w.labelIdentificador, w.comboColuna, w.labelRegistro, w.editRegistro,    w.buttonAtualiza};
    // Starts at 1 so each control is compared with the one before it. right() is x + width - 1, so
    // a control at x 10 with width 20 ends at 29, and a neighbour at 30 passes.
    for (int i = 1; i < linha1.size(); ++i) {
        QVERIFY2(linha1[i - 1]->geometry().right() < linha1[i]->x(),
                 qPrintable(linha1[i]->objectName()));
    }
}

// Compares the tooltips of the reading controls. Splitting on '\n' checks each line, and some
// lines keep their trailing spaces.
void TestePrincipal::dicasDosControlesDeLeitura() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QCOMPARE(w.editDelimitador->toolTip(),
             QStringLiteral("Informe aqui qual o delimitador de colunas\nutilizado no arquivo."));
    QCOMPARE(w.checkIgnora1->toolTip().split('\n'),
             QStringList({"Alguns arquivos apresentam a primeira",
                          "coluna do arquivo sem dados, como ", "por exemplo os arquivos do SPED. ",
                          "Clicando nessa opção, a primeira coluna ", "será ignorada."}));
    // For the layout box only the line count and the last line are fixed.
    QCOMPARE(w.comboLayout->toolTip().split('\n').size(), 6);
    QCOMPARE(w.comboLayout->toolTip().split('\n').last(),
             QStringLiteral("Selecione aqui o layout de arquivo desejado."));
    QCOMPARE(w.comboColuna->toolTip().split('\n').first(),
             QStringLiteral("Informe aqui qual a coluna que contém "));
    // The record filter's hint has 7 lines; index 3 is the fourth.
    QCOMPARE(w.editRegistro->toolTip().split('\n').size(), 7);
    QCOMPARE(w.editRegistro->toolTip().split('\n')[3], QStringLiteral("específico. "));
}

// Fixes the order, object names and captions of every entry in both menus, separators included.
void TestePrincipal::menuCompleto() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // The captions as shown: the access keys ("&") and the keys shown after a tab aside.
    auto itens = [](QMenu* menu) {
        QStringList l;
        for (QAction* a : menu->actions()) {
            // Each entry becomes "objectName=caption", with "-" for separators, so moving a
            // separator changes the list. section('\t', 0, 0) keeps only the text before a tab:
            // "Sair\tX" gives "Sair".
            l << a->objectName() + "=" +
                     (a->isSeparator() ? "-" : a->text().remove('&').section('\t', 0, 0));
        }
        return l;
    };
    // The '&' is kept in this comparison, so the access key on "A" is part of what is checked.
    QCOMPARE(w.MenuItem1->title(), QStringLiteral("&Arquivo"));
    QCOMPARE(
        itens(w.MenuItem1),
        QStringList({"MenuItem9=Novo", "MenuItem8=-", "MenuItem2=Abrir arquivo de dados ...",
                     "menuRecentes=Arquivos recentes", "MenuItem3=Abrir arquivo de ajustes ...",
                     "MenuItem5=Salvar arquivo de ajustes ...", "menuVerificar=Verificar arquivo",
                     "menuApuracao=Apuração do ICMS ...",
                     "menuCorrigir=Corrigir totais do SPED ...", "menuComparar=Comparar com…",
                     "MenuItem6=-", "MenuItem15=Atualizar arquivos de layout ...",
                     "acaoConfiguracoes=Configurações…", "MenuItem16=-", "MenuItem7=Sair"}));
    // Here the '&' is removed, so the access key may sit on any letter of "Ajuda".
    QCOMPARE(w.MenuItem10->title().remove('&'), QStringLiteral("Ajuda"));
    QCOMPARE(itens(w.MenuItem10),
             QStringList({"MenuItem11=Manual do Tabulon", "MenuItem14=Layout de Arquivos",
                          "MenuItem12=-", "MenuItem13=Sobre"}));
}

// Each record grid i is the view named StringGrid{i+1}, placed on TabSheet{i+1}. Its backing
// StringGrid has 500 columns with the column numbers in row 0.
void TestePrincipal::gradesDeRegistro() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    for (int i = 0; i < static_cast<int>(w.StringGrids.size()); ++i) {
        auto* visao = w.findChild<QTableView*>(QStringLiteral("StringGrid%1").arg(i + 1));
        QVERIFY(visao);
        QCOMPARE(visao, w.StringGrids[static_cast<std::size_t>(i)]);
        QCOMPARE(visao->parentWidget()->objectName(), QStringLiteral("TabSheet%1").arg(i + 1));
        const StringGrid& g = w.Grade(i);
        QCOMPARE(g.ColCount(), 500);
        // Column 0 holds line numbers, so its header cell is empty.
        QCOMPARE(g.Cells(0, 0), std::string());
        for (int c = 1; c < 500; ++c) {
            QCOMPARE(g.Cells(c, 0), std::to_string(c));
        }
        // The view shows columns 1..499 under the header row, line numbers as row headers.
        QCOMPARE(visao->model()->columnCount(), 499);
        // Model column k shows grid column k + 1: column 0 is headed "1" and column 498 is headed
        // "499".
        QCOMPARE(visao->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
        QCOMPARE(visao->model()->headerData(498, Qt::Horizontal).toString(), QStringLiteral("499"));
        // Every column starts at the default width of 90, checked at both ends.
        QCOMPARE(visao->horizontalHeader()->sectionSize(0), 90);
        QCOMPARE(visao->horizontalHeader()->sectionSize(498), 90);
        QCOMPARE(visao->selectionBehavior(), QAbstractItemView::SelectItems);
    }
    // The rule list: two columns, the rule string hidden.
    QCOMPARE(w.GradeAcoes().ColCount(), 2);
    // With no rule added, the rule grid holds a single row.
    QCOMPARE(w.GradeAcoes().RowCount(), 1);
    QVERIFY(w.gridAcoes->isColumnHidden(0));
    // The visible caption column follows the window width, 50 pixels short of it.
    QCOMPARE(w.gridAcoes->columnWidth(1), w.width() - 50);
    QCOMPARE(w.gridAcoes->selectionBehavior(), QAbstractItemView::SelectRows);
}

// The export button stays 90 pixels from the right edge. At width 1041 its x must be 951, and an
// odd width is included to catch rounding.
void TestePrincipal::exportarAcompanhaALargura() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    for (int largura : {800, 1041, 1300}) {
        w.resize(largura, 600);
        QCOMPARE(w.buttonExportar->x(), largura - 90);
    }
}

// ESC only marks a stop while a load runs; with nothing running it must leave PARAR untouched.
void TestePrincipal::escMarcaParada() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // The window is activated and focus set so the key reaches it through an ordinary edit box, as
    // a user's key would.
    w.activateWindow();
    w.editBusca->setFocus();
    QVERIFY(!t.estado.PARAR);
    // Nothing runs: ESC leaves nothing behind for the next load.
    QTest::keyClick(w.editBusca, Qt::Key_Escape);
    QVERIFY(!t.estado.PARAR);
    // While a load runs, ESC asks it to stop.
    t.estado.EM_EXECUCAO = true;
    QTest::keyClick(w.editBusca, Qt::Key_Escape);
    QVERIFY(t.estado.PARAR);
    // Both flags are put back to the values the window was built with.
    t.estado.EM_EXECUCAO = false;
    t.estado.PARAR = false;
}

// Needs no window. An exception thrown inside ExecutaProtegido must come out as exactly one error
// message carrying the exception's text unchanged.
void TestePrincipal::excecaoViraMensagem() {
    InteracaoRoteirizada usuario;
    ExecutaProtegido([] { throw std::runtime_error("Não foi possível ler o arquivo \"x\"."); });
    QCOMPARE(usuario.mensagens.size(), 1);
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Erro);
    QCOMPARE(usuario.mensagens[0].texto, QStringLiteral("Não foi possível ler o arquivo \"x\"."));
}

// Runs the real event loop and expects "Sair" to end it with exit code 0.
void TestePrincipal::sairEncerraOPrograma() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    // Only the watchdog below clears this flag.
    bool encerrouSozinho = true;
    // A zero-delay timer fires only once exec() below has started the loop. With the window as
    // context, it is dropped if the window is gone first.
    QTimer::singleShot(0, t.janela.get(), [&] { t.janela->MenuItem7->trigger(); });
    // The watchdog ends a hung loop after 10 seconds with code 1 and clears the flag, so a hang
    // fails the case instead of blocking it.
    QTimer vigia;
    vigia.setSingleShot(true);
    connect(&vigia, &QTimer::timeout, [&] {
        encerrouSozinho = false;
        QCoreApplication::exit(1);
    });
    vigia.start(10000);
    // exec() returns the code passed to exit: 0 from "Sair", or 1 from the watchdog.
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(encerrouSozinho);
}

// QTEST_MAIN creates the application object and runs every private slot. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestePrincipal)
#include "principal_test.moc"
