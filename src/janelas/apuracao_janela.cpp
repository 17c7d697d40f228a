// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/apuracao_janela.h"

#include "export/exportacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "plataforma/relogio.h"

#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <ctime>

namespace tabulon {

// Define swaps in the whole table between beginResetModel and endResetModel, so every attached
// view drops its cached rows, columns and headers and asks again; without the pair a view could
// keep indexes past the new table's size.
void ModeloApuracao::Define(TabelaApuracao tabela) {
    beginResetModel();
    tabela_ = std::move(tabela);
    endResetModel();
}

int ModeloApuracao::rowCount(const QModelIndex& pai) const {
    // The table is flat: only the invisible root has rows, and any valid parent gives 0 so views
    // never treat a cell as a tree node.
    return pai.isValid() ? 0 : static_cast<int>(tabela_.linhas.size());
}

int ModeloApuracao::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(tabela_.colunas.size());
}

QVariant ModeloApuracao::data(const QModelIndex& indice, int papel) const {
    // Indexes outside the current table give an empty variant for every role.
    if (!indice.isValid() || indice.row() >= rowCount() || indice.column() >= columnCount()) {
        return {};
    }
    const auto linha = static_cast<std::size_t>(indice.row());
    const auto coluna = static_cast<std::size_t>(indice.column());
    const std::string& celula = tabela_.linhas[linha][coluna];
    // A row whose first cell begins with "Total" counts as a total row and is drawn in bold under
    // FontRole.
    const bool total = tabela_.linhas[linha][0].starts_with("Total");
    switch (papel) {
    case Qt::DisplayRole:
        return Q(celula);
    case Qt::TextAlignmentRole:
        // Columns flagged as numbers are right-aligned and the others left-aligned, both centred
        // vertically.
        return QVariant::fromValue(
            (tabela_.colunas[coluna].numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // difere runs parallel to linhas, one flag per row; a set flag gives the row a light red
        // background, a bold font and the tooltip below.
        if (tabela_.difere[linha]) {
            return QBrush(QColor(0xFF, 0xDD, 0xDD));
        }
        return {};
    case Qt::FontRole:
        if (tabela_.difere[linha] || total) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        if (tabela_.difere[linha]) {
            return QStringLiteral("O valor declarado difere do calculado dos documentos");
        }
        return {};
    default:
        return {};
    }
}

QVariant ModeloApuracao::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 &&
        secao < columnCount()) {
        // Only horizontal display headers come from the column names; other requests fall back to
        // the base class, and the vertical header is hidden by Grade anyway.
        return Q(tabela_.colunas[static_cast<std::size_t>(secao)].nome);
    }
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

namespace {

// Builds a read-only table view over `modelo` that selects one whole row at a time, with the row
// numbers hidden and rows 20 pixels high.
QTableView* Grade(QWidget* pai, const char* nome, QAbstractItemModel* modelo) {
    auto* g = new QTableView(pai);
    g->setObjectName(QString::fromUtf8(nome));
    g->setModel(modelo);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setWordWrap(false);
    g->verticalHeader()->setVisible(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    return g;
}

} // namespace

TformApuracao::TformApuracao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formApuracao"));
    setWindowTitle(QStringLiteral("Apuração"));
    resize(980, 600);
    auto* layout = new QVBoxLayout(this);
    labelArquivo = new QLabel(this);
    labelArquivo->setObjectName(QStringLiteral("labelArquivo"));
    labelArquivo->setWordWrap(true);
    labelArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelArquivo);

    auto* tituloC190 =
        new QLabel(QStringLiteral("<b>Totais dos C190 por CST, CFOP e alíquota</b>"), this);
    layout->addWidget(tituloC190);
    modeloC190_ = new ModeloApuracao(this);
    gridC190 = Grade(this, "gridC190", modeloC190_);
    tituloC190->setBuddy(gridC190);
    // The stretch factors 3 and 4 share spare height between the grids, so the E110 grid gets four
    // sevenths of it.
    layout->addWidget(gridC190, 3);

    auto* tituloE110 = new QLabel(
        QStringLiteral("<b>Apuração do ICMS: o E110 declarado e o calculado dos documentos</b> "
                       "(em vermelho o que difere; duplo clique mostra o E110)"),
        this);
    tituloE110->setWordWrap(true);
    layout->addWidget(tituloE110);
    modeloE110_ = new ModeloApuracao(this);
    gridE110 = Grade(this, "gridE110", modeloE110_);
    tituloE110->setBuddy(gridE110);
    layout->addWidget(gridE110, 4);

    auto* botoes = new QHBoxLayout;
    auto* rotuloFormato = new QLabel(QStringLiteral("&Formato:"), this);
    comboFormato = new QComboBox(this);
    comboFormato->setObjectName(QStringLiteral("comboFormato"));
    comboFormato->addItem(QStringLiteral("CSV (;)"));
    comboFormato->addItem(QStringLiteral("Planilha Excel (.xlsx)"));
    rotuloFormato->setBuddy(comboFormato);
    buttonExportar = new QPushButton(QStringLiteral("&Exportar ..."), this);
    buttonExportar->setObjectName(QStringLiteral("buttonExportar"));
    buttonExportar->setToolTip(
        QStringLiteral("Grava as duas tabelas numa pasta, como a exportação das abas"));
    // Neither button is auto-default, so Enter pressed in the dialog triggers neither export nor
    // close.
    buttonExportar->setAutoDefault(false);
    buttonFechar = new QPushButton(QStringLiteral("Fechar"), this);
    buttonFechar->setObjectName(QStringLiteral("buttonFechar"));
    buttonFechar->setAutoDefault(false);
    botoes->addWidget(rotuloFormato);
    botoes->addWidget(comboFormato);
    botoes->addWidget(buttonExportar);
    botoes->addStretch(1);
    botoes->addWidget(buttonFechar);
    layout->addLayout(botoes);

    connect(buttonExportar, &QPushButton::clicked, this, Protegido([this] { Exporta(); }));
    connect(buttonFechar, &QPushButton::clicked, this, &QDialog::close);
    // A double-click maps the row through linhaArquivo; a row past that vector or with 0 there
    // emits nothing. For example, with linhaArquivo {0, 512}, a double-click on row 1 emits
    // IrParaLinha(512) and one on row 0 does nothing.
    connect(gridE110, &QTableView::doubleClicked, this, [this](const QModelIndex& indice) {
        const auto& linhas = modeloE110_->Tabela().linhaArquivo;
        const auto i = static_cast<std::size_t>(indice.row());
        if (i < linhas.size() && linhas[i] > 0) {
            emit IrParaLinha(linhas[i]);
        }
    });
}

