// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/gui_aplicacao.h"
#include "janelas/interacao.h"
#include "janelas/interacao_qt.h"
#include "janelas/principal.h"
#include "registros/estado.h"

#include <QComboBox>
#include <QMetaObject>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    tabulon::AplicacaoTabulon aplicacao(argc, argv);
    tabulon::InteracaoQt interacao;
    tabulon::DefineInteracao(&interacao);

    tabulon::EstadoPrograma estado;
    tabulon::TformPrincipal janela(estado);
    tabulon::formPrincipal = &janela;
    janela.showMaximized();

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
