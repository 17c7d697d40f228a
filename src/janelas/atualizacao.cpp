// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/atualizacao.h"

#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "layouts/arquivos_layout.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

namespace tabulon {

// Either drop-down may be null; FormShow then treats it as having no selection.
TformAtualizacao::TformAtualizacao(EstadoPrograma& estado, QComboBox* comboPrincipal,
                                   QComboBox* comboVisualizador, QWidget* pai)
    : QDialog(pai), estado_(estado), comboPrincipal_(comboPrincipal),
      comboVisualizador_(comboVisualizador) {
    setObjectName(QStringLiteral("formAtualizacao"));
    setWindowTitle(QStringLiteral("formAtualizacao"));
    setFixedSize(461, 88);
    setModal(true);
    labelStatus = new QLabel(QStringLiteral("Lendo arquivo de layout..."), this);
    labelStatus->setObjectName(QStringLiteral("labelStatus"));
    labelStatus->move(25, 23);
    labelStatus->adjustSize();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(24, 48, 416, 20);
    ProgressBar1->setTextVisible(false);
}

void TformAtualizacao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // iniciou_ makes sure the load starts on the first show only, not again when the window is
    // shown a second time.
    if (!iniciou_) {
        iniciou_ = true;
        // The work starts once the window is on screen, and the window closes itself at the end.
        QTimer::singleShot(0, this, [this] {
            FormShow();
            accept();
        });
    }
}

void TformAtualizacao::FormShow() {
    QComboBox* combo = Tag == 2 ? comboVisualizador_ : comboPrincipal_;
    // Item 0 of the drop-down is "Nenhum", so the layout index is one less than the item; for
    // example, item 3 gives key 2, "Nenhum" gives -1 and a null combo gives -2, and both of the
    // latter load nothing.
    estado_.catalogo.LAYOUT_ATUAL = (combo ? combo->currentIndex() : -1) - 1;
    if (estado_.catalogo.LAYOUT_ATUAL < 0) {
        return;
    }
    const auto indice = static_cast<std::size_t>(estado_.catalogo.LAYOUT_ATUAL);
    const ListaTextos& chaves = estado_.catalogo.LAYOUTS_DISPONIVEIS;
    // An index past the key list is kept in erro_ rather than thrown, so the window still closes
    // before the error is raised.
    if (indice >= chaves.size()) {
        erro_ = "O layout escolhido não está na lista de layouts disponíveis.";
        return;
    }

    QElapsedTimer relogio;
    relogio.start();
    // On position 0 the bar takes the maximum as its range, and values are clamped to it; the bar
    // is repainted at most every 30 ms, since the load holds the event loop.
    auto progresso = [this, &relogio](int posicao, int maximo) {
        if (posicao == 0) {
            ProgressBar1->setRange(0, std::max(0, maximo));
        }
        ProgressBar1->setValue(std::min(posicao, ProgressBar1->maximum()));
        if (relogio.elapsed() >= 30) {
            ProgressBar1->repaint();
            relogio.restart();
        }
    };
    try {
        avisos_ = CarregaLayoutDaChave(estado_.tabelas, estado_.Pastas(), chaves[indice], progresso)
                      .avisos;
    } catch (const ErroLayout& e) {
        erro_ = e.what();
    }
}

void ExecutaCarregadorLayout(EstadoPrograma& estado, QComboBox* comboPrincipal,
                             QComboBox* comboVisualizador, int tag, QWidget* pai) {
    TformAtualizacao carregador(estado, comboPrincipal, comboVisualizador, pai);
    carregador.Tag = tag;
    carregador.exec();
    // Warnings are shown before any error is raised, so both reach the user.
    if (!carregador.Avisos().empty()) {
        QStringList textos;
        for (const auto& aviso : carregador.Avisos()) {
            textos << Q(aviso);
        }
        interacao().Informa(textos.join(QStringLiteral("\n\n")));
    }
    if (!carregador.Erro().empty()) {
        throw ErroLayout(carregador.Erro());
    }
}

} // namespace tabulon
