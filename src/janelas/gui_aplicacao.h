// The application object: an exception that escapes any event handler is shown through the
// user seam instead of ending the program.
#pragma once

#include <QApplication>

namespace tabulon {

class AplicacaoTabulon : public QApplication {
public:
    AplicacaoTabulon(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

} // namespace tabulon
