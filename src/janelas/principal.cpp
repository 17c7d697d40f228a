// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/principal.h"
#include "janelas/verificacao_janela.h"

#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/rotulo_elidido.h"
#include "janelas/tarefa_rede.h"
#include "layouts/arquivos_layout.h"
#include "layouts/cargadados.h"
#include "layouts/instalacao.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace tabulon {

// Set by main to its one window. The destructor clears it only when it still points at that
// window, so any window registered later keeps its entry.
TformPrincipal* formPrincipal = nullptr;

namespace {

// Turns each UTF-8 piece into one line of a tooltip, joined with '\n' and with no newline at the
// end. For example {"Informe aqui", "o delimitador."} gives "Informe aqui\no delimitador.", and an
// empty list gives an empty string.
QString Linhas(std::initializer_list<const char*> linhas) {
    QStringList lista;
    for (const char* l : linhas) {
        lista << QString::fromUtf8(l);
    }
    return lista.join('\n');
}

// Places `w` at (x, y) and moves x past it, like a designer laying a row out by hand.
void Coloca(QWidget* w, int& x, int y, int largura = -1, int espaco = 6) {
    // The height always comes from the size hint. The width comes from the hint only when
    // `largura` is 0 or less. For example, x = 8, largura = 167 and espaco = 12 put the widget at
    // 8..174 and leave x at 187 for the next one.
    const QSize dica = w->sizeHint();
    const int l = largura > 0 ? largura : dica.width();
    w->setGeometry(x, y, l, dica.height());
    x += l + espaco;
}

// The font arrives by value, so the widget's own font is untouched until the caller sets the
// result. `pixels` 0 keeps the original size.
QFont Negrito(QFont fonte, int pixels = 0) {
    fonte.setBold(true);
    if (pixels > 0) {
        fonte.setPixelSize(pixels);
    }
    return fonte;
}

// The fixed height of the settings panel. The splitter's first sizes are worked out from it and
// from the record area's height below.
constexpr int kAlturaPainelConfiguracao = 120;
constexpr int kAlturaAreaRegistros = 367;
// The top edges of the two rows of Panel1's controls, in pixels from Panel1's top. Labels sit 3
// pixels lower and check boxes 1 pixel lower, so their text lines up with the edit boxes beside
// them.
constexpr int kLinha1 = 34;
constexpr int kLinha2 = 68;

} // namespace

// The Cria* methods must run before the Liga* methods and InstalaVerificacao, because these take
// the widget pointers, which stay nullptr until created. Likewise, AcoesGrade is built only after
// the grids and views exist.
TformPrincipal::TformPrincipal(EstadoPrograma& estadoPrograma, QString diretorioPrograma,
                               QWidget* pai)
    : QMainWindow(pai), estado(estadoPrograma), diretorioPrograma_(std::move(diretorioPrograma)) {
    setObjectName(QStringLiteral("formPrincipal"));
    resize(1041, 633);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PainelCentral"));
    auto* coluna = new QVBoxLayout(central);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    setCentralWidget(central);

    // This call creates Panel2, so it must come before Panel2 is added to the column.
    CriaPainelConfiguracao();
    coluna->addWidget(Panel2);

    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    // Stretch 1 makes the splitter take all the height left below the fixed 120-pixel settings
    // panel.
    coluna->addWidget(Splitter1, 1);

    CriaAreaRegistros();
    CriaPainelAcoes();
    Splitter1->addWidget(Panel3);
    Splitter1->addWidget(Panel5);
    // With stretch 0 for the record area and 1 for the rule panel, height gained by the splitter
    // goes to the rule panel. The record area keeps its size until the user drags the handle.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // For the first height of 633 this gives {367, 633 − 120 − 367 = 146}: 367 pixels for the
    // record tabs and 146 for the rule list.
    Splitter1->setSizes(
        {kAlturaAreaRegistros, 633 - kAlturaPainelConfiguracao - kAlturaAreaRegistros});

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Long status texts lose their middle, so both the start and the end of a path stay readable.
    painelStatus_ = new RotuloElidido(StatusBar1, Qt::ElideMiddle);
    painelStatus_->setObjectName(QStringLiteral("StatusBar1Painel"));
    StatusBar1->addWidget(painelStatus_, 1);
    setStatusBar(StatusBar1);

    CriaMenu();
    LigaEventos();
    LigaEventosRegistros();
    LigaEventosAcoes();
    LigaEventosJanelas();
    acoesGrade_ = new AcoesGrade(*this);
    InstalaVerificacao(*this);
    PreparaTela();
    PreparaTeclado();
    // Installed on the whole application, so eventFilter sees the focus and key events of every
    // object, dialogs included. The destructor removes it.
    qApp->installEventFilter(this);
}

