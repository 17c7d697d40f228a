// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: settings panel, record tabs, rule list, status bar and menu, and the
// start-up sequence run when it is first shown.
#pragma once

#include "registros/abas.h"
#include "registros/estado.h"
#include "registros/grade.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QToolButton;

namespace tabulon {

class AcoesGrade;
class GradeModelo;
class RotuloElidido;
class SomaDaSelecao;
class TarefaRede;

class TformPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // `diretorioPrograma` overrides the folder of the program file (tests use their own).
    explicit TformPrincipal(EstadoPrograma& estado, QString diretorioPrograma = {},
                            QWidget* pai = nullptr);
    ~TformPrincipal() override;

    EstadoPrograma& estado;

    // --- Settings panel ---------------------------------------------------------------------
    QWidget* Panel2 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* labelLayout = nullptr;
    QComboBox* comboLayout = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* editDelimitador = nullptr;
    QCheckBox* checkIgnora1 = nullptr;
    QLabel* labelIdentificador = nullptr;
    QComboBox* comboColuna = nullptr;
    QLabel* labelRegistro = nullptr;
    QLineEdit* editRegistro = nullptr;
    QPushButton* buttonAtualiza = nullptr;
    QCheckBox* checkExibe = nullptr;
    QLabel* Label4 = nullptr;
    QComboBox* comboBusca = nullptr;
    QLineEdit* editBusca = nullptr;
    QPushButton* buttonBuscar = nullptr;
    QPushButton* buttonProximo = nullptr;
    QPushButton* buttonExportar = nullptr;

    // --- Record area ---------------------------------------------------------------------------
    QWidget* Panel3 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    std::array<QWidget*, NUM_ABAS> TabSheets{};      // TabSheet1 .. TabSheet90
    std::array<QTableView*, NUM_ABAS> StringGrids{}; // StringGrid1 .. StringGrid90
    QListWidget* ListBox1 = nullptr;
    QSplitter* Splitter1 = nullptr;

    // --- Rules panel ---------------------------------------------------------------------------
    QWidget* Panel5 = nullptr;
    QWidget* Panel4 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* buttonExecutar = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QTableView* gridAcoes = nullptr;

    QStatusBar* StatusBar1 = nullptr;

    // --- Menu ----------------------------------------------------------------------------------
    QMenuBar* MainMenu1 = nullptr;
    QMenu* MenuItem1 = nullptr; // "&Arquivo"
    QAction* MenuItem9 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* MenuItem3 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* MenuItem15 = nullptr;
    QAction* MenuItem16 = nullptr;
    QAction* MenuItem7 = nullptr;
    QMenu* MenuItem10 = nullptr; // "Ajuda"
    QAction* MenuItem11 = nullptr;
    QAction* MenuItem14 = nullptr;
    QAction* MenuItem12 = nullptr;
    QAction* MenuItem13 = nullptr;

    // --- Data behind the grids ------------------------------------------------------------------
    AbasRegistro& Abas() { return abas_; }
    StringGrid& Grade(int aba) { return abas_.Grade(aba); }
    GradeModelo& Modelo(int aba) { return *modelos_[static_cast<std::size_t>(aba)]; }
    StringGrid& GradeAcoes() { return *gradeAcoes_; }
    GradeModelo& ModeloAcoes() { return *modeloAcoes_; }
    // Sort, filter, copy, go to a line, parent and children of the record tabs.
    AcoesGrade& Grades() { return *acoesGrade_; }

    // The single panel of the status bar.
    QString TextoStatus() const;
    void DefineTextoStatus(const QString& texto);
    // The progress of a long task in the status bar: its text and percentage (-1: unknown);
    // an empty text puts back the status of before the task.
    void MostraProgresso(const QString& texto, int percentual);

    // --- Fitting the screen ----------------------------------------------------------------------
    QToolButton* buttonRecolheAcoes = nullptr; // shows or folds the rule list
    QLabel* labelSelecao = nullptr;            // status bar: count, sum and average selected
    QProgressBar* barraProgresso = nullptr;    // status bar: a long task's progress
    QDockWidget* dockProblemas = nullptr;      // the "Problemas" list, under the grid
    // Shows or folds the rule list ("Ações a Executar"); the record area takes the room.
    void MostraListaAcoes(bool mostra);
    bool ListaAcoesVisivel() const;
    SomaDaSelecao& Soma() { return *somaSelecao_; }
    // Docks `lista` (the "Problemas" list of a check) under the record grid and shows it.
    void MostraProblemas(QWidget& lista);
    // Menus and shortcuts added for the keyboard.
    QMenu* menuRegistros = nullptr; // "&Registros"
    QMenu* menuAjustes = nullptr;   // "A&justes"

    // The button that Enter presses (changes as the user enters controls).
    QPushButton* BotaoPadrao() const { return botaoPadrao_; }
    // True once the start-up sequence of the first showing has run.
    bool Iniciada() const { return iniciou_; }
    // The start-up's network part (version check, discovery) has ended.
    bool RedeConcluida() const { return redeConcluida_; }

