// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a StringGrid in a QTableView. The grid's fixed header row and column (when it has them)
// become the view's horizontal and vertical headers; every other cell is a model cell.
//
// The model does not follow each write to the grid: long work writes millions of rows, and the
// view learns of them when Sincroniza() is called (on a clock during a load, and at its end).
#pragma once

#include "registros/grade.h"
#include "registros/ordem.h"

#include <QAbstractTableModel>
#include <array>
#include <functional>

namespace tabulon {

class GradeModelo : public QAbstractTableModel {
    Q_OBJECT
public:
    GradeModelo(StringGrid& grade, int linhasFixas, int colunasFixas, QObject* pai = nullptr);

    StringGrid& Grade() { return grade_; }
    const StringGrid& Grade() const { return grade_; }
    int LinhasFixas() const { return linhasFixas_; }
    int ColunasFixas() const { return colunasFixas_; }

    // Tells the views what changed in the grid since the last call.
    void Sincroniza();

    // Text shown as a cell's hint (per column of the grid); empty for none.
    void DefineDica(std::function<QString(int coluna)> dica) { dica_ = std::move(dica); }

    // The order and filter of the rows shown (record tabs); nullptr shows the grid's order.
    // After the view changes, RecarregaVisao() tells the views.
    void DefineVisao(const VisaoLinhas* visao) { visao_ = visao; }
    void RecarregaVisao();
    // Grid row of a model row, and model row of a grid row (-1 when it is not shown).
    int LinhaDaGrade(int linhaModelo) const;
    int LinhaDoModelo(int row) const;

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

    // Cell text for the screen: grid column/row, as UTF-8 converted to QString. A huge cell
    // shows its first kMaxCaracteresCelula bytes and "…".
    QString TextoCelula(int col, int row) const;
    static constexpr std::size_t kMaxCaracteresCelula = 4000;

private:
    StringGrid& grade_;
    int linhasFixas_;
    int colunasFixas_;
    int linhasVistas_ = 0;
    int colunasVistas_ = 0;
    std::uint64_t versaoVista_ = 0;
    std::function<QString(int)> dica_;
    const VisaoLinhas* visao_ = nullptr;
    // Whether a file row reads as UTF-8, remembered for the last rows asked (a line is checked
    // once, not once per cell).
    bool LinhaUtf8(int row) const;
    struct CodificacaoLembrada {
        int row = -1;
        std::uint64_t versao = 0;
        bool utf8 = true;
    };
    mutable std::array<CodificacaoLembrada, 256> codificacoes_{};
};

} // namespace tabulon

#include <QStyledItemDelegate>

class QTableView;

namespace tabulon {

// Paints the rows that the search marked: every data cell of a marked row is filled with the
// marked-row colour (another one for the grid's current row) and its text drawn on it.
class DelegadoGradeRegistro : public QStyledItemDelegate {
    Q_OBJECT
public:
    DelegadoGradeRegistro(GradeModelo& modelo, QTableView& visao);
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
               const QModelIndex& indice) const override;

private:
    GradeModelo& modelo_;
    QTableView& visao_;
};

// A colour given as 0x00BBGGRR.
QColor CorDeTColor(std::uint32_t cor);
// Black or white, whichever reads better on `fundo`.
QColor CorDeTextoSobre(const QColor& fundo);

} // namespace tabulon
