// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/comparacao.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/erros.h"
#include "comparacao/exportacao.h"
#include "janelas/exportacao.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/tarefa_longa.h"
#include "janelas/verificacao_janela.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>

namespace tabulon {

namespace {

// Set while a comparison runs, so a second "Comparar com…" is refused with a beep; the Fim guard
// in ComparaArquivoCarregado clears it on every exit, exceptions included.
bool comparando = false;

// The comparison's pulse on the task: false once the user stopped it.
class ObservadorComparacaoJanela : public ObservadorComparacao {
public:
    explicit ObservadorComparacaoJanela(TarefaLonga& tarefa) : tarefa_(tarefa) {}
    // Returning the task's Avanca result passes the user's ESC on to the comparison: false makes
    // it stop.
    bool Pulso(std::uint64_t feitos, std::uint64_t total) override {
        return tarefa_.Avanca(feitos, total);
    }

private:
    TarefaLonga& tarefa_;
};

// Cells get only the selectable and enabled flags, so they can never be edited; vertical centering
// is added to whatever horizontal alignment is asked for.
QTableWidgetItem* Item(const QString& texto, Qt::Alignment alinhamento = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(texto);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(alinhamento | Qt::AlignVCenter);
    return item;
}

// Starts with no rows and one column per header label; rows are selected whole and the last column
// takes the remaining width.
QTableWidget* Tabela(QWidget* pai, const char* nome, const QStringList& colunas) {
    auto* t = new QTableWidget(0, static_cast<int>(colunas.size()), pai);
    t->setObjectName(QString::fromUtf8(nome));
    t->setHorizontalHeaderLabels(colunas);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setWordWrap(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(20);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

} // namespace

// --- The list of differences ------------------------------------------------------------------

void ModeloDiferencas::Define(std::vector<LinhaRelatorio> linhas) {
    // The reset tells attached views to drop every index before the rows are swapped, which
    // matters because Mostra empties the model before it replaces the result the rows point into.
    beginResetModel();
    linhas_ = std::move(linhas);
    endResetModel();
}

int ModeloDiferencas::rowCount(const QModelIndex& pai) const {
    // A flat table: only the invisible root has children, so any valid parent reports zero rows.
    return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
}

int ModeloDiferencas::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(ColunasRelatorio().size());
}

QVariant ModeloDiferencas::data(const QModelIndex& indice, int papel) const {
    // Rows past the end yield an empty value, so a stale index after a reset never reads outside
    // the vector.
    if (!indice.isValid() || static_cast<std::size_t>(indice.row()) >= linhas_.size()) {
        return {};
    }
    const LinhaRelatorio& l = linhas_[static_cast<std::size_t>(indice.row())];
    if (papel == Qt::DisplayRole) {
        return Q(CelulasRelatorio(l).at(static_cast<std::size_t>(indice.column())));
    }
    // Columns 2 and 3 are right-aligned; every other column and every other role falls through to
    // an empty value.
    if (papel == Qt::TextAlignmentRole && (indice.column() == 2 || indice.column() == 3)) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ModeloDiferencas::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    // Only horizontal display headers inside the report's column list come from ColunasRelatorio;
    // anything else, such as vertical headers, goes to the base class.
    if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 &&
        static_cast<std::size_t>(secao) < ColunasRelatorio().size()) {
        return Q(ColunasRelatorio()[static_cast<std::size_t>(secao)]);
    }
    return QAbstractTableModel::headerData(secao, orientacao, papel);
}

// --- The view -----------------------------------------------------------------------------

TformComparacao::TformComparacao(QWidget* pai) : QDialog(pai) {
    setObjectName(QStringLiteral("formComparacao"));
    setWindowTitle(QStringLiteral("Comparação"));
    resize(1100, 640);
    auto* layout = new QVBoxLayout(this);

    labelResumo = new QLabel(this);
    labelResumo->setObjectName(QStringLiteral("labelResumo"));
    labelResumo->setWordWrap(true);
    labelResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(labelResumo);

    // Three vertical panes: the summary table beside the totals list, the list of differences, and
    // the side-by-side pane; setSizes below gives them 180, 160 and 260 pixels.
    auto* divisor = new QSplitter(Qt::Vertical, this);
    auto* topo = new QSplitter(Qt::Horizontal, divisor);
    gridResumo = Tabela(topo, "gridResumo",
                        {QStringLiteral("Registro"), QStringLiteral("Incluídos"),
                         QStringLiteral("Removidos"), QStringLiteral("Alterados"),
                         QStringLiteral("Iguais")});
    listaTotais = new QListWidget(topo);
    listaTotais->setObjectName(QStringLiteral("listaTotais"));
    topo->setStretchFactor(0, 1);
    topo->setStretchFactor(1, 1);

    modelo_ = new ModeloDiferencas(this);
    gridDiferencas = new QTableView(divisor);
    gridDiferencas->setObjectName(QStringLiteral("gridDiferencas"));
    gridDiferencas->setModel(modelo_);
    gridDiferencas->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridDiferencas->setSelectionMode(QAbstractItemView::SingleSelection);
    gridDiferencas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridDiferencas->setWordWrap(false);
    gridDiferencas->verticalHeader()->setVisible(false);
    gridDiferencas->verticalHeader()->setDefaultSectionSize(20);
    gridDiferencas->horizontalHeader()->setStretchLastSection(true);
    // Starting widths in pixels for the report's first seven columns; the last column still
    // stretches.
    for (const auto& [coluna, largura] :
         {std::pair{0, 80}, {1, 65}, {2, 90}, {3, 95}, {4, 260}, {5, 150}, {6, 150}}) {
        gridDiferencas->setColumnWidth(coluna, largura);
    }

    auto* baixo = new QWidget(divisor);
    auto* layoutBaixo = new QVBoxLayout(baixo);
    layoutBaixo->setContentsMargins(0, 0, 0, 0);
    labelLinhas = new QLabel(baixo);
    labelLinhas->setObjectName(QStringLiteral("labelLinhas"));
    layoutBaixo->addWidget(labelLinhas);
    gridLadoALado =
        Tabela(baixo, "gridLadoALado",
               {QStringLiteral("Campo"), QStringLiteral("Antes"), QStringLiteral("Depois")});
    gridLadoALado->setColumnWidth(0, 200);
    gridLadoALado->setColumnWidth(1, 380);
    layoutBaixo->addWidget(gridLadoALado);
    divisor->setSizes({180, 160, 260});
    layout->addWidget(divisor, 1);

    auto* botoes = new QHBoxLayout;
    auto* rotuloFormato = new QLabel(QStringLiteral("&Formato:"), this);
    comboFormato = new QComboBox(this);
    comboFormato->setObjectName(QStringLiteral("comboFormato"));
    comboFormato->addItem(QStringLiteral("CSV (;)"), static_cast<int>(FormatoExportacao::Csv));
    comboFormato->addItem(QStringLiteral("Planilha Excel (.xlsx)"),
                          static_cast<int>(FormatoExportacao::Xlsx));
    comboFormato->addItem(QStringLiteral("CSV padrão (UTF-8)"),
                          static_cast<int>(FormatoExportacao::CsvPadrao));
    // The SQLite format is offered only when the build has it, so the combo's data always names a
    // format that can be written.
    if (SqliteDisponivel()) {
        comboFormato->addItem(QStringLiteral("SQLite"),
                              static_cast<int>(FormatoExportacao::Sqlite));
    }
    rotuloFormato->setBuddy(comboFormato);
    buttonExportar = new QPushButton(QStringLiteral("&Exportar ..."), this);
    buttonExportar->setObjectName(QStringLiteral("buttonExportar"));
    buttonExportar->setToolTip(QStringLiteral(
        "Grava as diferenças, o resumo e os totais numa pasta, como a exportação das abas"));
    // With autoDefault off, Enter pressed in the dialog does not start an export or close the
    // view.
    buttonExportar->setAutoDefault(false);
    labelExportacao = new QLabel(this);
    labelExportacao->setObjectName(QStringLiteral("labelExportacao"));
    auto* buttonFechar = new QPushButton(QStringLiteral("Fechar"), this);
    buttonFechar->setObjectName(QStringLiteral("buttonFechar"));
    buttonFechar->setAutoDefault(false);
    botoes->addWidget(rotuloFormato);
    botoes->addWidget(comboFormato);
    botoes->addWidget(buttonExportar);
    botoes->addWidget(labelExportacao, 1);
    botoes->addWidget(buttonFechar);
    layout->addLayout(botoes);
    connect(buttonExportar, &QPushButton::clicked, this, Protegido([this] { Exporta(); }));
    connect(buttonFechar, &QPushButton::clicked, this, &QDialog::close);

    // Connected after setModel, since that is when the view has the selection model whose
    // current-row changes refresh the side-by-side pane.
    connect(gridDiferencas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { MostraAtual(); });
}

void TformComparacao::Mostra(ResultadoComparacao resultado) {
    // Emptied first: the model's rows point into the current result, so they must be gone before
    // resultado_ is overwritten.
    modelo_->Define({});
    resultado_ = std::move(resultado);

    const ArquivoComparado& a = resultado_.Antes();
    const ArquivoComparado& d = resultado_.Depois();
    QString texto = QStringLiteral("Antes: ") + Q(a.nome) + QStringLiteral(" (") + Q(a.descricao) +
                    QStringLiteral(")\nDepois: ") + Q(d.nome) + QStringLiteral(" (") +
                    Q(d.descricao) + QStringLiteral(")");
    for (const std::string& aviso : resultado_.Avisos()) {
        texto += QStringLiteral("\n") + Q(aviso);
    }
    texto += QStringLiteral("\nResultado: ") + Q(ResumoComparacao(resultado_));
    labelResumo->setText(texto);

    gridResumo->setRowCount(0);
    for (const ResumoRegistro& r : resultado_.Resumo()) {
        const int linha = gridResumo->rowCount();
        gridResumo->insertRow(linha);
        gridResumo->setItem(linha, 0, Item(Q(r.codigo)));
        int coluna = 1;
        // Counts go in as numbers rather than text, so the cell holds a numeric value in the
        // Incluídos, Removidos, Alterados and Iguais columns in that order.
        for (std::size_t n : {r.incluidos, r.removidos, r.alterados, r.iguais}) {
            auto* item = Item(QString(), Qt::AlignRight);
            item->setData(Qt::DisplayRole, static_cast<qulonglong>(n));
            gridResumo->setItem(linha, coluna++, item);
        }
        // A record code turns bold when anything changed; for example 0 added, 0 removed, 0
        // changed and 12 equal leaves it plain.
        if (r.incluidos + r.removidos + r.alterados > 0) {
            QFont negrito = gridResumo->font();
            negrito.setBold(true);
            gridResumo->item(linha, 0)->setFont(negrito);
        }
    }

    listaTotais->clear();
    for (const TotalComparado& t : resultado_.Totais()) {
        auto* item = new QListWidgetItem(Q(DescreveTotal(t)), listaTotais);
        if (t.principal) {
            QFont negrito = listaTotais->font();
            negrito.setBold(true);
            item->setFont(negrito);
        }
    }

    std::vector<LinhaRelatorio> linhas;
    // Collects each report line the walk visits into a vector that is then handed to the model in
    // one reset.
    PercorreRelatorio(resultado_, [&linhas](const LinhaRelatorio& l) {
        linhas.push_back(l);
        return true;
    });
    modelo_->Define(std::move(linhas));
    // The side pane is cleared here; selecting the first row below fires currentRowChanged, and
    // MostraAtual fills it again.
    gridLadoALado->setRowCount(0);
    labelLinhas->clear();
    if (modelo_->rowCount() > 0) {
        gridDiferencas->setCurrentIndex(modelo_->index(0, 0));
    }
}

void TformComparacao::MostraAtual() {
    const QModelIndex atual = gridDiferencas->currentIndex();
    if (!atual.isValid()) {
        return;
    }
    const LinhaRelatorio& l = modelo_->Item(atual.row());
    const Diferenca& d = *l.diferenca;
    const auto onde = [](const std::string& arquivo, std::size_t linha) {
        return linha == 0 ? QStringLiteral("ausente")
                          : QFileInfo(Q(arquivo)).fileName() + QStringLiteral(":") +
                                QString::number(linha);
    };
    labelLinhas->setText(
        Q(l.registro) + QStringLiteral(" ") + Q(NomeDiferenca(d.tipo)) + QStringLiteral(" (") +
        Q(l.chave) + QStringLiteral(") — antes: ") + onde(resultado_.Antes().nome, l.linhaAntes) +
        QStringLiteral("; depois: ") + onde(resultado_.Depois().nome, l.linhaDepois));

    // Both lines side by side, field by field; the changed fields in bold on a tint.
    const std::vector<CampoComparado> campos = resultado_.Campos(d);
    gridLadoALado->setRowCount(static_cast<int>(campos.size()));
    QFont negrito = gridLadoALado->font();
    negrito.setBold(true);
    const QBrush destaque(QColor(255, 236, 160));
    int selecionada = -1;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const CampoComparado& c = campos[i];
        const int linha = static_cast<int>(i);
        // A side with no record (kSemRegistro) shows empty cells instead of formatting a value
        // that does not exist.
        const QString antes = d.antes == kSemRegistro
                                  ? QString()
                                  : Q(ValorParaExibicao(resultado_, false, d.antes, c.antes));
        const QString depois = d.depois == kSemRegistro
                                   ? QString()
                                   : Q(ValorParaExibicao(resultado_, true, d.depois, c.depois));
        QTableWidgetItem* itens[] = {Item(Q(DescreveCampo(c))), Item(antes), Item(depois)};
        for (int coluna = 0; coluna < 3; ++coluna) {
            if (c.alterado) {
                itens[coluna]->setFont(negrito);
                itens[coluna]->setBackground(destaque);
            }
            gridLadoALado->setItem(linha, coluna, itens[coluna]);
        }
        // Marks the field whose numbers match the difference on both sides; at least one must be
        // nonzero because 0 stands for the record itself, so record-level differences mark no
        // field and the table scrolls to the top.
        if (c.numeroAntes == l.campoAntes && c.numeroDepois == l.campoDepois &&
            (l.campoAntes > 0 || l.campoDepois > 0)) {
            selecionada = linha;
        }
    }
    if (selecionada >= 0) {
        // Current without being selected: the field keeps its mark.
        gridLadoALado->setCurrentCell(selecionada, 0, QItemSelectionModel::NoUpdate);
        gridLadoALado->scrollToItem(gridLadoALado->item(selecionada, 0),
                                    QAbstractItemView::PositionAtCenter);
    } else {
        gridLadoALado->scrollToTop();
    }

