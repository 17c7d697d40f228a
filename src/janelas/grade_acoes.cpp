// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/grade_acoes.h"

#include "janelas/filhos.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/rotulo_elidido.h"
#include "janelas/selecao_grade.h"
#include "janelas/tarefa_longa.h"
#include "layouts/leiautes_sped.h"
#include "registros/busca.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace tabulon {

namespace {

// Only the first 40 view rows are measured, so sizing costs the same on large tabs.
constexpr int kLinhasParaLargura = 40; // rows measured to fit a column
// Upper and lower bounds for a fitted column width, in pixels.
constexpr int kLarguraMaxima = 320;    // pixels
constexpr int kLarguraMinima = 36;

// Hierarchy of the records of a SPED file's type, for the parent links.
ConsultaHierarquia ConsultaSped(TipoSped tipo) {
    // The returned closure fills nivel and pai from the record's entry and returns false for a
    // code the type does not know, leaving both outputs untouched.
    return [tipo](std::string_view codigo, int& nivel, std::string_view& pai) {
        const HierarquiaSped* h = HierarquiaDoRegistro(tipo, codigo);
        if (h == nullptr) {
            return false;
        }
        nivel = h->nivel;
        pai = h->pai;
        return true;
    };
}

} // namespace

// Parented to the window. The controls are created before the grids are linked, because the
// handlers LigaGrade connects use painelFilhos.
AcoesGrade::AcoesGrade(TformPrincipal& janela) : QObject(&janela), w_(janela) {
    setObjectName(QStringLiteral("acoesGrade"));
    CriaControles();
    for (int i = 0; i < static_cast<int>(w_.StringGrids.size()); ++i) {
        LigaGrade(i);
    }
}

