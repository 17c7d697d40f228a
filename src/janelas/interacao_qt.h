// SPDX-License-Identifier: GPL-3.0-or-later
// The real seam: Qt's message boxes, file dialogs, beep and desktop services.
#pragma once

#include "janelas/interacao.h"

#include <QFileIconProvider>

class QFileDialog;

namespace tabulon {

class InteracaoQt : public Interacao {
public:
    Resposta Mensagem(Tipo tipo, Botoes botoes, const QString& texto) override;
    QString AbreArquivo(QWidget* pai, const QString& filtro,
                        const QString& extensaoPadrao) override;
    QStringList AbreArquivos(QWidget* pai, const QString& filtro) override;
    QString SalvaArquivo(QWidget* pai, const QString& filtro,
                         const QString& extensaoPadrao) override;
    QString EscolhePasta(QWidget* pai) override;
    QString PedeTexto(QWidget* pai, const QString& titulo, const QString& rotulo) override;
    int Escolhe(const QString& texto, const QStringList& botoes) override;
    void Bip() override;
    void AbreEndereco(const QString& endereco) override;
};

// The kinds of file as the file dialogs name them in their "Tipo" column: "Pasta",
// "Arquivo TXT", … (Qt's own names are English and not in every translation).
class TiposDeArquivo : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override;
};

// The settings every file dialog of the program shares (the kinds of file in Portuguese).
void PreparaDialogoArquivo(QFileDialog& dialogo);

} // namespace tabulon
