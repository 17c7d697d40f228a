// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's rule list: new set, new rule, edit, delete, save and open rule files.
#include "base/arquivos.h"
#include "janelas/acaoexecutar.h"
#include "janelas/executaacoes.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"

#include <QAction>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <limits>

namespace tabulon {

namespace {

// Filter and default extension shared by the save and open dialogs below, so rule files written by
// one are the ones offered by the other.
const QString kFiltroAcoes = QStringLiteral("Arquivos de ações (*.aud)");
const QString kExtensaoAcoes = QStringLiteral(".aud");

// Handles the Delete key on the rule list, with or without modifier keys.
class TeclaDaLista : public QObject {
public:
    // Parented to the window, so the window's QObject tree owns the filter; LigaEventosAcoes
    // installs it on gridAcoes.
    TeclaDaLista(TformPrincipal& janela) : QObject(&janela), janela_(janela) {}
    // Only a Delete key press is consumed, and returning true keeps it from the table view; every
    // other event passes on unchanged. Modifiers are never checked, so Shift+Delete or Ctrl+Delete
    // act the same.
    bool eventFilter(QObject*, QEvent* evento) override {
        if (evento->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Delete) {
            ExecutaProtegido([this] { janela_.gridAcoesKeyDown(Qt::Key_Delete); });
            return true;
        }
        return false;
    }

private:
    TformPrincipal& janela_;
};

} // namespace

// Wires the rule list's buttons, menu entries and double click to their handlers, each wrapped in
// Protegido. Run it once: a second call would connect every handler again and install a second key
// filter.
void TformPrincipal::LigaEventosAcoes() {
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(buttonExecutar, &QPushButton::clicked, this,
            Protegido([this] { buttonExecutarClick(); }));
    connect(gridAcoes, &QTableView::doubleClicked, this,
            Protegido([this] { gridAcoesDblClick(); }));
    connect(MenuItem3, &QAction::triggered, this, Protegido([this] { MenuItem3Click(); }));
    connect(MenuItem5, &QAction::triggered, this, Protegido([this] { MenuItem5Click(); }));
    connect(MenuItem9, &QAction::triggered, this, Protegido([this] { MenuItem9Click(); }));
    gridAcoes->installEventFilter(new TeclaDaLista(*this));
}

// Falls back to row 0 when the list has no current cell, so callers always get a row to read; with
// nothing selected, a double click looks at row 0.
int TformPrincipal::LinhaAtualAcoes() const {
    const QModelIndex atual = gridAcoes->currentIndex();
    return atual.isValid() ? atual.row() : 0;
}

// The editor runs modally over the live grid and model at the current row. Callers pass tag 0 for
// a new rule and 1 to edit the rule on that row.
void TformPrincipal::AbreEditorAcao(int tag) {
    TformAcaoExecutar editor(estado.vocabularios, GradeAcoes(), ModeloAcoes(), LinhaAtualAcoes(),
                             this);
    editor.Tag = tag;
    editor.exec();
}

void TformPrincipal::Button1Click() {
    // Same as a double click on the empty row: the editor opens for a new rule.
    AbreEditorAcao(0);
}

void TformPrincipal::Button2Click() {
    // Button2 and MenuItem9 both start a new set by resetting the list.
    InicializaListaAcoes();
}

void TformPrincipal::MenuItem9Click() {
    InicializaListaAcoes();
}

void TformPrincipal::gridAcoesDblClick() {
    // The empty last row has no rule to edit: it takes a new one.
    const bool vazia = EmBranco(GradeAcoes().Cells(0, LinhaAtualAcoes()));
    AbreEditorAcao(vazia ? 0 : 1);
}

void TformPrincipal::gridAcoesKeyDown(int tecla) {
    if (tecla != Qt::Key_Delete) {
        return;
    }
    StringGrid& lista = GradeAcoes();
    const int linha = LinhaAtualAcoes();
    // Column 1 holds the translated sentence shown to the user, which MenuItem3Click fills with
    // Traduz; column 0 holds the rule text.
    const std::string sentenca = lista.Cells(1, linha);
    // A blank sentence means an empty row: beep, and nothing is deleted.
    if (EmBranco(sentenca)) {
        interacao().Bip();
        return;
    }
    if (interacao().Confirma("Confirma exclusão da ação \"" + Q(sentenca) + "\" ?",
                             Interacao::Tipo::Informacao)) {
        DeleteRow(lista, linha);
    }
    // Runs whether or not the user confirmed; if the deletion left no rows, the list is reset so
    // it has a row again.
    if (lista.RowCount() == 0) {
        InicializaListaAcoes();
    }
    ModeloAcoes().Sincroniza();
}

void TformPrincipal::MenuItem5Click() {
    const QString nome = interacao().SalvaArquivo(this, kFiltroAcoes, kExtensaoAcoes);
    if (nome.isEmpty()) {
        return;
    }
    ListaTextos regras;
    // Every row is written, the trailing empty one included, and only column 0, the rule text;
    // MenuItem3Click rebuilds column 1 on open.
    for (int row = 0; row < GradeAcoes().RowCount(); ++row) {
        regras.push_back(GradeAcoes().Cells(0, row));
    }
    GravaArquivoAtomico(U(nome), TextoArquivoRegras(regras));
}

void TformPrincipal::MenuItem3Click() {
    const QString nome = interacao().AbreArquivo(this, kFiltroAcoes, kExtensaoAcoes);
    if (nome.isEmpty()) {
        return;
    }
    // Read first: a file that cannot be read leaves the list as it was.
    const ArquivoRegras arquivo = LeArquivoRegras(LeArquivo(U(nome)), U(nome), estado.vocabularios);
    // The rules before the first line that is not one are loaded.
    const std::size_t primeiraRuim =
        arquivo.erros.empty() ? std::numeric_limits<std::size_t>::max() : arquivo.erroLinhas[0];

    StringGrid& lista = GradeAcoes();
    // A single empty row acts as the append slot. Each rule fills the last row and then one more
    // empty row is added, so the list always ends with an empty row.
    lista.SetRowCount(1);
    lista.SetCells(0, 0, "");
    lista.SetCells(1, 0, "");
    for (const RegraDoArquivo& r : arquivo.regras) {
        if (r.linha > primeiraRuim) {
            break;
        }
        const int row = lista.RowCount() - 1;
        lista.SetCells(0, row, r.regra);
        lista.SetCells(1, row, Traduz(estado.vocabularios, r.regra));
        // After two rules RowCount is 3: rows 0 and 1 filled, row 2 empty.
        lista.SetRowCount(row + 2);
    }
    ModeloAcoes().Sincroniza();
    // Only the first error is shown, even when the file has several.
    if (!arquivo.erros.empty()) {
        interacao().MostraErro(
            Q(arquivo.erros[0] + " As ações das linhas anteriores foram carregadas."));
    }
}

void TformPrincipal::buttonExecutarClick() {
    // A blank rule in row 0 means only the empty row is there, so there is nothing to run.
    if (GradeAcoes().Cells(0, 0).empty()) {
        interacao().Bip();
        return;
    }
    TformExecutaAcoes executor(*this, this);
    executor.exec();
}

} // namespace tabulon