TformPrincipal::~TformPrincipal() {
    // Removed first, so that no event reaches the window while its parts are being destroyed.
    qApp->removeEventFilter(this);
    // The views go before the grids they show.
    delete takeCentralWidget();
    // Only this window's own registration is cleared.
    if (formPrincipal == this) {
        formPrincipal = nullptr;
    }
}

void TformPrincipal::CriaPainelConfiguracao() {
    // Panel2 has no parent here. It gets one when the constructor adds it to the central column.
    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(kAlturaPainelConfiguracao);
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(Panel2);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(4);
    ToolBar1->setMovable(false);
    layout->addWidget(ToolBar1);

    Panel1 = new QWidget(Panel2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Stretch 1 lets Panel1 fill what the 4-pixel strip leaves of the 120 pixels. Its children are
    // placed with fixed geometry by Coloca, not by a layout.
    layout->addWidget(Panel1, 1);

    auto rotulo = [this](const char* nome, const char* texto) {
        auto* l = new QLabel(QString::fromUtf8(texto), Panel1);
        l->setObjectName(QString::fromUtf8(nome));
        return l;
    };
    // Auto-default is off, so no button claims Enter by itself. Enter is routed by eventFilter to
    // botaoPadrao_ instead.
    auto botao = [this](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), Panel1);
        b->setObjectName(QString::fromUtf8(nome));
        b->setAutoDefault(false);
        return b;
    };

    Label2 = rotulo("Label2", "Visualização de Arquivos");
    Label2->setFont(Negrito(Label2->font(), 16));
    // The label is sized again after the bold 16-pixel font is set, so its geometry fits the
    // larger text.
    Label2->adjustSize();
    Label2->move(8, 4);

    // First row: reading settings.
    labelLayout = rotulo("labelLayout", "Layout:");
    comboLayout = new QComboBox(Panel1);
    comboLayout->setObjectName(QStringLiteral("comboLayout"));
    comboLayout->setToolTip(Linhas({"No caso de arquivos cuja a documentação de ",
                                    "Layout exista, como é o caso dos SPED Fiscal ",
                                    "e SPED PIS/COFINS, informações referentes às",
                                    "colunas são exibidas, ao passar o mouse sobre ", "as colunas.",
                                    "Selecione aqui o layout de arquivo desejado."}));
    Label1 = rotulo("Label1", "Delimitador:");
    editDelimitador = new QLineEdit(Panel1);
    editDelimitador->setObjectName(QStringLiteral("editDelimitador"));
    // One character at most, because a delimiter is a single column separator.
    editDelimitador->setMaxLength(1);
    editDelimitador->setToolTip(
        Linhas({"Informe aqui qual o delimitador de colunas", "utilizado no arquivo."}));
    checkIgnora1 = new QCheckBox(QStringLiteral("Ignora coluna 1"), Panel1);
    checkIgnora1->setObjectName(QStringLiteral("checkIgnora1"));
    checkIgnora1->setToolTip(
        Linhas({"Alguns arquivos apresentam a primeira", "coluna do arquivo sem dados, como ",
                "por exemplo os arquivos do SPED. ", "Clicando nessa opção, a primeira coluna ",
                "será ignorada."}));
    labelIdentificador = rotulo("labelIdentificador", "Contém os Registros:");
    comboColuna = new QComboBox(Panel1);
    comboColuna->setObjectName(QStringLiteral("comboColuna"));
    comboColuna->setToolTip(
        Linhas({"Informe aqui qual a coluna que contém ", "os identificadores de registros. ",
                "Útil para os arquivos que contém linhas",
                "com diferentes tipos de layout, como os ", "arquivos do SPED."}));
    labelRegistro = rotulo("labelRegistro", "Exibe Registros:");
    editRegistro = new QLineEdit(Panel1);
    editRegistro->setObjectName(QStringLiteral("editRegistro"));
    editRegistro->setToolTip(Linhas(
        {"Preencha este campo com um identificador", "de registro, caso deseje que sejam exibidas ",
         "apenas linhas do arquivo de um registro ", "específico. ",
         "Reduz o tempo de acesso, pois dispensa a ",
         "necessidade de aguardar a leitura do arquivo ", "até o registro desejado."}));
    buttonAtualiza = botao("buttonAtualiza", "Atualizar");
    // Starts disabled. Nothing shown here enables it, so it waits for handlers connected
    // elsewhere.
    buttonAtualiza->setEnabled(false);
    checkExibe = new QCheckBox(QStringLiteral("Exibe linha anterior"), Panel1);
    checkExibe->setObjectName(QStringLiteral("checkExibe"));
    // It is placed in the row below like the other controls, but starts hidden and disabled.
    checkExibe->setVisible(false);
    checkExibe->setEnabled(false);

    int x = 8;
    Coloca(labelLayout, x, kLinha1 + 3);
    Coloca(comboLayout, x, kLinha1, 167, 12);
    Coloca(Label1, x, kLinha1 + 3);
    Coloca(editDelimitador, x, kLinha1, 24, 12);
    Coloca(checkIgnora1, x, kLinha1 + 1, -1, 12);
    Coloca(labelIdentificador, x, kLinha1 + 3);
    Coloca(comboColuna, x, kLinha1, 100, 12);
    Coloca(labelRegistro, x, kLinha1 + 3);
    Coloca(editRegistro, x, kLinha1, 48, 12);
    Coloca(buttonAtualiza, x, kLinha1, 75);
    Coloca(checkExibe, x, kLinha1 + 1);

    // Second row: search and export.
    Label4 = rotulo("Label4", "Busca em:");
    comboBusca = new QComboBox(Panel1);
    comboBusca->setObjectName(QStringLiteral("comboBusca"));
    editBusca = new QLineEdit(Panel1);
    editBusca->setObjectName(QStringLiteral("editBusca"));
    buttonBuscar = botao("buttonBuscar", "Buscar");
    buttonProximo = botao("buttonProximo", "Próximo");
    buttonExportar = botao("buttonExportar", "Exportar");

    x = 8;
    Coloca(Label4, x, kLinha2 + 3);
    Coloca(comboBusca, x, kLinha2, 167);
    Coloca(editBusca, x, kLinha2, 93);
    Coloca(buttonBuscar, x, kLinha2, 75);
    Coloca(buttonProximo, x, kLinha2, 75);
    // Placed from the right edge. At this point width() is the 1041 set by resize, so x = 951.
    // FormResize applies the same formula after every resize.
    int xExportar = width() - 90;
    Coloca(buttonExportar, xExportar, kLinha2, 75);
}

