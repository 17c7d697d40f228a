// SPDX-License-Identifier: GPL-3.0-or-later
// The export dialog "Exportação de Dados": the record tab in front, or chosen record tabs, into
// CSV files (";" or standard), Excel workbooks or a SQLite database in a folder the user picks,
// with the fields of a parent record chosen for the rows below it, progress and ESC to stop.
#pragma once

#include "export/exportacao.h"
#include "janelas/tarefa_longa.h"

#include <QDialog>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tabulon {

class DescricaoColunas;
class TformPrincipal;

// Hands an export's progress to a window's long task (ESC asks whether to stop it).
class ObservadorExportacaoTarefa : public ObservadorExportacao {
public:
    explicit ObservadorExportacaoTarefa(TarefaLonga& tarefa) : tarefa_(tarefa) {}
    bool Progresso(std::size_t feitas, std::size_t total) override {
        return tarefa_.Avanca(feitas, total);
    }

private:
    TarefaLonga& tarefa_;
};

class TformExportacao : public QDialog {
    Q_OBJECT
public:
    explicit TformExportacao(TformPrincipal& principal, QWidget* pai = nullptr);
    ~TformExportacao() override;

    QRadioButton* radioAtual = nullptr;
    QRadioButton* radioSelecionados = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QPushButton* buttonMarcarTodos = nullptr;
    QCheckBox* checkUnicoArquivo = nullptr;
    // "CSV (;)" / "Planilha Excel (.xlsx)" / "CSV padrão (UTF-8)" / "SQLite"
    QComboBox* comboFormato = nullptr;
    // The parent record whose fields the exported rows take ("(nenhum)" first), and its fields.
    QComboBox* comboPai = nullptr;
    QListWidget* listaCamposPai = nullptr;
    QProgressBar* barraProgresso = nullptr;
    QLabel* labelProgresso = nullptr;
    QPushButton* Button1 = nullptr; // "Exportar"
    QPushButton* Button2 = nullptr; // "Sair"

    void FormShow();
    void Button1Click();
    void buttonMarcarTodosClick();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;

private:
    void Exporta(const std::vector<AbaParaExportar>& abas, const QString& pasta);
    void EmAndamento(bool sim);
    void PaiMudou();
    // The field names and kinds of the loaded file's records (null: none).
    const DescricaoColunas* Colunas();

    TformPrincipal& principal_;
    std::shared_ptr<const DescricaoColunas> colunas_;
    bool exibido_ = false;
    bool exportando_ = false;
};

} // namespace tabulon
