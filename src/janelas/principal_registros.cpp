// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's record tabs: opening and loading a data file, the reading settings, the
// presentation of the tabs (hints, marked rows) and the search.
#include "base/codificacao.h"
#include "janelas/atualizacao.h"
#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/selecao_grade.h"
#include "janelas/tarefa_longa.h"
#include "registros/apresentacao.h"
#include "registros/busca.h"
#include "registros/carga.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

namespace tabulon {

// What a running load needs of the window: progress on screen, pending events, the question.
class ObservadorJanela : public ObservadorCarga {
public:
    // Lives on the stack of CarregaUmaVez for a single load, holding a reference to the window.
    explicit ObservadorJanela(TformPrincipal& janela) : janela_(janela) {}

    // The load runs on the GUI thread, so each pulse shows its status, fills the tabs with the
    // rows read so far and repaints the status bar at once. It then processes pending events,
    // which lets a click on buttonAtualiza or an edit of editRegistro reach the window and set
    // PARAR mid-load.
    void Pulso(const std::string& status) override {
        janela_.DefineTextoStatus(Q(status));
        janela_.SincronizaAbas();
        janela_.StatusBar1->repaint();
        QCoreApplication::processEvents();
    }
    bool ConfirmaInterrupcao() override {
        return interacao().Confirma(QStringLiteral("Interromper a leitura do arquivo?"));
    }
    // Lets the load see encerrando_ and stop when the window is closing.
    bool Encerrando() override { return janela_.encerrando_; }

private:
    TformPrincipal& janela_;
};

namespace {

QString Dica(const StringGrid& grade, const TabelasLayout& tabelas, const AbaRegistro& aba,
             int coluna) {
    std::string dica = DicaDaCelula(grade, tabelas, aba.legenda, coluna, aba.registroSped);
    // The hint's lines are joined by CR LF; a tooltip breaks lines at LF.
    std::erase(dica, '\r');
    return Q(dica);
}

} // namespace

// Run it once: every pass installs another delegate per grid and connects every handler again.
void TformPrincipal::LigaEventosRegistros() {
    connect(MenuItem2, &QAction::triggered, this, Protegido([this] { MenuItem2Click(); }));
    connect(buttonAtualiza, &QPushButton::clicked, this,
            Protegido([this] { buttonAtualizaClick(); }));
    // User choices only: setting an item in code runs no handler.
    connect(comboLayout, &QComboBox::activated, this, Protegido([this] { comboLayoutChange(); }));
    connect(comboColuna, &QComboBox::activated, this, Protegido([this] { comboColunaChange(); }));
    connect(checkIgnora1, &QCheckBox::toggled, this, Protegido([this] { checkIgnora1Change(); }));
    connect(checkExibe, &QCheckBox::toggled, this, Protegido([this] { checkExibeClick(); }));
    connect(editRegistro, &QLineEdit::textChanged, this,
            Protegido([this] { editRegistroChange(); }));
    // currentChanged also fires while SincronizaAbas inserts and removes tabs. The flag screens
    // those out, so PageControl1Change runs only for changes made outside a sync.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (!sincronizandoAbas_) {
            ExecutaProtegido([this] { PageControl1Change(); });
        }
    });
    connect(buttonBuscar, &QPushButton::clicked, this, Protegido([this] { buttonBuscarClick(); }));
    connect(buttonProximo, &QPushButton::clicked, this,
            Protegido([this] { buttonProximoClick(); }));

    for (int i = 0; i < NUM_ABAS; ++i) {
        QTableView* visao = StringGrids[static_cast<std::size_t>(i)];
        GradeModelo& modelo = Modelo(i);
        visao->setItemDelegate(new DelegadoGradeRegistro(modelo, *visao));
        // i is captured by value, so each model's hints come from its own tab and grid.
        modelo.DefineDica(
            [this, i](int coluna) { return Dica(Grade(i), estado.tabelas, abas_.Aba(i), coluna); });
        // The marked current row changes colour with the current row.
        connect(visao->selectionModel(), &QItemSelectionModel::currentRowChanged, visao,
                [visao] { visao->viewport()->update(); });
    }
}

