// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up steps that talk to the publisher's server: the version check and
// the layout discovery. The local layouts are offered at once; every request runs off the GUI
// thread, and the questions and messages that depend on an answer come when it arrives, in the
// order of the start-up.
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/tarefa_rede.h"
#include "layouts/arquivos_layout.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"

#include <QComboBox>
#include <QCoreApplication>
#include <algorithm>
#include <memory>

namespace tabulon {

namespace {

// The questions of the discovery, asked on the GUI thread while the task waits for the answer.
class DialogoDaTarefa : public DialogoDescoberta {
public:
    explicit DialogoDaTarefa(TarefaRede& tarefa) : tarefa_(tarefa) {}
    bool Pergunta(const std::string& texto) override {
        // Shared: once cancelled the task stops waiting, and the answer may come later.
        auto sim = std::make_shared<bool>(false);
        tarefa_.NaJanela([sim, texto] { *sim = interacao().Confirma(Q(texto)); });
        return *sim && !tarefa_.Cancelada();
    }
    void MostraErro(const std::string& texto) override {
        tarefa_.NaJanela([texto] { interacao().MostraErro(Q(texto)); });
    }

private:
    TarefaRede& tarefa_;
};

} // namespace

std::string TformPrincipal::PastaDadosDoUsuario() {
    // The same folder as the command line's, by the same rule ($XDG_DATA_HOME, %APPDATA%).
    return tabulon::PastaDadosDoUsuario(U(QCoreApplication::applicationName()));
}

void TformPrincipal::PassoDescobreLayouts() {
    comboLayout->clear();
    comboLayout->addItem(QStringLiteral("Nenhum"));
    if (auto linhas = LeListaLayouts(estado.Pastas()); linhas && EhListaLayouts(*linhas)) {
        estado.catalogo.LAYOUTS_DISPONIVEIS_C = std::move(*linhas);
    }
    PreencheLayoutsLocais();
}

void TformPrincipal::PassoVerificaVersao() {
    redeConcluida_ = false;
    tarefaInicio_ = std::make_unique<TarefaRede>(this);
    TarefaRede& tarefa = *tarefaInicio_;
    const std::string servidor = EnderecoServidor();
    const PastasLayout pastas = estado.Pastas();
    tarefa.Inicia([this, &tarefa, servidor, pastas] {
        if (const auto mensagem = VerificaVersao(servidor, tarefa.Cancelamento())) {
            tarefa.NaJanela([texto = *mensagem] { interacao().Informa(Q(texto)); });
        }
        CatalogoLayouts catalogo;
        DialogoDaTarefa dialogo(tarefa);
        const bool completa =
            DescobreLayouts(catalogo, pastas, servidor, dialogo, tarefa.Cancelamento());
        tarefa.NaJanela([this, completa, lista = std::move(catalogo.LAYOUTS_DISPONIVEIS_C)] {
            ConcluiDescoberta(completa, lista);
        });
    });
}

void TformPrincipal::ConcluiDescoberta(bool completa, const ListaTextos& lista) {
    redeConcluida_ = true;
    if (!completa) {
        return; // the reason has been shown; the layouts offered stay as they are
    }
    if (!lista.empty()) {
        estado.catalogo.LAYOUTS_DISPONIVEIS_C = lista;
    }
    // Layouts fetched by the discovery join the drop-down; the user's choice stays.
    if (ListaLayoutsLocais(estado.Pastas()) != estado.catalogo.LAYOUTS_DISPONIVEIS) {
        const int escolhido = comboLayout->currentIndex();
        const std::string chave =
            escolhido >= 1 && static_cast<std::size_t>(escolhido) <=
                                  estado.catalogo.LAYOUTS_DISPONIVEIS.size()
                ? estado.catalogo.LAYOUTS_DISPONIVEIS[static_cast<std::size_t>(escolhido - 1)]
                : std::string();
        comboLayout->blockSignals(true);
        comboLayout->clear();
        comboLayout->addItem(QStringLiteral("Nenhum"));
        estado.catalogo.LAYOUTS_DISPONIVEIS.clear();
        PreencheLayoutsLocais();
        const ListaTextos& chaves = estado.catalogo.LAYOUTS_DISPONIVEIS;
        const auto achada = std::find(chaves.begin(), chaves.end(), chave);
        if (!chave.empty() && achada != chaves.end()) {
            comboLayout->setCurrentIndex(static_cast<int>(achada - chaves.begin()) + 1);
        }
        comboLayout->blockSignals(false);
    }
}

void TformPrincipal::PreencheLayoutsLocais() {
    for (const std::string& chave : ListaLayoutsLocais(estado.Pastas())) {
        estado.catalogo.LAYOUTS_DISPONIVEIS.push_back(chave);
        comboLayout->addItem(Q(ConverteNomeLayout(chave)));
    }
    comboLayout->setCurrentIndex(0);
}

} // namespace tabulon
