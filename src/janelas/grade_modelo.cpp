#include "janelas/grade_modelo.h"

#include "base/codificacao.h"
#include "janelas/gui_texto.h"

namespace tabulon {

GradeModelo::GradeModelo(StringGrid& grade, int linhasFixas, int colunasFixas, QObject* pai)
    : QAbstractTableModel(pai), grade_(grade), linhasFixas_(linhasFixas),
      colunasFixas_(colunasFixas) {
    linhasVistas_ = grade_.RowCount();
    colunasVistas_ = grade_.ColCount();
    versaoVista_ = grade_.Versao();
}

void GradeModelo::Sincroniza() {
    const int linhas = grade_.RowCount();
    const int colunas = grade_.ColCount();
    if (linhas == linhasVistas_ && colunas == colunasVistas_) {
        if (grade_.Versao() != versaoVista_) {
            versaoVista_ = grade_.Versao();
            if (rowCount() > 0 && columnCount() > 0) {
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            }
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
        }
        return;
    }
    if (colunas == colunasVistas_ && linhas > linhasVistas_ && rowCount() > 0) {
        // Rows were added at the end (the usual case while loading). The rows already shown
        // may have changed too (the old last row receives a line before the new one is added).
        const int primeiraNova = std::max(0, linhasVistas_ - linhasFixas_);
        beginInsertRows({}, primeiraNova, linhas - linhasFixas_ - 1);
        linhasVistas_ = linhas;
        endInsertRows();
        versaoVista_ = grade_.Versao();
        if (primeiraNova > 0 && columnCount() > 0) {
            emit dataChanged(index(0, 0), index(primeiraNova - 1, columnCount() - 1));
            // Only the row that was last now has its line number. (A header view walks every
            // section of the range it is told of, so the range is kept to what changed.)
            emit headerDataChanged(Qt::Vertical, primeiraNova - 1, primeiraNova - 1);
        }
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
        return;
    }
    beginResetModel();
    linhasVistas_ = linhas;
    colunasVistas_ = colunas;
    versaoVista_ = grade_.Versao();
    endResetModel();
}

int GradeModelo::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : std::max(0, linhasVistas_ - linhasFixas_);
}

int GradeModelo::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : std::max(0, colunasVistas_ - colunasFixas_);
}

QString GradeModelo::TextoCelula(int col, int row) const {
    if (col < 0 || row < 0 || col >= grade_.ColCount() || row >= grade_.RowCount()) {
        return {};
    }
    if (grade_.EhLinhaArquivo(row)) {
        const std::string_view linha = grade_.LinhaArquivo(row);
        const bool utf8 = EhAscii(linha) || EhUtf8Valido(linha);
        return Q(ParaExibicao(grade_.Cells(col, row), utf8));
    }
    return Q(ParaExibicao(grade_.Cells(col, row)));
}

QVariant GradeModelo::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) {
        return {};
    }
    const int col = indice.column() + colunasFixas_;
    const int row = indice.row() + linhasFixas_;
    if (papel == Qt::DisplayRole) {
        return TextoCelula(col, row);
    }
    if (papel == Qt::ToolTipRole && dica_) {
        const QString dica = dica_(col);
        if (!dica.isEmpty()) {
            return dica;
        }
    }
    return {};
}

QVariant GradeModelo::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal) {
        const int col = secao + colunasFixas_;
        if (papel == Qt::DisplayRole) {
            return linhasFixas_ > 0 ? TextoCelula(col, 0) : QVariant(QString::number(col));
        }
        if (papel == Qt::ToolTipRole && dica_) {
            const QString dica = dica_(col);
            if (!dica.isEmpty()) {
                return dica;
            }
        }
        return {};
    }
    if (papel == Qt::DisplayRole) {
        const int row = secao + linhasFixas_;
        return colunasFixas_ > 0 ? TextoCelula(0, row) : QVariant(QString::number(row));
    }
    return {};
}

} // namespace tabulon

#include "registros/estado.h"

#include <QPainter>
#include <QTableView>

namespace tabulon {

QColor CorDeTColor(std::uint32_t cor) {
    return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                  static_cast<int>((cor >> 16) & 0xFF));
}

DelegadoGradeRegistro::DelegadoGradeRegistro(GradeModelo& modelo, QTableView& visao)
    : QStyledItemDelegate(&visao), modelo_(modelo), visao_(visao) {}

void DelegadoGradeRegistro::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                                  const QModelIndex& indice) const {
    const int row = indice.row() + modelo_.LinhasFixas();
    if (!modelo_.Grade().Marcada(row)) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    const bool atual =
        visao_.currentIndex().isValid() && visao_.currentIndex().row() == indice.row();
    pintor->save();
    pintor->fillRect(opcao.rect, CorDeTColor(atual ? corLinhaAtualMarcada : clNivelSuperior));
    pintor->setPen(opcao.palette.color(QPalette::Text));
    pintor->setFont(opcao.font);
    const QRect texto = opcao.rect.adjusted(2, 2, -1, -1);
    pintor->drawText(texto, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     indice.data(Qt::DisplayRole).toString());
    pintor->restore();
}

} // namespace tabulon
