// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/problemas.h"

#include "base/codificacao.h"
#include "janelas/gui_texto.h"

#include <QBrush>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace tabulon {

namespace {

// The entry of the rule filter that stands for the checks of form.
const char* const kRegraDeForma = "verificação de forma";

} // namespace

// Replaces the whole list inside a model reset, so the proxy and the grid drop every row and index
// at once instead of being told of each change; Mostra calls it before it rebuilds the rule combo.
void ModeloProblemas::Define(std::vector<Problema> problemas) {
    beginResetModel();
    problemas_ = std::move(problemas);
    endResetModel();
}

// A flat table: a valid parent has no children, and the root has one row for each problem.
int ModeloProblemas::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(problemas_.size());
}

int ModeloProblemas::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : NumColunas;
}

QVariant ModeloProblemas::data(const QModelIndex& indice, int papel) const {
    // A row past the end of the list, such as an index left over from before a Define, gives an
    // empty value rather than reading past the vector.
    if (!indice.isValid() || indice.row() >= rowCount()) {
        return {};
    }
    const Problema& p = Item(indice.row());
    if (papel == Qt::DisplayRole) {
        switch (indice.column()) {
        case Linha:
            return QVariant::fromValue<qulonglong>(p.linha);
        case Gravidade_:
            return Q(NomeGravidade(p.gravidade));
        case Regra:
            return Q(p.regra);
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
    // UserRole is the proxy's sort role, set in the constructor. The field column sorts by p.campo
    // itself rather than by its described text, and every other column sorts by the value it
    // displays.
    if (papel == Qt::UserRole) { // sort key of the field column: its number
        return indice.column() == Campo ? QVariant(p.campo) : data(indice, Qt::DisplayRole);
    }
    if (papel == Qt::TextAlignmentRole && indice.column() == Linha) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // Errors are drawn in red, and any other severity in the second colour.
    if (papel == Qt::ForegroundRole && indice.column() == Gravidade_) {
        return QBrush(p.gravidade == Gravidade::Erro ? QColor(0xB0, 0x00, 0x20)
                                                     : QColor(0x9A, 0x60, 0x00));
    }
    // Only errors get a bold severity cell; other rows keep the view's font.
    if (papel == Qt::FontRole && indice.column() == Gravidade_ && p.gravidade == Gravidade::Erro) {
        QFont negrito;
        negrito.setBold(true);
        return negrito;
    }
    return {};
}

QVariant ModeloProblemas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    // Only the horizontal display titles are served here; every other role, and the vertical
    // header, go to the base class.
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    }
    static const char* const kTitulos[NumColunas] = {"Linha", "Gravidade", "Regra",   "Registro",
                                                     "Campo", "Tipo",      "Mensagem"};
    // A section outside 0..NumColunas-1 gives an empty value, so the title array is never read out
    // of range.
    return secao >= 0 && secao < NumColunas ? QString::fromUtf8(kTitulos[secao]) : QVariant();
}

// A value below zero means any type. invalidateFilter runs filterAcceptsRow again over every row.
void FiltroProblemas::DefineTipo(int tipo) {
    tipo_ = tipo;
    invalidateFilter();
}

void FiltroProblemas::DefineGravidade(int gravidade) {
    gravidade_ = gravidade;
    invalidateFilter();
}

// When todas is true the rule is ignored. Otherwise regra_ is kept as a std::string by U, so it is
// compared directly with p.regra. An empty string selects the problems whose rule is empty.
void FiltroProblemas::DefineRegra(bool todas, const QString& regra) {
    todasRegras_ = todas;
    regra_ = U(regra);
    invalidateFilter();
}

bool FiltroProblemas::filterAcceptsRow(int linha, const QModelIndex& pai) const {
    (void)pai;
    // The cast relies on the source model being the ModeloProblemas that the constructor sets.
    const auto* modelo = static_cast<const ModeloProblemas*>(sourceModel());
    const Problema& p = modelo->Item(linha);
    // A row stays only if it passes all three tests. A negative type or severity, or todasRegras_,
    // lets every value through.
    return (tipo_ < 0 || static_cast<int>(p.tipo) == tipo_) &&
           (gravidade_ < 0 || static_cast<int>(p.gravidade) == gravidade_) &&
           (todasRegras_ || p.regra == regra_);
}

