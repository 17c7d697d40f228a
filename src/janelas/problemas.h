// SPDX-License-Identifier: GPL-3.0-or-later
// The "Problemas" list of a checked SPED file: line, severity ("erro", "aviso"), rule, record,
// field, kind and message of every problem kept (the first ones, when there are very many; the
// summary says how many more), sortable by any column and filtered by severity, kind and rule,
// with the count of each rule. Double-click or Enter on a problem asks the main window to show
// that line (for a sum, the line that declares the total). A plain widget the main window may
// show as a window of its own or place beside its grid.
#pragma once

#include "verificacao/verificacao.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <vector>

class QComboBox;
class QLabel;
class QTableView;

namespace tabulon {

class ModeloProblemas : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Coluna { Linha = 0, Gravidade_, Regra, Registro, Campo, Tipo, Mensagem, NumColunas };

    explicit ModeloProblemas(QObject* pai = nullptr) : QAbstractTableModel(pai) {}

    void Define(std::vector<Problema> problemas);
    const Problema& Item(int linha) const { return problemas_.at(static_cast<std::size_t>(linha)); }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    std::vector<Problema> problemas_;
};

// Sorts lines as numbers and keeps the rows of one kind, one severity and one rule (or all).
class FiltroProblemas : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // -1: every kind / every severity.
    void DefineTipo(int tipo);
    void DefineGravidade(int gravidade);
    // `todas`: every rule; otherwise the rule `regra` ("" for the checks of form).
    void DefineRegra(bool todas, const QString& regra);

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override;

private:
    int tipo_ = -1;
    int gravidade_ = -1;
    bool todasRegras_ = true;
    std::string regra_;
};

class TformProblemas : public QDialog {
    Q_OBJECT
public:
    explicit TformProblemas(QWidget* pai = nullptr);

    // Shows the result of a check of `arquivo`, with the problems an observer collected (the
    // result itself keeps none when the check hands them out as found).
    void Mostra(const QString& arquivo, const ResultadoVerificacao& resultado,
                const ColetorProblemas& coletados);
    // The same from the result's own list.
    void Mostra(const QString& arquivo, const ResultadoVerificacao& resultado);

    QComboBox* comboGravidade = nullptr; // "Todas", "Erros", "Avisos"
    QComboBox* comboTipo = nullptr;      // "Todos", "Estrutura", "Campo", "Totais", "Conteúdo"
    QComboBox* comboRegra = nullptr;     // "Todas as regras (N)", "C100_SOMA_C190 (3)", ...
    QLabel* labelResumo = nullptr;
    QTableView* gridProblemas = nullptr;

    ModeloProblemas& Modelo() { return *modelo_; }
    FiltroProblemas& Filtro() { return *filtro_; }

signals:
    // The user asked to see the line of a problem.
    void IrPara(const tabulon::Problema& problema);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void AbreAtual();
    void AplicaFiltros();

    ModeloProblemas* modelo_ = nullptr;
    FiltroProblemas* filtro_ = nullptr;
};

// The summary line over the list: the file, the check's summary, how many problems the list
// leaves out, the notes of the check.
QString ResumoDaLista(const QString& arquivo, const ResultadoVerificacao& resultado,
                      std::size_t listados);

} // namespace tabulon
