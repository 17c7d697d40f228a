// SPDX-License-Identifier: GPL-3.0-or-later
// The main window from the keyboard: menu entries and shortcuts for the commands of the
// buttons, access keys on menus and labels (each label the buddy of its field), names for
// the controls a screen reader cannot name from a text, a tab order that follows the screen,
// and tooltips that say what each button does and its key.
#include "janelas/filhos.h"
#include "janelas/grade_acoes.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/selecao_grade.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace tabulon {

namespace {

// A menu entry that presses `botao` (when it is enabled), with `tecla` as its shortcut.
QAction* EntradaDoBotao(QMenu* menu, const char* nome, const char* texto, QPushButton* botao,
                        const QKeySequence& tecla = {}) {
    QAction* a = menu->addAction(QString::fromUtf8(texto));
    a->setObjectName(QString::fromUtf8(nome));
    if (!tecla.isEmpty()) {
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    QObject::connect(a, &QAction::triggered, botao, [botao] {
        if (botao->isEnabled()) {
            botao->click();
        }
    });
    return a;
}

// The key of `tecla` as the menus show it ("Ctrl+E").
QString Tecla(const QKeySequence& tecla) {
    return tecla.toString(QKeySequence::NativeText);
}

void Dica(QWidget* w, const QString& texto, const QKeySequence& tecla = {}) {
    if (w == nullptr) {
        return;
    }
    w->setToolTip(tecla.isEmpty() ? texto : texto + QStringLiteral(" (") + Tecla(tecla) + ")");
}

} // namespace

void TformPrincipal::PreparaTeclado() {
    const QKeySequence teclaExportar(Qt::CTRL | Qt::Key_E);
    const QKeySequence teclaFiltrar(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    const QKeySequence teclaNovaAcao(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    const QKeySequence teclaExecutar(Qt::Key_F9);
    const QKeySequence teclaVerificar(Qt::Key_F7);
    AcoesGrade& g = Grades();

    // --- Access keys and shortcuts of the menus that were there -------------------------------
    const struct {
        QAction* acao;
        const char* texto;
        QKeySequence tecla;
    } existentes[] = {
        {MenuItem9, "&Novo", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {MenuItem2, "&Abrir arquivo de dados ...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {MenuItem3, "Abrir arquivo de a&justes ...",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        {MenuItem5, "Sa&lvar arquivo de ajustes ...", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {MenuItem15, "A&tualizar arquivos de layout ...", {}},
        {MenuItem7, "&Sair", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {MenuItem11, "Ajuda &On-Line", {}},
        {MenuItem14, "&Layout de Arquivos", {}},
        {MenuItem13, "&Sobre", {}},
    };
    for (const auto& e : existentes) {
        e.acao->setText(QString::fromUtf8(e.texto));
        if (!e.tecla.isEmpty()) {
            e.acao->setShortcut(e.tecla);
        }
    }
    MenuItem10->setTitle(QStringLiteral("Aj&uda"));
    // The check's entries (added by the check) get theirs too.
    if (auto* verificar = findChild<QAction*>(QStringLiteral("menuVerificar"))) {
        verificar->setText(QStringLiteral("&Verificar arquivo"));
        verificar->setShortcut(teclaVerificar);
    }
    if (auto* corrigir = findChild<QAction*>(QStringLiteral("menuCorrigir"))) {
        corrigir->setText(QStringLiteral("&Corrigir totais do SPED ..."));
    }

    // --- "Registros": the commands of the record tabs ----------------------------------------
    menuRegistros = new QMenu(QStringLiteral("&Registros"), MainMenu1);
    menuRegistros->setObjectName(QStringLiteral("menuRegistros"));
    MainMenu1->insertMenu(MenuItem10->menuAction(), menuRegistros);
    QAction* buscar = menuRegistros->addAction(QStringLiteral("&Buscar…"));
    buscar->setObjectName(QStringLiteral("acaoBuscar"));
    buscar->setShortcut(QKeySequence::Find);
    connect(buscar, &QAction::triggered, this, [this] {
        editBusca->setFocus(Qt::ShortcutFocusReason);
        editBusca->selectAll();
    });
    EntradaDoBotao(menuRegistros, "acaoProximo", "&Próximo\tF3", buttonProximo);
    EntradaDoBotao(menuRegistros, "acaoFiltrar", "&Filtrar", g.buttonFiltrar, teclaFiltrar);
    EntradaDoBotao(menuRegistros, "acaoLimparFiltro", "&Limpar filtro", g.buttonLimparFiltro);
    menuRegistros->addSeparator();
    QAction* irPara = menuRegistros->addAction(QStringLiteral("&Ir para a linha…\tCtrl+G"));
    irPara->setObjectName(QStringLiteral("acaoMenuIrParaLinha"));
    AcoesGrade* grades = &g;
    connect(irPara, &QAction::triggered, this, Protegido([grades] { grades->IrParaLinha(); }));
    QAction* pai = menuRegistros->addAction(QStringLiteral("Re&gistro pai"));
    pai->setObjectName(QStringLiteral("acaoMenuRegistroPai"));
    connect(pai, &QAction::triggered, this, Protegido([grades] { grades->RegistroPai(); }));
    menuRegistros->addSeparator();
    EntradaDoBotao(menuRegistros, "acaoAtualizar", "&Atualizar\tF5", buttonAtualiza);
    EntradaDoBotao(menuRegistros, "acaoExportar", "&Exportar…", buttonExportar, teclaExportar);

    // --- "Ajustes": the rule list -------------------------------------------------------------
    menuAjustes = new QMenu(QStringLiteral("A&justes"), MainMenu1);
    menuAjustes->setObjectName(QStringLiteral("menuAjustes"));
    MainMenu1->insertMenu(MenuItem10->menuAction(), menuAjustes);
    EntradaDoBotao(menuAjustes, "acaoNovosAjustes", "&Novos Ajustes", Button2);
    EntradaDoBotao(menuAjustes, "acaoNovaAcao", "Nova &Ação", Button1, teclaNovaAcao);
    EntradaDoBotao(menuAjustes, "acaoExecutar", "&Executar", buttonExecutar, teclaExecutar);

    // Ctrl+Shift+Tab as some keyboards send it (Tab with Shift rather than Backtab), and the
    // page keys of the browsers, go round the record tabs too.
    const auto trocaAba = [this](int passo) {
        const int n = PageControl1->count();
        if (n > 1) {
            PageControl1->setCurrentIndex((PageControl1->currentIndex() + passo + n) % n);
        }
    };
    const struct {
        QKeySequence tecla;
        const char* nome;
        int passo;
    } abas[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), "atalhoProximaAbaPagina", 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), "atalhoAbaAnteriorPagina", -1},
    };
    for (const auto& a : abas) {
        auto* atalho = new QShortcut(a.tecla, this);
        atalho->setObjectName(QString::fromUtf8(a.nome));
        atalho->setContext(Qt::WindowShortcut);
        const int passo = a.passo;
        connect(atalho, &QShortcut::activated, this, [trocaAba, passo] { trocaAba(passo); });
    }

    // --- Labels as buddies of their fields, with access keys -----------------------------------
    const struct {
        QLabel* rotulo;
        const char* texto;
        QWidget* campo;
    } rotulos[] = {
        {labelLayout, "&Layout:", comboLayout},
        {Label1, "&Delimitador:", editDelimitador},
        {labelIdentificador, "Contém os Re&gistros:", comboColuna},
        {labelRegistro, "E&xibe Registros:", editRegistro},
        {Label4, "Bu&sca em:", comboBusca},
    };
    for (const auto& r : rotulos) {
        r.rotulo->setText(QString::fromUtf8(r.texto));
        r.rotulo->setBuddy(r.campo);
    }
    checkIgnora1->setText(QStringLiteral("&Ignora coluna 1"));

    // --- Names for controls without a text of their own ----------------------------------------
    editBusca->setAccessibleName(QStringLiteral("Texto a buscar"));
    gridAcoes->setAccessibleName(QStringLiteral("Ações a executar"));
    PageControl1->setAccessibleName(QStringLiteral("Abas de registro"));
    g.buttonAbas->setAccessibleName(QStringLiteral("Lista de todas as abas de registro"));
    g.painelFilhos->gridFilhos->setAccessibleName(QStringLiteral("Linhas filhas da linha atual"));
    for (QTableView* visao : StringGrids) {
        PreparaGradeRegistro(*this, *visao);
    }

    // --- Tooltips: what each button does, and its key ------------------------------------------
    Dica(buttonAtualiza, QStringLiteral("Lê o arquivo de novo com as configurações acima"),
         QKeySequence(Qt::Key_F5));
    Dica(buttonBuscar, QStringLiteral("Marca as linhas da aba que contêm o texto buscado"));
    Dica(buttonProximo, QStringLiteral("Vai para a próxima linha marcada"),
         QKeySequence(Qt::Key_F3));
    Dica(g.buttonFiltrar, QStringLiteral("Mostra só as linhas da aba que contêm o texto buscado"),
         teclaFiltrar);
    Dica(g.buttonLimparFiltro, QStringLiteral("Mostra de novo todas as linhas da aba"));
    Dica(buttonExportar, QStringLiteral("Exporta as abas de registro para planilhas"),
         teclaExportar);
    Dica(Button2, QStringLiteral("Começa uma lista de ações vazia"),
         QKeySequence(Qt::CTRL | Qt::Key_N));
    Dica(Button1, QStringLiteral("Acrescenta uma ação à lista"), teclaNovaAcao);
    Dica(buttonExecutar, QStringLiteral("Aplica as ações da lista a arquivos escolhidos"),
         teclaExecutar);
    Dica(findChild<QPushButton*>(QStringLiteral("buttonVerificar")),
         QStringLiteral("Confere a estrutura, os campos e os totais do arquivo aberto"),
         teclaVerificar);
    Dica(findChild<QPushButton*>(QStringLiteral("buttonCorrigir")),
         QStringLiteral("Grava uma cópia dos arquivos escolhidos com os totais acertados"));

    // --- Tab order: as the screen reads, top to bottom, left to right --------------------------
    QList<QWidget*> ordem = {comboLayout,          editDelimitador,   checkIgnora1,
                             comboColuna,          editRegistro,      buttonAtualiza,
                             comboBusca,           editBusca,         buttonBuscar,
                             buttonProximo,        g.checkSemAcentos, g.buttonFiltrar,
                             g.buttonLimparFiltro, buttonExportar,    PageControl1};
    for (QTableView* visao : StringGrids) {
        ordem << visao;
    }
    ordem << g.buttonAbas << g.painelFilhos->buttonRegistroPai << g.painelFilhos->gridFilhos
          << buttonRecolheAcoes;
    // The strip's buttons in the order they stand.
    QLayout* faixa = Panel4->layout();
    for (int i = 0; faixa != nullptr && i < faixa->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(faixa->itemAt(i)->widget())) {
            ordem << b;
        }
    }
    ordem << gridAcoes;
    for (int i = 1; i < ordem.size(); ++i) {
        setTabOrder(ordem[i - 1], ordem[i]);
    }
}

} // namespace tabulon
