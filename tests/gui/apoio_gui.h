// Helpers shared by the window tests.
#pragma once

#include "app/estado.h"
#include "app/principal.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace tabulon::teste {

// A main window over its own state and program directory, shown and through its start-up.
struct JanelaDeTeste {
    explicit JanelaDeTeste(QString diretorio = {});
    ~JanelaDeTeste();

    std::unique_ptr<QTemporaryDir> temporario;
    EstadoPrograma estado;
    std::unique_ptr<TformPrincipal> janela;
    QString diretorio;

    TformPrincipal* operator->() { return janela.get(); }
};

// Text of a cell of a record grid (tab 0..89).
QString Celula(TformPrincipal& janela, int aba, int col, int row);

} // namespace tabulon::teste
