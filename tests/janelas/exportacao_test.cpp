// SPDX-License-Identifier: GPL-3.0-or-later
// The export dialog, the documentation viewer and the about box.
#include "base/arquivos.h"
#if TABULON_SQLITE
#include "export/le_banco.h"
#endif
#include "janelas/apoio_gui.h"
#include "janelas/browser.h"
#include "janelas/colaboradores.h"
#include "janelas/exportacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "janelas/sobre.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>

using namespace tabulon;
using namespace tabulon::teste;
#if TABULON_SQLITE
using tabulon::teste::BancoLido;
#endif

namespace {

// The main window with a SPED file loaded: tabs 0000, C100 and a long one.
void CarregaSped(JanelaDeTeste& t, InteracaoRoteirizada& usuario) {
    // Five lines: one 0000, three C100 and one record with a long code. They give three tabs,
    // indexes 0 to 2.
    const std::string arquivo = U(t.diretorio) + "/sped.txt";
    GravaArquivoAtomico(arquivo, "|0000|a|\r\n|C100|1|\r\n|C100|2|\r\n|C100|3|\r\n"
                                 "|REGISTRO_DE_NOME_MUITO_COMPRIDO_MESMO|x|\r\n");
    t->editDelimitador->setText(QStringLiteral("|"));
    t->checkIgnora1->setChecked(true);
    t->comboColuna->setCurrentIndex(1);
    // MenuItem2 opens the file through the scripted answer instead of a file dialog.
    usuario.arquivos.enqueue(Q(arquivo));
    t->MenuItem2->trigger();
}

// Lists the CSV names in a folder sorted by name, so tests can compare whole lists.
QStringList Csvs(const QString& pasta) {
    return QDir(pasta).entryList({"*.csv"}, QDir::Files, QDir::Name);
}

} // namespace

class TesteExportacao : public QObject {
    Q_OBJECT
private slots:
    void dialogoAoAbrir();
    void exportaRegistroAtual();
    void exportaSelecionadosNumSoArquivo();
    void semDadosOuSemSelecao();
    void exportaPlanilhaEInterrompe();
    void exportaSqliteComCamposDoPai();
    void visualizadorLocalizaERepete();
    void sobreEColaboradores();
};

void TesteExportacao::dialogoAoAbrir() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    CarregaSped(t, usuario);
    // Tab 2 is the long record, so radioAtual shows its shortened code.
    t->AtivaAba(2);
    TformExportacao e(*t.janela);
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("Exportação de Dados"));
    QCOMPARE(e.size(), QSize(280, 560));
    // These are the four formats in order; index 1 (spreadsheet) and index 3 (SQLite) are chosen
    // in later tests.
    QCOMPARE(e.comboFormato->count(), 4);
    QCOMPARE(e.comboFormato->itemText(0), QStringLiteral("CSV (;)"));
    QCOMPARE(e.comboFormato->itemText(1), QStringLiteral("Planilha Excel (.xlsx)"));
    QCOMPARE(e.comboFormato->itemText(2), QStringLiteral("CSV padrão (UTF-8)"));
    QCOMPARE(e.comboFormato->itemText(3), QStringLiteral("SQLite"));
    // A file without a record hierarchy offers no parent record.
    QCOMPARE(e.comboPai->count(), 1);
    QVERIFY(!e.comboPai->isEnabled());
    QVERIFY(!e.listaCamposPai->isEnabled());
    // The defaults are CSV, "Registro Atual", the record list and its buttons disabled, and no
    // progress bar.
    QCOMPARE(e.comboFormato->currentIndex(), 0);
    QVERIFY(!e.buttonMarcarTodos->isEnabled());
    QVERIFY(!e.barraProgresso->isVisible());
    // The code is cut to 20 characters, "REGISTRO_DE_NOME_MUI", and " ..." is added. The list item
    // below is cut at 30 characters instead.
    QCOMPARE(e.radioAtual->text(), QStringLiteral("Registro Atual (REGISTRO_DE_NOME_MUI ...)"));
    QVERIFY(e.radioAtual->isChecked());
    QVERIFY(!e.CheckListBox1->isEnabled());
    QVERIFY(!e.checkUnicoArquivo->isEnabled());
    QCOMPARE(e.CheckListBox1->count(), 3);
    // Each item is the record code with its line count in brackets, e.g. "C100 [3]" for the three
    // C100 lines.
    QCOMPARE(e.CheckListBox1->item(1)->text(), QStringLiteral("C100 [3]"));
    QCOMPARE(e.CheckListBox1->item(2)->text(),
             QStringLiteral("REGISTRO_DE_NOME_MUITO_COMPRID ..."));
    QCOMPARE(e.CheckListBox1->item(0)->checkState(), Qt::Unchecked);
    // Choosing "Selecionados" enables the record list, the single-file check and mark-all.
    e.radioSelecionados->setChecked(true);
    QVERIFY(e.CheckListBox1->isEnabled());
    QVERIFY(e.checkUnicoArquivo->isEnabled());
    QVERIFY(e.buttonMarcarTodos->isEnabled());
    e.buttonMarcarTodos->click();
    for (int i = 0; i < e.CheckListBox1->count(); ++i) {
        QCOMPARE(e.CheckListBox1->item(i)->checkState(), Qt::Checked);
    }
    // With TABULON_CAPTURA set, the dialog's picture is saved to that path.
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURA")) {
        e.grab().save(qEnvironmentVariable("TABULON_CAPTURA"));
    }
}

