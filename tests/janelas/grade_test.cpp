// SPDX-License-Identifier: GPL-3.0-or-later
// The record grid as a spreadsheet user drives it: copy, sort, filter, go to a line, the
// keyboard, dropping a file, and the hazards of the settings and the status bar.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/filhos.h"
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// C170 lines 3, 4, 5 and 7; column 4 holds numbers with a decimal comma, column 5 dates.
const QByteArray kSped = "|0000|x|\r\n"
                         "|C100|0|1|\r\n"
                         "|C170|1|ITEM-B|10,50|01022024|\r\n"
                         "|C170|2|item-a|9|31012024|\r\n"
                         "|C170|3|ÁGUA|100|15012023|\r\n"
                         "|C100|0|2|\r\n"
                         "|C170|1|AÇÚCAR|9,0||\r\n"
                         "|9999|8|\r\n";

// The line numbers a tab shows, top to bottom.
QStringList LinhasVistas(TformPrincipal& w, int aba) {
    // Reads the vertical header text of each model row. The grid's empty last row shows as "", and
    // marked rows show their line in brackets, e.g. "[4]".
    QStringList linhas;
    for (int i = 0; i < w.Modelo(aba).rowCount(); ++i) {
        linhas << w.Modelo(aba).headerData(i, Qt::Vertical).toString();
    }
    return linhas;
}

void ClicaCabecalho(TformPrincipal& w, int aba, int colunaGrade) {
    // colunaGrade counts grid columns from 1, so the header section is one less; e.g. 4 clicks
    // section 3, the numbers column. scrollTo brings the section into view so the click 5 px
    // inside it lands on it.
    QHeaderView* cabecalho = w.StringGrids[static_cast<std::size_t>(aba)]->horizontalHeader();
    const int secao = colunaGrade - 1;
    w.StringGrids[static_cast<std::size_t>(aba)]->scrollTo(w.Modelo(aba).index(0, secao));
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                      QPoint(cabecalho->sectionViewportPosition(secao) + 5, 5));
}

