// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/filhos.h"

#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace tabulon {

// Keeps a reference to the main window and reads grid text and tab names from it on every data()
// call, so the window must outlive the model.
FilhosModelo::FilhosModelo(TformPrincipal& janela, QObject* pai)
    : QAbstractTableModel(pai), w_(janela) {}

// Swaps in the whole list and the column count inside one reset, so attached views drop their
// selection and current index and query everything again; Limpa passes an empty list and 0
// columns.
void FilhosModelo::Define(std::vector<Entrada> entradas, int colunas) {
    beginResetModel();
    entradas_ = std::move(entradas);
    colunas_ = colunas;
    endResetModel();
}

// Returns null for any row outside the list, such as the -1 of an invalid index; the pointer stays
// valid only until the next Define.
const FilhosModelo::Entrada* FilhosModelo::EntradaEm(int linha) const {
    return linha >= 0 && static_cast<std::size_t>(linha) < entradas_.size()
               ? &entradas_[static_cast<std::size_t>(linha)]
               : nullptr;
}

// The model is flat: a valid parent has no rows under it.
int FilhosModelo::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(entradas_.size());
}

int FilhosModelo::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : colunas_;
}

// Each row can come from a different tab: a Cabecalho row shows the tab name in column 0 and that
// tab's grid header row in the others, a Linha row shows its grid row's cells, and a Mais row
// shows how many rows were left out.
QVariant FilhosModelo::data(const QModelIndex& indice, int papel) const {
    const Entrada* e = EntradaEm(indice.row());
    if (e == nullptr) {
        return {};
    }
    const int col = indice.column(); // 0: line number; c: grid column c
    const GradeModelo& modelo = w_.Modelo(e->aba);
    if (papel == Qt::DisplayRole) {
        switch (e->tipo) {
        case Tipo::Cabecalho:
            if (col == 0) {
                return Q(w_.Abas().ListBox1.at(static_cast<std::size_t>(e->aba)));
            }
            // Grid row 0 holds that tab's column headers, so each group gets its own header line.
            return modelo.TextoCelula(col, 0);
        case Tipo::Linha:
            // Column 0 reads grid column 0, so a Linha row starts with its line number.
            return modelo.TextoCelula(col, e->row);
        case Tipo::Mais:
            // Here row holds the count of rows left out: a group of 1250 lines shows 1000 rows and
            // then "… mais 250 linhas".
            return col == 0 ? QStringLiteral("… mais %1 linhas").arg(e->row) : QVariant();
        }
    }
    // Linha rows keep the view's font; a header row is bold and a Mais row italic.
    if (papel == Qt::FontRole && e->tipo != Tipo::Linha) {
        QFont fonte;
        fonte.setBold(e->tipo == Tipo::Cabecalho);
        fonte.setItalic(e->tipo == Tipo::Mais);
        return fonte;
    }
    // Header rows use the default palette's button colours so that each group stands apart from
    // the one above it.
    if (papel == Qt::BackgroundRole && e->tipo == Tipo::Cabecalho) {
        return QPalette().brush(QPalette::Button);
    }
    if (papel == Qt::ForegroundRole && e->tipo == Tipo::Cabecalho) {
        return QPalette().brush(QPalette::ButtonText);
    }
    // Only Linha rows get a tooltip, because AbreLinha ignores a double-click on any other row.
    if (papel == Qt::ToolTipRole && e->tipo == Tipo::Linha) {
        return QStringLiteral("Duplo clique: ir para esta linha na aba %1")
            .arg(Q(w_.Abas().ListBox1.at(static_cast<std::size_t>(e->aba))));
    }
    return {};
}