void TformPrincipal::CriaAreaRegistros() {
    Panel3 = new QWidget;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* layout = new QVBoxLayout(Panel3);
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel3);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setUsesScrollButtons(true);
    layout->addWidget(PageControl1);

    // Each tab i gets a page, a model over abas_.Grade(i) and a view. Names count from 1: i = 0
    // gives "TabSheet1" and "StringGrid1".
    for (int i = 0; i < NUM_ABAS; ++i) {
        const auto k = static_cast<std::size_t>(i);
        auto* pagina = new QWidget;
        pagina->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* pl = new QVBoxLayout(pagina);
        pl->setContentsMargins(0, 0, 0, 0);

        // The model belongs to the window, not to the page. So it is still alive when the
        // destructor deletes the central widget and, with it, the views.
        modelos_[k] = new GradeModelo(abas_.Grade(i), 1, 1, this);

        auto* visao = new QTableView(pagina);
        visao->setObjectName(QStringLiteral("StringGrid%1").arg(i + 1));
        visao->setModel(modelos_[k]);
        // Read-only views. Selections are contiguous blocks of cells, with rows 22 pixels high and
        // columns 90 pixels wide by default.
        visao->setEditTriggers(QAbstractItemView::NoEditTriggers);
        visao->setSelectionBehavior(QAbstractItemView::SelectItems);
        visao->setSelectionMode(QAbstractItemView::ContiguousSelection);
        visao->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        visao->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        visao->setWordWrap(false);
        visao->setShowGrid(true);
        visao->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        visao->horizontalHeader()->setDefaultSectionSize(90);
        visao->horizontalHeader()->setHighlightSections(false);
        visao->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        visao->verticalHeader()->setDefaultSectionSize(22);
        visao->verticalHeader()->setHighlightSections(false);
        pl->addWidget(visao);

        TabSheets[k] = pagina;
        StringGrids[k] = visao;
        // Every page is added here with a provisional caption. FormShow then hides all tabs but
        // the first.
        PageControl1->addTab(pagina, QStringLiteral("TabSheet%1").arg(i + 1));
    }

    // A child of the first page that starts hidden.
    ListBox1 = new QListWidget(TabSheets[0]);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setVisible(false);
}

