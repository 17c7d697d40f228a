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
    // Tipo values outside the enum fall through to an empty title.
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

// Adds the default extension only when the name has none, with or without its leading dot: "notas"
// with "txt" gives "notas.txt", while "notas.csv" is kept.
QString ComExtensao(QString nome, const QString& extensaoPadrao) {
    if (!nome.isEmpty() && !extensaoPadrao.isEmpty() && QFileInfo(nome).suffix().isEmpty()) {
        nome += extensaoPadrao.startsWith('.') ? extensaoPadrao : "." + extensaoPadrao;
    }
    return nome;
}

} // namespace

Interacao::Resposta InteracaoQt::Mensagem(Tipo tipo, Botoes botoes, const QString& texto) {
    // The active window may be none, and the box is then a top-level window.
    QMessageBox caixa(QApplication::activeWindow());
    caixa.setWindowTitle(Titulo(tipo));
    QString exibido = texto;
    // Windows line breaks are turned into single newlines before display.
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
        // Only a click on "Sim" answers yes; "Não", Esc and the close button all give Nao.
        return caixa.clickedButton() == sim ? Resposta::Sim : Resposta::Nao;
    }
    caixa.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    caixa.exec();
    return Resposta::Ok;
}

// The text of the dialog's type column: a drive, a folder, or "Arquivo" plus the upper-case
// suffix, such as "Arquivo TXT".
QString TiposDeArquivo::type(const QFileInfo& info) const {
    if (info.isRoot()) {
        return QStringLiteral("Unidade");
    }
    if (info.isDir()) {
        return QStringLiteral("Pasta");
    }
    const QString sufixo = info.suffix();
    return sufixo.isEmpty() ? QStringLiteral("Arquivo")
                            : QStringLiteral("Arquivo ") + sufixo.toUpper();
}

void PreparaDialogoArquivo(QFileDialog& dialogo) {
    // One static provider serves every dialog, since the dialog keeps only a pointer to it.
    static TiposDeArquivo tipos;
    dialogo.setIconProvider(&tipos);
}

namespace {

QStringList EscolheArquivos(QWidget* pai, const QString& filtro, QFileDialog::FileMode modo) {
    QFileDialog dialogo(pai, QStringLiteral("Abrir"), QString(), filtro);
    dialogo.setFileMode(modo);
    PreparaDialogoArquivo(dialogo);
    // A cancelled dialog gives an empty list, which callers read as no choice.
    if (dialogo.exec() != QDialog::Accepted) {
        return {};
    }
    return dialogo.selectedFiles();
}

} // namespace

QString InteracaoQt::AbreArquivo(QWidget* pai, const QString& filtro,
                                 const QString& extensaoPadrao) {
    // Opening an existing file needs no default extension.
    Q_UNUSED(extensaoPadrao);
    const QStringList nomes = EscolheArquivos(pai, filtro, QFileDialog::ExistingFile);
    return nomes.isEmpty() ? QString() : nomes.first();
}

QStringList InteracaoQt::AbreArquivos(QWidget* pai, const QString& filtro) {
    return EscolheArquivos(pai, filtro, QFileDialog::ExistingFiles);
}

QString InteracaoQt::SalvaArquivo(QWidget* pai, const QString& filtro,
                                  const QString& extensaoPadrao) {
    QFileDialog dialogo(pai, QStringLiteral("Salvar"), QString(), filtro);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog does not ask before replacing an existing file.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString sufixo = extensaoPadrao;
    // Qt's default suffix is given without the dot. ComExtensao then adds the extension to a name
    // the dialog returned without one.
    if (sufixo.startsWith('.')) {
        sufixo.remove(0, 1);
    }
    dialogo.setDefaultSuffix(sufixo);
    PreparaDialogoArquivo(dialogo);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
        return {};
    }
    return ComExtensao(dialogo.selectedFiles().first(), extensaoPadrao);
}

QString InteracaoQt::EscolhePasta(QWidget* pai) {
    QFileDialog dialogo(pai, QStringLiteral("Selecione a pasta"));
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly, true);
    PreparaDialogoArquivo(dialogo);
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) {
        return {};
    }
    return dialogo.selectedFiles().first();
}

int InteracaoQt::Escolhe(const QString& texto, const QStringList& botoes) {
    QMessageBox caixa(QApplication::activeWindow());
    caixa.setWindowTitle(QStringLiteral("Confirmação"));
    caixa.setIcon(QMessageBox::Question);
    caixa.setText(texto);
    QList<QPushButton*> lista;
    for (const QString& b : botoes) {
        lista << caixa.addButton(b, QMessageBox::ActionRole);
    }
    if (!lista.isEmpty()) {
        caixa.setDefaultButton(lista.first());
    }
    // ESC or the close button: no answer.
    caixa.setEscapeButton(caixa.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole));
    caixa.exec();
    // "Cancelar" is not in lista, so it, like a box closed with no button, gives -1 from indexOf.
    return static_cast<int>(lista.indexOf(static_cast<QPushButton*>(caixa.clickedButton())));
}

QString InteracaoQt::PedeTexto(QWidget* pai, const QString& titulo, const QString& rotulo) {
    // A cancelled input dialog gives an empty string, matching the seam's rule.
    return QInputDialog::getText(pai, titulo, rotulo);
}

void InteracaoQt::Bip() {
    QApplication::beep();
}

void InteracaoQt::AbreEndereco(const QString& endereco) {
    QDesktopServices::openUrl(QUrl(endereco));
}

} // namespace tabulon