QString ResumoDaLista(const QString& arquivo, const ResultadoVerificacao& resultado,
                      std::size_t listados) {
    // The copy has listaIncompleta cleared, so the summary does not report the truncation itself;
    // the lines below report it with the count.
    ResultadoVerificacao semNota = resultado;
    semNota.listaIncompleta = false; // said below, with the number left out
    QString texto = arquivo + QStringLiteral(": ") + Q(ResumoVerificacao(semNota));
    if (!resultado.leiaute.empty()) {
        texto += QStringLiteral(" (leiaute ") + Q(resultado.leiaute) + QStringLiteral(")");
    }
    // For example, with totalProblemas 1200 and 1000 listed, mais is 200 and the text reads "há
    // mais 200 problemas". With a single one left out, the noun is singular.
    if (listados < resultado.totalProblemas) {
        const std::size_t mais = resultado.totalProblemas - listados;
        texto += QStringLiteral("\nA lista mostra os ") + QString::number(listados) +
                 QStringLiteral(" primeiros; há mais ") + QString::number(mais) +
                 (mais == 1 ? QStringLiteral(" problema") : QStringLiteral(" problemas")) +
                 QStringLiteral(" (tabulon-cli verificar lista todos).");
    }
    // Each warning of the check goes on a line of its own under the summary.
    for (const std::string& aviso : resultado.avisos) {
        texto += QStringLiteral("\n") + Q(aviso);
    }
    return texto;
}

TformProblemas::TformProblemas(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formProblemas"));
    setWindowTitle(QStringLiteral("Problemas"));
    resize(900, 420);

    auto* layout = new QVBoxLayout(this);
    labelResumo = new QLabel(this);
    labelResumo->setObjectName(QStringLiteral("labelResumo"));
    labelResumo->setWordWrap(true);
    labelResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelResumo);

    auto* filtros = new QHBoxLayout;
    // Each filter is a label and a combo, and the label is the combo's buddy, so the label's &
    // access key moves the focus to the combo.
    auto combo = [&](const char* nome, const char* rotulo) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromUtf8(nome));
        auto* r = new QLabel(QString::fromUtf8(rotulo), this);
        r->setBuddy(c);
        filtros->addWidget(r);
        filtros->addWidget(c);
        return c;
    };
    comboGravidade = combo("comboGravidade", "&Gravidade:");
    // The data -1 means "all", which matches the filter's test for a value below zero. The other
    // entries carry the enum's integer.
    comboGravidade->addItem(QStringLiteral("Todas"), -1);
    comboGravidade->addItem(QStringLiteral("Erros"), static_cast<int>(Gravidade::Erro));
    comboGravidade->addItem(QStringLiteral("Avisos"), static_cast<int>(Gravidade::Aviso));
    comboTipo = combo("comboTipo", "&Tipo:");
    comboTipo->addItem(QStringLiteral("Todos"), -1);
    for (TipoProblema t : {TipoProblema::Estrutura, TipoProblema::Campo, TipoProblema::Totais,
                           TipoProblema::Conteudo}) {
        comboTipo->addItem(Q(NomeTipo(t)), static_cast<int>(t));
    }
    // The rule combo stays empty here; Mostra fills it with the rules that the check found.
    comboRegra = combo("comboRegra", "&Regra:");
    comboRegra->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    comboRegra->setToolTip(QStringLiteral("Quantos problemas cada regra achou"));
    filtros->addStretch(1);
    layout->addLayout(filtros);

    modelo_ = new ModeloProblemas(this);
    filtro_ = new FiltroProblemas(this);
    filtro_->setSourceModel(modelo_);
    filtro_->setSortRole(Qt::UserRole);
    gridProblemas = new QTableView(this);
    gridProblemas->setObjectName(QStringLiteral("gridProblemas"));
    gridProblemas->setModel(filtro_);
    gridProblemas->setSortingEnabled(true);
    // The list opens sorted by line, ascending, through the sort role set above.
    gridProblemas->sortByColumn(ModeloProblemas::Linha, Qt::AscendingOrder);
    gridProblemas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridProblemas->setSelectionMode(QAbstractItemView::SingleSelection);
    gridProblemas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridProblemas->setWordWrap(false);
    gridProblemas->verticalHeader()->setVisible(false);
    gridProblemas->verticalHeader()->setDefaultSectionSize(20);
    gridProblemas->horizontalHeader()->setStretchLastSection(true);
    gridProblemas->setColumnWidth(ModeloProblemas::Linha, 70);
    gridProblemas->setColumnWidth(ModeloProblemas::Gravidade_, 70);
    gridProblemas->setColumnWidth(ModeloProblemas::Regra, 170);
    gridProblemas->setColumnWidth(ModeloProblemas::Registro, 60);
    gridProblemas->setColumnWidth(ModeloProblemas::Campo, 150);
    gridProblemas->setColumnWidth(ModeloProblemas::Tipo, 75);
    gridProblemas->setToolTip(
        QStringLiteral("Enter ou duplo clique mostra a linha na aba do registro"));
    layout->addWidget(gridProblemas, 1);

    // A change in any of the combos reapplies all three filters together.
    for (QComboBox* c : {comboGravidade, comboTipo, comboRegra}) {
        connect(c, &QComboBox::currentIndexChanged, this, [this] { AplicaFiltros(); });
    }
    // The filter catches Enter on the grid; see eventFilter.
    gridProblemas->installEventFilter(this);
    connect(gridProblemas, &QTableView::doubleClicked, this, [this] { AbreAtual(); });
}