void TformPrincipal::CriaPainelAcoes() {
    Panel5 = new QWidget;
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto* layout = new QVBoxLayout(Panel5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Panel4 = new QWidget(Panel5);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* faixa = new QHBoxLayout(Panel4);
    faixa->setContentsMargins(8, 4, 8, 4);
    Label3 = new QLabel(QStringLiteral("Ajustes em Arquivos"), Panel4);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(Negrito(Label3->font()));
    faixa->addWidget(Label3);
    faixa->addSpacing(16);
    auto botao = [this, faixa](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), Panel4);
        b->setObjectName(QString::fromUtf8(nome));
        b->setAutoDefault(false);
        faixa->addWidget(b);
        return b;
    };
    Button2 = botao("Button2", "Novos Ajustes");
    Button1 = botao("Button1", "Nova Ação");
    buttonExecutar = botao("buttonExecutar", "Executar");
    // The stretch after the buttons keeps the title and the three buttons packed on the left of
    // the strip.
    faixa->addStretch(1);
    layout->addWidget(Panel4);

    GroupBox1 = new QGroupBox(QStringLiteral(" Ações a Executar "), Panel5);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* grupo = new QVBoxLayout(GroupBox1);
    grupo->setContentsMargins(4, 4, 4, 4);
    // The grid behind the rule list has 2 columns and 1 row. The model holds it by reference,
    // while the unique_ptr owns it.
    gradeAcoes_ = std::make_unique<StringGrid>(2, 1);
    modeloAcoes_ = new GradeModelo(*gradeAcoes_, 0, 0, this);
    gridAcoes = new QTableView(GroupBox1);
    gridAcoes->setObjectName(QStringLiteral("gridAcoes"));
    gridAcoes->setModel(modeloAcoes_);
    gridAcoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row, single selection with no headers, so the list reads as one line per rule.
    gridAcoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridAcoes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridAcoes->horizontalHeader()->setVisible(false);
    gridAcoes->verticalHeader()->setVisible(false);
    gridAcoes->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridAcoes->verticalHeader()->setDefaultSectionSize(20);
    gridAcoes->setShowGrid(true);
    gridAcoes->setWordWrap(false);
    // Column 0 stays out of sight. InicializaListaAcoes hides it again after every reset of the
    // list.
    gridAcoes->setColumnHidden(0, true);
    grupo->addWidget(gridAcoes);
    layout->addWidget(GroupBox1, 1);
}

