// The export dialog "Exportação de Dados": the record tab in front, or chosen record tabs, into
// CSV files in a folder the user picks.
#pragma once

#include <QDialog>

class QCheckBox;
class QListWidget;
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
    QCheckBox* checkUnicoArquivo = nullptr;
    QPushButton* Button1 = nullptr; // "Exportar"
    QPushButton* Button2 = nullptr; // "Sair"

    void FormShow();
    void Button1Click();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    TformPrincipal& principal_;
    bool exibido_ = false;
};

} // namespace tabulon
