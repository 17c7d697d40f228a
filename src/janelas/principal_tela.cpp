// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a laptop screen: nothing widens it (the status bar's texts are shortened,
// their whole text in a tooltip), the record grid takes the height that the panels leave (the
// rule list folds away while it is empty), long tasks show their progress in the status bar,
// and the "Problemas" list is docked under the grid, so that a problem and its cell are seen
// together.
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/principal.h"
#include "janelas/rotulo_elidido.h"
#include "janelas/selecao_grade.h"

#include <QDockWidget>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tabulon {

namespace {

constexpr int kLinhasListaAcoesMin = 3;
constexpr int kLinhasListaAcoesMax = 8;
constexpr double kAlturaProblemas = 0.3;   // of the window, when the list first docks
constexpr int kLarguraPainelLateral = 400; // pixels

// Keeps the dock in step with the list it holds: the list shown (a new check) shows the dock,
// the list closed (ESC) closes it, and the dock closed by the user lets the next check show it
// again.
class AcompanhaDock : public QObject {
public:
    AcompanhaDock(QDockWidget& dock, QWidget& lista) : QObject(&dock), dock_(dock), lista_(lista) {
        lista.installEventFilter(this);
        dock.installEventFilter(this);
    }
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (objeto == &lista_ && evento->type() == QEvent::Hide && lista_.isHidden()) {
            dock_.hide();
        } else if (objeto == &dock_ && evento->type() == QEvent::Close) {
            lista_.hide();
        }
        return false;
    }

private:
    QDockWidget& dock_;
    QWidget& lista_;
};

} // namespace

void TformPrincipal::PreparaTela() {
    // The record area takes what the window gains; the rule panel keeps what it needs.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);

    // Status bar: the selection's sum, the rows the filter hides, a long task's progress. The
    // panels are shortened rather than widen the window.
    // The side panels ask for a part of the bar at most: the main one keeps the rest.
    auto* selecao = new RotuloElidido(StatusBar1);
    selecao->DefineLarguraPreferidaMaxima(kLarguraPainelLateral);
    labelSelecao = selecao;
    labelSelecao->setObjectName(QStringLiteral("labelSelecao"));
    if (auto* linhas = qobject_cast<RotuloElidido*>(acoesGrade_->labelLinhas)) {
        linhas->DefineLarguraPreferidaMaxima(kLarguraPainelLateral);
    }
    StatusBar1->addPermanentWidget(labelSelecao);
    barraProgresso = new QProgressBar(StatusBar1);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setRange(0, 100);
    barraProgresso->setMaximumWidth(160);
    barraProgresso->setMaximumHeight(StatusBar1->fontMetrics().height() + 4);
    barraProgresso->setAccessibleName(QStringLiteral("Progresso"));
    barraProgresso->hide();
    StatusBar1->addPermanentWidget(barraProgresso);
    somaSelecao_ = new SomaDaSelecao(*this, *labelSelecao);
    connect(PageControl1, &QTabWidget::currentChanged, somaSelecao_, &SomaDaSelecao::Acompanha);
    somaSelecao_->Acompanha();

    // The rule list folds into its title strip.
    buttonRecolheAcoes = new QToolButton(Panel4);
    buttonRecolheAcoes->setObjectName(QStringLiteral("buttonRecolheAcoes"));
    buttonRecolheAcoes->setCheckable(true);
    buttonRecolheAcoes->setAutoRaise(true);
    buttonRecolheAcoes->setToolTip(QStringLiteral("Mostra ou recolhe a lista de ações a executar"));
    buttonRecolheAcoes->setAccessibleName(QStringLiteral("Lista de ações a executar"));
    if (auto* faixa = qobject_cast<QHBoxLayout*>(Panel4->layout())) {
        faixa->insertWidget(0, buttonRecolheAcoes);
    }
    connect(buttonRecolheAcoes, &QToolButton::toggled, this,
            [this](bool mostra) { MostraListaAcoes(mostra); });
    AcompanhaListaAcoes();
    MostraListaAcoes(false);
}