// Hidden tabs are removed from PageControl1, not merely hidden, so membership is the test.
bool TformPrincipal::AbaVisivel(int aba) const {
    return PageControl1->indexOf(TabSheets[static_cast<std::size_t>(aba)]) >= 0;
}

// A hidden tab has no caption here: an empty string.
QString TformPrincipal::LegendaAba(int aba) const {
    const int posicao = PageControl1->indexOf(TabSheets[static_cast<std::size_t>(aba)]);
    return posicao >= 0 ? PageControl1->tabText(posicao) : QString();
}

void TformPrincipal::AtivaAba(int aba) {
    PageControl1->setCurrentWidget(TabSheets[static_cast<std::size_t>(aba)]);
}

void TformPrincipal::DefineAbaVisivel(int aba, bool visivel) {
    QWidget* pagina = TabSheets[static_cast<std::size_t>(aba)];
    const int posicao = PageControl1->indexOf(pagina);
    // The insert position is the number of visible tabs with a lower index, which keeps the fixed
    // order. With tabs 0 and 2 shown, showing tab 1 inserts it at position 1.
    if (visivel && posicao < 0) {
        int antes = 0;
        for (int i = 0; i < aba; ++i) {
            if (AbaVisivel(i)) {
                ++antes;
            }
        }
        PageControl1->insertTab(antes, pagina, Q(ParaExibicao(abas_.Aba(aba).legenda)));
    } else if (!visivel && posicao >= 0) {
        PageControl1->removeTab(posicao);
    }
}

// Falls back to tab 0 when the current page is none of the tabs, such as when none is shown.
int TformPrincipal::AbaAtiva() const {
    for (int i = 0; i < NUM_ABAS; ++i) {
        if (PageControl1->currentWidget() == TabSheets[static_cast<std::size_t>(i)]) {
            return i;
        }
    }
    return 0;
}

// Returns a grid row, not a view row. With no current cell it returns the grid row under the first
// view row, or 1 when the view is empty.
int TformPrincipal::LinhaAtual(int aba) const {
    const QModelIndex atual = StringGrids[static_cast<std::size_t>(aba)]->currentIndex();
    if (!atual.isValid()) {
        return modelos_[static_cast<std::size_t>(aba)]->rowCount() > 0
                   ? modelos_[static_cast<std::size_t>(aba)]->LinhaDaGrade(0)
                   : 1;
    }
    return modelos_[static_cast<std::size_t>(aba)]->LinhaDaGrade(atual.row());
}

void TformPrincipal::DefineLinhaAtual(int aba, int row) {
    QTableView* visao = StringGrids[static_cast<std::size_t>(aba)];
    QAbstractItemModel* modelo = visao->model();
    if (modelo->rowCount() == 0 || modelo->columnCount() == 0) {
        return;
    }
    // The current row stays within the data rows (and those shown, when sorted or filtered).
    const int naVisao = modelos_[static_cast<std::size_t>(aba)]->LinhaDoModelo(row);
    // A grid row missing from the view is taken as a view position clamped to 1..rowCount, minus
    // one. With 10 view rows, row 0 lands on view row 0 and row 50 on view row 9.
    const int linha = naVisao >= 0 ? naVisao : std::clamp(row, 1, modelo->rowCount()) - 1;
    // Keeps the current column, so moving to a match does not jump back to the first column.
    const int coluna = visao->currentIndex().isValid() ? visao->currentIndex().column() : 0;
    const QModelIndex indice = modelo->index(linha, coluna);
    visao->setCurrentIndex(indice);
    visao->scrollTo(indice);
}

// ---------------------------------------------------------------------------------------------
// Loading

void TformPrincipal::MenuItem2Click() {
    // Checked before the dialog, so the user is not asked for a file that could not be read.
    if (EmBranco(U(editDelimitador->text()))) {
        interacao().Informa(QStringLiteral("Informe delimitador, ou selecione um layout!"));
        return;
    }
    // A cancelled dialog returns an empty name, which AbreArquivoDados ignores.
    AbreArquivoDados(interacao().AbreArquivo(this, QString(), QString()));
}