void TesteExportacao::exportaRegistroAtual() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    CarregaSped(t, usuario);
    // Tab 1 is C100, so the export names its file after that code.
    t->AtivaAba(1);
    TformExportacao e(*t.janela);
    e.show();
    const QString pasta = t.diretorio + "/saida";
    QDir().mkpath(pasta);
    // No folder is queued, so the folder choice comes back cancelled: no file is written and no
    // message is shown.
    e.Button1->click(); // folder dialog cancelled: nothing happens
    QVERIFY(Csvs(pasta).isEmpty());
    QCOMPARE(usuario.mensagens.size(), 0);

    usuario.pastas.enqueue(pasta);
    e.Button1->click();
    // One file is written for the current record, named after its code.
    QCOMPARE(Csvs(pasta), QStringList({"orvane_export_registro_C100.csv"}));
    const ListaTextos linhas =
        Explode(LeArquivo(U(pasta) + "/orvane_export_registro_C100.csv"), "\r\n");
    // Split on CRLF, the file gives five pieces for C100's three lines.
    QCOMPARE(linhas.size(), std::size_t{5});
    QCOMPARE(usuario.Textos(),
             QStringList({"Fim da exportação. Foram criados na pasta \"" + pasta +
                          "\" os arquivos:\r\n\r\norvane_export_registro_C100.csv\r\n"}));
}

void TesteExportacao::exportaSelecionadosNumSoArquivo() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    CarregaSped(t, usuario);
    TformExportacao e(*t.janela);
    e.show();
    e.radioSelecionados->setChecked(true);
    e.CheckListBox1->item(0)->setCheckState(Qt::Checked);
    e.CheckListBox1->item(1)->setCheckState(Qt::Checked);
    // checkUnicoArquivo puts every checked record into one file. Each section starts with a
    // "Registro:" line and the code, and the final message names that file rather than the folder.
    e.checkUnicoArquivo->setChecked(true);
    const QString pasta = t.diretorio + "/saida";
    QDir().mkpath(pasta);
    usuario.pastas.enqueue(pasta);
    e.Button1->click();
    const QStringList csvs = Csvs(pasta);
    QCOMPARE(csvs.size(), 1);
    QVERIFY(csvs[0].startsWith("orvane_export_registros_"));
    const std::string texto = LeArquivo(U(pasta + "/" + csvs[0]));
    QVERIFY(texto.starts_with("Registro: 0000\r\n"));
    QVERIFY(texto.find("Registro: C100\r\n") != std::string::npos);
    QCOMPARE(usuario.Textos(), QStringList({"Fim da exportação. Foi criado o arquivo \"" + pasta +
                                            "/" + csvs[0] + "\"."}));
}

