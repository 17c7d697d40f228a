// SPDX-License-Identifier: GPL-3.0-or-later
// The layout loader window: a small modal window that empties the layout tables and fills them
// from the layout chosen in a drop-down, with a progress bar, and closes itself.
#pragma once

#include "registros/estado.h"

#include <QDialog>
#include <string>

class QComboBox;
class QLabel;
class QProgressBar;

namespace tabulon {

class TformAtualizacao : public QDialog {
    Q_OBJECT
public:
    // Tag 2 reads the documentation viewer's drop-down; any other value the main window's.
    TformAtualizacao(EstadoPrograma& estado, QComboBox* comboPrincipal,
                     QComboBox* comboVisualizador, QWidget* pai = nullptr);

    int Tag = 0;
    QLabel* labelStatus = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

    // What the last load met: an error that stopped it, and limits it went beyond.
    const std::string& Erro() const { return erro_; }
    const ListaTextos& Avisos() const { return avisos_; }

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void FormShow();

    EstadoPrograma& estado_;
    QComboBox* comboPrincipal_;
    QComboBox* comboVisualizador_;
    bool iniciou_ = false;
    std::string erro_;
    ListaTextos avisos_;
};

// Runs the loader window modally with `tag`. Limits the layout files went beyond are told in one
// information message; a malformed layout line throws ErroLayout after the window has closed, so
// that the caller's action does not go on.
void ExecutaCarregadorLayout(EstadoPrograma& estado, QComboBox* comboPrincipal,
                             QComboBox* comboVisualizador, int tag, QWidget* pai);

} // namespace tabulon
