// SPDX-License-Identifier: GPL-3.0-or-later
// Network work off the GUI thread. A task runs one function on a thread of its own; what that
// function has to show or ask is run on the GUI thread, in order. Cancelling the task, or
// destroying it, stops its requests within a fraction of a second and waits for the thread.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

namespace tabulon {

class TarefaRede {
public:
    // `janela` lives on the GUI thread and outlives the task; calls to the GUI go through it.
    explicit TarefaRede(QObject* janela);
    ~TarefaRede(); // cancels and waits for the thread
    TarefaRede(const TarefaRede&) = delete;
    TarefaRede& operator=(const TarefaRede&) = delete;

    // Starts `trabalho` on the task's thread. One run per task.
    void Inicia(std::function<void()> trabalho);
    void Cancela() { cancelada_ = true; }
    bool Cancelada() const { return cancelada_; }
    bool EmAndamento() const { return emAndamento_; }
    // The cancellation as the network functions take it.
    std::function<bool()> Cancelamento() const {
        return [this] { return cancelada_.load(); };
    }

    // From the task's thread: runs `acao` on the GUI thread and waits until it has ended (a
    // question answered, a message closed), or until the task is cancelled. Once cancelled,
    // nothing more is run.
    void NaJanela(std::function<void()> acao);
    // From the task's thread: runs `acao` on the GUI thread, without waiting (also once
    // cancelled, so that the window hears how the work ended).
    void AvisaJanela(std::function<void()> acao);

private:
    QObject* janela_;
    std::thread linha_;
    std::atomic<bool> cancelada_{false};
    std::atomic<bool> emAndamento_{false};
};

} // namespace tabulon
