// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted user for window tests: records every message, dialog and beep, and answers from
// queues that the test fills beforehand.
#pragma once

#include "janelas/interacao.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

namespace tabulon::teste {

class InteracaoRoteirizada : public Interacao {
public:
    struct MensagemVista {
        Tipo tipo;
        Botoes botoes;
        QString texto;
    };

    InteracaoRoteirizada();
    ~InteracaoRoteirizada() override;

    // Answers for the next Yes/No questions, in order. A question with no answer queued is
    // answered No and noted in `semResposta`.
    QQueue<bool> respostas;
    // Answers for the next file, files or folder dialogs, in order; none queued = cancel.
    QQueue<QString> arquivos;
    QQueue<QStringList> listasArquivos;
    QQueue<QString> pastas;
    QQueue<QString> textos; // answers of PedeTexto
    QQueue<int> escolhas;   // answers of Escolhe (index of the answer; none queued = cancel)

    QList<MensagemVista> mensagens;
    QStringList filtrosVistos;
    QStringList enderecosAbertos;
    QStringList perguntasDeTexto;
    QList<QStringList> botoesVistos; // the answers each Escolhe offered
    int bipes = 0;
    int semResposta = 0;

    QStringList Textos() const;
    void Limpa();

    Resposta Mensagem(Tipo tipo, Botoes botoes, const QString& texto) override;
    QString AbreArquivo(QWidget* pai, const QString& filtro,
                        const QString& extensaoPadrao) override;
    QStringList AbreArquivos(QWidget* pai, const QString& filtro) override;
    QString SalvaArquivo(QWidget* pai, const QString& filtro,
                         const QString& extensaoPadrao) override;
    QString EscolhePasta(QWidget* pai) override;
    QString PedeTexto(QWidget* pai, const QString& titulo, const QString& rotulo) override;
    int Escolhe(const QString& texto, const QStringList& botoes) override;
    void Bip() override { ++bipes; }
    void AbreEndereco(const QString& endereco) override { enderecosAbertos << endereco; }

private:
    Interacao* anterior_;
};

} // namespace tabulon::teste
