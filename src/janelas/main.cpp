// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/gui_aplicacao.h"
#include "janelas/interacao.h"
#include "janelas/interacao_qt.h"
#include "janelas/principal.h"
#include "layouts/leiautes_sped.h"
#include "registros/estado.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QTabWidget>
#include <QTimer>
#include <cstring>
#include <iostream>

namespace {

// "tabulon [--abas] ARQUIVO": opens ARQUIVO once the start-up has run, a SPED file (first line
// "|0000|") with the SPED Fiscal layout. With "--abas", once the file is loaded the captions of
// its record tabs are written one per line (the checks of the Windows build read them).
void AbreDaLinhaDeComando(tabulon::TformPrincipal& janela, const QStringList& argumentos) {
    const bool escreveAbas = argumentos.contains(QStringLiteral("--abas"));
    QString arquivo;
    for (const QString& argumento : argumentos.mid(1)) {
        if (!argumento.startsWith(QStringLiteral("--"))) {
            arquivo = argumento;
        }
    }
    if (arquivo.isEmpty()) {
        return;
    }
    auto* espera = new QTimer(&janela);
    QObject::connect(espera, &QTimer::timeout, &janela, [&janela, espera, arquivo, escreveAbas] {
        if (!janela.Iniciada() || janela.estado.EM_EXECUCAO) {
            return;
        }
        if (janela.ArquivoDados().isEmpty()) {
            QFile dados(arquivo);
            if (janela.editDelimitador->text().isEmpty() && dados.open(QIODevice::ReadOnly) &&
                dados.read(6) == "|0000|") {
                const auto& chaves = janela.estado.catalogo.LAYOUTS_DISPONIVEIS;
                for (std::size_t i = 0; i < chaves.size(); ++i) {
                    if (tabulon::ChaveSpedFiscal(chaves[i])) {
                        janela.comboLayout->setCurrentIndex(static_cast<int>(i) + 1);
                        janela.comboLayoutChange();
                        break;
                    }
                }
            }
            janela.AbreArquivoDados(arquivo);
            if (janela.ArquivoDados().isEmpty()) {
                espera->stop(); // not opened: the user was told why
            }
            return;
        }
        espera->stop();
        if (escreveAbas) {
            for (int i = 0; i < janela.PageControl1->count(); ++i) {
                std::cout << janela.PageControl1->tabText(i).toStdString() << "\n";
            }
            std::cout.flush();
        }
    });
    espera->start(100);
}

} // namespace

int main(int argc, char** argv) {
    tabulon::AplicacaoTabulon aplicacao(argc, argv);
    tabulon::InteracaoQt interacao;
    tabulon::DefineInteracao(&interacao);

    tabulon::EstadoPrograma estado;
    tabulon::TformPrincipal janela(estado);
    tabulon::formPrincipal = &janela;
    janela.showMaximized();
    AbreDaLinhaDeComando(janela, aplicacao.arguments());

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