// The tab index whose record code is `codigo`.
int Aba(TformPrincipal& w, const std::string& codigo) {
    // Looks the code up in the tab list and returns -1 when no tab has it.
    for (std::size_t i = 0; i < w.Abas().ListBox1.size(); ++i) {
        if (w.Abas().ListBox1[i] == codigo) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

class TesteGrade : public QObject {
    Q_OBJECT
private slots:
    void copiaFaixaComoTexto();
    void ordenaInverteERestaura();
    void filtraTodasAsColunasSemAcentos();
    void irParaLinha();
    void tecladoEListaDeAbas();
    void soltarArquivoAbre();
    void rodaDoMouseNaoMudaCombo();
    void escSemLeituraNaoFazNada();
    void leituraSemLinhasLimpaATela();
    void celulaEnormeECoresNoTemaEscuro();
    void registroPaiEFilhos();
};

void TesteGrade::copiaFaixaComoTexto() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    // Grava writes kSped into the temporary folder and returns its path for Abre.
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    const int c170 = Aba(w, "C170");
    w.AtivaAba(c170);
    QTableView* visao = w.StringGrids[static_cast<std::size_t>(c170)];
    // Columns past the last one the record uses are not shown.
    QVERIFY(!visao->isColumnHidden(4));
    QVERIFY(visao->isColumnHidden(5));
    QVERIFY(visao->isColumnHidden(400));

    // Rows 1-2 of grid columns 2-3, with Ctrl+C on the grid.
    visao->setCurrentIndex(w.Modelo(c170).index(0, 1));
    visao->selectionModel()->select(
        QItemSelection(w.Modelo(c170).index(0, 1), w.Modelo(c170).index(1, 2)),
        QItemSelectionModel::ClearAndSelect);
    // Focus goes to the view so that Ctrl+C reaches its shortcut.
    w.activateWindow();
    visao->setFocus();
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("1\tITEM-B\n2\titem-a\n"));
    // "Copiar com cabeçalho" from the context menu's action.
    QAction* comCabecalho = visao->findChild<QAction*>(QStringLiteral("acaoCopiarComCabecalho"));
    QVERIFY(comCabecalho != nullptr);
    QCOMPARE(comCabecalho->text(), QStringLiteral("Copiar com cabeçalho"));
    comCabecalho->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2\t3\n1\tITEM-B\n2\titem-a\n"));
    // Ctrl+A then Ctrl+C: every line and shown column (not the grid's empty last row).
    QTest::keyClick(visao, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(visao, Qt::Key_C, Qt::ControlModifier);
    const QStringList linhas = QApplication::clipboard()->text().split('\n');
    QCOMPARE(linhas.size(), 5);
    QCOMPARE(linhas[2], QStringLiteral("C170\t3\tÁGUA\t100\t15012023"));
    QCOMPARE(linhas[3], QStringLiteral("C170\t1\tAÇÚCAR\t9,0\t"));
}

void TesteGrade::ordenaInverteERestaura() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    const int c170 = Aba(w, "C170");
    w.AtivaAba(c170);
    // The lines appear in file order, 3, 4, 5 and 7, followed by "" for the empty last row.
    QCOMPARE(LinhasVistas(w, c170), QStringList({"3", "4", "5", "7", ""}));
    w.DefineLinhaAtual(c170, 3); // file line 5

    // Numbers with comma decimals as numbers; equal values keep file order.
    ClicaCabecalho(w, c170, 4);
    QCOMPARE(LinhasVistas(w, c170), QStringList({"4", "7", "3", "5", ""}));
    QCOMPARE(w.Modelo(c170).data(w.Modelo(c170).index(0, 3)).toString(), QStringLiteral("9"));
    // Sorting changes only the view. LinhaAtual is a grid row, so it stays at 3.
    QCOMPARE(w.LinhaAtual(c170), 3); // the current line stays the same line
    QVERIFY(
        w.StringGrids[static_cast<std::size_t>(c170)]->horizontalHeader()->isSortIndicatorShown());
    ClicaCabecalho(w, c170, 4);
    // Descending puts 100 and 10,50 first, and the tie still keeps file order, 4 before 7.
    QCOMPARE(LinhasVistas(w, c170), QStringList({"5", "3", "4", "7", ""}));
    ClicaCabecalho(w, c170, 4);
    // The third click brings back file order and hides the indicator.
    QCOMPARE(LinhasVistas(w, c170), QStringList({"3", "4", "5", "7", ""}));
    QVERIFY(
        !w.StringGrids[static_cast<std::size_t>(c170)]->horizontalHeader()->isSortIndicatorShown());
    // Text without regard to case or accents; the search and "Próximo" follow the order on
    // screen.
    ClicaCabecalho(w, c170, 3);
    QCOMPARE(LinhasVistas(w, c170), QStringList({"7", "5", "4", "3", ""}));
    w.comboBusca->setCurrentIndex(2);
    w.editBusca->setText(QStringLiteral("1"));
    w.buttonBuscar->click();
    QCOMPARE(w.Grade(c170).Cells(0, w.LinhaAtual(c170)), std::string("[7]"));
    w.buttonProximo->click();
    QCOMPARE(w.Grade(c170).Cells(0, w.LinhaAtual(c170)), std::string("[3]"));
    // A new load starts in file order.
    w.buttonAtualiza->click();
    QCOMPARE(LinhasVistas(w, c170), QStringList({"3", "4", "5", "7", ""}));
}