    // Only differences that have a line in the loaded file (ANTES) ask the main window to go
    // there; a record found only in DEPOIS has linhaAntes 0.
    if (l.linhaAntes > 0) {
        emit IrPara(l.linhaAntes, Q(l.registro), l.campoAntes);
    }
}

void TformComparacao::Exporta() {
    const QString pasta = interacao().EscolhePasta(this);
    if (pasta.isEmpty()) {
        return;
    }
    std::string destino = U(pasta);
    // Makes sure destino ends with a slash before it is passed on as the export folder.
    if (!destino.ends_with('/')) {
        destino += '/';
    }
    PreparaPastaExportacao(destino);
    OpcoesExportacao opcoes;
    opcoes.formato = static_cast<FormatoExportacao>(comboFormato->currentData().toInt());
    // One workbook of three sheets; the CSV files one per table.
    opcoes.unicoArquivo = opcoes.formato == FormatoExportacao::Xlsx;
    const QDateTime agora = QDateTime::currentDateTime();
    // struct tm counts years from 1900 and months from 0, so month 1–12 becomes 0–11; seconds are
    // left at zero.
    opcoes.quando.tm_year = agora.date().year() - 1900;
    opcoes.quando.tm_mon = agora.date().month() - 1;
    opcoes.quando.tm_mday = agora.date().day();
    opcoes.quando.tm_hour = agora.time().hour();
    opcoes.quando.tm_min = agora.time().minute();
    opcoes.arquivoDados = resultado_.Antes().nome;
    opcoes.permissoes = PermissoesDe(opcoes.arquivoDados);

    // Disabled so a second export cannot start during this one; each exit path below enables it
    // again, including the rethrow of unexpected exceptions.
    buttonExportar->setEnabled(false);
    ResultadoExportacao r;
    try {
        // The task lives inside the try block, so its progress display ends before any message box
        // appears.
        TarefaLonga tarefa(*this, QStringLiteral("Exportando"),
                           QStringLiteral("Interromper a exportação?"),
                           [this](const QString& texto, int) { labelExportacao->setText(texto); });
        ObservadorExportacaoTarefa observador(tarefa);
        r = ExportaComparacao(resultado_, destino, opcoes, observador);
    } catch (const ErroExportacao& e) {
        buttonExportar->setEnabled(true);
        // A user interruption is reported as information, any other export failure as an error.
        if (e.interrompida) {
            interacao().Informa(Q(e.what()));
        } else {
            interacao().MostraErro(Q(e.what()));
        }
        return;
    } catch (...) {
        buttonExportar->setEnabled(true);
        throw;
    }
    buttonExportar->setEnabled(true);
    interacao().Informa(Q(MensagemFimExportacao(r, U(pasta), opcoes.unicoArquivo)));
}

