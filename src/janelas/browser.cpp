// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/browser.h"

#include "janelas/atualizacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "layouts/arquivo_sped.h"
#include "layouts/documentacao.h"
#include "layouts/leiautes_sped.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

namespace tabulon {

// `estado` is the shared program state that the loader fills; `comboPrincipal` is the main
// window's layout drop-down and may be null.
TformBrowser::TformBrowser(EstadoPrograma& estado, QComboBox* comboPrincipal, QWidget* pai)
    : QDialog(pai), estado_(estado), comboPrincipal_(comboPrincipal) {
    setObjectName(QStringLiteral("formBrowser"));
    setWindowTitle(QStringLiteral("Layout de Arquivos"));
    resize(800, 513);
    setSizeGripEnabled(true);

    Label1 = new QLabel(QStringLiteral("Layout:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 13);
    comboLayout = new QComboBox(this);
    comboLayout->setObjectName(QStringLiteral("comboLayout"));
    comboLayout->setGeometry(55, 9, 100, 23);
    comboLeiauteSped = new QComboBox(this);
    comboLeiauteSped->setObjectName(QStringLiteral("comboLeiauteSped"));
    comboLeiauteSped->setPlaceholderText(QStringLiteral("Leiaute SPED"));
    comboLeiauteSped->setToolTip(
        QStringLiteral("Os leiautes que vêm com o programa: EFD ICMS/IPI, EFD Contribuições e "
                       "ECD, cada versão."));
    // Short names, for the narrow drop-down; the page's heading says the whole name.
    const std::pair<TipoSped, const char*> tipos[] = {{TipoSped::Fiscal, "ICMS/IPI"},
                                                      {TipoSped::Contribuicoes, "Contribuições"},
                                                      {TipoSped::Ecd, "ECD"}};
    for (const auto& [tipo, nome] : tipos) {
        // Versions are listed newest first within each type. Each item's data packs the type as
        // thousands and the version as the rest, e.g. type value 2 with version 15 gives 2015,
        // which comboLeiauteSpedChange splits with /1000 and %1000.
        for (int v = UltimaVersaoSped(tipo); v >= PrimeiraVersaoSped(tipo); --v) {
            comboLeiauteSped->addItem(QString::fromUtf8(nome) + ' ' + Q(NomeDaVersaoSped(tipo, v)),
                                      QVariant::fromValue(static_cast<int>(tipo) * 1000 + v));
        }
    }
    // With no current item, the placeholder "Leiaute SPED" shows.
    comboLeiauteSped->setCurrentIndex(-1);
    Label2 = new QLabel(QStringLiteral("Localizar:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Right-aligned against the edit, whatever the font's width.
    Label2->adjustSize();
    // The label ends 4 pixels left of the edit at x 430, but never starts right of 376; e.g. width
    // 40 gives x 376 and width 60 gives x 366.
    Label2->move(std::min(376, 426 - Label2->width()), 13);
    editTexto = new QLineEdit(this);
    editTexto->setObjectName(QStringLiteral("editTexto"));
    editTexto->setGeometry(430, 9, 184, 23);
    buttonLocalizar = new QPushButton(QStringLiteral("Localizar"), this);
    buttonLocalizar->setObjectName(QStringLiteral("buttonLocalizar"));
    buttonLocalizar->setGeometry(622, 8, 75, 25);
    // As the default button, Localizar also runs when Enter is pressed in editTexto.
    buttonLocalizar->setDefault(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setGeometry(8, 41, 784, 429);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(2, 2, 2, 2);
    HTMLViewer1 = new QTextBrowser(Panel1);
    HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
    // Links in a page do not navigate away from it when clicked.
    HTMLViewer1->setOpenLinks(false);
    HTMLViewer1->setWordWrapMode(QTextOption::WordWrap); // never inside a field name
    QFont fonte(QStringLiteral("Times New Roman"));
    HTMLViewer1->document()->setDefaultFont(fonte);
    layout->addWidget(HTMLViewer1);

    buttonFechar = new QPushButton(QStringLiteral("Sair"), this);
    buttonFechar->setObjectName(QStringLiteral("buttonFechar"));
    buttonFechar->setGeometry(717, 480, 75, 25);
    buttonFechar->setAutoDefault(false);

    // activated fires only on a user's choice, so the setCurrentIndex calls in FormShow and the
    // handlers never start a load.
    connect(comboLayout, &QComboBox::activated, this, Protegido([this] { comboLayoutChange(); }));
    connect(comboLeiauteSped, &QComboBox::activated, this,
            Protegido([this] { comboLeiauteSpedChange(); }));
    connect(buttonLocalizar, &QPushButton::clicked, this,
            Protegido([this] { buttonLocalizarClick(); }));
    connect(buttonFechar, &QPushButton::clicked, this, &QDialog::accept);
}

void TformBrowser::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!exibido_) {
        exibido_ = true;
        ExecutaProtegido([this] { FormShow(); });
    }
}

void TformBrowser::FormShow() {
    // The main drop-down's items and width are copied; item 0, which RefazCatalogo fills as
    // "Nenhum", is selected without loading anything.
    if (comboPrincipal_ != nullptr) {
        comboLayout->resize(comboPrincipal_->width(), comboLayout->height());
        comboLayout->clear();
        for (int i = 0; i < comboPrincipal_->count(); ++i) {
            comboLayout->addItem(comboPrincipal_->itemText(i));
        }
    }
    comboLayout->setCurrentIndex(0);
    // The built-in layouts between the layout drop-down and "Localizar:".
    const int x = comboLayout->geometry().right() + 6;
    comboLeiauteSped->setGeometry(x, comboLayout->y(), std::max(120, Label2->x() - 6 - x),
                                  comboLayout->height());
    comboLeiauteSped->setCurrentIndex(-1);
}

void TformBrowser::comboLayoutChange() {
    // The loader fills the tables with the layout chosen here (or leaves them, for "Nenhum");
    // an error in the layout files stops before the page is built.
    ExecutaCarregadorLayout(estado_, comboPrincipal_, comboLayout, 2, this);
    // The SPED choice is cleared because the page now shows the loaded layout.
    comboLeiauteSped->setCurrentIndex(-1);
    MostraPagina(PaginaDocumentacao(estado_.tabelas));
}

void TformBrowser::comboLeiauteSpedChange() {
    const int codigo = comboLeiauteSped->currentData().toInt();
    // With no item chosen, the data is an invalid variant and toInt gives 0, so nothing is shown.
    if (codigo > 0) {
        MostraPagina(PaginaDocumentacaoSped(static_cast<TipoSped>(codigo / 1000), codigo % 1000));
    }
}

void TformBrowser::MostraPagina(const ListaTextos& pagina) {
    // Each page starts scrolled to the top.
    HTMLViewer1->setHtml(Q(Junta(pagina, "\r\n")));
    HTMLViewer1->verticalScrollBar()->setValue(0);
}

void TformBrowser::buttonLocalizarClick() {
    const QString texto = editTexto->text();
    // An empty text, or no match after the cursor, offers to restart from the page start; on "yes"
    // the search runs once more from there, and a second miss is silent.
    if (texto.isEmpty() || !HTMLViewer1->find(texto)) {
        if (interacao().Confirma(QStringLiteral(
                "Texto não encontrado. Deseja repetir a partir do início da página?"))) {
            HTMLViewer1->verticalScrollBar()->setValue(0);
            QTextCursor inicio(HTMLViewer1->document());
            HTMLViewer1->setTextCursor(inicio);
            if (!texto.isEmpty()) {
                HTMLViewer1->find(texto);
            }
        }
    }
    // The hit is scrolled into view, not left highlighted; the next search goes on after it.
    QTextCursor cursor = HTMLViewer1->textCursor();
    cursor.clearSelection();
    HTMLViewer1->setTextCursor(cursor);
}

void TformBrowser::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    FormResize();
}

void TformBrowser::FormResize() {
    // The panel and the Sair button follow the window size; at 800x513 the button lands at (717,
    // 480), where the constructor put it.
    Panel1->resize(width() - 20, height() - 88);
    buttonFechar->move(width() - 83, height() - 33);
}

} // namespace tabulon