void TesteGrade::filtraTodasAsColunasSemAcentos() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    const int c170 = Aba(w, "C170");
    w.PageControl1->setCurrentIndex(c170);
    AcoesGrade& g = w.Grades();
    // The last comboBusca item searches every column.
    QCOMPARE(w.comboBusca->itemText(w.comboBusca->count() - 1), QStringLiteral("Todas as colunas"));
    w.comboBusca->setCurrentIndex(w.comboBusca->count() - 1);
    w.editBusca->setText(QStringLiteral("acucar"));
    g.buttonFiltrar->click();
    // No row passes, so the model is empty, without even the empty last row.
    QCOMPARE(LinhasVistas(w, c170), QStringList());
    g.checkSemAcentos->setChecked(true);
    g.buttonFiltrar->click();
    QCOMPARE(LinhasVistas(w, c170), QStringList({"7"}));
    QCOMPARE(g.labelLinhas->text(), QStringLiteral("Filtro: 1 de 4 linhas"));
    QVERIFY(g.buttonLimparFiltro->isEnabled());
    // Filter and sort together: the rows that pass, in the order asked.
    w.editBusca->setText(QStringLiteral("item"));
    g.buttonFiltrar->click();
    ClicaCabecalho(w, c170, 3);
    QCOMPARE(LinhasVistas(w, c170), QStringList({"4", "3"}));
    g.buttonLimparFiltro->click();
    // Clearing the filter keeps the sort chosen earlier, with every line back.
    QCOMPARE(LinhasVistas(w, c170), QStringList({"7", "5", "4", "3", ""}));
    QVERIFY(!g.buttonLimparFiltro->isEnabled());

    // Marked rows hidden: the status bar counts them.
    w.comboBusca->setCurrentIndex(3);
    w.editBusca->setText(QStringLiteral("item"));
    w.buttonBuscar->click();
    w.checkExibe->setChecked(true);
    w.checkExibe->setChecked(false);
    QCOMPARE(g.labelLinhas->text(), QStringLiteral("2 linhas marcadas ocultas"));
    QStringList ocultas;
    for (int i = 0; i < w.Modelo(c170).rowCount(); ++i) {
        if (w.StringGrids[static_cast<std::size_t>(c170)]->isRowHidden(i)) {
            ocultas << w.Modelo(c170).headerData(i, Qt::Vertical).toString();
        }
    }
    // The hidden rows come in the screen order of the column 3 sort, [4] before [3].
    QCOMPARE(ocultas, QStringList({"[4]", "[3]"}));
}

void TesteGrade::irParaLinha() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    const int c170 = Aba(w, "C170");
    // Ctrl+G asks for a file line and brings it to the front in its tab.
    usuario.textos.enqueue(QStringLiteral("5"));
    w.activateWindow();
    w.StringGrids[0]->setFocus();
    QTest::keyClick(w.StringGrids[0], Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(usuario.perguntasDeTexto, QStringList({"Linha do arquivo:"}));
    QCOMPARE(w.AbaAtiva(), c170);
    QCOMPARE(w.Grade(c170).Cells(0, w.LinhaAtual(c170)), std::string("5"));
    // A line the filter hides: the filter goes.
    w.comboBusca->setCurrentIndex(3);
    w.editBusca->setText(QStringLiteral("item"));
    w.Grades().buttonFiltrar->click();
    usuario.textos.enqueue(QStringLiteral("7"));
    w.Grades().IrParaLinha();
    QVERIFY(!w.Grades().Visao(c170).Filtrada());
    QCOMPARE(w.Grade(c170).Cells(0, w.LinhaAtual(c170)), std::string("7"));
    usuario.textos.enqueue(QStringLiteral("2"));
    w.Grades().IrParaLinha();
    QCOMPARE(w.AbaAtiva(), Aba(w, "C100"));
    // Lines that are not there, and text that is no line number.
    usuario.textos.enqueue(QStringLiteral("99"));
    usuario.textos.enqueue(QStringLiteral("x"));
    w.Grades().IrParaLinha();
    w.Grades().IrParaLinha();
    QCOMPARE(usuario.Textos(), QStringList({"A linha 99 não está em nenhuma aba carregada.",
                                            "\"x\" não é um número de linha."}));
}

