// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/interacao.h"

#include "janelas/interacao_qt.h"
#include "janelas/tarefa_longa.h"

#include <exception>

namespace tabulon {

namespace {

InteracaoQt& Padrao() {
    static InteracaoQt padrao;
    return padrao;
}

Interacao* atual = nullptr;

} // namespace

Interacao& interacao() {
    return atual ? *atual : Padrao();
}

Interacao* DefineInteracao(Interacao* nova) {
    Interacao* anterior = atual;
    atual = nova;
    return anterior;
}

void ExecutaProtegido(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const TarefaLonga::Interrupcao&) {
        // The user stopped a long task: what it had to say it has said.
    } catch (const std::exception& e) {
        interacao().MostraErro(QString::fromUtf8(e.what()));
    } catch (...) {
        interacao().MostraErro(QStringLiteral("Erro inesperado."));
    }
}

} // namespace tabulon
