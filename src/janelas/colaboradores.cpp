// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/colaboradores.h"

#include <QCollator>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace tabulon {

// Builds a fixed-size dialog: a read-only thank-you text on top, the names below in a list that
// takes the spare height, and a right-aligned button that closes the dialog through accept().
TformColaboradores::TformColaboradores(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formColaboradores"));
    setWindowTitle(QStringLiteral("Tabulon - Colaboradores"));
    setFixedSize(466, 290);

    auto* coluna = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    // The Button background role lets the read-only text and, below, the list blend with the
    // dialog instead of looking like input fields.
    Memo1->setBackgroundRole(QPalette::Button);
    Memo1->setMaximumHeight(80);
    Memo1->setPlainText(
        QStringLiteral("Muito obrigado a todos que contribuíram para o desenvolvimento do Tabulon, "
                       "participando desde o início do projeto ou relatando problemas e sugerindo "
                       "melhorias."));
    coluna->addWidget(Memo1);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setBackgroundRole(QPalette::Button);
    QStringList nomes = {
        QStringLiteral("Renata Figueiredo"), QStringLiteral("André Luiz Paiva"),
        QStringLiteral("Juliana Batista"),   QStringLiteral("Otávio Mendes"),
        QStringLiteral("Beatriz Carvalho"),  QStringLiteral("Marcos Tavares"),
    };
    // Sorting with a Brazilian Portuguese collator instead of plain string comparison keeps
    // accented letters with their base letters, so names are ordered the way a Portuguese reader
    // expects.
    QCollator ordem(QLocale(QLocale::Portuguese, QLocale::Brazil));
    std::sort(nomes.begin(), nomes.end(), ordem);
    ListBox1->addItems(nomes);
    coluna->addWidget(ListBox1, 1);

    Button1 = new QPushButton(QStringLiteral("Sair"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    coluna->addWidget(Button1, 0, Qt::AlignRight);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tabulon
