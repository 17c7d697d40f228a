// SPDX-License-Identifier: GPL-3.0-or-later
// The window program: the application, the main window, and the file named on the command
// line ("tabulon ARQUIVO", as the desktop passes a file to open).
#include "janelas/gui_aplicacao.h"
#include "janelas/interacao.h"
#include "janelas/interacao_qt.h"
#include "janelas/principal.h"
#include "registros/estado.h"

#include <QComboBox>
#include <QIcon>
#include <QMetaObject>
#include <QTabWidget>
#include <cstring>
#include <functional>
#include <iostream>

namespace {

// "--abas": the captions of the open file's record tabs, one per line (the checks of the Windows
// build read them). Nothing when the file could not be opened (the user was told why).
void EscreveAbas(const tabulon::TformPrincipal& janela) {
    if (janela.ArquivoDados().isEmpty()) {
        return;
    }
    for (int i = 0; i < janela.PageControl1->count(); ++i) {
        std::cout << janela.PageControl1->tabText(i).toStdString() << "\n";
    }
    std::cout.flush();
}

} // namespace

int main(int argc, char** argv) {
    tabulon::AplicacaoTabulon aplicacao(argc, argv);
    // The installed theme's icon when there is one, else the program's own.
    aplicacao.setWindowIcon(
        QIcon::fromTheme(QStringLiteral("tabulon"), QIcon(QStringLiteral(":/tabulon.png"))));
    tabulon::InteracaoQt interacao;
    tabulon::DefineInteracao(&interacao);

    tabulon::EstadoPrograma estado;
    tabulon::TformPrincipal janela(estado);
    tabulon::formPrincipal = &janela;
    janela.showMaximized();
    if (const QString arquivo = tabulon::ArquivoDosArgumentos(aplicacao.arguments());
        !arquivo.isEmpty()) {
        std::function<void()> depois;
        if (aplicacao.arguments().contains(QStringLiteral("--abas"))) {
            depois = [&janela] { EscreveAbas(janela); };
        }
        janela.AbreAoIniciar(arquivo, std::move(depois));
    }

    // "--layouts": once the start-up has run, writes the choices of "Layout:" one per line and
    // quits. Installation checks use it to see that an installed program finds its layouts.
    if (argc == 2 && std::strcmp(argv[1], "--layouts") == 0) {
        QMetaObject::invokeMethod(
            &janela,
            [&janela, &aplicacao] {
                for (int i = 0; i < janela.comboLayout->count(); ++i) {
                    std::cout << janela.comboLayout->itemText(i).toStdString() << "\n";
                }
                std::cout.flush();
                aplicacao.exit(0);
            },
            Qt::QueuedConnection);
    }
    return aplicacao.exec();
}