void TformPrincipal::CriaMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    auto acao = [](QMenu* menu, const char* nome, const char* texto) {
        QAction* a = menu->addAction(QString::fromUtf8(texto));
        a->setObjectName(QString::fromUtf8(nome));
        return a;
    };
    // Separators get object names as well, so every menu entry can be found by name.
    auto separador = [](QMenu* menu, const char* nome) {
        QAction* a = menu->addSeparator();
        a->setObjectName(QString::fromUtf8(nome));
        return a;
    };

    MenuItem1 = MainMenu1->addMenu(QStringLiteral("&Arquivo"));
    MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
    MenuItem9 = acao(MenuItem1, "MenuItem9", "Novo");
    MenuItem8 = separador(MenuItem1, "MenuItem8");
    MenuItem2 = acao(MenuItem1, "MenuItem2", "Abrir arquivo de dados ...");
    MenuItem3 = acao(MenuItem1, "MenuItem3", "Abrir arquivo de ajustes ...");
    MenuItem5 = acao(MenuItem1, "MenuItem5", "Salvar arquivo de ajustes ...");
    MenuItem6 = separador(MenuItem1, "MenuItem6");
    MenuItem15 = acao(MenuItem1, "MenuItem15", "Atualizar arquivos de layout ...");
    MenuItem16 = separador(MenuItem1, "MenuItem16");
    MenuItem7 = acao(MenuItem1, "MenuItem7", "&Sair");

    MenuItem10 = MainMenu1->addMenu(QStringLiteral("Ajuda"));
    MenuItem10->setObjectName(QStringLiteral("MenuItem10"));
    MenuItem11 = acao(MenuItem10, "MenuItem11", "Ajuda On-Line");
    MenuItem14 = acao(MenuItem10, "MenuItem14", "Layout de Arquivos");
    MenuItem12 = separador(MenuItem10, "MenuItem12");
    MenuItem13 = acao(MenuItem10, "MenuItem13", "Sobre");
}

void TformPrincipal::LigaEventos() {
    // Only the quit item is connected here. The other handlers are connected by the LigaEventos*
    // methods the constructor calls next.
    connect(MenuItem7, &QAction::triggered, this, Protegido([this] { MenuItem7Click(); }));

    // Entering a settings or search control chooses what Enter presses.
    for (QWidget* w : std::initializer_list<QWidget*>{comboLayout, editDelimitador, comboColuna,
                                                      editRegistro, comboBusca, editBusca}) {
        // The window also watches these six controls directly, so eventFilter gets their FocusIn
        // events and sets the button that Enter presses.
        w->installEventFilter(this);
    }
}

QString TformPrincipal::TextoStatus() const {
    // painelStatus_ exists only once the constructor has built the status bar.
    return painelStatus_->text();
}

void TformPrincipal::DefineTextoStatus(const QString& texto) {
    painelStatus_->setText(texto);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void TformPrincipal::showEvent(QShowEvent* evento) {
    // The base handler runs first. showEvent fires on every showing, such as a restore after
    // minimizing, so exibida_ limits the start-up to the first one.
    QMainWindow::showEvent(evento);
    if (!exibida_) {
        exibida_ = true;
        // The start-up runs right after the window appears, so that its questions (and its
        // network wait) come over a painted window.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so the start-up runs after this event returns and the window has been
                // painted. iniciou_ is set only once FormShow has come back, and main's timer
                // waits for Iniciada() before opening a file given on the command line.
                ExecutaProtegido([this] { FormShow(); });
                iniciou_ = true;
            },
            Qt::QueuedConnection);
    }
}