void TformPrincipal::AbreArquivoDados(const QString& nome) {
    if (EmBranco(U(nome))) {
        return;
    }
    if (estado.EM_EXECUCAO) {
        return; // a load is running: the file waits for a new command
    }
    if (EmBranco(U(editDelimitador->text()))) {
        interacao().Informa(QStringLiteral("Informe delimitador, ou selecione um layout!"));
        return;
    }
    // Only from here on does buttonAtualiza have a file to reload.
    buttonAtualiza->setEnabled(true);
    setWindowTitle(Q(PRG_VERSAO) + QStringLiteral(" [") + nome + QStringLiteral("]"));
    // Set before the load, which reads the file name from arquivoDados_.
    arquivoDados_ = nome;
    buttonAtualizaClick();
}

void TformPrincipal::buttonAtualizaClick() {
    // A press during a load, reached through Pulso's processEvents, only sets PARAR and REINICIAR
    // for the running load and returns at once.
    if (estado.EM_EXECUCAO) {
        estado.PARAR = true;
        estado.REINICIAR = true;
        return;
    }
    // Loads again until a pass ends other than by a restart. Each pass rereads the settings, so
    // changes made during an interrupted load take effect.
    while (!CarregaUmaVez()) {
    }
}

bool TformPrincipal::CarregaUmaVez() {
    // The layout chosen, if it is not the one in the tables.
    if (comboLayout->currentIndex() != estado.catalogo.LAYOUT_ATUAL) {
        ExecutaCarregadorLayout(estado, comboLayout, nullptr, 1, this);
    }

    // Every way out of this method pairs AntesDaCarga with AposCarga, including the
    // missing-delimiter return and the exception path.
    acoesGrade_->AntesDaCarga();
    ReiniciaVisao(abas_, estado);
    SincronizaAbas();
    DefineTextoStatus(QString());

    const std::string delimitador = Apara(U(editDelimitador->text()));
    if (delimitador.empty()) {
        interacao().Informa(QStringLiteral("Informe delimitador!"));
        DefineTextoStatus(QStringLiteral("Nenhuma linha lida: informe o delimitador."));
        acoesGrade_->AposCarga({}, {});
        return true;
    }

    ConfiguracaoCarga config;
    config.arquivo = U(arquivoDados_);
    // Only the first character of the trimmed text is used, so "||" acts as "|".
    config.delimitador = delimitador[0];
    // currentIndex is -1 on an empty combo; max clamps it to 0.
    config.colunaRegistros = std::max(0, comboColuna->currentIndex());
    config.inicioCampos = estado.INICIO_CAMPOS;
    config.filtro = Apara(U(editRegistro->text()));
    config.comLayout = comboLayout->currentIndex() > 0;
    // With "Nenhum" chosen, -1 wraps to the largest size_t. comLayout is then false and
    // short-circuits, and the bound test would fail anyway.
    const auto chave = static_cast<std::size_t>(comboLayout->currentIndex() - 1);
    config.leiauteSpedFiscal = config.comLayout &&
                               chave < estado.catalogo.LAYOUTS_DISPONIVEIS.size() &&
                               ChaveSpedFiscal(estado.catalogo.LAYOUTS_DISPONIVEIS[chave]);

    ObservadorJanela observador(*this);
    ResultadoCarga resultado;
    try {
        resultado = CarregaRegistros(abas_, estado, config, observador);
    } catch (const std::exception& erro) {
        SincronizaAbas();
        DefineTextoStatus(Q(erro.what()));
        acoesGrade_->AposCarga(config, {});
        throw;
    }
    SincronizaAbas();
    if (resultado.status) {
        DefineTextoStatus(Q(*resultado.status));
    }
    ListBox1->clear();
    for (const std::string& codigo : abas_.ListBox1) {
        ListBox1->addItem(Q(codigo));
    }
    ReconstroiColunasBusca();
    acoesGrade_->AposCarga(config, resultado);
    if (!resultado.mensagem.empty()) {
        interacao().Informa(Q(resultado.mensagem));
    }
    // False only when the load ended with a restart request, which sends buttonAtualizaClick round
    // again.
    return resultado.fim != FimCarga::Reiniciar;
}

