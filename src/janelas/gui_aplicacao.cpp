#include "janelas/gui_aplicacao.h"

#include "janelas/interacao.h"

#include <exception>

namespace tabulon {

AplicacaoTabulon::AplicacaoTabulon(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tabulon"));
}

bool AplicacaoTabulon::notify(QObject* receptor, QEvent* evento) {
    bool resultado = false;
    ExecutaProtegido([&] { resultado = QApplication::notify(receptor, evento); });
    return resultado;
}

} // namespace tabulon
