// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own texts in the dialogs a user can reach: the file and folder dialogs, the edit context
// menu. With TABULON_CAPTURAS set to a folder, the file dialog is saved there as a picture.
#include "janelas/gui_aplicacao.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tabulon;

namespace {

// Every visible text of `janela`'s buttons, labels and actions.
QStringList Textos(QWidget* janela) {
    // Buttons, labels and actions are gathered in that order, and empty texts are removed only
    // after all three passes, so widgets with no text never reach the list the tests search.
    QStringList textos;
    for (auto* botao : janela->findChildren<QAbstractButton*>()) {
        textos << botao->text();
    }
    for (auto* rotulo : janela->findChildren<QLabel*>()) {
        textos << rotulo->text();
    }
    for (auto* acao : janela->findChildren<QAction*>()) {
        textos << acao->text();
    }
    textos.removeAll(QString());
    return textos;
}

} // namespace

class TesteTraducoes : public QObject {
    Q_OBJECT
private slots:
    // Runs once before every test slot, so each check below sees Qt's texts with the translations
    // loaded; if loading reports failure, the whole suite stops here.
    void initTestCase() { QVERIFY(CarregaTraducoesQt(*qApp)); }
    void dialogoDeArquivos();
    void dialogoDePasta();
    void menuDeEdicao();
};

void TesteTraducoes::dialogoDeArquivos() {
    QTemporaryDir pasta;
    QFileDialog dialogo(nullptr, QStringLiteral("Abrir"), pasta.path(),
                        QStringLiteral("Arquivos de ações (*.aud)"));
    // The Qt-drawn dialog is required because a native dialog has no Qt child widgets for Textos
    // to find.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.resize(640, 400);
    dialogo.show();
    // Waiting until the window is exposed means the texts are read from a shown dialog, and the
    // optional grab below captures a painted window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
    const QStringList textos = Textos(&dialogo);
    // Every English default must be absent; the string itself is the failure message, so a report
    // names the text left untranslated.
    for (const char* ingles : {"&Open", "Open", "Cancel", "Look in:", "File &name:",
                               "Files of type:", "Back", "Detail View", "List View"}) {
        QVERIFY2(!textos.contains(QString::fromLatin1(ingles)), ingles);
    }
    QVERIFY2(textos.contains(QStringLiteral("Cancelar")), qPrintable(textos.join('|')));
    // The open button may keep its mnemonic ampersand or not, so both forms pass.
    QVERIFY2(textos.contains(QStringLiteral("&Abrir")) || textos.contains(QStringLiteral("Abrir")),
             qPrintable(textos.join('|')));
    // The picture is written only when the variable names a folder; unset or empty, the test ends
    // without saving.
    if (const QString capturas = qEnvironmentVariable("TABULON_CAPTURAS"); !capturas.isEmpty()) {
        dialogo.grab().save(capturas + QStringLiteral("/dialogo_arquivo.png"));
    }
}

void TesteTraducoes::dialogoDePasta() {
    QFileDialog dialogo;
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::Directory);
    // Directory mode with ShowDirsOnly gives the folder chooser, whose English texts differ from
    // the file dialog's.
    dialogo.setOption(QFileDialog::ShowDirsOnly);
    dialogo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialogo));
    const QStringList textos = Textos(&dialogo);
    QVERIFY2(!textos.contains(QStringLiteral("&Choose")) && !textos.contains("Directory:"),
             qPrintable(textos.join('|')));
    QVERIFY2(textos.contains(QStringLiteral("Cancelar")), qPrintable(textos.join('|')));
}

void TesteTraducoes::menuDeEdicao() {
    QLineEdit edicao(QStringLiteral("texto"));
    edicao.selectAll();
    // createStandardContextMenu gives the caller a menu it owns; unique_ptr deletes it when the
    // slot ends.
    std::unique_ptr<QMenu> menu(edicao.createStandardContextMenu());
    QStringList textos;
    for (const QAction* acao : menu->actions()) {
        if (!acao->isSeparator()) {
            // A menu text may carry a tab and then its shortcut; only the part before the first
            // tab is kept, so "&Copy\tCtrl+C" is compared as "&Copy".
            textos << acao->text().section('\t', 0, 0);
        }
    }
    for (const char* ingles :
         {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}) {
        QVERIFY2(!textos.contains(QString::fromLatin1(ingles)), qPrintable(textos.join('|')));
    }
    // Requiring at least six non-separator entries keeps the negative checks above from passing on
    // an empty or nearly empty menu.
    QVERIFY2(textos.size() >= 6, qPrintable(textos.join('|')));
}

QTEST_MAIN(TesteTraducoes)
#include "traducoes_test.moc"
