// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/grade_modelo.h"

#include "base/codificacao.h"
#include "janelas/gui_texto.h"

namespace tabulon {

// The model starts out matching the grid as it is now, so the first Sincroniza() reports only what
// changes after construction.
GradeModelo::GradeModelo(StringGrid& grade, int linhasFixas, int colunasFixas, QObject* pai)
    : QAbstractTableModel(pai), grade_(grade), linhasFixas_(linhasFixas),
      colunasFixas_(colunasFixas) {
    linhasVistas_ = grade_.RowCount();
    colunasVistas_ = grade_.ColCount();
    versaoVista_ = grade_.Versao();
}

// Picks one of three notices. If the size is unchanged but the version moved, every cell and both
// headers are refreshed. If rows were only appended, an insert is reported. Anything else resets
// the model. Example of an append: linhasFixas_=1, linhasVistas_=11, grid now 15 rows: model rows
// 10..13 are inserted, data rows 0..9 and vertical header section 9 are refreshed.
void GradeModelo::Sincroniza() {
    const int linhas = grade_.RowCount();
    const int colunas = grade_.ColCount();
    if (linhas == linhasVistas_ && colunas == colunasVistas_) {
        if (grade_.Versao() != versaoVista_) {
            versaoVista_ = grade_.Versao();
            // With no rows or no columns, index(rowCount() - 1, ...) would be invalid, so no
            // dataChanged is sent.
            if (rowCount() > 0 && columnCount() > 0) {
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
            }
            // std::max keeps the section range at 0 rather than -1 when the model is empty.
            emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, std::max(0, rowCount() - 1));
        }
        return;
    }
    // rowCount() still reads the old linhasVistas_ here. A model that showed no rows falls through
    // to the reset.
    if (colunas == colunasVistas_ && linhas > linhasVistas_ && rowCount() > 0) {
        // Rows were added at the end (the usual case while loading). The rows already shown
        // may have changed too (the old last row receives a line before the new one is added).
        const int primeiraNova = std::max(0, linhasVistas_ - linhasFixas_);
        // beginInsertRows takes model rows, hence the fixed rows are subtracted from the grid
        // counts. The count must change only between begin and end.
        beginInsertRows({}, primeiraNova, linhas - linhasFixas_ - 1);
        linhasVistas_ = linhas;
        endInsertRows();
        // Recording the version here keeps the next same-size call from refreshing everything
        // again.
        versaoVista_ = grade_.Versao();
        if (primeiraNova > 0 && columnCount() > 0) {
            emit dataChanged(index(0, 0), index(primeiraNova - 1, columnCount() - 1));
            // Only the row that was last now has its line number. (A header view walks every
            // section of the range it is told of, so the range is kept to what changed.)
            emit headerDataChanged(Qt::Vertical, primeiraNova - 1, primeiraNova - 1);
        }
        // Horizontal header texts are read from grid row 0, which may also have changed.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
        return;
    }
    // Columns changed, rows shrank, or nothing was shown before: the views start over.
    beginResetModel();
    linhasVistas_ = linhas;
    colunasVistas_ = colunas;
    versaoVista_ = grade_.Versao();
    endResetModel();
}

// A new order or filter moves every row, so only a reset keeps the views' row mapping right.
void GradeModelo::RecarregaVisao() {
    beginResetModel();
    linhasVistas_ = grade_.RowCount();
    colunasVistas_ = grade_.ColCount();
    versaoVista_ = grade_.Versao();
    endResetModel();
}

// Without an active view, model rows are grid rows past the fixed ones: with linhasFixas_=1, model
// row 0 is grid row 1.
int GradeModelo::LinhaDaGrade(int linhaModelo) const {
    if (visao_ != nullptr && visao_->Ativa()) {
        return visao_->LinhaDaGrade(linhaModelo);
    }
    return linhaModelo + linhasFixas_;
}

// Without a view this is the plain inverse, so the fixed header row gives -1 when linhasFixas_=1.
int GradeModelo::LinhaDoModelo(int row) const {
    if (visao_ != nullptr && visao_->Ativa()) {
        return visao_->Posicao(row);
    }
    return row - linhasFixas_;
}

// A flat table: no index has children.
int GradeModelo::rowCount(const QModelIndex& pai) const {
    if (pai.isValid()) {
        return 0;
    }
    if (visao_ != nullptr && visao_->Ativa()) {
        // The view is handed linhasVistas_, the count the views were last told of, not the grid's
        // current row count.
        return visao_->Quantidade(linhasVistas_);
    }
    // A grid with only its fixed rows, or none, shows zero rows, never a negative count.
    return std::max(0, linhasVistas_ - linhasFixas_);
}

int GradeModelo::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : std::max(0, colunasVistas_ - colunasFixas_);
}

