// SPDX-License-Identifier: GPL-3.0-or-later
// The batch rule runner: the modal dialog "Executa Acoes" that runs the rule list over data files
// and writes an adjusted copy of each.
#pragma once

#include "registros/grade.h"
#include "runner/lote.h"

#include <QDialog>
#include <functional>
#include <memory>

class QPushButton;
class QTableView;

namespace tabulon {

class GradeModelo;
class TformPrincipal;

class TformExecutaAcoes : public QDialog {
    Q_OBJECT
public:
    // Reads the rules and the reading settings from `principal` when a run starts.
    explicit TformExecutaAcoes(TformPrincipal& principal, QWidget* pai = nullptr);
    ~TformExecutaAcoes() override;

    QPushButton* Button1 = nullptr; // "Adiciona Arquivos"
    QPushButton* Button2 = nullptr; // "Processar"
    QTableView* StringGrid1 = nullptr;

    // The file list: header row, one row per file, an empty last row.
    StringGrid& Lista() { return lista_; }
    bool Processando() const { return processando_; }

    // What "Processar" runs for each file: the runner itself unless a test puts a stand-in here.
    using Processador =
        std::function<ResultadoLote(const std::string&, const std::vector<RegraCompilada>&,
                                    const ConfiguracaoLote&, ObservadorLote&)>;
    void DefineProcessador(Processador processador) { processador_ = std::move(processador); }

    void FormShow();
    void Button1Click();
    void Button2Click();
    void StringGrid1KeyDown(int tecla);

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void reject() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    int LinhaSelecionada() const;
    void Atualiza();

    TformPrincipal& principal_;
    StringGrid lista_;
    GradeModelo* modelo_ = nullptr;
    bool exibido_ = false;
    bool processando_ = false;
    Processador processador_ = ProcessaArquivo;
};

} // namespace tabulon
