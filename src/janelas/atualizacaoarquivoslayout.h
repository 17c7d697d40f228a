// SPDX-License-Identifier: GPL-3.0-or-later
// The layout files update window "Atualização de Arquivos de Layout": fetches the layout list
// and every listed layout's files again, off the GUI thread, with a time-stamped log, progress
// and a "Cancelar" that stops at once, and then rebuilds the local catalogue.
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QGroupBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tabulon {

class TformPrincipal;
class TarefaRede;
struct ResultadoAtualizacao;

class TformAtualizacaoLayout : public QDialog {
    Q_OBJECT
public:
    explicit TformAtualizacaoLayout(TformPrincipal& principal, QWidget* pai = nullptr);
    ~TformAtualizacaoLayout() override;

    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;  // files done of the files to fetch
    QPushButton* buttonCancelar = nullptr; // "Cancelar": stops the run, old files stay
    QPushButton* Button2 = nullptr;        // "&Atualizar"
    QPushButton* Button1 = nullptr;        // "&Sair"

    void Button2Click();
    void buttonCancelarClick();
    // A run is going on.
    bool EmAndamento() const;

private:
    void Registra(const std::string& texto);
    void Conclui(const ResultadoAtualizacao& resultado);
    // Rebuilds the catalogue and the main window's drop-down; false when there is no layout file.
    bool RefazCatalogo();

    TformPrincipal& principal_;
    std::unique_ptr<TarefaRede> tarefa_;
    bool emAndamento_ = false;
};

} // namespace tabulon
