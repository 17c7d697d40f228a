// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/interacao_qt.h"

#include "janelas/gui_texto.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace tabulon {

namespace {

QString Titulo(Interacao::Tipo tipo) {
    switch (tipo) {
    case Interacao::Tipo::Informacao:
        return QStringLiteral("Informação");
    case Interacao::Tipo::Confirmacao:
        return QStringLiteral("Confirmação");
    case Interacao::Tipo::Erro:
        return QStringLiteral("Erro");
    case Interacao::Tipo::Aviso:
        return QStringLiteral("Aviso");
    }
    return {};
}

QString ComExtensao(QString nome, const QString& extensaoPadrao) {
    if (!nome.isEmpty() && !extensaoPadrao.isEmpty() && QFileInfo(nome).suffix().isEmpty()) {
        nome += extensaoPadrao.startsWith('.') ? extensaoPadrao : "." + extensaoPadrao;
    }
    return nome;
}

} // namespace

Interacao::Resposta InteracaoQt::Mensagem(Tipo tipo, Botoes botoes, const QString& texto) {
    QMessageBox caixa(QApplication::activeWindow());
    caixa.setWindowTitle(Titulo(tipo));
    QString exibido = texto;
    exibido.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    caixa.setText(exibido);
    switch (tipo) {
    case Tipo::Informacao:
        caixa.setIcon(QMessageBox::Information);
        break;
    case Tipo::Confirmacao:
        caixa.setIcon(QMessageBox::Question);
        break;
    case Tipo::Erro:
        caixa.setIcon(QMessageBox::Critical);
        break;
    case Tipo::Aviso:
        caixa.setIcon(QMessageBox::Warning);
        break;
    }
    if (botoes == Botoes::SimNao) {
        QPushButton* sim = caixa.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
        caixa.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
        caixa.setDefaultButton(sim);
        caixa.exec();
        return caixa.clickedButton() == sim ? Resposta::Sim : Resposta::Nao;
    }
    caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    caixa.exec();
    return Resposta::Ok;
}

QString InteracaoQt::AbreArquivo(QWidget* pai, const QString& filtro,
                                 const QString& extensaoPadrao) {
    Q_UNUSED(extensaoPadrao);
    return QFileDialog::getOpenFileName(pai, QStringLiteral("Abrir"), PastaInicial(), filtro);
}

QStringList InteracaoQt::AbreArquivos(QWidget* pai, const QString& filtro) {
    return QFileDialog::getOpenFileNames(pai, QStringLiteral("Abrir"), PastaInicial(), filtro);
}

QString InteracaoQt::SalvaArquivo(QWidget* pai, const QString& filtro,
                                  const QString& extensaoPadrao) {
    QFileDialog dialogo(pai, QStringLiteral("Salvar"), QString(), filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString sufixo = extensaoPadrao;
    if (sufixo.startsWith('.')) {
        sufixo.remove(0, 1);
    }
    dialogo.setDefaultSuffix(sufixo);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
        return {};
    }
    return ComExtensao(dialogo.selectedFiles().first(), extensaoPadrao);
}

QString InteracaoQt::EscolhePasta(QWidget* pai) {
    return QFileDialog::getExistingDirectory(pai, QStringLiteral("Selecione a pasta"));
}

QString InteracaoQt::PedeTexto(QWidget* pai, const QString& titulo, const QString& rotulo) {
    return QInputDialog::getText(pai, titulo, rotulo);
}

void InteracaoQt::Bip() {
    QApplication::beep();
}

void InteracaoQt::AbreEndereco(const QString& endereco) {
    QDesktopServices::openUrl(QUrl(endereco));
}

} // namespace tabulon
