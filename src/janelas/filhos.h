// SPDX-License-Identifier: GPL-3.0-or-later
// The "Filhos" pane under the record tabs: the lines that belong to the current line of the tab
// in front (a C100's C101…C197), grouped by record, each group under its own header row. A
// double-click on a line brings it to the front in its tab; "Registro pai" goes the other way.
#pragma once

#include "registros/vinculos.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace tabulon {

class AcoesGrade;
class TformPrincipal;

class FilhosModelo : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Tipo { Cabecalho, Linha, Mais };
    struct Entrada {
        Tipo tipo;
        int aba;
        int row; // grid row (Linha); rows left out (Mais)
    };

    explicit FilhosModelo(TformPrincipal& janela, QObject* pai = nullptr);
    void Define(std::vector<Entrada> entradas, int colunas);
    const Entrada* EntradaEm(int linha) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;

private:
    TformPrincipal& w_;
    std::vector<Entrada> entradas_;
    int colunas_ = 0;
};

class PainelFilhos : public QWidget {
    Q_OBJECT
public:
    // At most this many lines of one record are listed; the rest are counted.
    static constexpr int kMaxLinhasPorRegistro = 1000;
    // The pane's height when it opens (pixels).
    static constexpr int kAlturaAberta = 110;

    PainelFilhos(TformPrincipal& janela, AcoesGrade& acoes, QWidget* pai);

    QLabel* labelFilhos = nullptr;
    QPushButton* buttonRegistroPai = nullptr;
    QTableView* gridFilhos = nullptr;
    FilhosModelo& Modelo() { return *modelo_; }

    // Shows the children of grid row `row` of tab `aba`.
    void Mostra(int aba, int row);
    void Limpa();
    // Folds the pane into its title strip (no SPED links to list), or opens it.
    void Dobra(bool dobra);
    bool Dobrado() const;
    // Double-click on line `linha` of the pane: that line, in front in its tab.
    void AbreLinha(int linha);

private:
    TformPrincipal& w_;
    AcoesGrade& acoes_;
    FilhosModelo* modelo_ = nullptr;
    bool dobrado_ = false;
};

} // namespace tabulon