// Builds a title strip (title, count label, parent button) above the grid, then calls Limpa so the
// pane starts folded.
PainelFilhos::PainelFilhos(TformPrincipal& janela, AcoesGrade& acoes, QWidget* pai)
    : QWidget(pai), w_(janela), acoes_(acoes) {
    setObjectName(QStringLiteral("painelFilhos"));
    auto* layout = new QVBoxLayout(this);
    // Dobra adds these top and bottom margins to the strip height when it computes the folded
    // height.
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    auto* faixa = new QHBoxLayout;
    faixa->setContentsMargins(6, 0, 6, 0);
    auto* titulo = new QLabel(QStringLiteral("Filhos"), this);
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    faixa->addWidget(titulo);
    labelFilhos = new QLabel(this);
    labelFilhos->setObjectName(QStringLiteral("labelFilhos"));
    faixa->addWidget(labelFilhos, 1);
    buttonRegistroPai = new QPushButton(QStringLiteral("Registro pai"), this);
    buttonRegistroPai->setObjectName(QStringLiteral("buttonRegistroPai"));
    // Keeps the button from becoming the default button when it gets focus.
    buttonRegistroPai->setAutoDefault(false);
    buttonRegistroPai->setToolTip(
        QStringLiteral("Vai para a linha a que a linha atual pertence (de um C170, o seu C100)."));
    faixa->addWidget(buttonRegistroPai);
    layout->addLayout(faixa);

    // Parented to the pane, so Qt deletes the model together with the pane.
    modelo_ = new FilhosModelo(janela, this);
    gridFilhos = new QTableView(this);
    gridFilhos->setObjectName(QStringLiteral("gridFilhos"));
    gridFilhos->setModel(modelo_);
    gridFilhos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridFilhos->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridFilhos->setSelectionMode(QAbstractItemView::SingleSelection);
    gridFilhos->setWordWrap(false);
    // Both headers are hidden: column titles come from each group's Cabecalho row, since the
    // groups can have different columns.
    gridFilhos->horizontalHeader()->setVisible(false);
    gridFilhos->horizontalHeader()->setDefaultSectionSize(90);
    gridFilhos->verticalHeader()->setVisible(false);
    gridFilhos->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridFilhos->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(gridFilhos, 1);

    // Calls the same AcoesGrade::RegistroPai that the grid's context menu uses.
    connect(buttonRegistroPai, &QPushButton::clicked, this,
            Protegido([this] { acoes_.RegistroPai(); }));
    // Hands the clicked view row to AbreLinha, which ignores header and Mais rows.
    connect(gridFilhos, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { ExecutaProtegido([&] { AbreLinha(i.row()); }); });
    // dobrado_ starts false, so the Dobra(true) inside Limpa really folds here; were it true
    // already, Dobra would return early and the grid would stay visible.
    Limpa();
}

// Empties the list and the count, disables the parent button and folds the pane.
void PainelFilhos::Limpa() {
    modelo_->Define({}, 0);
    labelFilhos->setText(QString());
    buttonRegistroPai->setEnabled(false);
    Dobra(true);
}

bool PainelFilhos::Dobrado() const {
    return dobrado_;
}

// Returns early when the state does not change, so calling Mostra on every row change does not
// resize the splitter each time.
void PainelFilhos::Dobra(bool dobra) {
    if (dobrado_ == dobra) {
        return;
    }
    dobrado_ = dobra;
    // Without the links of a SPED file there is nothing to list: the pane keeps its title
    // strip and the record grid above it takes the room.
    gridFilhos->setVisible(!dobra);
    // Layout item 0 is the title strip, so the folded height is the strip plus the margins: a
    // 24-pixel strip gives 24 + 2 + 0 = 26.
    const QMargins margens = layout()->contentsMargins();
    const int faixa = layout()->itemAt(0)->sizeHint().height() + margens.top() + margens.bottom();
    setMaximumHeight(dobra ? faixa : QWIDGETSIZE_MAX);
    // The splitter keeps the sizes it was given: the tabs get what the pane gives back.
    auto* divisor = qobject_cast<QSplitter*>(parentWidget());
    // If the parent is not a splitter the list is empty, total is 0, and no sizes are set.
    const QList<int> tamanhos = divisor != nullptr ? divisor->sizes() : QList<int>();
    const int total = tamanhos.value(0) + tamanhos.value(1);
    // Folding always hands the space back to the tabs. Opening only resizes when the pane is
    // smaller than kAlturaAberta, so a pane the user made taller keeps its height: with a total of
    // 600, folding gives 574/26 and opening gives 490/110.
    if (total > 0 && (dobra || tamanhos.value(1) < kAlturaAberta)) {
        const int pane = dobra ? faixa : kAlturaAberta;
        divisor->setSizes({std::max(0, total - pane), pane});
    }
}

