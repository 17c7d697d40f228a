// SPDX-License-Identifier: GPL-3.0-or-later
// The real seam: Qt's message boxes, file dialogs, beep and desktop services.
#pragma once

#include "janelas/interacao.h"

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
    void Bip() override;
    void AbreEndereco(const QString& endereco) override;
};

} // namespace tabulon
