// SPDX-License-Identifier: GPL-3.0-or-later
// The "Apuração" view of a SPED Fiscal file: the C190 totals by CST, CFOP and rate, entradas
// then saídas, and E110 as declared beside E110 as recomputed from the documents, field by
// field, the fields that differ marked. Both tables export as a record tab does (CSV or Excel
// into a folder the user picks); a double-click on an E110 row asks for that line.
#pragma once

#include "verificacao/resumo_apuracao.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tabulon {

class ModeloApuracao : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloApuracao(QObject* pai = nullptr) : QAbstractTableModel(pai) {}
    void Define(TabelaApuracao tabela);
    const TabelaApuracao& Tabela() const { return tabela_; }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    TabelaApuracao tabela_;
};

class TformApuracao : public QDialog {
    Q_OBJECT
public:
    explicit TformApuracao(QWidget* pai = nullptr);

    // Shows the summary of `arquivo`; `resumoVerificacao` says what the check found.
    void Mostra(const QString& arquivo, const std::vector<TabelaApuracao>& tabelas,
                const QString& resumoVerificacao);
    const std::vector<TabelaApuracao>& Tabelas() const { return tabelas_; }

    QLabel* labelArquivo = nullptr;
    QTableView* gridC190 = nullptr;
    QTableView* gridE110 = nullptr;
    QComboBox* comboFormato = nullptr; // "CSV (;)", "Planilha Excel (.xlsx)"
    QPushButton* buttonExportar = nullptr;
    QPushButton* buttonFechar = nullptr;

    // Asks for a folder and writes both tables there; says where.
    void Exporta();

signals:
    // The user asked to see a line of the file (an E110).
    void IrParaLinha(std::size_t linha);

private:
    ModeloApuracao* modeloC190_ = nullptr;
    ModeloApuracao* modeloE110_ = nullptr;
    std::vector<TabelaApuracao> tabelas_;
};

} // namespace tabulon