void TformPrincipal::AcompanhaListaAcoes() {
    // The list shows itself when it gets its first rule and folds when it is emptied; in
    // between, the user's choice stands.
    const auto muda = [this] {
        const bool temAcoes = GradeAcoes().RowCount() > 0 && !GradeAcoes().Cells(0, 0).empty();
        if (temAcoes != tinhaAcoes_) {
            tinhaAcoes_ = temAcoes;
            MostraListaAcoes(temAcoes);
        } else if (ListaAcoesVisivel()) {
            MostraListaAcoes(true); // as high as its rows need
        }
    };
    connect(modeloAcoes_, &QAbstractItemModel::modelReset, this, muda);
    connect(modeloAcoes_, &QAbstractItemModel::rowsInserted, this, muda);
    connect(modeloAcoes_, &QAbstractItemModel::rowsRemoved, this, muda);
    connect(modeloAcoes_, &QAbstractItemModel::dataChanged, this, muda);
}

bool TformPrincipal::ListaAcoesVisivel() const {
    return !GroupBox1->isHidden();
}

void TformPrincipal::MostraListaAcoes(bool mostra) {
    {
        const QSignalBlocker bloqueio(buttonRecolheAcoes);
        buttonRecolheAcoes->setChecked(mostra);
    }
    buttonRecolheAcoes->setArrowType(mostra ? Qt::DownArrow : Qt::RightArrow);
    GroupBox1->setVisible(mostra);
    const int faixa = Panel4->sizeHint().height();
    int altura = faixa;
    if (mostra) {
        const int linhas =
            std::clamp(GradeAcoes().RowCount(), kLinhasListaAcoesMin, kLinhasListaAcoesMax);
        const int lista = linhas * gridAcoes->verticalHeader()->defaultSectionSize() +
                          2 * gridAcoes->frameWidth();
        altura += Panel5->layout()->spacing() + GroupBox1->sizeHint().height() -
                  gridAcoes->sizeHint().height() + lista;
    }
    Panel5->setMaximumHeight(mostra ? QWIDGETSIZE_MAX : faixa);
    const QList<int> antes = Splitter1->sizes();
    const int total = antes.value(0) + antes.value(1);
    if (total > 0) {
        Splitter1->setSizes({std::max(0, total - altura), altura});
    }
}

void TformPrincipal::MostraProgresso(const QString& texto, int percentual) {
    if (texto.isEmpty()) {
        if (mostrandoProgresso_) {
            DefineTextoStatus(statusAntesDoProgresso_);
        }
        mostrandoProgresso_ = false;
        barraProgresso->hide();
        StatusBar1->repaint();
        return;
    }
    if (!mostrandoProgresso_) {
        statusAntesDoProgresso_ = TextoStatus();
        mostrandoProgresso_ = true;
    }
    DefineTextoStatus(texto);
    barraProgresso->setVisible(percentual >= 0);
    if (percentual >= 0) {
        barraProgresso->setValue(percentual);
    }
    StatusBar1->repaint();
}

void TformPrincipal::MostraProblemas(QWidget& lista) {
    if (dockProblemas == nullptr) {
        dockProblemas = new QDockWidget(QStringLiteral("Problemas"), this);
        dockProblemas->setObjectName(QStringLiteral("dockProblemas"));
        dockProblemas->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::RightDockWidgetArea |
                                       Qt::LeftDockWidgetArea);
        addDockWidget(Qt::BottomDockWidgetArea, dockProblemas);
    }
    if (dockProblemas->widget() != &lista) {
        // A dialog of its own until now: a pane of the dock from here on.
        lista.setWindowFlags(Qt::Widget);
        dockProblemas->setWidget(&lista);
        new AcompanhaDock(*dockProblemas, lista);
        dockProblemas->show();
        resizeDocks({dockProblemas}, {static_cast<int>(height() * kAlturaProblemas)}, Qt::Vertical);
    }
    lista.show();
    dockProblemas->show();
    dockProblemas->raise();
}

} // namespace tabulon