// Without links it clears the pane and shows a hint instead. Otherwise it opens the pane and
// builds one group per child record.
void PainelFilhos::Mostra(int aba, int row) {
    const VinculosRegistro& vinculos = acoes_.Vinculos();
    if (vinculos.Vazio()) {
        Limpa();
        labelFilhos->setText(
            QStringLiteral("(com o layout Sped Fiscal, as linhas que pertencem à linha atual)"));
        return;
    }
    Dobra(false);
    const AbasRegistro& abas = w_.Abas();
    const StringGrid& grade = abas.Grade(aba);
    // The parent button is enabled only when the current line has a parent.
    buttonRegistroPai->setEnabled(vinculos.Pai(abas, {aba, row}).Valida());
    std::vector<FilhosModelo::Entrada> entradas;
    // Starts at 1 so the line-number column exists even with no children.
    int colunas = 1;
    int total = 0;
    // In file order: the record whose first line comes first under the line, whatever the
    // order of the tabs (a C110 before a C190 when the file had a C190 first elsewhere).
    std::vector<FilhosNaAba> filhos = vinculos.Filhos(abas, {aba, row});
    // A stable sort keeps the order Filhos gave to groups whose first lines have the same number.
    std::stable_sort(filhos.begin(), filhos.end(),
                     [&abas](const FilhosNaAba& a, const FilhosNaAba& b) {
                         return abas.Grade(a.aba).NumeroLinhaArquivo(a.primeira) <
                                abas.Grade(b.aba).NumeroLinhaArquivo(b.primeira);
                     });
    for (const FilhosNaAba& f : filhos) {
        entradas.push_back({FilhosModelo::Tipo::Cabecalho, f.aba, 0});
        // A group of 1500 lines lists rows primeira…primeira+999 and then a Mais entry for 500.
        const int mostradas = std::min(f.Quantidade(), kMaxLinhasPorRegistro);
        for (int r = f.primeira; r < f.primeira + mostradas; ++r) {
            entradas.push_back({FilhosModelo::Tipo::Linha, f.aba, r});
        }
        if (mostradas < f.Quantidade()) {
            entradas.push_back({FilhosModelo::Tipo::Mais, f.aba, f.Quantidade() - mostradas});
        }
        // The count covers every child line, including those left out of the list.
        total += f.Quantidade();
        // Columns are sized to the widest group plus column 0: a record using 12 columns asks for
        // 13.
        colunas = std::max(colunas, abas.Aba(f.aba).colunasUsadas + 1);
    }
    // The count label stays empty when EhLinhaArquivo says the current row is not a file line.
    const bool temLinha = grade.EhLinhaArquivo(row);
    if (!temLinha) {
        labelFilhos->setText(QString());
    } else if (total == 0) {
        labelFilhos->setText(
            QStringLiteral("nenhuma linha pertence à linha %1").arg(grade.NumeroLinhaArquivo(row)));
    } else {
        // The plural "s" is dropped for one line, e.g. "1 linha da linha 57 (C100)".
        labelFilhos->setText(QStringLiteral("%1 linha%2 da linha %3 (%4)")
                                 .arg(total)
                                 .arg(total == 1 ? "" : "s")
                                 .arg(grade.NumeroLinhaArquivo(row))
                                 .arg(Q(abas.ListBox1.at(static_cast<std::size_t>(aba)))));
    }
    modelo_->Define(std::move(entradas), colunas);
    // Column 0 holds line numbers and tab names, so it is set wider than the 90-pixel default.
    gridFilhos->setColumnWidth(0, 110);
}

// Acts only on Linha rows; MostraLinha brings the tab to the front and selects the row there.
void PainelFilhos::AbreLinha(int linha) {
    const FilhosModelo::Entrada* e = modelo_->EntradaEm(linha);
    if (e == nullptr || e->tipo != FilhosModelo::Tipo::Linha) {
        return;
    }
    acoes_.MostraLinha({e->aba, e->row});
}

} // namespace tabulon
