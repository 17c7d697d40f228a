/*
 * Builds and tears down the window test fixture. When no directory is given, the constructor uses
 * a fresh temporary one, then shows the main window and waits up to 20 seconds for its start-up.
 * The destructor destroys the window before clearing formPrincipal.
 */
#include "gui/apoio_gui.h"

#include "app/gui_texto.h"

#include <QTest>

namespace tabulon::teste {

// The temporary directory lives as long as the fixture and is removed with it.
JanelaDeTeste::JanelaDeTeste(QString dir) : diretorio(std::move(dir)) {
    if (diretorio.isEmpty()) {
        temporario = std::make_unique<QTemporaryDir>();
        diretorio = temporario->path();
    }
    janela = std::make_unique<TformPrincipal>(estado, diretorio);
    formPrincipal = janela.get();
    janela->show();
    QTRY_VERIFY_WITH_TIMEOUT(janela->Iniciada(), 20000);
}

JanelaDeTeste::~JanelaDeTeste() {
    janela.reset();
    formPrincipal = nullptr;
}

QString Celula(TformPrincipal& janela, int aba, int col, int row) {
    return Q(janela.Grade(aba).Cells(col, row));
}

} // namespace tabulon::teste