void AcoesGrade::CriaControles() {
    // Search row: after "Próximo".
    int x = w_.buttonProximo->geometry().right() + 13;
    const int y = w_.buttonProximo->y();
    checkSemAcentos = new QCheckBox(QStringLiteral("Ignora acentos"), w_.Panel1);
    checkSemAcentos->setObjectName(QStringLiteral("checkSemAcentos"));
    checkSemAcentos->setToolTip(QStringLiteral("Busca e filtro sem distinguir letras acentuadas:\n"
                                               "\"acucar\" encontra \"AÇÚCAR\"."));
    checkSemAcentos->adjustSize();
    checkSemAcentos->move(x, y + 1);
    x += checkSemAcentos->width() + 12;
    // Each button is at least 75 pixels wide and the next starts 6 pixels after it.
    auto botao = [this, &x, y](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), w_.Panel1);
        b->setObjectName(QString::fromUtf8(nome));
        b->setAutoDefault(false);
        b->setGeometry(x, y, std::max(75, b->sizeHint().width()), b->sizeHint().height());
        x += b->width() + 6;
        return b;
    };
    buttonFiltrar = botao("buttonFiltrar", "Filtrar");
    buttonFiltrar->setToolTip(
        QStringLiteral("Mostra só as linhas da aba que contêm o texto buscado."));
    buttonLimparFiltro = botao("buttonLimparFiltro", "Limpar filtro");
    // Disabled until a filter applies; TrocaVisao and AbaMudou set it from Filtrada.
    buttonLimparFiltro->setEnabled(false);
    connect(buttonFiltrar, &QPushButton::clicked, this, Protegido([this] { Filtrar(); }));
    connect(buttonLimparFiltro, &QPushButton::clicked, this, Protegido([this] { LimparFiltro(); }));

    // The list of every record tab, at the right of the tab bar.
    buttonAbas = new QToolButton(w_.PageControl1);
    buttonAbas->setObjectName(QStringLiteral("buttonAbas"));
    buttonAbas->setText(QStringLiteral("Abas ▾"));
    buttonAbas->setToolTip(QStringLiteral("Todas as abas de registro, com suas quantidades"));
    buttonAbas->setPopupMode(QToolButton::InstantPopup);
    auto* menuAbas = new QMenu(buttonAbas);
    menuAbas->setObjectName(QStringLiteral("menuAbas"));
    buttonAbas->setMenu(menuAbas);
    // The menu is rebuilt every time it opens, so the tab list and the check mark are current.
    connect(menuAbas, &QMenu::aboutToShow, this, [this] { PreencheMenuAbas(); });
    w_.PageControl1->setCornerWidget(buttonAbas, Qt::TopRightCorner);

    // Status bar: rows the filter or the marks hide.
    labelLinhas = new RotuloElidido(w_.StatusBar1);
    labelLinhas->setObjectName(QStringLiteral("labelLinhas"));
    w_.StatusBar1->addPermanentWidget(labelLinhas);

    // The children pane under the record tabs.
    auto* layout = qobject_cast<QVBoxLayout*>(w_.Panel3->layout());
    auto* divisor = new QSplitter(Qt::Vertical, w_.Panel3);
    divisor->setObjectName(QStringLiteral("divisorFilhos"));
    // Neither the tabs nor the pane can be dragged down to nothing.
    divisor->setChildrenCollapsible(false);
    layout->removeWidget(w_.PageControl1);
    divisor->addWidget(w_.PageControl1);
    painelFilhos = new PainelFilhos(w_, *this, divisor);
    divisor->addWidget(painelFilhos);
    divisor->setStretchFactor(0, 1);
    divisor->setStretchFactor(1, 0);
    layout->addWidget(divisor);

    // Keyboard.
    w_.MenuItem2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Shortcuts work anywhere in the window, and each action runs through Protegido.
    auto atalho = [this](const QKeySequence& tecla, const char* nome, auto acao) {
        auto* a = new QShortcut(tecla, &w_);
        a->setObjectName(QString::fromUtf8(nome));
        a->setContext(Qt::WindowShortcut);
        connect(a, &QShortcut::activated, this, Protegido(acao));
        return a;
    };
    // F5 does nothing while the refresh button is disabled.
    atalho(QKeySequence(Qt::Key_F5), "atalhoAtualizar", [this] {
        if (w_.buttonAtualiza->isEnabled()) {
            w_.buttonAtualiza->click();
        }
    });
    // Wraps around: with 5 tabs, going back from tab 0 gives (0 - 1 + 5) % 5 = 4, and adding n
    // keeps the left side non-negative.
    const auto trocaAba = [this](int passo) {
        const int n = w_.PageControl1->count();
        if (n > 1) {
            w_.PageControl1->setCurrentIndex((w_.PageControl1->currentIndex() + passo + n) % n);
        }
    };
    atalho(QKeySequence(Qt::CTRL | Qt::Key_Tab), "atalhoProximaAba", [trocaAba] { trocaAba(1); });
    // Qt reports Shift+Tab as Backtab, so the sequence is written with Key_Backtab.
    atalho(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), "atalhoAbaAnterior",
           [trocaAba] { trocaAba(-1); });
    atalho(QKeySequence(Qt::CTRL | Qt::Key_G), "atalhoIrParaLinha", [this] { IrParaLinha(); });

    // Drop a file on the window to open it; no wheel turns on the settings drop-downs.
    w_.setAcceptDrops(true);
    // The window filter handles file drops; the combo filters block the mouse wheel.
    w_.installEventFilter(this);
    for (QComboBox* combo : {w_.comboLayout, w_.comboColuna, w_.comboBusca}) {
        // StrongFocus gives the combos focus on Tab or click but not on the wheel.
        combo->setFocusPolicy(Qt::StrongFocus);
        combo->installEventFilter(this);
    }
}

