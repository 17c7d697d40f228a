// SPDX-License-Identifier: GPL-3.0-or-later
// The "Problemas" list of a checked SPED file: line, record, field, kind and message of every
// problem, sortable by any column and filtered by kind. Double-click or Enter on a problem asks
// the main window to show that line.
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
    enum Coluna { Linha = 0, Registro, Campo, Tipo, Mensagem, NumColunas };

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

// Sorts lines as numbers and keeps the rows of one kind (or all).
class FiltroProblemas : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // -1: every kind.
    void DefineTipo(int tipo);

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override;

private:
    int tipo_ = -1;
};

class TformProblemas : public QDialog {
    Q_OBJECT
public:
    explicit TformProblemas(QWidget* pai = nullptr);

    // Shows the result of a check of `arquivo`.
    void Mostra(const QString& arquivo, const ResultadoVerificacao& resultado);

    QComboBox* comboTipo = nullptr; // "Todos", "Estrutura", "Campo", "Totais"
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

    ModeloProblemas* modelo_ = nullptr;
    FiltroProblemas* filtro_ = nullptr;
};

} // namespace tabulon
