// SPDX-License-Identifier: GPL-3.0-or-later
// The rule editor: the modal dialog "Ação a Executar" in which the user composes one rule and
// stores it, with its sentence, in the rule list.
#pragma once

#include "registros/grade.h"
#include "rules/regras.h"

#include <QDialog>
#include <array>
#include <string_view>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tabulon {

class GradeModelo;

class TformAcaoExecutar : public QDialog {
    Q_OBJECT
public:
    // `lista` is the rule list (two columns: rule string, sentence), shown by `modelo`;
    // `linhaAtual` its current row, which edit mode reads and writes.
    TformAcaoExecutar(const Vocabularios& vocabularios, StringGrid& lista, GradeModelo& modelo,
                      int linhaAtual, QWidget* pai = nullptr);

    int Tag = 0; // 1 = edit the current rule, 0 = a new rule

    QLabel* Label1 = nullptr;
    QComboBox* comboAcoesSugeridas = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    std::array<QComboBox*, 5> comboCampos{};
    std::array<QComboBox*, 5> comboCondicao{};
    std::array<QLineEdit*, 10> editConteudo{}; // 1..5 conditions, 6..10 actions
    std::array<QComboBox*, 4> comboConector{};
    QGroupBox* GroupBox2 = nullptr;
    std::array<QComboBox*, 5> comboAcao{};
    std::array<QComboBox*, 5> comboCamposD{};
    std::array<QComboBox*, 4> comboConectorA{};
    QLabel* Label2 = nullptr;
    QComboBox* comboDecimais = nullptr;
    QPushButton* Button1 = nullptr;

    // Handlers.
    void FormShow();
    void AtualizaTela(std::string_view regra);
    void comboAcoesSugeridasChange();
    void comboConectorChange(int k);  // k = 1..4
    void comboConectorAChange(int k); // k = 1..4
    void Button1Click();

    // The rule the controls hold.
    CamposRegra Campos() const;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void HabilitaCondicao(int linha, bool habilitada); // linha = 1..5
    void HabilitaAcao(int linha, bool habilitada);

    const Vocabularios& vocabularios_;
    StringGrid& lista_;
    GradeModelo& modelo_;
    int linhaAtual_;
    bool exibido_ = false;
};

} // namespace tabulon