// Grows visoes_ and ajustada_ to cover this tab and gives the tab's model its VisaoLinhas, which
// holds that tab's sort and filter state.
void AcoesGrade::LigaGrade(int aba) {
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(aba)];
    GradeModelo& modelo = w_.Modelo(aba);
    visoes_.resize(std::max(visoes_.size(), static_cast<std::size_t>(aba) + 1));
    ajustada_.resize(visoes_.size(), false);
    modelo.DefineVisao(&visoes_[static_cast<std::size_t>(aba)]);

    QHeaderView* cabecalho = visao->horizontalHeader();
    cabecalho->setSectionsClickable(true);
    // A click on a header sorts; it does not select the column nor move the current row.
    disconnect(cabecalho, &QHeaderView::sectionPressed, visao, nullptr);
    disconnect(cabecalho, &QHeaderView::sectionEntered, visao, nullptr);
    cabecalho->setSortIndicatorShown(false);
    cabecalho->setToolTip(QString());
    // The view column goes to CliqueCabecalho, which adds 1 to get the grid column.
    connect(cabecalho, &QHeaderView::sectionClicked, this,
            [this, aba](int coluna) { ExecutaProtegido([&] { CliqueCabecalho(aba, coluna); }); });

    // Each action belongs to its view. A non-empty key works only while that view has focus, and
    // an empty sequence gives no shortcut.
    auto acao = [this, visao](const char* nome, const char* texto, const QKeySequence& tecla,
                              auto executa) {
        auto* a = new QAction(QString::fromUtf8(texto), visao);
        a->setObjectName(QString::fromUtf8(nome));
        if (!tecla.isEmpty()) {
            a->setShortcut(tecla);
            a->setShortcutContext(Qt::WidgetShortcut);
        }
        connect(a, &QAction::triggered, this, Protegido(executa));
        visao->addAction(a);
        return a;
    };
    QAction* copiar = acao("acaoCopiar", "Copiar", QKeySequence::Copy, [this] { Copiar(false); });
    QAction* comCabecalho =
        acao("acaoCopiarComCabecalho", "Copiar com cabeçalho",
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { Copiar(true); });
    QAction* irPara =
        acao("acaoIrParaLinha", "Ir para a linha…", QKeySequence(), [this] { IrParaLinha(); });
    QAction* pai =
        acao("acaoRegistroPai", "Registro pai", QKeySequence(), [this] { RegistroPai(); });
    visao->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built on each request. Filter entries appear only when the click lands on a
    // cell, and "Registro pai" is enabled only when links were built.
    connect(visao, &QWidget::customContextMenuRequested, this,
            [this, aba, visao, copiar, comCabecalho, irPara, pai](const QPoint& ponto) {
                QMenu menu(visao);
                menu.addAction(copiar);
                menu.addAction(comCabecalho);
                menu.addSeparator();
                const QModelIndex celula = visao->indexAt(ponto);
                if (celula.isValid()) {
                    for (const bool igual : {true, false}) {
                        QAction* filtro =
                            menu.addAction(igual ? QStringLiteral("Filtrar por este valor")
                                                 : QStringLiteral("Ocultar este valor"));
                        filtro->setObjectName(igual ? QStringLiteral("acaoFiltrarValor")
                                                    : QStringLiteral("acaoOcultarValor"));
                        // The cell index is captured by value; igual true keeps the rows with this
                        // value and false hides them.
                        connect(filtro, &QAction::triggered, this, [this, aba, celula, igual] {
                            ExecutaProtegido([&] {
                                FiltraPeloValor(w_, aba, celula.row(), celula.column(), igual);
                            });
                        });
                    }
                    menu.addSeparator();
                }
                menu.addAction(irPara);
                pai->setEnabled(!vinculos_.Vazio());
                menu.addAction(pai);
                menu.exec(visao->viewport()->mapToGlobal(ponto));
            });
    // The children pane follows the current row of the active tab only; AbaMudou refreshes it when
    // the tab changes.
    connect(visao->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, aba] {
        if (w_.AbaAtiva() == aba) {
            painelFilhos->Mostra(aba, w_.LinhaAtual(aba));
        }
    });
}