void TesteExportacao::semDadosOuSemSelecao() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    {
        // This dialog is scoped so it is gone before a file loads. With no data, the export is
        // refused.
        TformExportacao e(*t.janela);
        e.show();
        usuario.pastas.enqueue(t.diretorio + "/saida");
        e.Button1->click();
        QCOMPARE(usuario.mensagens.size(), 1);
        QVERIFY(usuario.mensagens[0].texto.startsWith("Não há dados carregados para exportar."));
    }
    CarregaSped(t, usuario);
    // Limpa clears what was recorded, so the next count starts at zero.
    usuario.Limpa();
    TformExportacao e(*t.janela);
    e.show();
    // "Selecionados" with nothing checked is refused, and nothing is written to the folder.
    e.radioSelecionados->setChecked(true);
    e.Button1->click();
    QCOMPARE(usuario.mensagens.size(), 1);
    QVERIFY(usuario.mensagens[0].texto.startsWith("Nenhum registro foi selecionado."));
    QVERIFY(Csvs(t.diretorio + "/saida").isEmpty());
}

void TesteExportacao::exportaPlanilhaEInterrompe() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    CarregaSped(t, usuario);
    TformExportacao e(*t.janela);
    e.show();
    e.radioSelecionados->setChecked(true);
    e.buttonMarcarTodos->click();
    // Index 1 is the spreadsheet format. With every record checked and no single-file choice, each
    // record gets its own .xlsx.
    e.comboFormato->setCurrentIndex(1);
    const QString pasta = t.diretorio + "/saida";
    QDir().mkpath(pasta);
    usuario.pastas.enqueue(pasta);
    e.Button1->click();
    const QStringList planilhas = QDir(pasta).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
    QCOMPARE(planilhas,
             QStringList({"orvane_export_registro_0000.xlsx", "orvane_export_registro_C100.xlsx",
                          "orvane_export_registro_REGISTRO_DE_NOME_MUITO_COMPRIDO_"
                          "MESMO.xlsx"}));
    QVERIFY(usuario.Textos().value(0).startsWith("Fim da exportação. Foram criados na pasta"));
    // Button1 is enabled again once the export ends.
    QVERIFY(e.Button1->isEnabled());

    // ESC while it runs asks; "Não" lets the export go on to its end.
    const QString pergunta = QStringLiteral("Interromper a exportação?");
    usuario.Limpa();
    const QString terceira = t.diretorio + "/terceira";
    QDir().mkpath(terceira);
    usuario.pastas.enqueue(terceira);
    usuario.respostas.enqueue(false);
    // postEvent only queues the Escape, so it is delivered when the export lets the event loop run
    // during its work. The queued answer false says go on.
    QCoreApplication::postEvent(&e,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    e.Button1->click();
    QCOMPARE(usuario.Textos().value(0), pergunta);
    QVERIFY(usuario.Textos().value(1).startsWith("Fim da exportação. Foram criados na pasta"));
    // The run answered "Não" writes the same three files into the new folder.
    QCOMPARE(QDir(terceira).entryList({"*.xlsx"}, QDir::Files, QDir::Name), planilhas);

    // "Sim": the export stops at that question and leaves nothing behind.
    usuario.Limpa();
    const QString outra = t.diretorio + "/outra";
    QDir().mkpath(outra);
    usuario.pastas.enqueue(outra);
    usuario.respostas.enqueue(true);
    QCoreApplication::postEvent(&e,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    e.Button1->click();
    QCOMPARE(usuario.Textos(), QStringList({pergunta, "Exportação interrompida pelo usuário. "
                                                      "Nenhum arquivo foi criado."}));
    // Hidden files are counted too, so no partial or temporary file is left after the stop.
    QVERIFY(QDir(outra).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(e.isVisible()); // ESC stopped the export, not the dialog
    QVERIFY(e.Button1->isEnabled());
    QVERIFY(!e.barraProgresso->isVisible());
}

void TesteExportacao::exportaSqliteComCamposDoPai() {
#if !TABULON_SQLITE
    // Without SQLite the test is skipped.
    QSKIP("Compilação sem SQLite: a escolha \"SQLite\" fica desabilitada.");
#else
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // Setting index 1 and emitting activated(1), as a user's pick would, applies the layout with
    // the record hierarchy before the file loads.
    w.comboLayout->setCurrentIndex(1); // "Sped Fiscal"
    emit w.comboLayout->activated(1);
    usuario.arquivos.enqueue(QStringLiteral(TABULON_DADOS_TESTE) +
                             "/sped/fiscal_completo_v018.txt");
    w.MenuItem2->trigger();
    int c170 = -1;
    // Walks the tabs up to the first hidden one. The last tab whose caption starts with "C170 " is
    // the one kept.
    for (int i = 0; i < static_cast<int>(w.StringGrids.size()) && w.AbaVisivel(i); ++i) {
        if (w.LegendaAba(i).startsWith("C170 ")) {
            c170 = i;
        }
    }
    QVERIFY(c170 >= 0);
    w.AtivaAba(c170);
    TformExportacao e(w);
    e.show();
    // The records with records below them in the file, and the fields of the one chosen.
    QVERIFY(e.comboPai->isEnabled());
    QCOMPARE(e.comboPai->itemText(0), QStringLiteral("(nenhum)"));
    const int c100 = e.comboPai->findText(QStringLiteral("C100"));
    QVERIFY(c100 > 0);
    QCOMPARE(e.comboPai->findText(QStringLiteral("C191")), -1); // nothing below it
    e.comboPai->setCurrentIndex(c100);
    QVERIFY(e.listaCamposPai->isEnabled());
    // These are the parent's fields. Checking NUM_DOC adds it to the child's table as
    // C100_NUM_DOC.
    const auto campos = e.listaCamposPai->findItems(QStringLiteral("NUM_DOC"), Qt::MatchExactly);
    QCOMPARE(campos.size(), 1);
    campos[0]->setCheckState(Qt::Checked);
    // Index 3 is SQLite, which writes exactly one .sqlite file and names it in the message.
    e.comboFormato->setCurrentIndex(3);
    const QString pasta = t.diretorio + "/banco";
    QDir().mkpath(pasta);
    usuario.pastas.enqueue(pasta);
    e.Button1->click();
    const QStringList bancos = QDir(pasta).entryList({"*.sqlite"}, QDir::Files);
    QCOMPARE(bancos.size(), 1);
    QCOMPARE(usuario.Textos(), QStringList({"Fim da exportação. Foi criado o arquivo \"" + pasta +
                                            "/" + bancos[0] + "\"."}));
    {
        const BancoLido banco(U(pasta + "/" + bancos[0]));
        // Each C170 row carries C100_NUM_DOC and linha_pai, so the count of rows having both
        // equals the table's total. The table is named after the record.
        QCOMPARE(banco.Um("SELECT count(*) FROM C170 WHERE C100_NUM_DOC IS NOT NULL AND "
                          "linha_pai IS NOT NULL"),
                 banco.Um("SELECT count(*) FROM C170"));
        QCOMPARE(banco.Um("SELECT count(*) FROM sqlite_master WHERE name = 'C170'"),
                 std::string("1"));
    }

    // ESC while it runs, and "Sim": no database, no temporary file.
    usuario.Limpa();
    const QString outra = t.diretorio + "/outra";
    QDir().mkpath(outra);
    usuario.pastas.enqueue(outra);
    usuario.respostas.enqueue(true);
    QCoreApplication::postEvent(&e,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    e.Button1->click();
    QCOMPARE(usuario.Textos(), QStringList({"Interromper a exportação?",
                                            "Exportação interrompida pelo usuário. Nenhum arquivo "
                                            "foi criado."}));
    // Nothing remains after the stop, not even a hidden temporary database, and comboPai stays
    // enabled.
    QVERIFY(QDir(outra).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(e.comboPai->isEnabled());
    if (!qEnvironmentVariableIsEmpty("TABULON_CAPTURA")) {
        e.grab().save(qEnvironmentVariable("TABULON_CAPTURA"));
    }
#endif
}

void TesteExportacao::visualizadorLocalizaERepete() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    // TformBrowser takes the shared state and the main window's layout combo, whose width it
    // copies.
    TformBrowser b(t.estado, t->comboLayout);
    b.show();
    QCOMPARE(b.windowTitle(), QStringLiteral("Layout de Arquivos"));
    // The combo has two entries, and no page is shown until one is activated.
    QCOMPARE(b.comboLayout->count(), 2);
    QCOMPARE(b.comboLayout->currentIndex(), 0);
    QCOMPARE(b.comboLayout->width(), t->comboLayout->width());
    QVERIFY(b.HTMLViewer1->toPlainText().isEmpty()); // no page until a choice

    // "Nenhum" shows what the tables hold: the built-in SPED Fiscal layout.
    b.comboLayout->setCurrentIndex(0);
    emit b.comboLayout->activated(0);
    // Activating index 0 sets LAYOUT_ATUAL to -1.
    QCOMPARE(t.estado.catalogo.LAYOUT_ATUAL, -1);
    QVERIFY(b.HTMLViewer1->toPlainText().contains("Bloco C"));
    QVERIFY(b.HTMLViewer1->toPlainText().contains("COD_VER"));

    // A word that occurs twice: first hit, second hit, then the question; Yes goes to the top.
    b.editTexto->setText(QStringLiteral("ind_perfil"));
    b.buttonLocalizar->click();
    // A hit moves the text cursor there without a selection, so its position marks where the
    // search stopped.
    const int primeira = b.HTMLViewer1->textCursor().position();
    QVERIFY(primeira > 0);
    QVERIFY(!b.HTMLViewer1->textCursor().hasSelection());
    b.editTexto->setText(QStringLiteral("aliq_pis"));
    b.buttonLocalizar->click();
    // Each click searches on from the cursor, so the second hit for aliq_pis lies after the first.
    const int aliq1 = b.HTMLViewer1->textCursor().position();
    b.buttonLocalizar->click();
    const int aliq2 = b.HTMLViewer1->textCursor().position();
    QVERIFY(aliq2 > aliq1);
    usuario.respostas << true;
    // After the second hit nothing is left. Yes restarts from the top, and the search lands on the
    // first hit again.
    b.buttonLocalizar->click();
    QCOMPARE(usuario.Textos(),
             QStringList({"Texto não encontrado. Deseja repetir a partir do início da página?"}));
    QCOMPARE(b.HTMLViewer1->textCursor().position(), aliq1);

    // An empty text counts as not found; No leaves things as they are.
    b.editTexto->clear();
    // Empty text gets the same question, answered No, for a total of two questions.
    usuario.respostas << false;
    b.buttonLocalizar->click();
    QCOMPARE(usuario.mensagens.size(), 2);

    // At 900x600 the panel is 20 narrower and 88 shorter than the window, and the close button
    // sits 33 above the bottom edge.
    b.resize(900, 600);
    QCOMPARE(b.Panel1->size(), QSize(880, 512));
    QCOMPARE(b.buttonFechar->pos(), QPoint(817, 567));
}

void TesteExportacao::sobreEColaboradores() {
    InteracaoRoteirizada usuario;
    // The about box needs no main window.
    TformSobre s;
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral("Sobre o Tabulon"));
    QCOMPARE(s.labelVersao->text(), QStringLiteral("Tabulon v1.0.11"));
    QVERIFY(s.Memo3->toPlainText().contains("gratuito"));
    QVERIFY(!s.Image3->pixmap().isNull());
    QCOMPARE(s.urlLabel2->text(), QStringLiteral("http://127.0.0.1:9/tabulon"));
    // The click goes through the scripted interaction, which records the address in
    // enderecosAbertos instead of opening it.
    QTest::mouseClick(s.urlLabel2, Qt::LeftButton);
    QCOMPARE(usuario.enderecosAbertos, QStringList({"http://127.0.0.1:9/tabulon"}));

    // The license, in short ("Manual do Tabulon" is in arquivos_test).
    QVERIFY(s.Memo3->toPlainText().contains("GNU GPL), versão 3 ou qualquer versão posterior"));

    // The contributors' names must be in case-insensitive order, and there must be at least one.
    TformColaboradores c;
    QCOMPARE(c.windowTitle(), QStringLiteral("Tabulon - Colaboradores"));
    QStringList nomes;
    for (int i = 0; i < c.ListBox1->count(); ++i) {
        nomes << c.ListBox1->item(i)->text();
    }
    QStringList ordenados = nomes;
    ordenados.sort(Qt::CaseInsensitive);
    QCOMPARE(nomes, ordenados);
    QVERIFY(!nomes.isEmpty());
}

QTEST_MAIN(TesteExportacao)
#include "exportacao_test.moc"
