// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/executaacoes.h"

#include "base/arquivos.h"
#include "janelas/grade_modelo.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "registros/apresentacao.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <new>

namespace tabulon {

namespace {

// Column indexes of the file list, in the order FormShow writes the titles into row 0; kStatus is
// 5, the last of the six columns lista_ is built with.
enum Coluna { kArquivo = 0, kProgresso, kAcertos, kDecorrido, kEstimado, kStatus };

// Shows a file's progress in its row and keeps the dialog painted.
class ObservadorDialogo : public ObservadorLote {
public:
    // Holds references to the dialog's list and model, so it must not outlive them; Button2Click
    // creates one per file, inside the loop, and it ends with that file.
    ObservadorDialogo(StringGrid& lista, GradeModelo& modelo, int linha)
        : lista_(lista), modelo_(modelo), linha_(linha) {}
    void Progresso(const ProgressoLote& p) override {
        lista_.SetCells(kProgresso, linha_,
                        std::to_string(p.linha) + "/" + std::to_string(p.total));
        lista_.SetCells(kAcertos, linha_, std::to_string(p.acertos));
        lista_.SetCells(kDecorrido, linha_, FormataDecorrido(p.decorrido));
        lista_.SetCells(kEstimado, linha_, FormataDecorrido(p.estimado));
        modelo_.Sincroniza();
        // Lets the window repaint and handle input during the synchronous run, so clicks and close
        // requests can arrive here; processando_ and the closeEvent and reject overrides keep them
        // harmless.
        QCoreApplication::processEvents();
    }

private:
    StringGrid& lista_;
    GradeModelo& modelo_;
    int linha_;
};

} // namespace

TformExecutaAcoes::TformExecutaAcoes(TformPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal), lista_(6, 2) {
    setObjectName(QStringLiteral("formExecutaAcoes"));
    setWindowTitle(QStringLiteral("Executa Acoes"));
    setFixedSize(863, 392);

    auto* coluna = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Adiciona Arquivos"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    topo->addWidget(Button1);
    topo->addStretch(1);
    coluna->addLayout(topo);

    modelo_ = new GradeModelo(lista_, 1, 0, this);
    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(modelo_);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->verticalHeader()->setVisible(false);
    StringGrid1->setWordWrap(false);
    // Sends the table's key presses to eventFilter, which is how Delete removes a file row.
    StringGrid1->installEventFilter(this);
    coluna->addWidget(StringGrid1, 1);

    auto* base = new QHBoxLayout;
    base->addStretch(1);
    Button2 = new QPushButton(QStringLiteral("Processar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    base->addWidget(Button2);
    coluna->addLayout(base);

    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
}

TformExecutaAcoes::~TformExecutaAcoes() {
    // The view goes before the list it shows.
    delete StringGrid1;
}

void TformExecutaAcoes::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // FormShow runs only on the first show; a dialog shown again keeps its titles, widths and
    // files.
    if (!exibido_) {
        exibido_ = true;
        ExecutaProtegido([this] { FormShow(); });
    }
}

void TformExecutaAcoes::FormShow() {
    const char* titulos[] = {"Arquivo", "Progresso", "Acertos", "Decorrido", "Estimado", "Status"};
    const int larguras[] = {440, 103, 64, 65, 63, 88};
    for (int c = 0; c < 6; ++c) {
        lista_.SetCells(c, 0, titulos[c]);
    }
    modelo_->Sincroniza();
    for (int c = 0; c < 6; ++c) {
        StringGrid1->setColumnWidth(c, larguras[c]);
    }
}

void TformExecutaAcoes::Atualiza() {
    modelo_->Sincroniza();
    // Both buttons stay off during a run, so events processed mid-run cannot add files or start a
    // second run.
    const bool livre = !processando_;
    Button1->setEnabled(livre);
    Button2->setEnabled(livre);
}

int TformExecutaAcoes::LinhaSelecionada() const {
    const QModelIndex atual = StringGrid1->currentIndex();
    // Adds one to the view's row because row 0 of the list is the titles. With no current cell it
    // falls back to row 1, the first file.
    return atual.isValid() ? atual.row() + 1 : 1;
}

void TformExecutaAcoes::Button1Click() {
    const QStringList arquivos = interacao().AbreArquivos(this, QString());
    for (const QString& arquivo : arquivos) {
        // Each file goes into the empty last row, then the list grows by one so an empty row stays
        // last. A new list has two rows: the file lands in row 1 and the list becomes three rows.
        const int ultima = lista_.RowCount() - 1;
        lista_.SetCells(kArquivo, ultima, U(arquivo));
        lista_.SetRowCount(ultima + 2);
    }
    Atualiza();
}

bool TformExecutaAcoes::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == StringGrid1 && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Every key reaches StringGrid1KeyDown, but only Delete is consumed, so arrows and other
        // keys still move through the table.
        ExecutaProtegido([this, tecla] { StringGrid1KeyDown(tecla); });
        return tecla == Qt::Key_Delete;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TformExecutaAcoes::StringGrid1KeyDown(int tecla) {
    // These beeps come for any key, before the key is checked: on a list with only its titles, or
    // when the current row has no file, such as the empty last row.
    if (lista_.RowCount() <= 1) {
        interacao().Bip();
        return;
    }
    const int linha = LinhaSelecionada();
    if (EmBranco(lista_.Cells(kArquivo, linha))) {
        interacao().Bip();
        return;
    }
    // Delete is ignored while files are being processed.
    if (tecla != Qt::Key_Delete || processando_) {
        return;
    }
    if (interacao().Confirma("Confirma exclusão do arquivo \"" + Q(lista_.Cells(kArquivo, linha)) +
                                 "\" ?",
                             Interacao::Tipo::Informacao)) {
        DeleteRow(lista_, linha);
        // If the deletion left only the title row, an empty row is put back so new files have
        // somewhere to go.
        if (lista_.RowCount() == 1) {
            lista_.SetRowCount(2);
        }
    }
    Atualiza();
}

void TformExecutaAcoes::Button2Click() {
    if (processando_) {
        return;
    }
    const std::string delimitador = Apara(U(principal_.editDelimitador->text()));
    if (delimitador.empty()) {
        interacao().Informa(QStringLiteral("Informe delimitador, ou selecione um layout!"));
        return;
    }
    ConfiguracaoLote config;
    // Only the first character of the trimmed text is used: "; " gives ';'.
    config.delimitador = delimitador[0];
    config.colunaRegistro = ColunaRegistro(principal_.comboColuna->currentIndex(),
                                           principal_.checkIgnora1->isChecked());
    // Row 1 must hold a file. Blank rows further down are skipped by the loop below.
    if (lista_.RowCount() < 2 || EmBranco(lista_.Cells(kArquivo, 1))) {
        interacao().Bip();
        return;
    }
    ListaTextos regras;
    const StringGrid& acoes = principal_.GradeAcoes();
    // Rules are read from column 0 of the main window's action grid, from row 0 down to the first
    // blank cell. Rules after a blank are not read. They are compiled once and shared by every
    // file.
    for (int row = 0; row < acoes.RowCount() && !EmBranco(acoes.Cells(0, row)); ++row) {
        regras.push_back(acoes.Cells(0, row));
    }
    const std::vector<RegraCompilada> compiladas = CompilaRegras(regras);

    processando_ = true;
    Atualiza();
    // Whatever ends the run (out of memory included), the dialog is usable again afterwards.
    struct Libera {
        TformExecutaAcoes& janela;
        // As a local object, its destructor runs on the normal return, on the early return after
        // an error message, and while an exception the catches below do not handle unwinds the
        // stack.
        ~Libera() {
            janela.processando_ = false;
            janela.Atualiza();
        }
    } libera{*this};
    std::string falha;
    std::string notas; // the notes of each file: its signature, records absent
    // The loop stops after the first file that fails. Files before it stay "Concluído" and later
    // files keep their status.
    for (int row = 1; row < lista_.RowCount() && falha.empty(); ++row) {
        const std::string arquivo = lista_.Cells(kArquivo, row);
        if (EmBranco(arquivo)) {
            continue;
        }
        lista_.SetCells(kStatus, row, "Em andamento");
        ObservadorDialogo observador(lista_, *modelo_, row);
        modelo_->Sincroniza();
        QCoreApplication::processEvents();
        try {
            // processador_ is ProcessaArquivo unless DefineProcessador replaced it.
            const ResultadoLote r = processador_(arquivo, compiladas, config, observador);
            for (const std::string& nota : NotasLote(r)) {
                // Each note is prefixed with its file's name on a new line, and all the notes are
                // appended to the final message.
                notas += "\n" + NomeDe(arquivo) + ": " + nota;
            }
            lista_.SetCells(kStatus, row, "Concluído");
        } catch (const Erro& e) {
            lista_.SetCells(kStatus, row, "Erro");
            falha = e.what();
        } catch (const std::bad_alloc&) {
            lista_.SetCells(kStatus, row, "Erro");
            falha = "Memória insuficiente para processar o arquivo \"" + arquivo +
                    "\". Nenhum arquivo foi gravado.";
        } catch (const std::exception& e) {
            lista_.SetCells(kStatus, row, "Erro");
            falha = "Erro inesperado ao processar o arquivo \"" + arquivo + "\": " + e.what();
        }
        modelo_->Sincroniza();
    }
    if (!falha.empty()) {
        // On failure only the error is shown; the notes of the files that finished are not.
        interacao().MostraErro(Q(falha));
        return;
    }
    interacao().Informa(QStringLiteral("Processamento finalizado!") + Q(notas));
}

void TformExecutaAcoes::closeEvent(QCloseEvent* evento) {
    // A run in progress finishes its files first.
    if (processando_) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TformExecutaAcoes::reject() {
    // Esc reaches reject; it is dropped during a run, as closeEvent drops the window's close.
    if (!processando_) {
        QDialog::reject();
    }
}

} // namespace tabulon
