// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/selecao_grade.h"

#include "janelas/grade_acoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/tarefa_longa.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <memory>

namespace tabulon {

namespace {

// Groups digits the Brazilian way, e.g. 1048576 becomes "1.048.576".
QString Milhares(std::uint64_t n) {
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(static_cast<qulonglong>(n));
}

// The last model row that holds a line: the grid's trailing empty row (last on screen when it
// is shown) is left out. -1 for none.
int UltimaLinhaDeDados(const GradeModelo& modelo) {
    // rowCount() includes the trailing empty row when it is shown, so the last model row may not
    // be a line of the file.
    const int ultima = modelo.rowCount() - 1;
    if (ultima < 0) {
        return -1;
    }
    const StringGrid& grade = modelo.Grade();
    const int row = modelo.LinhaDaGrade(ultima);
    // The last row is left out only when it maps to the grid's last row and that row is no file
    // line, e.g. 10 model rows whose last is that empty row give 8.
    return row == grade.RowCount() - 1 && !grade.EhLinhaArquivo(row) ? ultima - 1 : ultima;
}

// Finds the tab by comparing the view's pointer with each record grid; -1 when the view belongs to
// no record tab.
int AbaDaVisao(TformPrincipal& janela, const QTableView* visao) {
    for (int i = 0; i < NUM_ABAS; ++i) {
        if (janela.StringGrids[static_cast<std::size_t>(i)] == visao) {
            return i;
        }
    }
    return -1;
}

// Ctrl+A and Ctrl+End of a record grid stop at its last line.
class TeclasGrade : public QObject {
public:
    // The filter is parented to the view, so it is deleted with the grid it watches.
    TeclasGrade(TformPrincipal& janela, QTableView& visao)
        : QObject(&visao), w_(janela), visao_(visao) {}

    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Only key presses of its own view are handled here; everything else reaches the view
        // unchanged.
        if (objeto != &visao_ || evento->type() != QEvent::KeyPress) {
            return false;
        }
        auto* tecla = static_cast<QKeyEvent*>(evento);
        // Returning true keeps QTableView's own select-all from running, because that one would
        // include the trailing empty row.
        if (tecla->matches(QKeySequence::SelectAll)) {
            SelecionaTudo();
            return true;
        }
        // Both Ctrl+End and Ctrl+Shift+End are caught here; Shift extends the selection instead of
        // moving the current cell.
        if (tecla->key() == Qt::Key_End && (tecla->modifiers() & Qt::ControlModifier)) {
            VaiAoFim((tecla->modifiers() & Qt::ShiftModifier) != 0);
            return true;
        }
        return false;
    }

private:
    // qobject_cast gives null when the view's model is no GradeModelo, and both actions then clear
    // the selection or do nothing.
    GradeModelo* Modelo() const { return qobject_cast<GradeModelo*>(visao_.model()); }

    void SelecionaTudo() {
        GradeModelo* modelo = Modelo();
        const int ultima = modelo ? UltimaLinhaDeDados(*modelo) : -1;
        // With no lines or no columns the selection is cleared rather than kept.
        if (ultima < 0 || modelo->columnCount() == 0) {
            visao_.clearSelection();
            return;
        }
        // One range from the first cell to the last column of the last data line replaces any
        // earlier selection.
        visao_.selectionModel()->select(
            QItemSelection(modelo->index(0, 0), modelo->index(ultima, modelo->columnCount() - 1)),
            QItemSelectionModel::ClearAndSelect);
    }

    void VaiAoFim(bool estende) {
        GradeModelo* modelo = Modelo();
        const int ultima = modelo ? UltimaLinhaDeDados(*modelo) : -1;
        // Walks left past hidden columns to the rightmost shown one; column 0 is taken even when
        // it is hidden, because the loop stops there.
        int coluna = modelo ? modelo->columnCount() - 1 : -1;
        while (coluna > 0 && visao_.isColumnHidden(coluna)) {
            --coluna;
        }
        if (ultima < 0 || coluna < 0) {
            return;
        }
        const QModelIndex alvo = modelo->index(ultima, coluna);
        if (estende) {
            // The anchor is the current cell, or the first cell when there is none, and the
            // selection is rebuilt from it to the target.
            const QModelIndex ancora =
                visao_.currentIndex().isValid() ? visao_.currentIndex() : modelo->index(0, 0);
            // NoUpdate moves the current index without touching the selection, which the next call
            // then sets as a whole.
            visao_.selectionModel()->setCurrentIndex(alvo, QItemSelectionModel::NoUpdate);
            visao_.selectionModel()->select(QItemSelection(ancora, alvo),
                                            QItemSelectionModel::ClearAndSelect);
        } else {
            visao_.setCurrentIndex(alvo);
        }
        // Scrolls in both branches, so the last line comes into view.
        visao_.scrollTo(alvo);
        (void)w_;
    }