bool AcoesGrade::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::Wheel && qobject_cast<QComboBox*>(objeto) != nullptr) {
        // A drop-down changes only on a deliberate choice; the turn scrolls nothing else.
        evento->ignore();
        return true;
    }
    if (objeto == &w_ && evento->type() == QEvent::DragEnter) {
        auto* arrasto = static_cast<QDragEnterEvent*>(evento);
        const QList<QUrl> enderecos = arrasto->mimeData()->urls();
        // Accepts exactly one local file; anything else goes on to the window's own handling.
        if (enderecos.size() == 1 && enderecos.front().isLocalFile()) {
            arrasto->acceptProposedAction();
            return true;
        }
        return false;
    }
    if (objeto == &w_ && evento->type() == QEvent::Drop) {
        auto* soltura = static_cast<QDropEvent*>(evento);
        const QList<QUrl> enderecos = soltura->mimeData()->urls();
        if (enderecos.size() == 1 && enderecos.front().isLocalFile()) {
            soltura->acceptProposedAction();
            const QString arquivo = enderecos.front().toLocalFile();
            // Opened after the drop has ended, so that the source is not kept waiting.
            QMetaObject::invokeMethod(
                &w_, [this, arquivo] { ExecutaProtegido([&] { w_.AbreArquivoDados(arquivo); }); },
                Qt::QueuedConnection);
            return true;
        }
        return false;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Load

void AcoesGrade::AntesDaCarga() {
    // Forgets the links and the column fitting, and puts every sorted or filtered view back to
    // file order, before a new file fills the grids.
    vinculos_.Limpa();
    for (int i = 0; i < static_cast<int>(visoes_.size()); ++i) {
        VisaoLinhas& v = visoes_[static_cast<std::size_t>(i)];
        if (v.Ativa()) {
            v.Reinicia();
            w_.Modelo(i).RecarregaVisao();
        }
        AtualizaIndicador(i);
        ajustada_[static_cast<std::size_t>(i)] = false;
    }
    buttonLimparFiltro->setEnabled(false);
    painelFilhos->Limpa();
    labelLinhas->clear();
}

void AcoesGrade::AposCarga(const ConfiguracaoCarga& config, const ResultadoCarga& resultado) {
    (void)resultado;
    const bool sped = config.leiauteSpedFiscal; // the SPED Fiscal layout is chosen
    // A file that does not say its SPED type (no 0000 first) is taken for EFD ICMS/IPI.
    const TipoSped tipo = w_.Abas().tipoSped;
    // A type with SPED layouts, or Outro, keeps its own hierarchy; any other type uses the Fiscal
    // one.
    const ConsultaHierarquia hierarquia =
        ConsultaSped(TemLeiautesSped(tipo) || tipo == TipoSped::Outro ? tipo : TipoSped::Fiscal);
    // Links are built only for the SPED layout with a known hierarchy, a record-code column and no
    // load filter. Otherwise vinculos_ stays empty from AntesDaCarga and the pane shows its hint.
    if (sped && hierarquia && config.colunaRegistros > 0 && config.filtro.empty()) {
        vinculos_.Constroi(w_.Abas(), hierarquia);
    }
    AbaMudou();
}

// Columns are fitted once per tab per load, the first time that tab is shown.
void AcoesGrade::AbaMudou() {
    const int aba = w_.AbaAtiva();
    if (!ajustada_[static_cast<std::size_t>(aba)]) {
        AjustaColunas(aba);
    }
    const VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    buttonLimparFiltro->setEnabled(v.Filtrada());
    painelFilhos->Mostra(aba, w_.LinhaAtual(aba));
    AtualizaStatusLinhas();
}

void AcoesGrade::AtualizaStatusLinhas() {
    const int aba = w_.AbaAtiva();
    const StringGrid& grade = w_.Grade(aba);
    const VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    QStringList partes;
    // RowCount minus 2 is counted as data lines, never below 0.
    const int dados = std::max(0, grade.RowCount() - 2);
    if (v.Filtrada()) {
        partes << QStringLiteral("Filtro: %1 de %2 linhas").arg(v.Quantidade(0)).arg(dados);
    }
    if (w_.estado.TABS_ESCONDE[static_cast<std::size_t>(aba)]) {
        int ocultas = 0;
        // Counts marked rows that the current view still contains, so rows the filter already left
        // out are not counted again as hidden.
        for (int row = 1; row < grade.RowCount(); ++row) {
            if (grade.Marcada(row) && w_.Modelo(aba).LinhaDoModelo(row) >= 0) {
                ++ocultas;
            }
        }
        if (ocultas > 0) {
            partes << (ocultas == 1 ? QStringLiteral("1 linha marcada oculta")
                                    : QStringLiteral("%1 linhas marcadas ocultas").arg(ocultas));
        }
    }
    // Parts are joined with a middle dot; the label is empty when neither part applies.
    labelLinhas->setText(partes.join(QStringLiteral(" · ")));
}

// ---------------------------------------------------------------------------------------------
// Columns

void AcoesGrade::AjustaColunas(int aba) {
    // Set first so that later calls to AbaMudou skip this tab.
    ajustada_[static_cast<std::size_t>(aba)] = true;
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(aba)];
    GradeModelo& modelo = w_.Modelo(aba);
    const StringGrid& grade = w_.Grade(aba);
    const AbaRegistro& dados = w_.Abas().Aba(aba);
    // The columns in use: the widest line's, and the layout's named ones.
    int usadas = dados.colunasUsadas;
    const bool comNomes = dados.registroLayout > 0 || dados.registroSped != nullptr;
    // Scans from the last column down to just past usadas and stops at the first header starting
    // with '[': with 30 columns, usadas 5 and such a header in column 18, usadas becomes 18.
    for (int c = grade.ColCount() - 1; c > usadas && comNomes; --c) {
        const std::string cabecalho = grade.Cells(c, 0);
        if (!cabecalho.empty() && cabecalho.front() == '[') {
            usadas = c;
            break;
        }
    }
    // An empty grid shows all its columns.
    if (grade.RowCount() <= 2 && dados.colunasUsadas == 0) {
        usadas = grade.ColCount() - 1; // nothing loaded: the grid as the program starts
    }
    const QFontMetrics medidaCabecalho(visao->horizontalHeader()->font());
    const QFontMetrics medida(visao->font());
    const int linhas = std::min(modelo.rowCount(), kLinhasParaLargura);
    QHeaderView* cabecalho = visao->horizontalHeader();
    // View column c shows grid column c + 1; columns past usadas are hidden.
    for (int c = 0; c < modelo.columnCount(); ++c) {
        const int colunaGrade = c + 1;
        const bool mostra = colunaGrade <= usadas;
        // Only toggles when the state differs, so no extra layout change is requested.
        if (visao->isColumnHidden(c) == mostra) {
            visao->setColumnHidden(c, !mostra);
        }
        if (!mostra) {
            continue;
        }
        // Width is the header text plus 24 or the widest of the first 40 cells (at most 80
        // characters each) plus 12, then clamped: a 500-pixel cell gives 320, an empty column
        // gives 36.
        int largura =
            medidaCabecalho.horizontalAdvance(modelo.headerData(c, Qt::Horizontal).toString()) + 24;
        for (int r = 0; r < linhas; ++r) {
            const QString texto = modelo.TextoCelula(colunaGrade, modelo.LinhaDaGrade(r));
            largura = std::max(largura, medida.horizontalAdvance(texto.left(80)) + 12);
        }
        cabecalho->resizeSection(c, std::clamp(largura, kLarguraMinima, kLarguraMaxima));
    }
}