void TformPrincipal::FormShow() {
    // 1. No load is running.
    estado.EM_EXECUCAO = false;
    estado.REINICIAR = false;

    // 2. The layout catalogue starts empty.
    estado.catalogo.LAYOUTS_DISPONIVEIS.clear();
    // Both lists are cleared here before PassoDescobreLayouts fills them again in step 14.
    estado.catalogo.LAYOUTS_DISPONIVEIS_C.clear();

    // 3. The program directory, with its trailing separator: where the shipped layouts are
    // (next to the program, or in share/tabulon when installed).
    QString dir =
        diretorioPrograma_.isEmpty()
            ? Q(PastaDosLayoutsDistribuidos(U(QCoreApplication::applicationDirPath()) + "/"))
            : diretorioPrograma_;
    // The folder always ends with '/' before the conversion to native separators. For example
    // "/opt/tabulon" becomes "/opt/tabulon/", and on Windows the slashes become backslashes.
    if (!dir.endsWith('/')) {
        dir += '/';
    }
    estado.diretorioPrograma = U(QDir::toNativeSeparators(dir));
    estado.diretorioDados = PastaDadosDoUsuario();

    // 4. Caption.
    setWindowTitle(Q(PRG_VERSAO));

    // 5 and 6.
    PassoCarregaLayoutEmbutido();
    PassoPreencheVocabularios();

    // 7. Record column choices: "Nenhum", then "Coluna 1" .. "Coluna 500".
    comboColuna->clear();
    QStringList colunas;
    colunas.reserve(501);
    colunas << QStringLiteral("Nenhum");
    for (int k = 1; k <= 500; ++k) {
        colunas << QStringLiteral("Coluna %1").arg(k);
    }
    comboColuna->addItems(colunas);

    // 8. No tab hides its marked rows; only the first tab shows.
    estado.TABS_ESCONDE.fill(false);
    // Raised only while the tabs are being hidden, and lowered before the grids are prepared.
    sincronizandoAbas_ = true;
    // Starts at 1 so tab 0 is never hidden. Both the model's flag and the tab bar are set for each
    // tab.
    for (int i = 1; i < NUM_ABAS; ++i) {
        abas_.Aba(i).visivel = false;
        DefineAbaVisivel(i, false);
    }
    abas_.Aba(0).visivel = true;
    sincronizandoAbas_ = false;

    // 9. Every record grid: 500 columns, numbered headers, 90 pixels each.
    abas_.PreparaGrades();
    // Once PreparaGrades has reshaped the data, each model is synchronised so its view learns the
    // new column count. Then every header section is set to 90 pixels.
    for (int i = 0; i < NUM_ABAS; ++i) {
        Modelo(i).Sincroniza();
        QHeaderView* cabecalho = StringGrids[static_cast<std::size_t>(i)]->horizontalHeader();
        for (int c = 0; c < cabecalho->count(); ++c) {
            cabecalho->resizeSection(c, 90);
        }
    }

    // 10.
    estado.INICIO_CAMPOS = checkIgnora1->isChecked() ? 1 : 0;

    // 11.
    AtivaAba(0);
    comboColuna->setCurrentIndex(0);
    // The caption is set in the model before SincronizaAbas, so the first tab shows "Arquivo" once
    // the model has been synchronised.
    abas_.Aba(0).legenda = "Arquivo";
    SincronizaAbas();

    // 12 to 14. The local layouts are offered at once; the version check and then the rest of
    // the discovery wait on the network off the GUI thread.
    PassoPreparaListaAcoes();
    // Discovery is started before the version check. The local layouts are available as soon as
    // FormShow returns.
    PassoDescobreLayouts();
    PassoVerificaVersao();
}

void TformPrincipal::PassoCarregaLayoutEmbutido() {
    CarregaLayout(estado.tabelas);
}

void TformPrincipal::PassoPreencheVocabularios() {
    PreencheVocabularios(estado.vocabularios);
}

void TformPrincipal::PassoPreparaListaAcoes() {
    InicializaListaAcoes();
}

