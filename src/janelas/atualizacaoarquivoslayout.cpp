#include "janelas/atualizacaoarquivoslayout.h"

#include "base/arquivos.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "layouts/arquivos_layout.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace tabulon {

TformAtualizacaoLayout::TformAtualizacaoLayout(TformPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setObjectName(QStringLiteral("formAtualizacaoLayout"));
    setWindowTitle(QStringLiteral("Atualização de Arquivos de Layout"));
    setFixedSize(706, 319);
    GroupBox1 = new QGroupBox(QStringLiteral(" Andamento da Atualização "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 689, 273);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(6, 24, 672, 240);
    Button2 = new QPushButton(QStringLiteral("&Atualizar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(544, 288, 75, 25);
    Button1 = new QPushButton(QStringLiteral("&Sair"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(622, 288, 75, 25);
    Button1->setAutoDefault(false);

    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TformAtualizacaoLayout::Registra(const std::string& texto) {
    Memo1->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + Q(texto));
    Memo1->repaint();
}

void TformAtualizacaoLayout::Button2Click() {
    Memo1->clear();
    const std::string& diretorio = principal_.estado.diretorioPrograma;
    const FimAtualizacao fim = AtualizaArquivosLayout(
        diretorio, EnderecoServidor(), [this](const std::string& texto) { Registra(texto); });
    if (fim == FimAtualizacao::ErroNaLista) {
        return;
    }
    if (fim == FimAtualizacao::Atualizada && !RefazCatalogo()) {
        return;
    }
    Registra(" Fim da atualização.");
    interacao().Informa(QStringLiteral("Fim da atualização."));
}

bool TformAtualizacaoLayout::RefazCatalogo() {
    const std::string& diretorio = principal_.estado.diretorioPrograma;
    CatalogoLayouts& catalogo = principal_.estado.catalogo;
    principal_.comboLayout->clear();
    principal_.comboLayout->addItem(QStringLiteral("Nenhum"));
    catalogo.LAYOUTS_DISPONIVEIS.clear();
    if (!ExisteArquivoLayout(diretorio)) {
        interacao().Informa(Q(MENSAGEM_NENHUM_LAYOUT));
        return false;
    }
    if (auto linhas = LeListaLayouts(diretorio)) {
        catalogo.LAYOUTS_DISPONIVEIS_C = std::move(*linhas);
    } else {
        interacao().Informa(Q(MENSAGEM_SEM_LISTA));
    }
    principal_.PreencheLayoutsLocais();
    return true;
}

} // namespace tabulon