    // The data file of the next load (as the open dialog gave it).
    const QString& ArquivoDados() const { return arquivoDados_; }
    // Record tabs by page index (0..89): whether the tab shows, its caption on screen, and
    // bringing it to the front. Hidden tabs are out of the tab bar; the shown ones are always
    // the first pages, in page order.
    bool AbaVisivel(int aba) const;
    QString LegendaAba(int aba) const;
    void AtivaAba(int aba);
    // The record tab in front and its grid's current row (grid rows: 1 = first data row).
    int AbaAtiva() const;
    int LinhaAtual(int aba) const;
    void DefineLinhaAtual(int aba, int row);

    // --- Handlers --------------------------------------------------------------------------------
    void FormShow();
    void FormResize();
    void FormKeyPress(int tecla);
    void FormKeyDown(int tecla);
    void MenuItem7Click();
    // Record tabs: loading, presentation, search.
    void MenuItem2Click();
    // Opens `nome` as the data file (the open dialog's answer, or a file dropped on the window).
    void AbreArquivoDados(const QString& nome);
    void buttonAtualizaClick();
    void comboLayoutChange();
    void comboColunaChange();
    void checkIgnora1Change();
    void editRegistroChange();
    void checkExibeClick();
    void PageControl1Change();
    void buttonBuscarClick();
    void buttonProximoClick();
    // Rule list.
    void Button1Click();
    void Button2Click();
    void gridAcoesDblClick();
    void gridAcoesKeyDown(int tecla);
    void MenuItem3Click();
    void MenuItem5Click();
    void MenuItem9Click();
    void buttonExecutarClick();
    // Export, documentation, help.
    void buttonExportarClick();
    void MenuItem11Click();
    void MenuItem13Click();
    void MenuItem14Click();
    void MenuItem15Click();
    // The rule list's current row (0 when it has none).
    int LinhaAtualAcoes() const;
    // The rule list as a new set of rules: one empty row, the rule string column hidden.
    void InicializaListaAcoes();
    // Appends the local layouts to the catalogue and the drop-down, and selects "Nenhum".
    void PreencheLayoutsLocais();

protected:
    void showEvent(QShowEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void CriaPainelConfiguracao();
    void CriaAreaRegistros();
    void CriaPainelAcoes();
    void CriaMenu();
    void LigaEventos();
    void DefineBotaoPadrao(QPushButton* botao) { botaoPadrao_ = botao; }

    // Start-up steps whose content other parts of the program provide.
    void PassoCarregaLayoutEmbutido(); // 5: the built-in SPED Fiscal layout
    void PassoPreencheVocabularios();  // 6: the rule vocabularies
    void PassoPreparaListaAcoes();     // 12: the rule list
    void PassoVerificaVersao();        // 13: the version check, then the discovery's requests
    void PassoDescobreLayouts();       // 14: the layouts available here
    // The end of the discovery, back on the GUI thread: its list and any new layout files.
    void ConcluiDescoberta(bool completa, const ListaTextos& lista);
    // The user's data folder for downloads ("/" at the end).
    static std::string PastaDadosDoUsuario();

    void LigaEventosRegistros();
    void LigaEventosAcoes();
    void LigaEventosJanelas();
    // The window at a real desk: the status bar, the space of the panels, the docked list of
    // problems (principal_tela.cpp), and menus, shortcuts, access keys, names and tab order
    // for the keyboard (principal_teclado.cpp).
    void PreparaTela();
    void PreparaTeclado();
    void AcompanhaListaAcoes();
    // Opens the rule editor: Tag 0 = new rule, 1 = edit the current one.
    void AbreEditorAcao(int tag);
    void DefineAbaVisivel(int aba, bool visivel);
    // Brings the tabs, captions, grids and column widths on screen up to the record tab model.
    void SincronizaAbas();
    void ReconstroiColunasBusca();
    void AjustaLargurasLayout(int aba);
    // One load, from the reset of the view on; false when it asks for a restart.
    bool CarregaUmaVez();

    friend class ObservadorJanela;

    AbasRegistro abas_;
    std::array<std::uint32_t, NUM_ABAS> geracaoLarguras_{};
    bool sincronizandoAbas_ = false;
    QString arquivoDados_;
    std::array<GradeModelo*, NUM_ABAS> modelos_{};
    std::unique_ptr<StringGrid> gradeAcoes_;
    GradeModelo* modeloAcoes_ = nullptr;
    AcoesGrade* acoesGrade_ = nullptr;
    RotuloElidido* painelStatus_ = nullptr;
    QString statusAntesDoProgresso_;
    bool mostrandoProgresso_ = false;
    SomaDaSelecao* somaSelecao_ = nullptr;
    bool tinhaAcoes_ = false;
    QPushButton* botaoPadrao_ = nullptr;
    QString diretorioPrograma_;
    bool exibida_ = false;
    bool iniciou_ = false;
    bool redeConcluida_ = false;
    std::unique_ptr<TarefaRede> tarefaInicio_;
    bool encerrando_ = false;
};

// The one main window of the program.
extern TformPrincipal* formPrincipal;

} // namespace tabulon
