// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line label that never widens its window: a text longer than the room it gets is shown
// shortened with "…", and the whole text is then its tooltip. The status bar's panels use it.
#pragma once

#include <QLabel>

namespace tabulon {

class RotuloElidido : public QLabel {
    Q_OBJECT
public:
    explicit RotuloElidido(QWidget* pai = nullptr, Qt::TextElideMode modo = Qt::ElideRight);

    // The text as shown (shortened when it does not fit).
    QString TextoVisivel() const;
    // The most room it asks for (0: its whole text); a panel beside the main one should leave
    // that one room.
    void DefineLarguraPreferidaMaxima(int largura) { larguraMaxima_ = largura; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    Qt::TextElideMode modo_;
    int larguraMaxima_ = 0;
};

} // namespace tabulon
