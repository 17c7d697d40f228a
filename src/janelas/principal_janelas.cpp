// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands that open the other windows: export, the layout documentation,
// the layout files update, the about box and the manual.
#include "janelas/atualizacaoarquivoslayout.h"
#include "janelas/browser.h"
#include "janelas/exportacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/sobre.h"
#include "layouts/servidor.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QUrl>

namespace tabulon {

// Each of these handlers opens a modal window with exec, so a handler returns only when its window
// closes.
void TformPrincipal::LigaEventosJanelas() {
    connect(buttonExportar, &QPushButton::clicked, this,
            Protegido([this] { buttonExportarClick(); }));
    connect(MenuItem11, &QAction::triggered, this, Protegido([this] { MenuItem11Click(); }));
    connect(MenuItem13, &QAction::triggered, this, Protegido([this] { MenuItem13Click(); }));
    connect(MenuItem14, &QAction::triggered, this, Protegido([this] { MenuItem14Click(); }));
    connect(MenuItem15, &QAction::triggered, this, Protegido([this] { MenuItem15Click(); }));
}

void TformPrincipal::buttonExportarClick() {
    TformExportacao exportacao(*this, this);
    exportacao.exec();
}

void TformPrincipal::MenuItem11Click() {
    // The manual is installed beside the shipped layouts: it needs no network.
    const QString manual =
        QDir(QDir::fromNativeSeparators(Q(estado.diretorioPrograma))).filePath("manual/index.html");
    // When the file is absent, the error names the expected path in native form and offers the
    // server's "/tabulon" address instead; nothing is opened.
    if (!QFileInfo(manual).isFile()) {
        interacao().MostraErro(
            QStringLiteral("O manual do Tabulon não foi encontrado em \"%1\". Reinstale o "
                           "programa, ou leia o manual em %2.")
                .arg(QDir::toNativeSeparators(manual), Q(EnderecoServidor() + "/tabulon")));
        return;
    }
    // Passed as a file URL, so AbreEndereco gets a local-file address rather than a bare path.
    interacao().AbreEndereco(QUrl::fromLocalFile(manual).toString());
}

void TformPrincipal::MenuItem13Click() {
    TformSobre sobre(this);
    sobre.exec();
}

void TformPrincipal::MenuItem15Click() {
    TformAtualizacaoLayout atualizacao(*this, this);
    atualizacao.exec();
}

void TformPrincipal::MenuItem14Click() {
    // The documentation window gets comboLayout, so it can work with the layout chosen in the main
    // window.
    TformBrowser visualizador(estado, comboLayout, this);
    visualizador.exec();
}

} // namespace tabulon
