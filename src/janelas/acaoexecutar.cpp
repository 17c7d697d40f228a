// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/acaoexecutar.h"

#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// Every list is a non-editable combo, so the user can only pick items. Rules store the picked
// index, not the text.
QComboBox* Lista(QWidget* pai, const QString& nome) {
    auto* combo = new QComboBox(pai);
    combo->setObjectName(nome);
    combo->setEditable(false);
    return combo;
}

// Selects `indice` when the list has it (-1 clears); any other index leaves the selection.
void Seleciona(QComboBox* combo, long long indice) {
    if (indice >= -1 && indice < combo->count()) {
        combo->setCurrentIndex(static_cast<int>(indice));
    }
}

// The integer a rule string holds at `posicao`, converted as stored.
long long Inteiro(const ListaTextos& l, int posicao) {
    // A rule with fewer fields than the position asked for is refused with ErroRegra, not read
    // past its end.
    if (static_cast<std::size_t>(posicao) >= l.size()) {
        throw ErroRegra("A ação não tem a posição " + std::to_string(posicao) + ".");
    }
    long long n = 0;
    if (!LeInteiro(l[static_cast<std::size_t>(posicao)], n)) {
        throw ErroRegra("A posição " + std::to_string(posicao) + " da ação (\"" +
                        l[static_cast<std::size_t>(posicao)] + "\") não é um número inteiro.");
    }
    return n;
}

// The same bound check as Inteiro, but the field is returned as text, such as a value typed into a
// condition.
const std::string& Texto(const ListaTextos& l, int posicao) {
    if (static_cast<std::size_t>(posicao) >= l.size()) {
        throw ErroRegra("A ação não tem a posição " + std::to_string(posicao) + ".");
    }
    return l[static_cast<std::size_t>(posicao)];
}

} // namespace

