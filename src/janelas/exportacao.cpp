#include "janelas/exportacao.h"

#include "export/csv.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// A caption trimmed and cut to `maximo` characters, with " ..." when it was longer.
QString Corta(const QString& legenda, int maximo) {
    const QString aparada = Q(Aparado(U(legenda)));
    return aparada.size() > maximo ? aparada.left(maximo) + QStringLiteral(" ...") : aparada;
}

} // namespace

TformExportacao::TformExportacao(TformPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setObjectName(QStringLiteral("formExportacao"));
    setWindowTitle(QStringLiteral("Exportação de Dados"));
    setFixedSize(280, 318);
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* coluna = new QVBoxLayout(this);
    radioAtual = new QRadioButton(this);
    radioAtual->setObjectName(QStringLiteral("radioAtual"));
    radioSelecionados = new QRadioButton(QStringLiteral("Registros Selecionados"), this);
    radioSelecionados->setObjectName(QStringLiteral("radioSelecionados"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setBackgroundRole(QPalette::Button);
    CheckListBox1->setEnabled(false);
    checkUnicoArquivo = new QCheckBox(QStringLiteral("Exportar para um único arquivo"), this);
    checkUnicoArquivo->setObjectName(QStringLiteral("checkUnicoArquivo"));
    checkUnicoArquivo->setEnabled(false);
    coluna->addWidget(radioAtual);
    coluna->addWidget(radioSelecionados);
    coluna->addWidget(CheckListBox1, 1);
    coluna->addWidget(checkUnicoArquivo);

    auto* botoes = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Exportar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Sair"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addStretch(1);
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    coluna->addLayout(botoes);

    connect(radioSelecionados, &QRadioButton::toggled, this, [this](bool marcado) {
        CheckListBox1->setEnabled(marcado);
        checkUnicoArquivo->setEnabled(marcado);
    });
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

void TformExportacao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!exibido_) {
        exibido_ = true;
        ExecutaProtegido([this] { FormShow(); });
    }
}

void TformExportacao::FormShow() {
    radioAtual->setText("Registro Atual (" +
                        Corta(principal_.LegendaAba(principal_.AbaAtiva()), 20) + ")");
    radioAtual->setChecked(true);
    CheckListBox1->clear();
    for (int i = 0; i < NUM_ABAS && principal_.AbaVisivel(i); ++i) {
        auto* item = new QListWidgetItem(Corta(principal_.LegendaAba(i), 30), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, i);
    }
}

void TformExportacao::Button1Click() {
    if (principal_.ArquivoDados().isEmpty()) {
        interacao().Informa(QStringLiteral("Não há dados carregados para exportar. Abra um "
                                           "arquivo de dados primeiro."));
        return;
    }
    std::vector<int> abas;
    if (radioAtual->isChecked()) {
        abas.push_back(principal_.AbaAtiva());
    } else {
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
                abas.push_back(CheckListBox1->item(i)->data(Qt::UserRole).toInt());
            }
        }
        if (abas.empty()) {
            interacao().Informa(
                QStringLiteral("Nenhum registro foi selecionado. Marque os registros a exportar."));
            return;
        }
    }
    const QString pasta = interacao().EscolhePasta(this);
    if (pasta.isEmpty()) {
        return;
    }
    std::vector<AbaParaExportar> exportar;
    for (int aba : abas) {
        exportar.push_back({&principal_.Grade(aba), principal_.Abas().Aba(aba).legenda});
    }
    // "Exportar para um único arquivo" counts even while it is disabled.
    const bool unico = checkUnicoArquivo->isChecked();
    const QDateTime agora = QDateTime::currentDateTime();
    std::tm quando{};
    quando.tm_year = agora.date().year() - 1900;
    quando.tm_mon = agora.date().month() - 1;
    quando.tm_mday = agora.date().day();
    quando.tm_hour = agora.time().hour();
    quando.tm_min = agora.time().minute();
    std::string destino = U(pasta);
    if (!destino.ends_with('/')) {
        destino += '/';
    }
    const ResultadoExportacao r = ExportaXLS(exportar, destino, unico, quando);
    interacao().Informa(Q(MensagemFimExportacao(r, U(pasta), unico)));
}

} // namespace tabulon