void TesteGrade::tecladoEListaDeAbas() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    const QString arquivo = Grava(t.temporario->path(), "sped.txt", kSped);
    // Ctrl+O opens.
    usuario.arquivos.enqueue(arquivo);
    w.activateWindow();
    w.StringGrids[0]->setFocus();
    // Ctrl+O on the window opens the queued file. The counts are one 0000, two C100, four C170 and
    // one 9999.
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "C170 [4]", "9999 [1]"}));
    // Ctrl+Tab / Ctrl+Shift+Tab go round the tabs.
    QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&w, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w.PageControl1->currentIndex(), 3);
    // The button at the tab bar lists every tab with its count, and picks one.
    QMenu* menu = w.Grades().buttonAbas->menu();
    // Emitting aboutToShow by hand fills the menu as opening it would, and its item texts match
    // the tab captions.
    emit menu->aboutToShow();
    QStringList itens;
    for (QAction* a : menu->actions()) {
        itens << a->text();
    }
    QCOMPARE(itens, Abas(w));
    menu->actions().at(2)->trigger();
    QCOMPARE(w.PageControl1->currentIndex(), 2);
    // F5 is "Atualizar": it reads the file again.
    Grava(t.temporario->path(), "sped.txt", "|0000|y|\r\n|9999|2|\r\n");
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "9999 [1]"}));
}

void TesteGrade::soltarArquivoAbre() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    const QString arquivo = Grava(t.temporario->path(), "solto.txt", kSped);
    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(arquivo)});
    QDragEnterEvent entra(QPoint(50, 50), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &entra);
    // A drag carrying a local file URL is accepted on entry.
    QVERIFY(entra.isAccepted());
    QDropEvent solta(QPointF(50, 50), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &solta);
    // QTRY_COMPARE waits for the tabs, so the file may open after the drop event returns.
    QTRY_COMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "C170 [4]", "9999 [1]"}));
    QCOMPARE(w.windowTitle(), "Tabulon v1.0.11 [" + arquivo + "]");
    QVERIFY(usuario.filtrosVistos.isEmpty()); // no open dialog
    // Text that is no file is refused.
    QMimeData texto;
    texto.setText(QStringLiteral("abc"));
    QDragEnterEvent recusa(QPoint(50, 50), Qt::CopyAction, &texto, Qt::LeftButton, Qt::NoModifier);
    // ignore() is called first so that isAccepted() becomes true only if the window accepts the
    // drag.
    recusa.ignore();
    QApplication::sendEvent(&w, &recusa);
    QVERIFY(!recusa.isAccepted());
}

void TesteGrade::rodaDoMouseNaoMudaCombo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    QVERIFY(w.comboLayout->count() > 1);
    w.comboLayout->setCurrentIndex(0);
    // A wheel turn over a combo without focus leaves its index alone. comboLayout is put at 0
    // first so that a change would show.
    for (QComboBox* combo : {w.comboLayout, w.comboColuna}) {
        const int antes = combo->currentIndex();
        QWheelEvent roda(QPointF(5, 5), combo->mapToGlobal(QPointF(5, 5)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &roda);
        QCOMPARE(combo->currentIndex(), antes);
    }
    // The reading settings are as they were.
    QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
    QVERIFY(w.checkIgnora1->isChecked());
    QCOMPARE(w.comboColuna->currentIndex(), 1);
    // The keyboard, with focus, still chooses.
    w.activateWindow();
    w.comboColuna->setFocus();
    // With focus, Down moves comboColuna from 1 to 2.
    QTest::keyClick(w.comboColuna, Qt::Key_Down);
    QCOMPARE(w.comboColuna->currentIndex(), 2);
}

void TesteGrade::escSemLeituraNaoFazNada() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    w.activateWindow();
    w.editRegistro->setFocus();
    // Escape with no reading running must leave PARAR clear. The next Abre loading 4 tabs with no
    // message shows that it did.
    QTest::keyClick(w.editRegistro, Qt::Key_Escape);
    QVERIFY(!t.estado.PARAR);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    QCOMPARE(usuario.mensagens.size(), 0);
    QCOMPARE(Abas(w).size(), 4);
}

