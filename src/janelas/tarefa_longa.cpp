// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/tarefa_longa.h"

#include "janelas/interacao.h"
#include "janelas/principal.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStatusBar>
#include <QWidget>

namespace tabulon {

namespace {

// The innermost running task. The constructor pushes a task by saving the previous value in
// anterior_, and the destructor pops it, so nested tasks form a stack and Atual() always names the
// latest one still alive.
TarefaLonga* atual = nullptr;

// Only these event types count as input to hold back. Everything else passes, such as paints,
// timers, resizes and the close handled apart, so the window keeps repainting while the work runs.
bool EhEntrada(QEvent::Type tipo) {
    switch (tipo) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

// The widget an event goes to, or the one that owns the action or shortcut it goes to.
QWidget* WidgetDe(QObject* objeto) {
    // Walks up the parents until it reaches a widget, so an action or shortcut resolves to the
    // widget that owns it. Returns null when no ancestor is a widget.
    while (objeto != nullptr && !objeto->isWidgetType()) {
        objeto = objeto->parent();
    }
    return static_cast<QWidget*>(objeto);
}

} // namespace

// Watches the input of the whole application while the task runs: ESC to the task's window
// asks to stop, any other input to it waits, closing it stops the task.
class TarefaLonga::Filtro : public QObject {
public:
    // Installed on the application, the filter sees the events of every object before they are
    // delivered. The destructor removes it, so no event reaches a task that no longer exists.
    explicit Filtro(TarefaLonga& tarefa) : tarefa_(tarefa) { qApp->installEventFilter(this); }
    ~Filtro() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // janela_ is a QPointer and turns null once the window is destroyed. From then on the
        // filter holds nothing back.
        QWidget* janela = tarefa_.janela_;
        if (janela == nullptr) {
            return false;
        }
        // The close is let through so the window closes as usual. encerrando_ only makes the next
        // Avanca() stop the task without asking.
        if (evento->type() == QEvent::Close && objeto == janela) {
            tarefa_.encerrando_ = true;
            return false;
        }
        if (!EhEntrada(evento->type())) {
            return false;
        }
        QWidget* alvo = WidgetDe(objeto);
        if (alvo == nullptr) {
            // An application-wide shortcut: none may start a command now.
            return evento->type() == QEvent::Shortcut;
        }
        // Input for any other top-level window passes, which is how the stop question and message
        // boxes still take clicks and keys.
        if (alvo->window() != janela) {
            return false; // a question or message box over the window
        }
        // ESC is swallowed like any other input and only raises the flag. The question itself is
        // asked later by Avanca(), after processEvents() has returned, not from inside the filter.
        if (evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape) {
            tarefa_.pedidoParada_ = true;
        }
        return true;
    }

private:
    TarefaLonga& tarefa_;
};

// The order matters. The filter is installed, the task becomes Atual(), and then the clock starts,
// which Avanca() measures both delays against.
TarefaLonga::TarefaLonga(QWidget& janela, QString descricao, QString pergunta, Exibe exibe)
    : janela_(&janela), descricao_(std::move(descricao)), pergunta_(std::move(pergunta)),
      exibe_(std::move(exibe)) {
    filtro_ = std::make_unique<Filtro>(*this);
    anterior_ = atual;
    atual = this;
    relogio_.start();
}

// The progress sink captures the main window by reference and passes each text and percentage to
// its MostraProgresso.
TarefaLonga::TarefaLonga(TformPrincipal& janela, QString descricao, QString pergunta)
    : TarefaLonga(static_cast<QWidget&>(janela), std::move(descricao), std::move(pergunta),
                  [&janela](const QString& texto, int percentual) {
                      janela.MostraProgresso(texto, percentual);
                  }) {}

// The previous task is restored and the filter removed first. The progress display is cleared,
// with empty text and -1, only if something was shown and the window still exists.
TarefaLonga::~TarefaLonga() {
    atual = anterior_;
    filtro_.reset();
    if (exibida_ && exibe_ && janela_ != nullptr) {
        exibe_(QString(), -1);
    }
}

TarefaLonga* TarefaLonga::Atual() {
    return atual;
}

// The text is built here. For descricao "Copiando" and 42 it reads "Copiando… 42%. Pressione "ESC"
// para interromper."; with -1 the percentage is left out.
void TarefaLonga::ExibeProgresso(int percentual) {
    exibida_ = true;
    if (!exibe_) {
        return;
    }
    QString texto = descricao_ + QStringLiteral("…");
    if (percentual >= 0) {
        texto += QStringLiteral(" %1%.").arg(percentual);
    }
    texto += QStringLiteral(" Pressione \"ESC\" para interromper.");
    exibe_(texto, percentual);
}

bool TarefaLonga::Avanca(std::uint64_t feitos, std::uint64_t total) {
    // The measure is stored before any early return, so Pulso() can repeat the latest one even
    // when this call does nothing else.
    feitos_ = feitos;
    total_ = total;
    if (interrompida_) {
        return false;
    }
    const qint64 agora = relogio_.elapsed();
    // Calls closer than kIntervaloEventos (30 ms) to the last event pass return at once. This is
    // what makes calling Avanca() for every row cheap.
    if (agora < proximoEvento_) {
        return true;
    }
    proximoEvento_ = agora + kIntervaloEventos;
    // Progress appears only after kAtrasoExibicao ms. With feitos 250 and total 1000 it shows 25.
    // feitos above total is clamped to 100%, and total 0 shows -1.
    if (agora >= kAtrasoExibicao) {
        ExibeProgresso(total > 0
                           ? static_cast<int>(std::min<std::uint64_t>(feitos, total) * 100 / total)
                           : -1);
    }
    QCoreApplication::processEvents();
    if (janela_ == nullptr || encerrando_) {
        interrompida_ = true; // the window is going: stop without asking
        return false;
    }
    // The flag is cleared before asking, so answering No resumes the work and a later ESC asks
    // again. The next event pass is rescheduled from the moment the user answers.
    if (pedidoParada_) {
        pedidoParada_ = false;
        interrompida_ = interacao().Confirma(pergunta_);
        proximoEvento_ = relogio_.elapsed() + kIntervaloEventos;
    }
    return !interrompida_;
}

std::function<void()> TarefaLonga::PulsoQueInterrompe() {
    // The closure keeps `this`, so the task must outlive every copy of the pulse that is still
    // called.
    return [this] {
        if (!Pulso()) {
            throw Interrupcao{};
        }
    };
}

} // namespace tabulon
