// SPDX-License-Identifier: GPL-3.0-or-later
// "Comparar com…" on the main window: the loaded file (ANTES) against another (DEPOIS), with
// progress and ESC to stop, and the "Comparação" view of the result: the files and what the
// user is told, the summary per record code, the totals, and the list of differences; selecting
// one shows both lines side by side with the changed fields marked and shows the line in the
// loaded file's record tab. The view's tables are exported as record tabs are, in their formats.
#pragma once

#include "comparacao/comparacao.h"
#include "comparacao/relatorio.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <cstddef>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QTableWidget;

namespace tabulon {

class TformPrincipal;

// The rows of the list of differences: one per changed field, one per added or removed record.
class ModeloDiferencas : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloDiferencas(QObject* pai = nullptr) : QAbstractTableModel(pai) {}

    void Define(std::vector<LinhaRelatorio> linhas);
    const LinhaRelatorio& Item(int linha) const {
        return linhas_.at(static_cast<std::size_t>(linha));
    }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    std::vector<LinhaRelatorio> linhas_;
};

class TformComparacao : public QDialog {
    Q_OBJECT
public:
    explicit TformComparacao(QWidget* pai = nullptr);

    // Shows a comparison (the view keeps it: the lists point into it).
    void Mostra(ResultadoComparacao resultado);
    const ResultadoComparacao& Resultado() const { return resultado_; }

    QLabel* labelResumo = nullptr;
    QTableWidget* gridResumo = nullptr; // Registro, Incluídos, Removidos, Alterados, Iguais
    QListWidget* listaTotais = nullptr;
    QTableView* gridDiferencas = nullptr;
    QLabel* labelLinhas = nullptr;         // where the selected record is in each file
    QTableWidget* gridLadoALado = nullptr; // Campo, Antes, Depois
    // "CSV (;)" / "Planilha Excel (.xlsx)" / "CSV padrão (UTF-8)" / "SQLite" (where the build
    // has it); the workbook takes the three tables as sheets of one file.
    QComboBox* comboFormato = nullptr;
    QPushButton* buttonExportar = nullptr; // "Exportar ..."
    QLabel* labelExportacao = nullptr;     // the export's progress

    ModeloDiferencas& Modelo() { return *modelo_; }
    // Asks for a folder and writes the differences, the summary and the totals there.
    void Exporta();

signals:
    // The user selected a difference that the loaded file (ANTES) holds: line, record code and
    // field number (0: the record itself).
    void IrPara(std::size_t linha, const QString& registro, int campo);

private:
    void MostraAtual();

    ResultadoComparacao resultado_;
    ModeloDiferencas* modelo_ = nullptr;
};

// Adds "Comparar com…" to the main window's menu.
void InstalaComparacao(TformPrincipal& janela);

// Compares the loaded file with `outro` and shows the view (made on first use, then reused).
// Asks for the other file when `outro` is empty.
void ComparaArquivoCarregado(TformPrincipal& janela, QString outro = {});

// The view, when a comparison has made it.
TformComparacao* JanelaComparacao(TformPrincipal& janela);

} // namespace tabulon
