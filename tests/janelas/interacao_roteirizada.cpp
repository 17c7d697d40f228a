// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/interacao_roteirizada.h"

namespace tabulon::teste {

// Installs this object as the current Interacao through DefineInteracao and keeps the value it
// returns, which the destructor reinstalls, so the scripted user lasts only as long as this
// object.
InteracaoRoteirizada::InteracaoRoteirizada() : anterior_(DefineInteracao(this)) {}

InteracaoRoteirizada::~InteracaoRoteirizada() {
    DefineInteracao(anterior_);
}

QStringList InteracaoRoteirizada::Textos() const {
    QStringList textos;
    for (const auto& m : mensagens) {
        textos << m.texto;
    }
    return textos;
}

// Empties the records and counters only; the answer queues, perguntasDeTexto and botoesVistos keep
// their contents, so answers queued before a Limpa still apply after it.
void InteracaoRoteirizada::Limpa() {
    mensagens.clear();
    filtrosVistos.clear();
    enderecosAbertos.clear();
    bipes = 0;
    semResposta = 0;
}

Interacao::Resposta InteracaoRoteirizada::Mensagem(Tipo tipo, Botoes botoes, const QString& texto) {
    mensagens.append({tipo, botoes, texto});
    // An Ok-only message needs no answer, so it takes nothing from respostas and never raises
    // semResposta.
    if (botoes == Botoes::Ok) {
        return Resposta::Ok;
    }
    if (respostas.isEmpty()) {
        ++semResposta;
        return Resposta::Nao;
    }
    // With respostas holding true then false, the first Yes/No question gets Sim, the second Nao,
    // and a third gets Nao with semResposta raised to 1.
    return respostas.dequeue() ? Resposta::Sim : Resposta::Nao;
}

QString InteracaoRoteirizada::AbreArquivo(QWidget*, const QString& filtro, const QString&) {
    filtrosVistos << filtro;
    // AbreArquivo and SalvaArquivo share the arquivos queue, so a test that opens and then saves
    // queues both names in that order; an empty queue gives an empty string, read as cancel.
    return arquivos.isEmpty() ? QString() : arquivos.dequeue();
}

QStringList InteracaoRoteirizada::AbreArquivos(QWidget*, const QString& filtro) {
    filtrosVistos << filtro;
    return listasArquivos.isEmpty() ? QStringList() : listasArquivos.dequeue();
}

QString InteracaoRoteirizada::SalvaArquivo(QWidget*, const QString& filtro, const QString&) {
    filtrosVistos << filtro;
    return arquivos.isEmpty() ? QString() : arquivos.dequeue();
}

QString InteracaoRoteirizada::PedeTexto(QWidget*, const QString&, const QString& rotulo) {
    perguntasDeTexto << rotulo;
    return textos.isEmpty() ? QString() : textos.dequeue();
}

QString InteracaoRoteirizada::EscolhePasta(QWidget*) {
    return pastas.isEmpty() ? QString() : pastas.dequeue();
}

} // namespace tabulon::teste

namespace tabulon::teste {

int InteracaoRoteirizada::Escolhe(const QString& texto, const QStringList& botoes) {
    // The choice is recorded as a Yes/No confirmation, so Textos() lists it with the other
    // messages; an empty escolhas queue gives -1 and raises semResposta.
    mensagens.append({Tipo::Confirmacao, Botoes::SimNao, texto});
    botoesVistos << botoes;
    if (escolhas.isEmpty()) {
        ++semResposta;
        return -1;
    }
    return escolhas.dequeue();
}

} // namespace tabulon::teste
