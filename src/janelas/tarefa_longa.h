// SPDX-License-Identifier: GPL-3.0-or-later
// One long task on the GUI thread (copy, sort, filter, search, a repair, an export): its
// progress shows within 0.2 s, ESC asks whether to stop it, the window repaints and answers
// throughout, and closing the window stops it at once.
//
// The work calls Avanca() as often as it likes (every row is fine). Every ~30 ms the task lets
// the pending events through; while it runs, the input meant for its window is held back (ESC
// aside), so that no second command starts inside the first. Other windows (the question, a
// message) take input as usual.
//
//     TarefaLonga tarefa(janela, QStringLiteral("Copiando"),
//                        QStringLiteral("Interromper a cópia?"));
//     for (std::size_t i = 0; i < n; ++i) {
//         if (!tarefa.Avanca(i, n)) return; // stopped by the user
//         ...
//     }
//
// Core loops that take a plain pulse (PulsoBusca) get one from PulsoQueInterrompe(): it throws
// TarefaLonga::Interrupcao once the user has stopped the task; catch it where the task started.
// Loops that take an observer returning "go on" call Avanca() from it.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace tabulon {

class TformPrincipal;

class TarefaLonga {
public:
    // Where the progress goes: the text (empty at the end, to put back what was there) and the
    // percentage done (-1 when unknown, or at the end).
    using Exibe = std::function<void(const QString& texto, int percentual)>;

    // A task of window `janela`. `descricao` is what it does ("Copiando"), `pergunta` the
    // question ESC asks ("Interromper a cópia?").
    TarefaLonga(QWidget& janela, QString descricao, QString pergunta, Exibe exibe);
    // A task of the main window: the progress goes to its status bar.
    TarefaLonga(TformPrincipal& janela, QString descricao, QString pergunta);
    ~TarefaLonga();
    TarefaLonga(const TarefaLonga&) = delete;
    TarefaLonga& operator=(const TarefaLonga&) = delete;

    // `feitos` of `total` units done (total 0: unknown). Cheap when nothing is due. False once
    // the user has stopped the task (ESC and Yes) or its window is closing.
    bool Avanca(std::uint64_t feitos, std::uint64_t total);
    bool Interrompida() const { return interrompida_; }

    // Thrown by the pulse of PulsoQueInterrompe() once the task is stopped.
    struct Interrupcao {};
    std::function<void()> PulsoQueInterrompe();
    // For observers that report no measure: Avanca() with the last measure given.
    bool Pulso() { return Avanca(feitos_, total_); }

    // The innermost task running, if any.
    static TarefaLonga* Atual();

    // When progress is first shown, and how often events get through (milliseconds).
    static constexpr int kAtrasoExibicao = 100;
    static constexpr int kIntervaloEventos = 30;

private:
    class Filtro;
    friend class Filtro;
    void ExibeProgresso(int percentual);

    QPointer<QWidget> janela_;
    QString descricao_;
    QString pergunta_;
    Exibe exibe_;
    std::unique_ptr<Filtro> filtro_;
    TarefaLonga* anterior_ = nullptr;
    QElapsedTimer relogio_;
    qint64 proximoEvento_ = 0;
    std::uint64_t feitos_ = 0;
    std::uint64_t total_ = 0;
    bool exibida_ = false;
    bool pedidoParada_ = false;
    bool encerrando_ = false;
    bool interrompida_ = false;
};

} // namespace tabulon