    TformPrincipal& w_;
    QTableView& visao_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The selected rectangle

bool FaixaSelecionada(TformPrincipal& janela, int aba, FaixaGrade& faixa) {
    QTableView* visao = janela.StringGrids[static_cast<std::size_t>(aba)];
    GradeModelo* modelo = &janela.Modelo(aba);
    int topo = -1;
    int base = -1;
    int esquerda = -1;
    int direita = -1;
    // Takes the bounding box of every selection range, so with disjoint ranges the cells between
    // them are included too.
    for (const QItemSelectionRange& r : visao->selectionModel()->selection()) {
        topo = topo < 0 ? r.top() : std::min(topo, r.top());
        base = std::max(base, r.bottom());
        esquerda = esquerda < 0 ? r.left() : std::min(esquerda, r.left());
        direita = std::max(direita, r.right());
    }
    // With nothing selected, the current cell alone forms a 1×1 rectangle.
    if (topo < 0 && visao->currentIndex().isValid()) {
        topo = base = visao->currentIndex().row();
        esquerda = direita = visao->currentIndex().column();
    }
    if (topo < 0) {
        return false;
    }
    faixa = FaixaGrade{};
    // The row count includes hidden rows; linhaDaGrade returns -1 for those.
    faixa.linhas = static_cast<std::size_t>(base - topo + 1);
    // Read once: when no rows are hidden, the per-row visibility test is skipped altogether.
    const bool semOcultas = visao->verticalHeader()->hiddenSectionCount() == 0;
    // The view is held by QPointer, so once it is destroyed the closure stops asking about hidden
    // rows; the model is held by a raw pointer and must outlive the range.
    faixa.linhaDaGrade = [visao = QPointer<QTableView>(visao), modelo, topo,
                          semOcultas](std::size_t i) {
        // i counts from the top of the rectangle, e.g. topo 5 and i 2 give model row 7.
        const int linha = topo + static_cast<int>(i);
        if (!semOcultas && visao != nullptr && visao->isRowHidden(linha)) {
            return -1;
        }
        return modelo->LinhaDaGrade(linha);
    };
    for (int c = esquerda; c <= direita; ++c) {
        if (!visao->isColumnHidden(c)) {
            // Model columns become grid columns by adding the fixed columns, e.g. model column 2
            // with 1 fixed column is grid column 3.
            faixa.colunas.push_back(c + modelo->ColunasFixas());
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Copy

QStringList TextoDaCopia::formats() const {
    // Only plain text is offered.
    return {QStringLiteral("text/plain")};
}

bool TextoDaCopia::hasFormat(const QString& formato) const {
    return formato == QStringLiteral("text/plain");
}

// Any other format gets an empty variant; the requested meta type is ignored, because the bytes
// always go out as a QByteArray.
QVariant TextoDaCopia::retrieveData(const QString& formato, QMetaType tipo) const {
    (void)tipo;
    if (formato != QStringLiteral("text/plain")) {
        return {};
    }
    // A view of the bytes: the clipboard holds this object as long as it needs them.
    return QByteArray::fromRawData(texto_.data(), static_cast<qsizetype>(texto_.size()));
}

void CopiaSelecao(TformPrincipal& janela, int aba, bool comCabecalho) {
    // Does nothing while a long task runs or the window's EM_EXECUCAO state is set.
    if (TarefaLonga::Atual() != nullptr || janela.estado.EM_EXECUCAO) {
        return;
    }
    FaixaGrade faixa;
    if (!FaixaSelecionada(janela, aba, faixa)) {
        return;
    }
    // Past kLinhasPlanilha rows the user chooses: 0 exports, 1 copies anyway, and any other value
    // cancels.
    if (faixa.linhas > kLinhasPlanilha) {
        const int escolha = interacao().Escolhe(
            QStringLiteral("A seleção tem %1 linhas, mais do que uma planilha aceita (%2). Para "
                           "levar todas as linhas a uma planilha, use \"Exportar\".")
                .arg(Milhares(faixa.linhas), Milhares(kLinhasPlanilha)),
            {QStringLiteral("Exportar…"), QStringLiteral("Copiar assim mesmo")});
        if (escolha == 0) {
            // The export runs through the button's own click, and the copy then stops.
            janela.buttonExportar->click();
        }
        if (escolha != 1) {
            return;
        }
    }
    std::optional<std::string> texto;
    {
        TarefaLonga tarefa(janela, QStringLiteral("Copiando %1 linhas").arg(Milhares(faixa.linhas)),
                           QStringLiteral("Interromper a cópia?"));
        // The callback hands progress to the task, and its return value can stop TextoDaFaixa; an
        // empty result is treated as an interrupted copy.
        texto = TextoDaFaixa(janela.Grade(aba), faixa, comCabecalho,
                             [&tarefa](std::size_t feitas, std::size_t total) {
                                 return tarefa.Avanca(feitas, total);
                             });
    }
    if (!texto) {
        janela.DefineTextoStatus(QStringLiteral("Cópia interrompida: nada foi copiado."));
        return;
    }
    // The clipboard takes ownership of the QMimeData, the string is moved into it, and
    // retrieveData hands out a view of those bytes.
    QApplication::clipboard()->setMimeData(new TextoDaCopia(std::move(*texto)));
}

// ---------------------------------------------------------------------------------------------
// Filter by a value

void FiltraPeloValor(TformPrincipal& janela, int aba, int linha, int coluna, bool igual) {
    if (TarefaLonga::Atual() != nullptr || janela.estado.EM_EXECUCAO) {
        return;
    }
    GradeModelo& modelo = janela.Modelo(aba);
    const StringGrid& grade = janela.Grade(aba);
    // The model row is mapped to a grid row; row 0, the grid's last row and column 0 are refused.
    const int row = modelo.LinhaDaGrade(linha);
    const int col = coluna + modelo.ColunasFixas();
    if (row <= 0 || row >= grade.RowCount() - 1 || col <= 0) {
        return;
    }
    // The value is read once and compared with column col of each candidate row.
    const std::string valor = ValorDaCelula(grade, col, row);
    const VisaoLinhas& visao = janela.Grades().Visao(aba);
    std::vector<std::uint32_t> linhas;
    {
        TarefaLonga tarefa(janela, QStringLiteral("Filtrando"),
                           QStringLiteral("Interromper o filtro?"));
        // With no filter every row is a candidate; otherwise a row must have a position in the
        // current view (Posicao >= 0), so the new filter narrows what was shown.
        linhas = FiltraPorValor(
            grade, col, valor, igual,
            [&visao](int r) { return !visao.Filtrada() || visao.Posicao(r) >= 0; },
            tarefa.PulsoQueInterrompe());
    }
    janela.Grades().AplicaFiltro(aba, linhas);
}

// ---------------------------------------------------------------------------------------------
// Search count

std::size_t ContaMarcadas(const StringGrid& grade) {
    std::size_t n = 0;
    // Starts at row 1, so row 0 is never counted.
    for (int row = 1; row < grade.RowCount(); ++row) {
        if (grade.Marcada(row)) {
            ++n;
        }
    }
    return n;
}

QString TextoOcorrencias(std::size_t quantidade) {
    if (quantidade == 0) {
        return QStringLiteral("Nenhuma ocorrência");
    }
    // The singular is used only for exactly 1, e.g. 2500 gives "2.500 ocorrências".
    return quantidade == 1 ? QStringLiteral("1 ocorrência")
                           : QStringLiteral("%1 ocorrências").arg(Milhares(quantidade));
}

// ---------------------------------------------------------------------------------------------
// Keys

void PreparaGradeRegistro(TformPrincipal& janela, QTableView& visao) {
    // Tab goes on to the next control, as in a form; the arrows walk the cells.
    visao.setTabKeyNavigation(false);
    visao.installEventFilter(new TeclasGrade(janela, visao));
    const int aba = AbaDaVisao(janela, &visao);
    // Tabs are numbered from 1 in the accessible name; a view that belongs to no record tab gets
    // 0.
    visao.setAccessibleName(QStringLiteral("Linhas da aba de registro %1").arg(aba + 1));
}

// ---------------------------------------------------------------------------------------------
// Sum of the selection

namespace {

constexpr qint64 kFatiaMs = 15;          // work between two looks at the events
constexpr qint64 kMostraCalculoMs = 200; // a sum that takes longer says so meanwhile

} // namespace

// The window owns this object; the label is held by reference and must outlive it.
SomaDaSelecao::SomaDaSelecao(TformPrincipal& janela, QLabel& rotulo)
    : QObject(&janela), w_(janela), rotulo_(rotulo) {
    setObjectName(QStringLiteral("somaDaSelecao"));
}

void SomaDaSelecao::Acompanha() {
    const int aba = w_.AbaAtiva();
    QTableView* visao = w_.StringGrids[static_cast<std::size_t>(aba)];
    // Rewires only when the tab in front shows another view, and drops the old connections first,
    // so a grid left behind no longer triggers sums.
    if (visao != visao_) {
        QObject::disconnect(ligacaoSelecao_);
        QObject::disconnect(ligacaoModelo_);
        visao_ = visao;
        ligacaoSelecao_ = connect(visao->selectionModel(), &QItemSelectionModel::selectionChanged,
                                  this, [this] { Recalcula(); });
        // A model reset changes the cells without any selection signal, so it triggers a sum too.
        ligacaoModelo_ =
            connect(visao->model(), &QAbstractItemModel::modelReset, this, [this] { Recalcula(); });
    }
    Recalcula();
}

void SomaDaSelecao::Recalcula() {
    // Each request gets a new generation, and a Passo still running for an older one stops at its
    // next slice.
    ++geracao_;
    pendente_ = true;
    // A sum is already scheduled, and its timer will read the newest selection, so requests in
    // between merge into one sum.
    if (agendada_) {
        return;
    }
    agendada_ = true;
    // After the events at hand: a drag of the mouse sums once, at its end.
    QTimer::singleShot(0, this, [this] {
        agendada_ = false;
        // The state is reset inside the timer, so the sum reflects the selection as it is then,
        // not at the time of the request.
        aba_ = w_.AbaAtiva();
        proxima_ = 0;
        soma_ = SomaDecimal{};
        relogio_.start();
        const bool temFaixa = visao_ != nullptr && FaixaSelecionada(w_, aba_, faixa_);
        const std::size_t celulas = temFaixa ? faixa_.linhas * faixa_.colunas.size() : 0;
        // A single cell or none clears the label, e.g. 1 row by 1 column gives 1 cell.
        if (celulas < 2) {
            pendente_ = false;
            rotulo_.clear();
            return;
        }
        // Column types are found once per sum and then used by every slice.
        numericas_ = ColunasNumericas(w_.Abas(), w_.estado.tabelas, aba_, faixa_.colunas);
        Passo(geracao_);
    });
}

void SomaDaSelecao::Passo(std::uint64_t geracao) {
    // Also stops when the view has been destroyed, since the QPointer then reads null.
    if (geracao != geracao_ || visao_ == nullptr) {
        return; // a newer selection took over
    }
    QElapsedTimer fatia;
    fatia.start();
    constexpr std::size_t kBloco = 512;
    // Sums blocks of 512 rows until 15 ms have passed; time is checked only between blocks, so a
    // slice can run up to one block past the limit.
    while (proxima_ < faixa_.linhas && fatia.elapsed() < kFatiaMs) {
        const std::size_t fim = std::min(faixa_.linhas, proxima_ + kBloco);
        SomaFaixa(w_.Grade(aba_), faixa_, numericas_, proxima_, fim, soma_);
        proxima_ = fim;
    }
    if (proxima_ < faixa_.linhas) {
        // Progress is shown only once the whole sum has taken 200 ms, e.g. 3000 of 12000 rows
        // shows "Somando… 25%".
        if (relogio_.elapsed() >= kMostraCalculoMs) {
            rotulo_.setText(QStringLiteral("Somando… %1%")
                                .arg(static_cast<int>(proxima_ * 100 / faixa_.linhas)));
        }
        // The next slice is queued after pending events, so the window keeps answering meanwhile.
        QTimer::singleShot(0, this, [this, geracao] { Passo(geracao); });
        return;
    }
    pendente_ = false;
    // With no numeric cell in the selection, the label is cleared instead of showing zeros.
    if (soma_.Quantidade() == 0) {
        rotulo_.clear();
        return;
    }
    // The count is grouped with Milhares.
    rotulo_.setText(QStringLiteral("Média: %1 · Contagem: %2 · Soma: %3")
                        .arg(Q(soma_.Media()), Milhares(soma_.Quantidade()), Q(soma_.Soma())));
}

} // namespace tabulon
