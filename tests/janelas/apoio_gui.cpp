// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/apoio_gui.h"

#include "base/arquivos.h"
#include "janelas/gui_texto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTest>

namespace tabulon::teste {

QString PastaComLayoutsDistribuidos(const QString& pasta) {
    const QString publicacao = QStringLiteral(TABULON_PUBLICACAO);
    for (const QString& origem :
         {publicacao + "/arquivos_texto/layouts_disponiveis.txt",
          publicacao + "/downloads/layouts/orvane_layout_-_sped_fiscal_registros.csv",
          publicacao + "/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv"}) {
        // QFile::copy leaves a file already at the destination as it is, and a failed copy goes
        // unreported, so the window simply finds fewer layouts.
        QFile::copy(origem, pasta + "/" + QFileInfo(origem).fileName());
    }
    return pasta;
}

JanelaDeTeste::JanelaDeTeste(QString dir, bool esperaRede, const QString& preferencias)
    : diretorio(std::move(dir)) {
    if (diretorio.isEmpty()) {
        // A fresh installation: the shipped layout set next to the program.
        temporario = std::make_unique<QTemporaryDir>();
        diretorio = PastaComLayoutsDistribuidos(temporario->path());
    }
    // The user's data folder of this window alone: downloads never reach the real one, nor
    // another test's.
    dados = std::make_unique<QTemporaryDir>();
    // Both variables are set before the window is built, so any data-folder lookup during its
    // start-up lands in this window's temporary folder.
    qputenv("XDG_DATA_HOME", dados->path().toUtf8());
    qputenv("APPDATA", dados->path().toUtf8()); // the same on Windows
    // Preferences must point here before TformPrincipal reads them in its constructor.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       preferencias.isEmpty() ? dados->path() : preferencias);
    janela = std::make_unique<TformPrincipal>(estado, diretorio);
    formPrincipal = janela.get();
    janela->show();
    // Waits up to 20000 ms for start-up; if it does not finish, the test fails here.
    QTRY_VERIFY_WITH_TIMEOUT(janela->Iniciada(), 20000);
    if (esperaRede) {
        QTRY_VERIFY_WITH_TIMEOUT(janela->RedeConcluida(), 20000);
    }
}

JanelaDeTeste::~JanelaDeTeste() {
    // The window goes while the global still points at it, then the global is cleared so no later
    // test can reach a destroyed window.
    janela.reset();
    formPrincipal = nullptr;
}

QString Grava(const QString& pasta, const QString& nome, const QByteArray& conteudo) {
    const QString caminho = pasta + "/" + nome;
    // Written atomically, so a window reading `caminho` never sees a half-written file.
    GravaArquivoAtomico(U(caminho), std::string_view(conteudo.data(), conteudo.size()));
    return caminho;
}

void ConfiguraSped(TformPrincipal& janela) {
    janela.editDelimitador->setText(QStringLiteral("|"));
    janela.checkIgnora1->setChecked(true);
    janela.comboColuna->setCurrentIndex(1);
}

void Abre(TformPrincipal& janela, InteracaoRoteirizada& usuario, const QString& arquivo) {
    // The scripted user answers the next file dialog from this queue, so the file must be queued
    // before the menu action opens the dialog.
    usuario.arquivos.enqueue(arquivo);
    janela.MenuItem2->trigger();
}

QStringList Abas(TformPrincipal& janela) {
    QStringList legendas;
    for (int i = 0; i < janela.PageControl1->count(); ++i) {
        legendas << janela.PageControl1->tabText(i);
    }
    return legendas;
}

QString Celula(TformPrincipal& janela, int aba, int col, int row) {
    return Q(janela.Grade(aba).Cells(col, row));
}

} // namespace tabulon::teste
