// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/configuracoes.h"

#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// Keys in the settings file, written as group/name.
const QString kRecentes = QStringLiteral("arquivos/recentes");
const QString kLayout = QStringLiteral("leitura/layout");
const QString kPasta = QStringLiteral("arquivos/pasta");

// Turns a path into a cleaned absolute one, so different spellings of the same file, like
// "x/../a.txt" and "a.txt" from the same folder, become a single recent entry.
QString Absoluto(const QString& arquivo) {
    return QDir::cleanPath(QFileInfo(arquivo).absoluteFilePath());
}

} // namespace

// An INI file in the user's scope, under organization and application "Tabulon".
Preferencias::Preferencias()
    : ajustes_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tabulon"),
               QStringLiteral("Tabulon")) {}

QStringList Preferencias::ArquivosRecentes() const {
    // Empty entries are dropped and the list is capped at kMaximoRecentes, whatever the file
    // holds.
    QStringList lista = ajustes_.value(kRecentes).toStringList();
    lista.removeAll(QString());
    return lista.mid(0, kMaximoRecentes);
}

// Moves the file to the front without duplicates: with the list [B, A], adding A gives [A, B]; the
// result is cut back to kMaximoRecentes.
void Preferencias::AcrescentaRecente(const QString& arquivo) {
    const QString caminho = Absoluto(arquivo);
    QStringList lista = ArquivosRecentes();
    lista.removeAll(caminho);
    lista.prepend(caminho);
    ajustes_.setValue(kRecentes, lista.mid(0, kMaximoRecentes));
}

void Preferencias::RemoveRecente(const QString& arquivo) {
    QStringList lista = ArquivosRecentes();
    // Compares the string exactly as given, with no Absoluto normalization.
    lista.removeAll(arquivo);
    ajustes_.setValue(kRecentes, lista);
}

void Preferencias::LimpaRecentes() {
    // Removes the key itself rather than storing an empty list.
    ajustes_.remove(kRecentes);
}

QString Preferencias::Layout() const {
    return ajustes_.value(kLayout).toString();
}

void Preferencias::DefineLayout(const QString& chave) {
    ajustes_.setValue(kLayout, chave);
}

QString Preferencias::Pasta() const {
    return ajustes_.value(kPasta).toString();
}

void Preferencias::DefinePasta(const QString& pasta) {
    ajustes_.setValue(kPasta, pasta);
}

// ---------------------------------------------------------------------------------------------

TformConfiguracoes::TformConfiguracoes(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formConfiguracoes"));
    setWindowTitle(QStringLiteral("Configurações"));
    setMinimumWidth(520);

    // atual tells which address is in force and where it comes from; gravado is only the saved
    // one, and when it is empty the field starts with the default.
    const EnderecoEscolhido atual = EscolheEndereco(PastaDadosDoUsuario("Tabulon"));
    const std::string gravado = EnderecoGravado(PastaDadosDoUsuario("Tabulon"));

    auto* coluna = new QVBoxLayout(this);
    auto* titulo = new QLabel(
        QStringLiteral("Endereço do site do Tabulon (layouts, lista de layouts e aviso de nova "
                       "versão):"),
        this);
    titulo->setObjectName(QStringLiteral("labelServidor"));
    titulo->setWordWrap(true);
    coluna->addWidget(titulo);

    auto* linha = new QHBoxLayout;
    editServidor = new QLineEdit(this);
    editServidor->setObjectName(QStringLiteral("editServidor"));
    editServidor->setText(Q(gravado.empty() ? EnderecoPadrao() : gravado));
    titulo->setBuddy(editServidor);
    linha->addWidget(editServidor, 1);
    buttonPadrao = new QPushButton(QStringLiteral("Restaurar o padrão"), this);
    buttonPadrao->setObjectName(QStringLiteral("buttonPadrao"));
    buttonPadrao->setAutoDefault(false);
    linha->addWidget(buttonPadrao);
    coluna->addLayout(linha);

    labelPadrao = new QLabel(QStringLiteral("Padrão: %1").arg(Q(EnderecoPadrao())), this);
    labelPadrao->setObjectName(QStringLiteral("labelPadrao"));
    labelPadrao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    coluna->addWidget(labelPadrao);

    labelAmbiente = new QLabel(this);
    labelAmbiente->setObjectName(QStringLiteral("labelAmbiente"));
    labelAmbiente->setWordWrap(true);
    labelAmbiente->setTextFormat(Qt::PlainText);
    // The notice appears only when the environment variable decides the address, because then
    // editing here has no effect while it is set.
    if (atual.origem == OrigemEndereco::Ambiente) {
        labelAmbiente->setText(
            QStringLiteral("A variável de ambiente TABULON_SERVIDOR está definida (%1): enquanto "
                           "ela existir, o programa usa esse endereço, e não o daqui.")
                .arg(Q(atual.endereco)));
    } else {
        labelAmbiente->setVisible(false);
    }
    coluna->addWidget(labelAmbiente);
    coluna->addStretch(1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    buttonOk = new QPushButton(QStringLiteral("OK"), this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    // OK is the default button, so Enter confirms; the other buttons have autoDefault off so they
    // never take Enter.
    buttonOk->setDefault(true);
    buttonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    buttonCancelar->setObjectName(QStringLiteral("buttonCancelar"));
    buttonCancelar->setAutoDefault(false);
    botoes->addWidget(buttonOk);
    botoes->addWidget(buttonCancelar);
    coluna->addLayout(botoes);

    // Restoring the default only fills the field; nothing is saved until OK.
    connect(buttonPadrao, &QPushButton::clicked, this,
            [this] { editServidor->setText(Q(EnderecoPadrao())); });
    connect(buttonOk, &QPushButton::clicked, this, Protegido([this] { buttonOkClick(); }));
    connect(buttonCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformConfiguracoes::buttonOkClick() {
    const std::string endereco = U(editServidor->text());
    // On an invalid address the error is shown, focus returns to the field and the dialog stays
    // open with nothing saved.
    if (const std::string problema = ProblemaNoEndereco(endereco); !problema.empty()) {
        interacao().MostraErro(Q("Endereço do site inválido: " + problema + "."));
        editServidor->setFocus();
        return;
    }
    // The address is saved first, and the dialog is accepted only after that.
    GravaEnderecoServidor(PastaDadosDoUsuario("Tabulon"), endereco);
    accept();
}

} // namespace tabulon