// ---------------------------------------------------------------------------------------------
// Sort and filter

bool AcoesGrade::ColunaEhData(int aba, int colunaGrade) const {
    // colunaGrade is 1-based into the record's fields. A field counts as a date when its name
    // starts with "DT_" or its description with "Data ".
    if (const RegistroSped* registro = w_.Abas().Aba(aba).registroSped) {
        const CamposSped campos = registro->Campos();
        if (colunaGrade < 1 || static_cast<std::size_t>(colunaGrade) > campos.size()) {
            return false;
        }
        const CampoSped& campo = campos[static_cast<std::size_t>(colunaGrade - 1)];
        return campo.nome.starts_with("DT_") || campo.descricao.starts_with("Data ");
    }
    // Without a SPED record, the same test reads the layout tables by record index and column.
    const int r = w_.Abas().Aba(aba).registroLayout;
    if (r <= 0 || colunaGrade < 1 || colunaGrade > MAX_CAMPOS) {
        return false;
    }
    const std::string& nome = w_.estado.tabelas.SPED_CMP_C[r][colunaGrade];
    const std::string& descricao = w_.estado.tabelas.SPED_CMP_D[r][colunaGrade];
    return nome.starts_with("DT_") || descricao.starts_with("Data ");
}

// Keeps the current grid row and column across the change. The same grid row is made current again
// if it is still in the view, otherwise the first row is; grid row 0 is never restored.
void AcoesGrade::TrocaVisao(int aba, const std::function<void()>& muda) {
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(aba)];
    GradeModelo& modelo = w_.Modelo(aba);
    const QModelIndex atual = visao->currentIndex();
    const int rowAtual = atual.isValid() ? modelo.LinhaDaGrade(atual.row()) : -1;
    const int coluna = atual.isValid() ? atual.column() : 0;
    muda();
    modelo.RecarregaVisao();
    // After the reload, view rows map to new grid rows, so marked rows are hidden again by their
    // grid row.
    ReaplicaOcultas(aba);
    const int nova = rowAtual > 0 ? modelo.LinhaDoModelo(rowAtual) : -1;
    if (nova >= 0) {
        const QModelIndex indice = modelo.index(nova, coluna);
        visao->setCurrentIndex(indice);
        visao->scrollTo(indice, QAbstractItemView::PositionAtCenter);
    } else if (modelo.rowCount() > 0) {
        visao->setCurrentIndex(modelo.index(0, coluna));
        visao->scrollToTop();
    }
    AtualizaIndicador(aba);
    buttonLimparFiltro->setEnabled(visoes_[static_cast<std::size_t>(aba)].Filtrada());
    AtualizaStatusLinhas();
}