// 256 slots chosen by the row's low 8 bits. A slot answers only for the same row and the grid's
// current version, so rows 5 and 261 evict each other from slot 5.
bool GradeModelo::LinhaUtf8(int row) const {
    CodificacaoLembrada& lembrada = codificacoes_[static_cast<std::size_t>(row) & 255];
    if (lembrada.row != row || lembrada.versao != grade_.Versao()) {
        const std::string_view linha = grade_.LinhaArquivo(row);
        lembrada = {row, grade_.Versao(), EhAscii(linha) || EhUtf8Valido(linha)};
    }
    return lembrada.utf8;
}

// Out-of-range coordinates give an empty string rather than touching the grid.
QString GradeModelo::TextoCelula(int col, int row) const {
    if (col < 0 || row < 0 || col >= grade_.ColCount() || row >= grade_.RowCount()) {
        return {};
    }
    std::string_view campo;
    std::string celula;
    bool utf8 = true;
    // A field read from the file line uses the per-line encoding check. A stored cell is copied
    // and only its first kMaxCaracteresCelula + 4 bytes are checked, enough to cover the shown
    // prefix and a UTF-8 character of at most 4 bytes cut at its end.
    if (grade_.CampoArquivo(col, row, campo)) {
        utf8 = LinhaUtf8(row);
    } else {
        celula = grade_.Cells(col, row);
        campo = celula;
        utf8 = EhUtf8Valido(campo.substr(0, kMaxCaracteresCelula + 4));
    }
    if (campo.size() <= kMaxCaracteresCelula) {
        return Q(ParaExibicao(campo, utf8));
    }
    // Cut on a character boundary.
    std::size_t corte = kMaxCaracteresCelula;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so no character is split. If a two-byte
    // character starts at byte 3999, corte ends at 3999. Non-UTF-8 text is cut at exactly 4000
    // bytes.
    while (utf8 && corte > 0 && (static_cast<unsigned char>(campo[corte]) & 0xC0) == 0x80) {
        --corte;
    }
    return Q(ParaExibicao(campo.substr(0, corte), utf8)) + QStringLiteral("…");
}

QVariant GradeModelo::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid()) {
        return {};
    }
    // Model coordinates become grid coordinates: columns skip the fixed columns, rows go through
    // the view's order.
    const int col = indice.column() + colunasFixas_;
    const int row = LinhaDaGrade(indice.row());
    if (papel == Qt::DisplayRole) {
        return TextoCelula(col, row);
    }
    // The hint is asked per grid column; an empty hint means no tooltip.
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
            // With a fixed row the header is grid row 0's text; otherwise it is the grid column
            // number.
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
        const int row = LinhaDaGrade(secao);
        // With no fixed column, the vertical header is the grid row number, so a sorted view shows
        // each row's own number.
        return colunasFixas_ > 0 ? TextoCelula(0, row) : QVariant(QString::number(row));
    }
    return {};
}

} // namespace tabulon

#include "registros/estado.h"

#include <QPainter>
#include <QTableView>

namespace tabulon {

QColor CorDeTextoSobre(const QColor& fundo) {
    // Lightness at or above half reads better in black.
    return fundo.lightnessF() >= 0.5 ? QColor(Qt::black) : QColor(Qt::white);
}

QColor CorDeTColor(std::uint32_t cor) {
    // The low byte is red, then green, then blue: 0x0000FF gives pure red.
    return QColor(static_cast<int>(cor & 0xFF), static_cast<int>((cor >> 8) & 0xFF),
                  static_cast<int>((cor >> 16) & 0xFF));
}

DelegadoGradeRegistro::DelegadoGradeRegistro(GradeModelo& modelo, QTableView& visao)
    : QStyledItemDelegate(&visao), modelo_(modelo), visao_(visao) {}

void DelegadoGradeRegistro::paint(QPainter* pintor, const QStyleOptionViewItem& opcao,
                                  const QModelIndex& indice) const {
    // Marking is stored per grid row, so it follows the row through sorting and filtering.
    const int row = modelo_.LinhaDaGrade(indice.row());
    if (!modelo_.Grade().Marcada(row)) {
        QStyledItemDelegate::paint(pintor, opcao, indice);
        return;
    }
    // The view's current index is in model rows, like indice, so both are compared directly.
    const bool atual =
        visao_.currentIndex().isValid() && visao_.currentIndex().row() == indice.row();
    const QColor fundo = CorDeTColor(atual ? corLinhaAtualMarcada : clNivelSuperior);
    pintor->save();
    pintor->fillRect(opcao.rect, fundo);
    // The fill is light whatever the palette: the text takes a colour that stands out on it.
    pintor->setPen(CorDeTextoSobre(fundo));
    pintor->setFont(opcao.font);
    // The text is drawn by hand, inset 2 pixels at left and top, on one line with no wrapping.
    const QRect texto = opcao.rect.adjusted(2, 2, -1, -1);
    pintor->drawText(texto, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     indice.data(Qt::DisplayRole).toString());
    pintor->restore();
}

} // namespace tabulon
