// The layout files update window "Atualização de Arquivos de Layout": fetches the layout list
// and every listed layout's files again, with a time-stamped log, and rebuilds the local
// catalogue.
#pragma once

#include <QDialog>
#include <string>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace tabulon {

class TformPrincipal;

class TformAtualizacaoLayout : public QDialog {
    Q_OBJECT
public:
    explicit TformAtualizacaoLayout(TformPrincipal& principal, QWidget* pai = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button2 = nullptr; // "&Atualizar"
    QPushButton* Button1 = nullptr; // "&Sair"

    void Button2Click();

private:
    void Registra(const std::string& texto);
    // Rebuilds the catalogue and the main window's drop-down; false when there is no layout file.
    bool RefazCatalogo();

    TformPrincipal& principal_;
};

} // namespace tabulon
