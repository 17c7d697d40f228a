// SPDX-License-Identifier: GPL-3.0-or-later
// The credits dialog "Tabulon - Colaboradores".
#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tabulon {

class TformColaboradores : public QDialog {
    Q_OBJECT
public:
    explicit TformColaboradores(QWidget* pai = nullptr);

    QPlainTextEdit* Memo1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* Button1 = nullptr; // "Sair"
};

} // namespace tabulon