void TformApuracao::Mostra(const QString& arquivo, const std::vector<TabelaApuracao>& tabelas,
                           const QString& resumoVerificacao) {
    // The copy kept here is what Exporta writes, not what the models hold.
    tabelas_ = tabelas;
    // Entry 0 is the C190 table and entry 1 the E110 table; a missing entry gives an empty table,
    // so its grid is emptied.
    modeloC190_->Define(tabelas.size() > 0 ? tabelas[0] : TabelaApuracao{});
    modeloE110_->Define(tabelas.size() > 1 ? tabelas[1] : TabelaApuracao{});
    // Counts the set flags of the E110 table; for example, {false, true, true} gives 2 and the
    // text "2 campos do E110 diferem".
    std::size_t diferencas = 0;
    if (tabelas.size() > 1) {
        for (bool d : tabelas[1].difere) {
            diferencas += d;
        }
    }
    QString texto = arquivo + QStringLiteral("\n");
    // An empty E110 takes precedence over the count; when fewer than two tables arrive, diferencas
    // stays 0 and the "confere" text is shown.
    if (tabelas.size() > 1 && tabelas[1].linhas.empty()) {
        texto += QStringLiteral("O arquivo não tem E110. ");
    } else if (diferencas == 0) {
        texto += QStringLiteral("O E110 confere com os documentos. ");
    } else {
        texto += QString::number(diferencas) +
                 (diferencas == 1 ? QStringLiteral(" campo do E110 difere")
                                  : QStringLiteral(" campos do E110 diferem")) +
                 QStringLiteral(" do calculado dos documentos. ");
    }
    texto += QStringLiteral("Verificação: ") + resumoVerificacao;
    labelArquivo->setText(texto);
    // Column widths are fitted only after both models hold the new tables.
    for (QTableView* g : {gridC190, gridE110}) {
        g->resizeColumnsToContents();
    }
}

void TformApuracao::Exporta() {
    const QString pasta = interacao().EscolhePasta(this);
    // An empty folder means the user cancelled the choice.
    if (pasta.isEmpty()) {
        return;
    }
    // A separator is appended so file names can be joined directly; for example, "/tmp/saida"
    // becomes "/tmp/saida/" and "/tmp/saida/" stays as it is.
    const std::string destino = U(pasta).ends_with('/') ? U(pasta) : U(pasta) + "/";
    PreparaPastaExportacao(destino);
    ObservadorExportacao observador;
    // Index 1 of comboFormato is "Planilha Excel (.xlsx)", so only that choice asks for xlsx.
    const ResultadoExportacao r =
        ExportaApuracao(tabelas_, destino, comboFormato->currentIndex() == 1, false,
                        HoraLocal(std::time(nullptr)), observador);
    QStringList nomes;
    // r.arquivos holds names relative to destino; the message lists full paths, one per line.
    for (const std::string& nome : r.arquivos) {
        nomes << Q(destino + nome);
    }
    interacao().Informa(QStringLiteral("Apuração exportada:\r\n") +
                        nomes.join(QStringLiteral("\r\n")));
}

} // namespace tabulon