void TformPrincipal::InicializaListaAcoes() {
    // A reset to two empty cells in one row. Sincroniza tells the view about the new shape. Then
    // column 0 is hidden again and column 1 is set to the window width minus 50, for example 1041
    // − 50 = 991 pixels.
    StringGrid& lista = GradeAcoes();
    lista.SetColCount(2);
    lista.SetRowCount(1);
    lista.SetCells(0, 0, "");
    lista.SetCells(1, 0, "");
    ModeloAcoes().Sincroniza();
    gridAcoes->setColumnHidden(0, true);
    gridAcoes->setColumnWidth(1, width() - 50);
}

// ---------------------------------------------------------------------------------------------
// Window events

void TformPrincipal::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // The base handler runs first, so width() already holds the new size when FormResize reads it.
    FormResize();
}

void TformPrincipal::FormResize() {
    // Keeps Exportar 90 pixels from the right edge at its current height. For example, a width of
    // 1280 puts it at x = 1190.
    buttonExportar->move(width() - 90, buttonExportar->y());
}

void TformPrincipal::MenuItem7Click() {
    // PARAR asks any running load to stop, and quit() ends the event loop started in main.
    encerrando_ = true;
    estado.PARAR = true;
    QCoreApplication::quit();
}

void TformPrincipal::closeEvent(QCloseEvent* evento) {
    // Closing the window raises the same flags as the "Sair" menu item, then lets the base class
    // accept the close.
    encerrando_ = true;
    estado.PARAR = true;
    QMainWindow::closeEvent(evento);
}

void TformPrincipal::FormKeyPress(int tecla) {
    // ESC stops a load that runs; with nothing running it does nothing.
    if (tecla == 27 && estado.EM_EXECUCAO) {
        estado.PARAR = true;
    }
}

void TformPrincipal::FormKeyDown(int tecla) {
    // eventFilter passes 114 for F3, which repeats the search like the "Próximo" button.
    if (tecla == 114) { // F3
        buttonProximoClick();
    }
}

bool TformPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    // Focus changes only choose the default button. They are never consumed, so the control still
    // gets its focus.
    if (evento->type() == QEvent::FocusIn) {
        if (objeto == comboLayout || objeto == editDelimitador || objeto == comboColuna ||
            objeto == editRegistro) {
            DefineBotaoPadrao(buttonAtualiza);
        } else if (objeto == comboBusca || objeto == editBusca) {
            DefineBotaoPadrao(buttonBuscar);
        }
        return false;
    }
    if (evento->type() != QEvent::KeyPress) {
        return false;
    }
    auto* w = qobject_cast<QWidget*>(objeto);
    // Only widgets of this window count. Dialogs and other top-level windows keep their keys.
    if (w == nullptr || w->window() != this || !w->isWidgetType()) {
        return false;
    }
    // Every key reaches the window before its controls; each key press is seen once, by the
    // widget that receives it first.
    if (w != QApplication::focusWidget() && w != this) {
        return false;
    }
    auto* tecla = static_cast<QKeyEvent*>(evento);
    // Escape is passed on as well, so the focused control still gets it after a running load is
    // told to stop.
    if (tecla->key() == Qt::Key_Escape) {
        ExecutaProtegido([this] { FormKeyPress(27); });
        return false;
    }
    // F3 is consumed, so the focused control never sees it.
    if (tecla->key() == Qt::Key_F3) {
        ExecutaProtegido([this] { FormKeyDown(114); });
        return true;
    }
    // Enter counts only in an edit box or combo box, and only once a control has chosen a default
    // button. For example, with focus in editBusca, Enter clicks "Buscar". The key is consumed
    // even when the button is disabled, so it does nothing else.
    if ((tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) && botaoPadrao_ &&
        (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) {
        if (botaoPadrao_->isEnabled()) {
            botaoPadrao_->click();
        }
        return true;
    }
    return false;
}

} // namespace tabulon
