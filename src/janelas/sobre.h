// SPDX-License-Identifier: GPL-3.0-or-later
// The about box "Sobre o Tabulon" and its address label.
#pragma once

#include <QDialog>
#include <QLabel>

class QFrame;
class QPlainTextEdit;
class QPushButton;

namespace tabulon {

// A label that shows a web address and opens it when pressed.
class RotuloEndereco : public QLabel {
    Q_OBJECT
public:
    explicit RotuloEndereco(const QString& endereco, QWidget* pai = nullptr);

protected:
    void enterEvent(QEnterEvent* evento) override;
    void leaveEvent(QEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void Sublinha(bool sublinhado);
};

class TformSobre : public QDialog {
    Q_OBJECT
public:
    explicit TformSobre(QWidget* pai = nullptr);

    QFrame* Panel3 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* labelVersao = nullptr;
    QPlainTextEdit* Memo3 = nullptr;
    RotuloEndereco* urlLabel2 = nullptr;
    QPushButton* Button2 = nullptr; // "Colaboradores"
    QPushButton* Button1 = nullptr; // "Sair"

    void Button2Click();

    // The picture of the about box, drawn by the program.
    static QPixmap Figura(QSize tamanho);
};

} // namespace tabulon