void TformPrincipal::SincronizaAbas() {
    // Every tab insertion and removal below happens while this flag is set.
    sincronizandoAbas_ = true;
    for (int i = 0; i < NUM_ABAS; ++i) {
        const AbaRegistro& aba = abas_.Aba(i);
        DefineAbaVisivel(i, aba.visivel);
        const int posicao = PageControl1->indexOf(TabSheets[static_cast<std::size_t>(i)]);
        const QString legenda = Q(ParaExibicao(aba.legenda));
        if (posicao >= 0 && PageControl1->tabText(posicao) != legenda) {
            PageControl1->setTabText(posicao, legenda);
        }
        Modelo(i).Sincroniza();
        // Widths are refitted only for tabs with a layout or SPED record, and only when the header
        // generation changed. Pulso calls this often, so columns the user resized survive the rest
        // of the same load.
        if ((aba.registroLayout > 0 || aba.registroSped) &&
            geracaoLarguras_[static_cast<std::size_t>(i)] != aba.geracaoCabecalho) {
            geracaoLarguras_[static_cast<std::size_t>(i)] = aba.geracaoCabecalho;
            AjustaLargurasLayout(i);
        }
    }
    sincronizandoAbas_ = false;
}

void TformPrincipal::AjustaLargurasLayout(int aba) {
    // Fields in SPED_CMP_C start at 1 while view columns start at 0, hence c - 1 below.
    const int r = abas_.Aba(aba).registroLayout;
    const QFontMetrics medida(comboLayout->font());
    QTableView* visao = StringGrids[static_cast<std::size_t>(aba)];
    if (const RegistroSped* registro = abas_.Aba(aba).registroSped) {
        const CamposSped campos = registro->Campos();
        for (std::size_t i = 0; i < campos.size() && i < MAX_CAMPOS; ++i) {
            // Width is the field name's width in the combo's font plus 40 pixels: a name 60 pixels
            // wide gives a 100-pixel column.
            visao->setColumnWidth(static_cast<int>(i),
                                  medida.horizontalAdvance(Q(std::string(campos[i].nome))) + 40);
        }
        return;
    }
    for (int c = 1; c <= MAX_CAMPOS; ++c) {
        const std::string& nome = estado.tabelas.SPED_CMP_C[r][c];
        // A column with no field name keeps its width.
        if (!nome.empty()) {
            visao->setColumnWidth(c - 1, medida.horizontalAdvance(Q(nome)) + 40);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reading settings

void TformPrincipal::comboLayoutChange() {
    const int k = comboLayout->currentIndex();
    // "Nenhum", or no item at all, clears every reading setting.
    if (k <= 0) {
        editDelimitador->setText(QString());
        comboColuna->setCurrentIndex(0);
        checkIgnora1->setChecked(false);
        checkExibe->setChecked(false);
        return;
    }
    // The settings are found by the layout's key, wherever its line stands in the list.
    const ListaTextos& chaves = estado.catalogo.LAYOUTS_DISPONIVEIS;
    const auto indice = static_cast<std::size_t>(k - 1);
    const std::string* linha =
        indice < chaves.size()
            ? LinhaDoLayout(estado.catalogo.LAYOUTS_DISPONIVEIS_C, chaves[indice])
            : nullptr;
    // Fields split on ";": [1] the delimiter, [2] the comboColuna index, [3] the ignore flag, [4]
    // the show flag. A line "X;|;1;1;0" gives "|", column 1, ignore checked, show unchecked.
    const ListaTextos campos = linha ? Explode(*linha, ";") : ListaTextos{};
    long long coluna = 0;
    long long ignora = 0;
    long long exibe = 0;
    // A missing or non-numeric field, or a column outside comboColuna's items, keeps the current
    // settings and tells the user.
    if (campos.size() < 5 || !LeInteiro(Aparado(campos[2]), coluna) ||
        !LeInteiro(Aparado(campos[3]), ignora) || !LeInteiro(Aparado(campos[4]), exibe) ||
        coluna < 0 || coluna >= comboColuna->count()) {
        interacao().Informa(
            QStringLiteral("O layout \"%1\" não tem configurações de leitura válidas em "
                           "\"layouts_disponiveis.txt\". Informe o delimitador e a coluna dos "
                           "registros.")
                .arg(comboLayout->currentText()));
        return;
    }
    editDelimitador->setText(Q(campos[1]));
    comboColuna->setCurrentIndex(static_cast<int>(coluna));
    // Only the value 1 checks a box; any other number leaves it unchecked.
    checkIgnora1->setChecked(ignora == 1);
    checkExibe->setChecked(exibe == 1);
}

void TformPrincipal::comboColunaChange() {
    // Index 0 means no record column. The filter, the layout choice and the show check box depend
    // on one, so they are disabled together.
    const bool comColuna = comboColuna->currentIndex() > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{labelRegistro, editRegistro, labelLayout,
                                                      comboLayout, checkExibe}) {
        w->setEnabled(comColuna);
    }
}

void TformPrincipal::checkIgnora1Change() {
    // Takes effect at the next load, which copies INICIO_CAMPOS into its configuration.
    estado.INICIO_CAMPOS = checkIgnora1->isChecked() ? 1 : 0;
}

void TformPrincipal::editRegistroChange() {
    // Editing the filter mid-load sets PARAR without REINICIAR: the load stops and is not
    // restarted with the new filter.
    if (estado.EM_EXECUCAO) {
        estado.PARAR = true;
        estado.REINICIAR = false;
    }
}

// ---------------------------------------------------------------------------------------------
// Presentation

void TformPrincipal::checkExibeClick() {
    const int aba = AbaAtiva();
    // Each tab keeps its own choice, which PageControl1Change restores when the tab becomes
    // current.
    estado.TABS_ESCONDE[static_cast<std::size_t>(aba)] = !checkExibe->isChecked();
    const StringGrid& grade = Grade(aba);
    QTableView* visao = StringGrids[static_cast<std::size_t>(aba)];
    const bool exibe = checkExibe->isChecked();
    // Grid rows start at 1 here. Marked rows not in the view (m < 0, such as filtered out) are
    // skipped.
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (grade.Marcada(row)) {
            const int m = Modelo(aba).LinhaDoModelo(row);
            if (m < 0) {
                continue;
            }
            visao->setRowHidden(m, !exibe);
            if (exibe) {
                // Rows shown again get a fixed 22-pixel height.
                visao->setRowHeight(m, 22);
            }
        }
    }
    acoesGrade_->AtualizaStatusLinhas();
}

void TformPrincipal::PageControl1Change() {
    // Changing the check box runs checkExibeClick for the new tab.
    checkExibe->setChecked(!estado.TABS_ESCONDE[static_cast<std::size_t>(AbaAtiva())]);
    ReconstroiColunasBusca();
    acoesGrade_->AbaMudou();
}

// ---------------------------------------------------------------------------------------------
// Search

void TformPrincipal::ReconstroiColunasBusca() {
    // The columns depend on the active grid, so the list is rebuilt after each load and tab
    // change; "Todas as colunas" always comes last.
    comboBusca->clear();
    QStringList itens;
    for (const std::string& item : ColunasDeBusca(Grade(AbaAtiva()))) {
        itens << Q(item);
    }
    comboBusca->addItems(itens);
    comboBusca->addItem(QStringLiteral("Todas as colunas"), kTodasAsColunas);
    comboBusca->setCurrentIndex(0);
}

void TformPrincipal::buttonBuscarClick() {
    // -1 only when the combo has no items.
    if (comboBusca->currentIndex() < 0) {
        interacao().Informa(QStringLiteral("Escolha em \"Busca em:\" a coluna onde buscar."));
        return;
    }
    const int aba = AbaAtiva();
    StringGrid& grade = Grade(aba);
    // The search starts from the top.
    DefineLinhaAtual(aba, 0);
    int primeira = -1;
    try {
        TarefaLonga tarefa(*this, QStringLiteral("Buscando"),
                           QStringLiteral("Interromper a busca?"));
        primeira = Busca(grade, acoesGrade_->ColunaDeBusca(), U(editBusca->text()),
                         tarefa.PulsoQueInterrompe(), acoesGrade_->SemAcentos());
    } catch (const TarefaLonga::Interrupcao&) {
        // On interruption, the rows marked so far are shown and the current row stays at the top.
        Modelo(aba).Sincroniza();
        DefineTextoStatus(QStringLiteral("Busca interrompida."));
        StringGrids[static_cast<std::size_t>(aba)]->viewport()->update();
        return;
    }
    Modelo(aba).Sincroniza();
    DefineTextoStatus(TextoOcorrencias(ContaMarcadas(grade)));
    // With the rows sorted, the first match is the first one on screen.
    int vista = -1;
    // Skipped when nothing matched. Otherwise walks the rows in screen order and stops at the
    // first marked one.
    for (int i = 0; primeira > 0 && i < Modelo(aba).rowCount(); ++i) {
        if (grade.Marcada(Modelo(aba).LinhaDaGrade(i))) {
            vista = Modelo(aba).LinhaDaGrade(i);
            break;
        }
    }
    // Goes to the first match on screen, else the grid's first match, else the first row on
    // screen.
    DefineLinhaAtual(aba,
                     vista > 0 ? vista : (primeira > 0 ? primeira : Modelo(aba).LinhaDaGrade(0)));
    // Makes Enter step to the next match.
    DefineBotaoPadrao(buttonProximo);
    StringGrids[static_cast<std::size_t>(aba)]->viewport()->update();
}

void TformPrincipal::buttonProximoClick() {
    const int aba = AbaAtiva();
    const StringGrid& grade = Grade(aba);
    // With two grid rows or fewer, there is nothing to step through.
    if (grade.RowCount() <= 2) {
        return;
    }
    if (comboBusca->currentIndex() < 0) {
        // With no column chosen, the full search runs instead and tells the user.
        buttonBuscarClick();
        return;
    }
    int proxima = -1;
    const GradeModelo& modelo = Modelo(aba);
    if (acoesGrade_->Visao(aba).Ativa()) {
        // Sorted or filtered: the next match in the order on screen.
        const std::string procurado = TextoDeBusca(U(editBusca->text()), acoesGrade_->SemAcentos());
        const int coluna = acoesGrade_->ColunaDeBusca();
        // Starts after the current row's place on screen. An empty search text skips the loop,
        // leaving -1.
        for (int i = modelo.LinhaDoModelo(LinhaAtual(aba)) + 1;
             !procurado.empty() && i < modelo.rowCount(); ++i) {
            if (LinhaCorresponde(grade, coluna, modelo.LinhaDaGrade(i), procurado,
                                 acoesGrade_->SemAcentos())) {
                proxima = modelo.LinhaDaGrade(i);
                break;
            }
        }
    } else {
        TarefaLonga tarefa(*this, QStringLiteral("Buscando"),
                           QStringLiteral("Interromper a busca?"));
        proxima = ProximaOcorrencia(grade, acoesGrade_->ColunaDeBusca(), U(editBusca->text()),
                                    LinhaAtual(aba), tarefa.PulsoQueInterrompe(),
                                    acoesGrade_->SemAcentos());
    }
    if (proxima > 0) {
        DefineLinhaAtual(aba, proxima);
    } else {
        // No further match: the search starts over from the top, so "next" wraps around.
        buttonBuscarClick();
    }
    StringGrids[static_cast<std::size_t>(aba)]->viewport()->update();
}

} // namespace tabulon
