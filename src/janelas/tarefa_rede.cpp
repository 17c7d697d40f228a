// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/tarefa_rede.h"

#include <chrono>
#include <future>
#include <memory>

namespace tabulon {

TarefaRede::TarefaRede(QObject* janela) : janela_(janela) {}

TarefaRede::~TarefaRede() {
    cancelada_ = true;
    if (linha_.joinable()) {
        linha_.join();
    }
}

void TarefaRede::Inicia(std::function<void()> trabalho) {
    emAndamento_ = true;
    linha_ = std::thread([this, trabalho = std::move(trabalho)] {
        try {
            trabalho();
        } catch (...) {
            // The network functions report their failures; nothing else may end the program.
        }
        emAndamento_ = false;
    });
}

void TarefaRede::NaJanela(std::function<void()> acao) {
    if (cancelada_) {
        return;
    }
    auto feito = std::make_shared<std::promise<void>>();
    std::future<void> espera = feito->get_future();
    QMetaObject::invokeMethod(
        janela_,
        [acao = std::move(acao), feito] {
            struct Avisa {
                std::promise<void>& p;
                ~Avisa() { p.set_value(); }
            } avisa{*feito};
            acao();
        },
        Qt::QueuedConnection);
    // A call that never runs (its window gone) drops its promise, which ends the wait too.
    while (espera.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (cancelada_) {
            return;
        }
    }
}

void TarefaRede::AvisaJanela(std::function<void()> acao) {
    QMetaObject::invokeMethod(janela_, std::move(acao), Qt::QueuedConnection);
}

} // namespace tabulon
