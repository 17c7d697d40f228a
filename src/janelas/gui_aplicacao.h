// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: an exception that escapes any event handler is shown through the
// user seam instead of ending the program. Qt's own texts (file dialogs, context menus,
// standard buttons) are in Brazilian Portuguese.
#pragma once

#include <QApplication>

namespace tabulon {

class AplicacaoTabulon : public QApplication {
public:
    AplicacaoTabulon(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Installs Qt's Brazilian Portuguese translations into `aplicacao`, looked up in Qt's
// translations folder, then in "translations" next to the program, then in the program's
// resources (":/traducoes", the Windows build). False when none was found (Qt's texts then
// stay in English).
bool CarregaTraducoesQt(QCoreApplication& aplicacao);

} // namespace tabulon
