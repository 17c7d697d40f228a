// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/sobre.h"

#include "janelas/colaboradores.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "layouts/servidor.h"
#include "registros/estado.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabulon {

// The label's text is the address itself, and a click opens that same text.
RotuloEndereco::RotuloEndereco(const QString& endereco, QWidget* pai) : QLabel(endereco, pai) {
    setObjectName(QStringLiteral("urlLabel2"));
    Sublinha(false);
}

// Font underline, blue text and cursor are set together, so the rest look and the hover look each
// change all three.
void RotuloEndereco::Sublinha(bool sublinhado) {
    QFont f = font();
    f.setUnderline(sublinhado);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    setPalette(p);
    setCursor(sublinhado ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RotuloEndereco::enterEvent(QEnterEvent* evento) {
    QLabel::enterEvent(evento);
    // Underline and hand cursor show only while the pointer is over the label.
    Sublinha(true);
}

void RotuloEndereco::leaveEvent(QEvent* evento) {
    QLabel::leaveEvent(evento);
    Sublinha(false);
}

void RotuloEndereco::mousePressEvent(QMouseEvent* evento) {
    QLabel::mousePressEvent(evento);
    // Opens the address on press, for any mouse button, after the base class has handled the
    // event.
    interacao().AbreEndereco(text());
}

// Most measures are fractions of tamanho, so the picture follows the size it is asked for.
QPixmap TformSobre::Figura(QSize tamanho) {
    QPixmap figura(tamanho);
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fundo(0, 0, 0, tamanho.height());
    fundo.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    fundo.setColorAt(1, QColor(0x2e, 0x86, 0x8c));
    p.fillRect(figura.rect(), fundo);
    // A sheet of delimited lines, one field of each line highlighted.
    const int margem = tamanho.width() / 8;
    const QRect folha(margem, tamanho.height() / 3, tamanho.width() - 2 * margem,
                      tamanho.height() / 2);
    p.setBrush(QColor(255, 255, 255, 235));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(folha, 4, 4);
    const int linhas = 9;
    // Nine lines share the height in ten parts, leaving half a part above and below; a height of
    // 117 gives altura 11.
    const int altura = folha.height() / (linhas + 1);
    for (int i = 0; i < linhas; ++i) {
        const int y = folha.top() + altura / 2 + i * altura;
        p.setPen(QPen(QColor(0x9f, 0xb7, 0xc9), 2));
        p.drawLine(folha.left() + 6, y + altura / 2, folha.right() - 6, y + altura / 2);
        // The highlight steps across the sheet in quarters as i%3 goes 0, 1, 2, and odd lines get
        // a slightly darker shade.
        p.fillRect(QRect(folha.left() + 6 + (i % 3) * folha.width() / 4, y + 2, folha.width() / 4,
                         altura - 3),
                   QColor(0xfa, 0xc7, 0xce).darker(100 + (i % 2) * 10));
    }
    QFont letra(QStringLiteral("Sans"));
    letra.setBold(true);
    // The letter's pixel size is two thirds of the width, and it is drawn centred in the top
    // third.
    letra.setPixelSize(tamanho.width() * 2 / 3);
    p.setFont(letra);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, tamanho.width(), tamanho.height() / 3), Qt::AlignCenter,
               QStringLiteral("T"));
    return figura;
}

TformSobre::TformSobre(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formSobre"));
    setWindowTitle(QStringLiteral("Sobre o Tabulon"));
    // The dialog and the panel have fixed sizes, so the layout never resizes them.
    setFixedSize(476, 294);

    auto* linha = new QHBoxLayout(this);
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel3->setFixedSize(94, 239);
    auto* moldura = new QVBoxLayout(Panel3);
    moldura->setContentsMargins(2, 2, 2, 2);
    Image3 = new QLabel(Panel3);
    Image3->setObjectName(QStringLiteral("Image3"));
    // The picture is drawn at 90×235, which is the panel's 94×239 less its 2-pixel margins on each
    // side.
    Image3->setPixmap(Figura(QSize(90, 235)));
    Image3->setScaledContents(true);
    moldura->addWidget(Image3);
    linha->addWidget(Panel3, 0, Qt::AlignTop);

    auto* coluna = new QVBoxLayout;
    labelVersao = new QLabel(Q(PRG_VERSAO), this);
    labelVersao->setObjectName(QStringLiteral("labelVersao"));
    QFont grande = labelVersao->font();
    grande.setBold(true);
    grande.setPixelSize(20);
    labelVersao->setFont(grande);
    coluna->addWidget(labelVersao);

    Memo3 = new QPlainTextEdit(this);
    Memo3->setObjectName(QStringLiteral("Memo3"));
    Memo3->setReadOnly(true);
    Memo3->setFrameStyle(QFrame::NoFrame);
    // The read-only text takes the window's background, so it reads as part of the dialog rather
    // than as an edit box.
    Memo3->setBackgroundRole(QPalette::Window);
    Memo3->viewport()->setAutoFillBackground(false);
    Memo3->setPlainText(QStringLiteral(
        "O Tabulon serve para visualizar e manipular arquivos com campos delimitados, "
        "principalmente os arquivos do SPED Fiscal.\n\n"
        "O Tabulon é gratuito e é software livre: você pode redistribuí-lo e modificá-lo nos "
        "termos da Licença Pública Geral GNU (GNU GPL), versão 3 ou qualquer versão posterior.\n\n"
        "O programa é fornecido como está, sem garantia de qualquer tipo e sem suporte técnico. "
        "Confira sempre os arquivos gerados antes de transmiti-los.\n\n"
        "Desenvolvido e mantido pela equipe do Tabulon."));
    coluna->addWidget(Memo3, 1);

    urlLabel2 = new RotuloEndereco(Q(EnderecoServidor() + "/tabulon"), this);
    coluna->addWidget(urlLabel2);

    auto* botoes = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Colaboradores"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("Sair"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    botoes->addWidget(Button2);
    botoes->addStretch(1);
    botoes->addWidget(Button1);
    coluna->addLayout(botoes);
    linha->addLayout(coluna, 1);

    // The Colaboradores click goes through Protegido, while Sair only accepts the dialog.
    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TformSobre::Button2Click() {
    // exec blocks until the dialog closes, and the dialog is a local destroyed on return.
    TformColaboradores colaboradores(this);
    colaboradores.exec();
}

} // namespace tabulon