void TformProblemas::AplicaFiltros() {
    filtro_->DefineGravidade(comboGravidade->currentData().toInt());
    filtro_->DefineTipo(comboTipo->currentData().toInt());
    const QVariant regra = comboRegra->currentData();
    // The "Todas as regras" entry has no data. Its QVariant is therefore invalid, which turns on
    // todas and ignores the empty string.
    filtro_->DefineRegra(!regra.isValid(), regra.toString());
}

void TformProblemas::Mostra(const QString& arquivo, const ResultadoVerificacao& resultado,
                            const ColetorProblemas& coletados) {
    modelo_->Define(coletados.problemas);
    // The rules with their counts, the most frequent first.
    std::vector<std::pair<std::size_t, std::string>> regras;
    // Each pair is turned round to (count, rule), so that it sorts by count.
    for (const auto& [regra, n] : coletados.porRegra) {
        regras.emplace_back(n, regra);
    }
    // The sort is stable, so rules with equal counts keep the order in which porRegra yields them.
    std::stable_sort(regras.begin(), regras.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    // Signals stay blocked to the end of the method, so clearing and refilling the combo does not
    // run AplicaFiltros once for each entry; it is called once below.
    const QSignalBlocker bloqueio(comboRegra);
    comboRegra->clear();
    // The "all" count is coletados.total, which can be larger than the number of problems listed.
    comboRegra->addItem(QStringLiteral("Todas as regras (") + QString::number(coletados.total) +
                        QStringLiteral(")"));
    for (const auto& [n, regra] : regras) {
        // An empty rule is shown under the name of the form checks. Its data stays the empty
        // string, so the filter still matches p.regra == "".
        const QString nome = regra.empty() ? QString::fromUtf8(kRegraDeForma) : Q(regra);
        comboRegra->addItem(nome + QStringLiteral(" (") + QString::number(n) + QStringLiteral(")"),
                            Q(regra));
    }
    AplicaFiltros();
    labelResumo->setText(ResumoDaLista(arquivo, resultado, coletados.problemas.size()));
    // The first row is made current so that Enter opens a problem straight away. With no rows left
    // after filtering, nothing is selected.
    if (filtro_->rowCount() > 0) {
        gridProblemas->setCurrentIndex(filtro_->index(0, 0));
    }
}

void TformProblemas::Mostra(const QString& arquivo, const ResultadoVerificacao& resultado) {
    // The collector is rebuilt from the listed problems, and then total is set to totalProblemas.
    // This way the "all" entry counts every problem found, not only the listed ones.
    ColetorProblemas coletados(resultado.problemas.size());
    for (const Problema& p : resultado.problemas) {
        coletados.Achado(p);
    }
    coletados.total = resultado.totalProblemas;
    Mostra(arquivo, resultado, coletados);
}

void TformProblemas::AbreAtual() {
    const QModelIndex atual = gridProblemas->currentIndex();
    if (!atual.isValid()) {
        return;
    }
    // The proxy index is mapped back to the source row, because sorting and filtering change which
    // problem each visible row holds.
    emit IrPara(modelo_->Item(filtro_->mapToSource(atual).row()));
}

bool TformProblemas::eventFilter(QObject* objeto, QEvent* evento) {
    // Return and Enter on the grid open the current problem and are consumed there. Every other
    // event goes on to QDialog's handling.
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