void AcoesGrade::ReaplicaOcultas(int aba) {
    if (!w_.estado.TABS_ESCONDE[static_cast<std::size_t>(aba)]) {
        return;
    }
    const StringGrid& grade = w_.Grade(aba);
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(aba)];
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (grade.Marcada(row)) {
            const int m = w_.Modelo(aba).LinhaDoModelo(row);
            if (m >= 0) {
                visao->setRowHidden(m, true);
            }
        }
    }
}

// ColunaOrdem is a grid column, so the header indicator goes on view column ColunaOrdem - 1.
void AcoesGrade::AtualizaIndicador(int aba) {
    QHeaderView* cabecalho = w_.StringGrids[static_cast<std::size_t>(aba)]->horizontalHeader();
    const VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    if (v.Ordenada()) {
        cabecalho->setSortIndicatorShown(true);
        cabecalho->setSortIndicator(v.ColunaOrdem() - 1,
                                    v.Decrescente() ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else {
        cabecalho->setSortIndicatorShown(false);
    }
}

// Ignored while a long task or another run is going, and on a grid with no data lines.
void AcoesGrade::CliqueCabecalho(int aba, int coluna) {
    if (TarefaLonga::Atual() != nullptr || w_.estado.EM_EXECUCAO) {
        return;
    }
    VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    const StringGrid& grade = w_.Grade(aba);
    const int colunaGrade = coluna + 1;
    if (grade.RowCount() <= 2) {
        return;
    }
    // First click: ascending; second: descending; third: file order.
    if (v.Ordenada() && v.ColunaOrdem() == colunaGrade && v.Decrescente()) {
        TrocaVisao(aba, [&] { v.LimpaOrdem(grade); });
        return;
    }
    const bool decrescente = v.Ordenada() && v.ColunaOrdem() == colunaGrade;
    std::vector<std::uint32_t> ordem;
    {
        TarefaLonga tarefa(w_, QStringLiteral("Ordenando %1 linhas").arg(grade.RowCount() - 2),
                           QStringLiteral("Interromper a ordenação?"));
        ordem = OrdenaLinhas(grade, colunaGrade, ColunaEhData(aba, colunaGrade), decrescente,
                             tarefa.PulsoQueInterrompe());
    }
    TrocaVisao(aba, [&] { v.DefineOrdem(std::move(ordem), colunaGrade, decrescente, grade); });
}

// The last combo item carries kTodasAsColunas when present; any other index is used as the grid
// column to search.
int AcoesGrade::ColunaDeBusca() const {
    const int k = w_.comboBusca->currentIndex();
    if (k > 0 && k == w_.comboBusca->count() - 1 &&
        w_.comboBusca->itemData(k).toInt() == kTodasAsColunas) {
        return kTodasAsColunas;
    }
    return k;
}

bool AcoesGrade::SemAcentos() const {
    return checkSemAcentos->isChecked();
}

void AcoesGrade::Filtrar() {
    if (TarefaLonga::Atual() != nullptr || w_.estado.EM_EXECUCAO) {
        return;
    }
    // An index below 0 means no column is chosen in "Busca em:".
    if (w_.comboBusca->currentIndex() < 0) {
        interacao().Informa(QStringLiteral("Escolha em \"Busca em:\" a coluna onde buscar."));
        return;
    }
    const int aba = w_.AbaAtiva();
    const StringGrid& grade = w_.Grade(aba);
    std::vector<std::uint32_t> linhas;
    {
        TarefaLonga tarefa(w_, QStringLiteral("Filtrando"),
                           QStringLiteral("Interromper o filtro?"));
        linhas = FiltraLinhas(grade, ColunaDeBusca(), U(w_.editBusca->text()), SemAcentos(),
                              tarefa.PulsoQueInterrompe());
    }
    AplicaFiltro(aba, linhas);
}

// Runs the change through TrocaVisao, so the current row, the hidden marks and the status line all
// follow the filter.
void AcoesGrade::AplicaFiltro(int aba, const std::vector<std::uint32_t>& linhas) {
    VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    TrocaVisao(aba, [&] { v.DefineFiltro(linhas, w_.Grade(aba)); });
}

void AcoesGrade::LimparFiltro() {
    const int aba = w_.AbaAtiva();
    VisaoLinhas& v = visoes_[static_cast<std::size_t>(aba)];
    // Does nothing when the tab is not filtered.
    if (v.Filtrada()) {
        TrocaVisao(aba, [&] { v.LimpaFiltro(w_.Grade(aba)); });
    }
}

// ---------------------------------------------------------------------------------------------
// Copy, go to a line, parent

void AcoesGrade::Copiar(bool comCabecalho) {
    CopiaSelecao(w_, w_.AbaAtiva(), comCabecalho);
}

void AcoesGrade::IrParaLinha() {
    if (w_.estado.EM_EXECUCAO) {
        return;
    }
    const QString resposta = interacao().PedeTexto(&w_, QStringLiteral("Ir para a linha"),
                                                   QStringLiteral("Linha do arquivo:"));
    if (resposta.trimmed().isEmpty()) {
        return;
    }
    bool ok = false;
    const qulonglong numero = resposta.trimmed().toULongLong(&ok);
    // Rejects text that is not a number, 0 and anything above 32 bits: "abc", "0" and "4294967296"
    // each get the message.
    if (!ok || numero == 0 || numero > 0xFFFFFFFFull) {
        interacao().Informa(
            QStringLiteral("\"%1\" não é um número de linha.").arg(resposta.trimmed()));
        return;
    }
    const LinhaAba linha = LocalizaLinhaArquivo(w_.Abas(), static_cast<std::uint32_t>(numero));
    if (!linha.Valida()) {
        interacao().Informa(
            QStringLiteral("A linha %1 não está em nenhuma aba carregada.").arg(numero));
        return;
    }
    MostraLinha(linha);
}

// Beeps when the current line has no parent.
void AcoesGrade::RegistroPai() {
    const int aba = w_.AbaAtiva();
    const LinhaAba pai = vinculos_.Pai(w_.Abas(), {aba, w_.LinhaAtual(aba)});
    if (!pai.Valida()) {
        interacao().Bip();
        return;
    }
    MostraLinha(pai);
}

// Brings the line's tab to the front and clears a filter that leaves the row out. It stops if the
// row is still not in the view, shows a hidden marked row, and keeps the current column.
void AcoesGrade::MostraLinha(LinhaAba linha) {
    if (!linha.Valida()) {
        return;
    }
    w_.AtivaAba(linha.aba);
    VisaoLinhas& v = visoes_[static_cast<std::size_t>(linha.aba)];
    if (v.Filtrada() && w_.Modelo(linha.aba).LinhaDoModelo(linha.row) < 0) {
        TrocaVisao(linha.aba, [&] { v.LimpaFiltro(w_.Grade(linha.aba)); });
    }
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(linha.aba)];
    const int m = w_.Modelo(linha.aba).LinhaDoModelo(linha.row);
    if (m < 0) {
        return;
    }
    if (visao->isRowHidden(m)) {
        visao->setRowHidden(m, false); // a hidden marked row is shown when asked for
    }
    const int coluna = visao->currentIndex().isValid() ? visao->currentIndex().column() : 0;
    const QModelIndex indice = w_.Modelo(linha.aba).index(m, coluna);
    visao->setCurrentIndex(indice);
    visao->scrollTo(indice, QAbstractItemView::PositionAtCenter);
    visao->setFocus();
}

// Lists only visible tabs. Above 40 of them, they go into submenus by the first character of the
// caption, and both the active tab and its submenu are checked.
void AcoesGrade::PreencheMenuAbas() {
    QMenu* menu = buttonAbas->menu();
    menu->clear();
    // A long list is grouped by the first character of the record code (a SPED file's block),
    // so that every tab is within reach on a laptop screen.
    constexpr int kMaxItensSemGrupos = 40;
    const int ativa = w_.AbaAtiva();
    std::vector<int> mostradas;
    for (int i = 0; i < static_cast<int>(w_.TabSheets.size()); ++i) {
        if (w_.AbaVisivel(i)) {
            mostradas.push_back(i);
        }
    }
    const bool emGrupos = static_cast<int>(mostradas.size()) > kMaxItensSemGrupos;
    QHash<QChar, QMenu*> grupos;
    for (int i : mostradas) {
        const QString legenda = w_.LegendaAba(i);
        QMenu* grupo = menu;
        if (emGrupos) {
            // A tab with an empty caption goes into a group keyed by a space.
            const QChar letra = legenda.isEmpty() ? QChar(' ') : legenda.front();
            // The reference inserts a null entry the first time a character is seen, so the
            // submenu is created only once.
            QMenu*& doBloco = grupos[letra];
            if (doBloco == nullptr) {
                doBloco = menu->addMenu(QStringLiteral("Bloco %1").arg(letra));
            }
            grupo = doBloco;
        }
        QAction* a = grupo->addAction(legenda);
        a->setCheckable(true);
        a->setChecked(i == ativa);
        if (i == ativa && grupo != menu) {
            grupo->menuAction()->setCheckable(true);
            grupo->menuAction()->setChecked(true);
        }
        // Each entry activates its own tab index.
        connect(a, &QAction::triggered, this, [this, i] { w_.AtivaAba(i); });
    }
}

} // namespace tabulon
