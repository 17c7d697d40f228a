// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/atualizacaoarquivoslayout.h"

#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/tarefa_rede.h"
#include "layouts/arquivos_layout.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

namespace tabulon {

TformAtualizacaoLayout::TformAtualizacaoLayout(TformPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setObjectName(QStringLiteral("formAtualizacaoLayout"));
    setWindowTitle(QStringLiteral("Atualização de Arquivos de Layout"));
    setFixedSize(706, 319);
    GroupBox1 = new QGroupBox(QStringLiteral(" Andamento da Atualização "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 689, 273);
    Memo1 = new QPlainTextEdit(GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setGeometry(6, 24, 672, 240);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 291, 370, 20);
    // The range 0..1 at value 0 shows "0 de 1 arquivos" until the first progress report sets the
    // real total.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFormat(QStringLiteral("%v de %m arquivos"));
    buttonCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    buttonCancelar->setObjectName(QStringLiteral("buttonCancelar"));
    buttonCancelar->setGeometry(466, 288, 75, 25);
    buttonCancelar->setAutoDefault(false);
    buttonCancelar->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("&Atualizar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(544, 288, 75, 25);
    Button1 = new QPushButton(QStringLiteral("&Sair"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(622, 288, 75, 25);
    Button1->setAutoDefault(false);

    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(buttonCancelar, &QPushButton::clicked, this,
            Protegido([this] { buttonCancelarClick(); }));
    // Leaving during a run cancels it (the task stops with the window).
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// The destructor is defined here, where TarefaRede is a complete type, as std::unique_ptr of a
// type only declared in the header needs.
TformAtualizacaoLayout::~TformAtualizacaoLayout() = default;

bool TformAtualizacaoLayout::EmAndamento() const {
    return emAndamento_;
}

void TformAtualizacaoLayout::Registra(const std::string& texto) {
    // The time has no separator after it, so callers begin their text with a space, as Conclui
    // does with " " + fim.
    Memo1->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + Q(texto));
}

void TformAtualizacaoLayout::Button2Click() {
    // Re-entry guard: a click while a run is going on is ignored; emAndamento_ is cleared only by
    // Conclui.
    if (emAndamento_) {
        return;
    }
    emAndamento_ = true;
    Memo1->clear();
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    Button2->setEnabled(false);
    buttonCancelar->setEnabled(true);

    // Each run gets a new task, which replaces and destroys the one from an earlier run.
    tarefa_ = std::make_unique<TarefaRede>(this);
    TarefaRede& tarefa = *tarefa_;
    // The folders and server address are copied into the task's lambda, so the task body reads its
    // own copies rather than principal_'s state.
    const PastasLayout pastas = principal_.estado.Pastas();
    const std::string servidor = EnderecoServidor();
    tarefa.Inicia([this, &tarefa, pastas, servidor] {
        const ResultadoAtualizacao resultado = AtualizaArquivosLayout(
            pastas, servidor,
            [this, &tarefa](const std::string& texto) {
                // Widgets are touched only inside AvisaJanela callbacks, never in the task body
                // itself; texto is captured by value because the reference passed in does not
                // outlive the callback.
                tarefa.AvisaJanela([this, texto] { Registra(texto); });
            },
            tarefa.Cancelamento(),
            [this, &tarefa](int feitos, int total) {
                tarefa.AvisaJanela([this, feitos, total] {
                    ProgressBar1->setRange(0, total);
                    ProgressBar1->setValue(feitos);
                });
            });
        tarefa.AvisaJanela([this, resultado] { Conclui(resultado); });
    });
}

void TformAtualizacaoLayout::buttonCancelarClick() {
    if (tarefa_) {
        // Cancelar can be used once per run; Atualizar stays disabled until Conclui runs.
        tarefa_->Cancela();
    }
    buttonCancelar->setEnabled(false);
}

void TformAtualizacaoLayout::Conclui(const ResultadoAtualizacao& resultado) {
    emAndamento_ = false;
    Button2->setEnabled(true);
    buttonCancelar->setEnabled(false);
    // Order of outcomes: ErroNaLista stops without rebuilding the catalogue; NaoEhLista skips the
    // rebuild but still reports; any other outcome rebuilds first, and a missing layout file stops
    // there; Cancelada stops after the rebuild without a final message.
    if (resultado.fim == FimAtualizacao::ErroNaLista) {
        return;
    }
    if (resultado.fim != FimAtualizacao::NaoEhLista && !RefazCatalogo()) {
        return;
    }
    if (resultado.fim == FimAtualizacao::Cancelada) {
        return; // the log says so; the files not fetched kept their old copies
    }
    const std::string fim = TextoFimAtualizacao(resultado.falhas);
    Registra(" " + fim);
    interacao().Informa(Q(fim));
}

bool TformAtualizacaoLayout::RefazCatalogo() {
    const PastasLayout pastas = principal_.estado.Pastas();
    CatalogoLayouts& catalogo = principal_.estado.catalogo;
    // The drop-down and the key list are cleared before the check, so with no layout file the
    // drop-down holds only "Nenhum" and the catalogue is empty.
    principal_.comboLayout->clear();
    principal_.comboLayout->addItem(QStringLiteral("Nenhum"));
    catalogo.LAYOUTS_DISPONIVEIS.clear();
    if (!ExisteArquivoLayout(pastas)) {
        interacao().Informa(Q(MENSAGEM_NENHUM_LAYOUT));
        return false;
    }
    // A list that cannot be read only informs the user: LAYOUTS_DISPONIVEIS_C keeps its earlier
    // contents, the local layouts are still filled in and the method returns true.
    if (auto linhas = LeListaLayouts(pastas)) {
        catalogo.LAYOUTS_DISPONIVEIS_C = std::move(*linhas);
    } else {
        interacao().Informa(Q(MENSAGEM_SEM_LISTA));
    }
    principal_.PreencheLayoutsLocais();
    return true;
}

} // namespace tabulon
