// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/gui_aplicacao.h"

#include "janelas/interacao.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <exception>

namespace tabulon {

// The name is set before the translations are looked up.
AplicacaoTabulon::AplicacaoTabulon(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tabulon"));
    CarregaTraducoesQt(*this);
}

// Every event delivery goes through ExecutaProtegido. If a handler throws, resultado stays false
// and the event counts as not handled.
bool AplicacaoTabulon::notify(QObject* receptor, QEvent* evento) {
    bool resultado = false;
    ExecutaProtegido([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

// The first folder where "qtbase" loads for pt_BR wins. The translator is parented to aplicacao,
// and a translator that failed to load is deleted before the next try.
bool CarregaTraducoesQt(QCoreApplication& aplicacao) {
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // The Windows program carries them in its resources (":/traducoes").
    const QStringList pastas = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                QCoreApplication::applicationDirPath() +
                                    QStringLiteral("/translations"),
                                QStringLiteral(":/traducoes")};
    for (const QString& pasta : pastas) {
        auto* traducao = new QTranslator(&aplicacao);
        if (traducao->load(brasil, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
            aplicacao.installTranslator(traducao);
            return true;
        }
        delete traducao;
    }
    return false;
}

} // namespace tabulon
