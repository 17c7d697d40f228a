// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/problemas.h"

#include "base/codificacao.h"
#include "janelas/gui_texto.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace tabulon {

void ModeloProblemas::Define(std::vector<Problema> problemas) {
    beginResetModel();
    problemas_ = std::move(problemas);
    endResetModel();
}

int ModeloProblemas::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(problemas_.size());
}

int ModeloProblemas::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : NumColunas;
}

QVariant ModeloProblemas::data(const QModelIndex& indice, int papel) const {
    if (!indice.isValid() || indice.row() >= rowCount()) {
        return {};
    }
    const Problema& p = Item(indice.row());
    if (papel == Qt::DisplayRole) {
        switch (indice.column()) {
        case Linha:
            return QVariant::fromValue<qulonglong>(p.linha);
        case Registro:
            return Q(ParaExibicao(p.registro));
        case Campo:
            return Q(DescreveCampo(p));
        case Tipo:
            return Q(NomeTipo(p.tipo));
        case Mensagem:
            return Q(ParaExibicao(p.mensagem));
        default:
            return {};
        }
    }
    if (papel == Qt::UserRole) { // sort key of the field column: its number
        return indice.column() == Campo ? QVariant(p.campo) : data(indice, Qt::DisplayRole);
    }
    if (papel == Qt::TextAlignmentRole && indice.column() == Linha) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloProblemas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }
    static const char* const kTitulos[NumColunas] = {"Linha", "Registro", "Campo", "Tipo",
                                                     "Mensagem"};
    return secao >= 0 && secao < NumColunas ? QString::fromUtf8(kTitulos[secao]) : QVariant();
}

void FiltroProblemas::DefineTipo(int tipo) {
    tipo_ = tipo;
    invalidateFilter();
}

bool FiltroProblemas::filterAcceptsRow(int linha, const QModelIndex& pai) const {
    (void)pai;
    if (tipo_ < 0) {
        return true;
    }
    const auto* modelo = static_cast<const ModeloProblemas*>(sourceModel());
    return static_cast<int>(modelo->Item(linha).tipo) == tipo_;
}

TformProblemas::TformProblemas(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formProblemas"));
    setWindowTitle(QStringLiteral("Problemas"));
    resize(860, 420);

    auto* layout = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    labelResumo = new QLabel(this);
    labelResumo->setObjectName(QStringLiteral("labelResumo"));
    labelResumo->setWordWrap(true);
    topo->addWidget(labelResumo, 1);
    topo->addWidget(new QLabel(QStringLiteral("Tipo:"), this));
    comboTipo = new QComboBox(this);
    comboTipo->setObjectName(QStringLiteral("comboTipo"));
    comboTipo->addItem(QStringLiteral("Todos"), -1);
    for (TipoProblema t : {TipoProblema::Estrutura, TipoProblema::Campo, TipoProblema::Totais}) {
        comboTipo->addItem(Q(NomeTipo(t)), static_cast<int>(t));
    }
    topo->addWidget(comboTipo);
    layout->addLayout(topo);

    modelo_ = new ModeloProblemas(this);
    filtro_ = new FiltroProblemas(this);
    filtro_->setSourceModel(modelo_);
    filtro_->setSortRole(Qt::UserRole);
    gridProblemas = new QTableView(this);
    gridProblemas->setObjectName(QStringLiteral("gridProblemas"));
    gridProblemas->setModel(filtro_);
    gridProblemas->setSortingEnabled(true);
    gridProblemas->sortByColumn(ModeloProblemas::Linha, Qt::AscendingOrder);
    gridProblemas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridProblemas->setSelectionMode(QAbstractItemView::SingleSelection);
    gridProblemas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridProblemas->setWordWrap(false);
    gridProblemas->verticalHeader()->setVisible(false);
    gridProblemas->verticalHeader()->setDefaultSectionSize(20);
    gridProblemas->horizontalHeader()->setStretchLastSection(true);
    gridProblemas->setColumnWidth(ModeloProblemas::Linha, 80);
    gridProblemas->setColumnWidth(ModeloProblemas::Registro, 70);
    gridProblemas->setColumnWidth(ModeloProblemas::Campo, 150);
    gridProblemas->setColumnWidth(ModeloProblemas::Tipo, 80);
    layout->addWidget(gridProblemas, 1);

    connect(comboTipo, &QComboBox::currentIndexChanged, this,
            [this] { filtro_->DefineTipo(comboTipo->currentData().toInt()); });
    gridProblemas->installEventFilter(this);
    connect(gridProblemas, &QTableView::doubleClicked, this, [this] { AbreAtual(); });
}

void TformProblemas::Mostra(const QString& arquivo, const ResultadoVerificacao& resultado) {
    modelo_->Define(resultado.problemas);
    QString texto = arquivo + QStringLiteral(": ") + Q(ResumoVerificacao(resultado));
    if (!resultado.leiaute.empty()) {
        texto += QStringLiteral(" (leiaute ") + Q(resultado.leiaute) + QStringLiteral(")");
    }
    for (const std::string& aviso : resultado.avisos) {
        texto += QStringLiteral("\n") + Q(aviso);
    }
    labelResumo->setText(texto);
    if (filtro_->rowCount() > 0) {
        gridProblemas->setCurrentIndex(filtro_->index(0, 0));
    }
}

void TformProblemas::AbreAtual() {
    const QModelIndex atual = gridProblemas->currentIndex();
    if (!atual.isValid()) {
        return;
    }
    emit IrPara(modelo_->Item(filtro_->mapToSource(atual).row()));
}

bool TformProblemas::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == gridProblemas && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            AbreAtual();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace tabulon
