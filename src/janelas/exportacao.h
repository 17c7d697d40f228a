// SPDX-License-Identifier: GPL-3.0-or-later
// The export dialog "Exportação de Dados": the record tab in front, or chosen record tabs, into
// CSV files or Excel workbooks in a folder the user picks, with progress and ESC to stop.
#pragma once

#include "export/exportacao.h"

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tabulon {

class TformPrincipal;

class TformExportacao : public QDialog {
    Q_OBJECT
public:
    explicit TformExportacao(TformPrincipal& principal, QWidget* pai = nullptr);

    QRadioButton* radioAtual = nullptr;
    QRadioButton* radioSelecionados = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* buttonMarcarTodos = nullptr;
    QCheckBox* checkUnicoArquivo = nullptr;
    QComboBox* comboFormato = nullptr; // "CSV (;)" / "Planilha Excel (.xlsx)"
    QProgressBar* barraProgresso = nullptr;
    QLabel* labelProgresso = nullptr;
    QPushButton* Button1 = nullptr; // "Exportar"
    QPushButton* Button2 = nullptr; // "Sair"

    void FormShow();
    void Button1Click();
    void buttonMarcarTodosClick();

    // While an export runs: shows its progress and handles pending events; false once the user
    // asked to stop (ESC or closing the dialog).
    bool Progresso(std::size_t feitas, std::size_t total);

protected:
    void showEvent(QShowEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void Exporta(const std::vector<AbaParaExportar>& abas, const QString& pasta);
    void EmAndamento(bool sim);

    TformPrincipal& principal_;
    bool exibido_ = false;
    bool exportando_ = false;
    bool parar_ = false;
};

} // namespace tabulon