void TesteGrade::leituraSemLinhasLimpaATela() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const QString pasta = t.temporario->path();
    ConfiguraSped(w);
    // This valid file, giving two tabs, is loaded before each bad case so the clearing can be
    // seen.
    const QString sped = Grava(pasta, "sped.txt", "|C001|0|\r\n|C170|1|\r\n");
    // A cleared screen is a single "Arquivo" tab with column titles 1 and 2, two grid rows and the
    // expected status text.
    const auto limpa = [&](const QString& status) {
        QCOMPARE(Abas(w), QStringList({"Arquivo"}));
        QCOMPARE(w.Modelo(0).headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
        QCOMPARE(w.Modelo(0).headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
        QCOMPARE(w.Grade(0).RowCount(), 2);
        QCOMPARE(w.TextoStatus(), status);
    };
    struct Caso {
        QString arquivo;
        QString status;
        QStringList mensagens;
    };
    const QString vazio = Grava(pasta, "vazio.txt", "");
    const QString branco = Grava(pasta, "branco.txt", "  \r\n|C100|x|\r\n");
    const QString inexistente = pasta + "/nao_existe.txt";
    const QString erro =
        "Não foi possível ler o arquivo \"" + inexistente + "\": arquivo ou pasta não encontrado.";
    // The cases are an empty file, a blank first line and a missing file. Only the missing file
    // also shows its error as a message.
    const std::vector<Caso> casos = {
        {vazio, "O arquivo \"" + vazio + "\" está vazio.", {}},
        {branco, QStringLiteral("Leitura encerrada na linha 1: linha em branco"), {}},
        {inexistente, erro, {erro}},
    };
    for (const Caso& caso : casos) {
        Abre(w, usuario, sped);
        QCOMPARE(Abas(w), QStringList({"C001 [1]", "C170 [1]"}));
        usuario.Limpa();
        Abre(w, usuario, caso.arquivo);
        limpa(caso.status);
        QCOMPARE(usuario.Textos(), caso.mensagens);
    }
    // A refused delimiter, and Yes at line 1.
    Abre(w, usuario, sped);
    // With the delimiter cleared, Atualizar reads nothing and clears the screen.
    w.editDelimitador->clear();
    w.buttonAtualiza->click();
    limpa(QStringLiteral("Nenhuma linha lida: informe o delimitador."));
    // ConfiguraSped puts the delimiter back before the next load.
    ConfiguraSped(w);
    Abre(w, usuario, sped);
    // The timer fires during the reading and sends Escape, and the queued yes stops it. Only 1 of
    // the 2 lines is read, and the screen is cleared.
    QTimer::singleShot(0, &w, [&] {
        w.activateWindow();
        w.editRegistro->setFocus();
        QTest::keyClick(w.editRegistro, Qt::Key_Escape);
    });
    usuario.respostas.enqueue(true);
    w.buttonAtualiza->click();
    limpa(" Decorridos 00:00:00. Lidas 1/2 linhas do arquivo \"" + sped + "\".");
    // A blank line inside the file: the status bar says where the reading ended.
    Abre(w, usuario, Grava(pasta, "meio.txt", "|0000|a|\r\n\r\n|C100|x|\r\n"));
    QCOMPARE(Abas(w), QStringList({"0000 [1]"}));
    QCOMPARE(w.TextoStatus(), QStringLiteral("Leitura encerrada na linha 2: linha em branco"));
}

void TesteGrade::celulaEnormeECoresNoTemaEscuro() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    ConfiguraSped(w);
    // Field 1 of the first line holds 200000 characters.
    const QByteArray enorme(200000, 'Z');
    Abre(w, usuario,
         Grava(t.temporario->path(), "sped.txt",
               "|0000|" + enorme + "|fim|\r\n|0000|x|y|\r\n|0000|x|y|\r\n"));
    const QString celula = w.Modelo(0).data(w.Modelo(0).index(0, 1)).toString();
    // The cell keeps 4000 characters and adds "…", for 4001 in all. The next field is intact.
    QCOMPARE(celula.size(), 4001);
    QVERIFY(celula.endsWith(QStringLiteral("Z…")));
    QCOMPARE(w.Modelo(0).data(w.Modelo(0).index(0, 2)).toString(), QStringLiteral("fim"));

    // Under a dark palette, the text of a marked row is dark on its light fill.
    QPalette escura;
    escura.setColor(QPalette::Base, Qt::black);
    escura.setColor(QPalette::Text, Qt::white);
    escura.setColor(QPalette::Window, Qt::black);
    QTableView* visao = w.StringGrids[0];
    visao->setPalette(escura);
    w.comboBusca->setCurrentIndex(3);
    w.editBusca->setText(QStringLiteral("y"));
    w.buttonBuscar->click();
    visao->setColumnWidth(2, 200);
    // The rectangle is inset 3 px so cell borders and grid lines stay out of the counted area.
    const QRect celulaMarcada = visao->visualRect(w.Modelo(0).index(2, 2)).adjusted(3, 3, -3, -3);
    const QImage imagem = visao->viewport()->grab(celulaMarcada).toImage();
    int escuros = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            // Pixels with lightness under 100 are counted as dark. More than 3 shows the text was
            // drawn dark on the light fill, not white.
            if (QColor(imagem.pixel(x, y)).lightness() < 100) {
                ++escuros;
            }
        }
    }
    QVERIFY2(escuros > 3, qPrintable(QString::number(escuros)));
}