// --- On the main window -------------------------------------------------------------------

TformComparacao* JanelaComparacao(TformPrincipal& janela) {
    // Looked up by object name among the main window's children, so it is null until the first
    // comparison has built the view.
    return janela.findChild<TformComparacao*>(QStringLiteral("formComparacao"));
}

void InstalaComparacao(TformPrincipal& janela) {
    auto* comparar = new QAction(QStringLiteral("Co&mparar com…"), &janela);
    comparar->setObjectName(QStringLiteral("menuComparar"));
    // The new action goes into MenuItem1 just before MenuItem6.
    janela.MenuItem1->insertAction(janela.MenuItem6, comparar);
    TformPrincipal* j = &janela;
    QObject::connect(comparar, &QAction::triggered, &janela,
                     Protegido([j] { ComparaArquivoCarregado(*j); }));
}

void ComparaArquivoCarregado(TformPrincipal& janela, QString outro) {
    // Refused with a beep while a comparison is running or while the main window reports
    // EM_EXECUCAO.
    if (comparando || janela.estado.EM_EXECUCAO) {
        interacao().Bip();
        return;
    }
    const QString arquivo = janela.ArquivoDados();
    if (arquivo.isEmpty()) {
        interacao().Informa(QStringLiteral("Abra um arquivo de dados antes de compará-lo."));
        return;
    }
    // With no file given, the user is asked for one; cancelling the dialog ends here with nothing
    // changed.
    if (outro.isEmpty()) {
        outro = interacao().AbreArquivo(&janela, QString(), QString());
        if (outro.isEmpty()) {
            return;
        }
    }
    comparando = true;
    // This guard's destructor clears comparando on every way out of this function, so an exception
    // cannot leave comparisons blocked.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{comparando};

    ResultadoComparacao resultado;
    bool interrompida = false;
    {
        // Each file is read with its own progress, then the two are compared.
        TarefaLonga tarefa(janela, QStringLiteral("Comparando com ") + outro,
                           QStringLiteral("Interromper a comparação?"));
        std::shared_ptr<const ArquivoDados> antes;
        std::shared_ptr<const ArquivoDados> depois;
        const auto progresso = [&tarefa](std::size_t feitos, std::size_t total) {
            return tarefa.Avanca(feitos, total);
        };
        // The second file is read only after the first was read; a null from either read is
        // treated like an interruption.
        antes = ArquivoDados::Le(U(arquivo), progresso);
        if (antes != nullptr) {
            depois = ArquivoDados::Le(U(outro), progresso);
        }
        if (antes == nullptr || depois == nullptr) {
            interrompida = true;
        } else {
            ObservadorComparacaoJanela observador(tarefa);
            resultado = Compara(antes, depois, observador);
            interrompida = resultado.Interrompida();
        }
    } // the status bar gets its text back here
    // Runs after the block on purpose: the task's end restores the status bar, and setting the
    // text earlier would be overwritten.
    if (interrompida) {
        janela.DefineTextoStatus(QStringLiteral("Comparação interrompida."));
        return;
    }
    janela.DefineTextoStatus(QStringLiteral("Comparação: ") + Q(ResumoComparacao(resultado)));

    // The view is built once and reused; IrPara is connected only when it is built, so reuse never
    // adds duplicate connections.
    TformComparacao* vista = JanelaComparacao(janela);
    if (vista == nullptr) {
        vista = new TformComparacao(&janela);
        TformPrincipal* j = &janela;
        QObject::connect(vista, &TformComparacao::IrPara, &janela,
                         [j, vista](std::size_t linha, const QString& registro, int campo) {
                             ExecutaProtegido([&] {
                                 // When the line was shown, focus goes back to the differences
                                 // list so the arrow keys keep walking it; otherwise the status
                                 // bar says the line is not in the record tabs.
                                 if (MostraLinhaDoArquivo(*j, linha, U(registro), campo)) {
                                     // The list keeps the keyboard: arrows walk the list.
                                     vista->activateWindow();
                                     vista->gridDiferencas->setFocus();
                                 } else {
                                     j->DefineTextoStatus(
                                         QStringLiteral("A linha ") + QString::number(linha) +
                                         QStringLiteral(" não está nas abas de registro."));
                                 }
                             });
                         });
    }
    vista->show();
    vista->raise();
    // The result is moved into the view, which keeps it for as long as its lists point into it.
    vista->Mostra(std::move(resultado));
}

} // namespace tabulon
