// SPDX-License-Identifier: GPL-3.0-or-later
// The layout documentation viewer "Layout de Arquivos": a layout's records and fields as a page,
// with a text search; the layouts of the drop-down, or any built-in SPED layout version.
#pragma once

#include "registros/estado.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace tabulon {

class TformBrowser : public QDialog {
    Q_OBJECT
public:
    // `comboPrincipal` is the main window's layout drop-down, whose items the viewer copies.
    TformBrowser(EstadoPrograma& estado, QComboBox* comboPrincipal, QWidget* pai = nullptr);

    QLabel* Label1 = nullptr;
    QComboBox* comboLayout = nullptr;
    // The built-in SPED layouts, one item per type and version (newest first).
    QComboBox* comboLeiauteSped = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* editTexto = nullptr;
    QPushButton* buttonLocalizar = nullptr;
    QFrame* Panel1 = nullptr;
    QTextBrowser* HTMLViewer1 = nullptr;
    QPushButton* buttonFechar = nullptr;

    void FormShow();
    void comboLayoutChange();
    void comboLeiauteSpedChange();
    void buttonLocalizarClick();
    void FormResize();

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void MostraPagina(const ListaTextos& pagina);

    EstadoPrograma& estado_;
    QComboBox* comboPrincipal_;
    bool exibido_ = false;
};

} // namespace tabulon
