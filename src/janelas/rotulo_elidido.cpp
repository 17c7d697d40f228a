// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/rotulo_elidido.h"

#include <QPainter>
#include <QStyle>

namespace tabulon {

// Plain text and no word wrap keep the text on one line, so eliding by width is the only way it is
// ever shortened.
RotuloElidido::RotuloElidido(QWidget* pai, Qt::TextElideMode modo) : QLabel(pai), modo_(modo) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString RotuloElidido::TextoVisivel() const {
    // The width is that of the contents rect, so the frame and margins are taken off before the
    // text is measured.
    return fontMetrics().elidedText(text(), modo_, contentsRect().width());
}

QSize RotuloElidido::sizeHint() const {
    QSize tamanho = QLabel::sizeHint();
    if (larguraMaxima_ > 0) {
        // This only caps the width: a text already narrower than larguraMaxima_ keeps its own
        // width.
        tamanho.setWidth(std::min(tamanho.width(), larguraMaxima_));
    }
    return tamanho;
}

QSize RotuloElidido::minimumSizeHint() const {
    QSize tamanho = QLabel::minimumSizeHint();
    // Layouts may shrink it to the width of three ellipses, however long the text is, so the label
    // never forces its window wider.
    tamanho.setWidth(
        std::min(tamanho.width(), fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3));
    return tamanho;
}

void RotuloElidido::paintEvent(QPaintEvent* evento) {
    (void)evento;
    const QString visivel = TextoVisivel();
    // The whole text is the tooltip while it does not fit.
    const QString dica = visivel == text() ? QString() : text();
    // The tooltip is set only when it changes, because paint runs often.
    if (toolTip() != dica) {
        setToolTip(dica);
    }
    QPainter pintor(this);
    drawFrame(&pintor);
    style()->drawItemText(&pintor, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), visivel, foregroundRole());
}

} // namespace tabulon