void TesteGrade::registroPaiEFilhos() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // The "Sped Fiscal" layout supplies the record hierarchy that the children panel and "Registro
    // pai" rely on.
    QCOMPARE(w.comboLayout->itemText(1), QStringLiteral("Sped Fiscal"));
    w.comboLayout->setCurrentIndex(1);
    emit w.comboLayout->activated(1);
    Abre(w, usuario, Grava(t.temporario->path(), "sped.txt", kSped));
    const int c100 = Aba(w, "C100");
    const int c170 = Aba(w, "C170");
    PainelFilhos& painel = *w.Grades().painelFilhos;
    FilhosModelo& filhos = painel.Modelo();
    w.AtivaAba(c100);
    w.DefineLinhaAtual(c100, 1); // file line 2
    // The C170 of the first C100, under their own header row.
    QCOMPARE(filhos.rowCount(), 4);
    QCOMPARE(filhos.data(filhos.index(0, 0)).toString(), QStringLiteral("C170"));
    QCOMPARE(filhos.data(filhos.index(1, 0)).toString(), QStringLiteral("3"));
    QCOMPARE(filhos.data(filhos.index(3, 3)).toString(), QStringLiteral("ÁGUA"));
    w.DefineLinhaAtual(c100, 2); // file line 6: one C170
    QCOMPARE(filhos.rowCount(), 2);
    QCOMPARE(filhos.data(filhos.index(1, 0)).toString(), QStringLiteral("7"));
    w.DefineLinhaAtual(c100, 1);

    // A double-click on a child brings it to the front in its tab…
    painel.AbreLinha(3);
    QCOMPARE(w.AbaAtiva(), c170);
    QCOMPARE(w.Grade(c170).Cells(0, w.LinhaAtual(c170)), std::string("5"));
    // …and "Registro pai" goes back to the line it belongs to.
    QVERIFY(painel.buttonRegistroPai->isEnabled());
    painel.buttonRegistroPai->click();
    QCOMPARE(w.AbaAtiva(), c100);
    QCOMPARE(w.Grade(c100).Cells(0, w.LinhaAtual(c100)), std::string("2"));
    // The parent holds under a sort of the child's tab.
    w.AtivaAba(c170);
    ClicaCabecalho(w, c170, 4);
    w.DefineLinhaAtual(c170, 4); // file line 7, second on screen
    w.Grades().RegistroPai();
    QCOMPARE(w.Grade(c100).Cells(0, w.LinhaAtual(c100)), std::string("6"));

    // With TABULON_CAPTURAS set, two screenshots are saved into that folder.
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURAS")) {
        const QString pasta = qEnvironmentVariable("TABULON_CAPTURAS");
        w.resize(1100, 700);
        w.AtivaAba(c170);
        w.grab().save(pasta + "/grade_c170_ordenada.png");
        w.AtivaAba(c100);
        w.DefineLinhaAtual(c100, 1);
        w.grab().save(pasta + "/filhos_c100.png");
    }
}

QTEST_MAIN(TesteGrade)
#include "grade_test.moc"