TformAcaoExecutar::TformAcaoExecutar(const Vocabularios& vocabularios, StringGrid& lista,
                                     GradeModelo& modelo, int linhaAtual, QWidget* pai)
    : QDialog(pai), vocabularios_(vocabularios), lista_(lista), modelo_(modelo),
      linhaAtual_(linhaAtual) {
    setObjectName(QStringLiteral("formAcaoExecutar"));
    setWindowTitle(QStringLiteral("Ação a Executar"));
    setFixedSize(675, 458);

    auto* coluna = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Ações pré-definidas:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    comboAcoesSugeridas = Lista(this, QStringLiteral("comboAcoesSugeridas"));
    topo->addWidget(Label1);
    topo->addWidget(comboAcoesSugeridas, 1);
    coluna->addLayout(topo);

    GroupBox1 = new QGroupBox(QStringLiteral(" Condições (Se)"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* condicoes = new QGridLayout(GroupBox1);
    // There are five condition rows. Each has a field, an operator and a value, and rows 1 to 4
    // also have a connector that, when set, opens the next row.
    for (int k = 0; k < 5; ++k) {
        const auto i = static_cast<std::size_t>(k);
        comboCampos[i] = Lista(GroupBox1, QStringLiteral("comboCampos%1").arg(k + 1));
        comboCondicao[i] = Lista(GroupBox1, QStringLiteral("comboCondicao%1").arg(k + 1));
        editConteudo[i] = new QLineEdit(GroupBox1);
        editConteudo[i]->setObjectName(QStringLiteral("editConteudo%1").arg(k + 1));
        condicoes->addWidget(comboCampos[i], k, 0);
        condicoes->addWidget(comboCondicao[i], k, 1);
        condicoes->addWidget(editConteudo[i], k, 2);
        if (k < 4) {
            comboConector[i] = Lista(GroupBox1, QStringLiteral("comboConector%1").arg(k + 1));
            condicoes->addWidget(comboConector[i], k, 3);
        }
    }
    condicoes->setColumnStretch(2, 1);
    coluna->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral(" Ações (Faça) "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* acoes = new QGridLayout(GroupBox2);
    // There are five action rows. Their values use editConteudo[5..9], after the five condition
    // values, matching rule fields 25 to 29 in AtualizaTela.
    for (int k = 0; k < 5; ++k) {
        const auto i = static_cast<std::size_t>(k);
        comboAcao[i] = Lista(GroupBox2, QStringLiteral("comboAcao%1").arg(k + 1));
        comboAcao[i]->setMinimumContentsLength(28);
        comboAcao[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        editConteudo[i + 5] = new QLineEdit(GroupBox2);
        editConteudo[i + 5]->setObjectName(QStringLiteral("editConteudo%1").arg(k + 6));
        editConteudo[i + 5]->setMaximumWidth(110);
        comboCamposD[i] = Lista(GroupBox2, QStringLiteral("comboCamposD%1").arg(k + 1));
        acoes->addWidget(comboAcao[i], k, 0);
        acoes->addWidget(editConteudo[i + 5], k, 1);
        acoes->addWidget(comboCamposD[i], k, 2);
        if (k < 4) {
            comboConectorA[i] = Lista(GroupBox2, QStringLiteral("comboConectorA%1").arg(k + 1));
            // The action connector has two fixed items: blank at index 0 and "e". Picking "e"
            // opens the next action row.
            comboConectorA[i]->addItems({QString(), QStringLiteral("e")});
            acoes->addWidget(comboConectorA[i], k, 3);
        }
    }
    acoes->setColumnStretch(0, 1);
    coluna->addWidget(GroupBox2);

    auto* base = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Número de casas decimais nos resultados:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    comboDecimais = Lista(this, QStringLiteral("comboDecimais"));
    // The item index equals the number of decimals, since Campos stores currentIndex as decimais.
    comboDecimais->addItems({"0", "1", "2", "3", "4"});
    Button1 = new QPushButton(QStringLiteral("Atualiza"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so focus in a line edit does not make "Atualiza" the button that Enter
    // presses.
    Button1->setAutoDefault(false);
    base->addWidget(Label2);
    base->addWidget(comboDecimais);
    base->addStretch(1);
    base->addWidget(Button1);
    coluna->addLayout(base);

    // The user's choices only: loading a rule sets items without running these.
    connect(comboAcoesSugeridas, &QComboBox::activated, this,
            Protegido([this] { comboAcoesSugeridasChange(); }));
    // Each handler captures its connector's row number k (1 to 4), so one method serves all four
    // rows.
    for (int k = 1; k <= 4; ++k) {
        connect(comboConector[static_cast<std::size_t>(k - 1)], &QComboBox::activated, this,
                [this, k] { ExecutaProtegido([this, k] { comboConectorChange(k); }); });
        connect(comboConectorA[static_cast<std::size_t>(k - 1)], &QComboBox::activated, this,
                [this, k] { ExecutaProtegido([this, k] { comboConectorAChange(k); }); });
    }
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
}

void TformAcaoExecutar::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // FormShow runs only on the first show, after the base showEvent, so showing the dialog again
    // keeps what the user set.
    if (!exibido_) {
        exibido_ = true;
        ExecutaProtegido([this] { FormShow(); });
    }
}

void TformAcaoExecutar::FormShow() {
    comboAcoesSugeridas->clear();
    for (const auto titulo : ACOESSUGERIDAST) {
        comboAcoesSugeridas->addItem(Q(titulo));
    }
    comboAcoesSugeridas->setCurrentIndex(0);

    QStringList colunas;
    QStringList destinos;
    // There are 255 columns with "Coluna 1" at index 0. A rule's column numbers are these 0-based
    // indices.
    for (int n = 1; n <= 255; ++n) {
        colunas << QStringLiteral("Coluna %1").arg(n);
        destinos << QStringLiteral("na Coluna %1").arg(n);
    }
    QStringList condicoes;
    for (const auto& t : vocabularios_.OPCCONDICAO) {
        condicoes << Q(t);
    }
    QStringList conectores;
    for (const auto& t : vocabularios_.OPCCONECTOR) {
        conectores << Q(t);
    }
    QStringList acoes;
    for (const auto& t : vocabularios_.OPCACAO) {
        acoes << Q(t);
    }
    for (std::size_t k = 0; k < 5; ++k) {
        comboCampos[k]->clear();
        comboCampos[k]->addItems(colunas);
        comboCondicao[k]->clear();
        comboCondicao[k]->addItems(condicoes);
        comboAcao[k]->clear();
        comboAcao[k]->addItems(acoes);
        // The list opens wide enough for the longest action.
        comboAcao[k]->view()->setMinimumWidth(comboAcao[k]->view()->sizeHintForColumn(0) + 24);
        comboCamposD[k]->clear();
        comboCamposD[k]->addItems(destinos);
        if (k < 4) {
            comboConector[k]->clear();
            comboConector[k]->addItems(conectores);
        }
    }
    // The opening state: the suggested rule "Nenhum" with 2 decimals.
    for (std::size_t k = 0; k < 5; ++k) {
        // Row 1 starts on the first item of each list, and rows 2 to 5 start with nothing selected
        // (-1). Only row 1 is enabled.
        const int indice = k == 0 ? 0 : -1;
        comboCampos[k]->setCurrentIndex(indice);
        comboCondicao[k]->setCurrentIndex(indice);
        comboAcao[k]->setCurrentIndex(indice);
        comboCamposD[k]->setCurrentIndex(indice);
        if (k < 4) {
            comboConector[k]->setCurrentIndex(indice);
        }
        HabilitaCondicao(static_cast<int>(k) + 1, k == 0);
        HabilitaAcao(static_cast<int>(k) + 1, k == 0);
    }
    comboDecimais->setCurrentIndex(2);

    // Tag 1 means editing the rule in column 0 of linhaAtual_, which then replaces the opening
    // state. Any other Tag keeps the opening state for a new rule.
    if (Tag == 1) {
        AtualizaTela(lista_.Cells(0, linhaAtual_));
    }
}

// linha is 1-based (1 to 5), and row 5 has no connector.
void TformAcaoExecutar::HabilitaCondicao(int linha, bool habilitada) {
    const auto i = static_cast<std::size_t>(linha - 1);
    comboCampos[i]->setEnabled(habilitada);
    comboCondicao[i]->setEnabled(habilitada);
    editConteudo[i]->setEnabled(habilitada);
    if (linha <= 4) {
        comboConector[i]->setEnabled(habilitada);
    }
}

void TformAcaoExecutar::HabilitaAcao(int linha, bool habilitada) {
    const auto i = static_cast<std::size_t>(linha - 1);
    comboAcao[i]->setEnabled(habilitada);
    editConteudo[i + 5]->setEnabled(habilitada);
    comboCamposD[i]->setEnabled(habilitada);
    if (linha <= 4) {
        comboConectorA[i]->setEnabled(habilitada);
    }
}

void TformAcaoExecutar::AtualizaTela(std::string_view regra) {
    // Rows 2 to 5 are closed first and reopened below from the loaded connectors, so a rule using
    // fewer rows leaves the later ones disabled.
    for (int linha = 2; linha <= 5; ++linha) {
        HabilitaCondicao(linha, false);
        HabilitaAcao(linha, false);
    }
    // A rule has at least 40 ";"-separated fields. They are: 0–4 condition columns, 5–9 operators,
    // 10–14 condition values, 15–18 condition connectors, 20–24 actions, 25–29 action values,
    // 30–34 destination columns, 35–38 action connectors and 39 decimals.
    const ListaTextos l = Explode(regra, ";");
    for (int k = 0; k < 5; ++k) {
        // A field that is not an integer throws ErroRegra partway through, leaving the widgets
        // already set changed.
        Seleciona(comboCampos[static_cast<std::size_t>(k)], Inteiro(l, k));
    }
    for (int k = 0; k < 5; ++k) {
        Seleciona(comboCondicao[static_cast<std::size_t>(k)], Inteiro(l, 5 + k));
    }
    for (int k = 0; k < 5; ++k) {
        editConteudo[static_cast<std::size_t>(k)]->setText(Q(Texto(l, 10 + k)));
    }
    for (int k = 0; k < 4; ++k) {
        Seleciona(comboConector[static_cast<std::size_t>(k)], Inteiro(l, 15 + k));
    }
    for (int k = 0; k < 5; ++k) {
        Seleciona(comboAcao[static_cast<std::size_t>(k)], Inteiro(l, 20 + k));
    }
    for (int k = 0; k < 5; ++k) {
        editConteudo[static_cast<std::size_t>(k + 5)]->setText(Q(Texto(l, 25 + k)));
    }
    for (int k = 0; k < 5; ++k) {
        Seleciona(comboCamposD[static_cast<std::size_t>(k)], Inteiro(l, 30 + k));
    }
    for (int k = 0; k < 4; ++k) {
        Seleciona(comboConectorA[static_cast<std::size_t>(k)], Inteiro(l, 35 + k));
    }
    // Blank decimals after trimming mean 2. A number outside -1 to 4 leaves the current choice, as
    // Seleciona does.
    const std::string decimais = Apara(Texto(l, 39));
    if (!decimais.empty()) {
        long long d = 0;
        if (!LeInteiro(decimais, d)) {
            throw ErroRegra("A posição 39 da ação (\"" + decimais + "\") não é um número inteiro.");
        }
        Seleciona(comboDecimais, d);
    } else {
        comboDecimais->setCurrentIndex(2);
    }
    // A connector whose selected text is not blank opens the next row. For example, a non-blank
    // connector 1 enables condition row 2.
    for (int k = 1; k <= 4; ++k) {
        if (!EmBranco(U(comboConector[static_cast<std::size_t>(k - 1)]->currentText()))) {
            HabilitaCondicao(k + 1, true);
        }
        if (!EmBranco(U(comboConectorA[static_cast<std::size_t>(k - 1)]->currentText()))) {
            HabilitaAcao(k + 1, true);
        }
    }
}

void TformAcaoExecutar::comboAcoesSugeridasChange() {
    const int indice = comboAcoesSugeridas->currentIndex();
    // Index i of the suggested titles loads rule i of ACOESSUGERIDASC. An index past the end of
    // that list does nothing.
    if (indice >= 0 && static_cast<std::size_t>(indice) < ACOESSUGERIDASC.size()) {
        AtualizaTela(ACOESSUGERIDASC[static_cast<std::size_t>(indice)]);
    }
}

// k is the connector's row (1 to 4), and proxima is the 0-based index of row k + 1. A connector
// with text opens that row on the first field and operator, with an empty value.
void TformAcaoExecutar::comboConectorChange(int k) {
    const auto proxima = static_cast<std::size_t>(k); // row k + 1, 0-based
    if (!comboConector[static_cast<std::size_t>(k - 1)]->currentText().isEmpty()) {
        HabilitaCondicao(k + 1, true);
        comboCampos[proxima]->setCurrentIndex(0);
        comboCondicao[proxima]->setCurrentIndex(0);
        editConteudo[proxima]->clear();
        return;
    }
    // Closing row k + 1 closes every row after it too.
    for (int j = k; j <= 4; ++j) {
        const auto linha = static_cast<std::size_t>(j); // row j + 1
        HabilitaCondicao(j + 1, false);
        comboCampos[linha]->setCurrentIndex(-1);
        comboCondicao[linha]->setCurrentIndex(-1);
        editConteudo[linha]->clear();
        for (int m = j; m < 4; ++m) {
            comboConector[static_cast<std::size_t>(m)]->setCurrentIndex(-1);
        }
    }
}

// Works like comboConectorChange, but for the action rows, whose values are editConteudo[k + 5].
void TformAcaoExecutar::comboConectorAChange(int k) {
    const auto proxima = static_cast<std::size_t>(k);
    if (!comboConectorA[static_cast<std::size_t>(k - 1)]->currentText().isEmpty()) {
        HabilitaAcao(k + 1, true);
        comboAcao[proxima]->setCurrentIndex(0);
        comboCamposD[proxima]->setCurrentIndex(0);
        editConteudo[proxima + 5]->clear();
        return;
    }
    for (int j = k; j <= 4; ++j) {
        const auto linha = static_cast<std::size_t>(j);
        HabilitaAcao(j + 1, false);
        comboAcao[linha]->setCurrentIndex(-1);
        comboCamposD[linha]->setCurrentIndex(-1);
        editConteudo[linha + 5]->clear();
        for (int m = j; m < 4; ++m) {
            comboConectorA[static_cast<std::size_t>(m)]->setCurrentIndex(-1);
        }
    }
}

// Collects the current indices, which are -1 for a closed or empty row, and the typed texts.
// ComponeRegra turns them into the rule string.
CamposRegra TformAcaoExecutar::Campos() const {
    CamposRegra c;
    for (std::size_t k = 0; k < 5; ++k) {
        c.colunaCondicao[k] = comboCampos[k]->currentIndex();
        c.operador[k] = comboCondicao[k]->currentIndex();
        c.valorCondicao[k] = U(editConteudo[k]->text());
        c.tipoAcao[k] = comboAcao[k]->currentIndex();
        c.valorAcao[k] = U(editConteudo[k + 5]->text());
        c.colunaAcao[k] = comboCamposD[k]->currentIndex();
        if (k < 4) {
            c.conector[k] = comboConector[k]->currentIndex();
            c.conectorAcao[k] = comboConectorA[k]->currentIndex();
        }
    }
    c.decimais = comboDecimais->currentIndex();
    return c;
}

void TformAcaoExecutar::Button1Click() {
    std::string regra;
    try {
        regra = ComponeRegra(Campos());
    } catch (const ErroRegra& e) {
        // A ";" in a value: nothing is written and the dialog stays open.
        interacao().Informa(Q(e.what()));
        return;
    }
    // Traduz builds the readable sentence from the rule. It goes in column 1, beside the rule in
    // column 0.
    const std::string sentenca = Traduz(vocabularios_, regra);
    // Editing (Tag 1) overwrites linhaAtual_. A new rule fills the grid's last row, and one more
    // row is then added after it.
    const int linha = Tag == 1 ? linhaAtual_ : lista_.RowCount() - 1;
    lista_.SetCells(0, linha, regra);
    lista_.SetCells(1, linha, sentenca);
    if (Tag != 1) {
        lista_.SetRowCount(lista_.RowCount() + 1);
    }
    // The model is synchronized after the grid changes and before accept closes the dialog.
    modelo_.Sincroniza();
    accept();
}

} // namespace tabulon
