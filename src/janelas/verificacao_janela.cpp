// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/verificacao_janela.h"

#include "base/codificacao.h"
#include "base/erros.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/problemas.h"
#include "janelas/tarefa_longa.h"
#include "verificacao/correcao.h"
#include "verificacao/verificacao.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <algorithm>

namespace tabulon {

namespace {

// Blocks a second check from starting while one runs. The observer processes events on each pulse,
// so a click could otherwise start a check inside the first.
bool verificando = false;

// With total 0 this gives "100%". For 50 of 200 it gives "25%".
QString Percentual(std::size_t feitos, std::size_t total) {
    return QString::number(total == 0 ? 100 : static_cast<int>(feitos * 100 / total)) +
           QStringLiteral("%");
}

// This observer reports through the status bar and estado.PARAR rather than through a TarefaLonga.
// It lets events through on every pulse it receives.
class ObservadorVerificacaoJanela : public ObservadorVerificacao {
public:
    explicit ObservadorVerificacaoJanela(TformPrincipal& janela) : janela_(janela) {}
    bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) override {
        janela_.DefineTextoStatus(QStringLiteral("Verificando o arquivo... linha ") +
                                  QString::number(linhas) + QStringLiteral(" (") +
                                  Percentual(feitos, total) + QStringLiteral(")"));
        // The status bar is repainted at once, so the new text shows even if processing events
        // paints nothing else.
        janela_.StatusBar1->repaint();
        QCoreApplication::processEvents();
        // PARAR is cleared before asking, so answering No continues the check and a later request
        // asks again. Returning false ends the check.
        if (janela_.estado.PARAR) {
            janela_.estado.PARAR = false;
            if (interacao().Confirma(QStringLiteral("Interromper a verificação do arquivo?"))) {
                return false;
            }
        }
        return true;
    }

private:
    TformPrincipal& janela_;
};

// The repair reads the whole file before it writes: ESC stops it while it reads (the final
// pulse comes when the copy is written, and is not stopped).
class ObservadorCorrecaoJanela : public ObservadorCorrecao {
public:
    explicit ObservadorCorrecaoJanela(TarefaLonga& tarefa) : tarefa_(tarefa) {}
    void Pulso(std::size_t feitos, std::size_t total) override {
        // Stopping throws only while feitos < total. The final pulse, with feitos equal to total,
        // comes after the copy is written, so a stop requested then is ignored and the written
        // copy is still reported.
        if (!tarefa_.Avanca(feitos, total) && feitos < total) {
            throw TarefaLonga::Interrupcao{};
        }
    }

private:
    TarefaLonga& tarefa_;
};

// The file line of a grid row: a file row knows it; an edited or marked row shows it in
// column 0 ("[123]" when marked). 0 for rows without one.
std::size_t LinhaDaLinhaGrade(const StringGrid& grade, int row) {
    if (grade.EhLinhaArquivo(row)) {
        return grade.NumeroLinhaArquivo(row);
    }
    // Every digit in the cell is concatenated and all other characters are skipped. "[123]" gives
    // 123, and a cell with no digits gives 0.
    std::size_t n = 0;
    for (char c : grade.Cells(0, row)) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + static_cast<std::size_t>(c - '0');
        }
    }
    return n;
}

// The grid row of file line `linha` (rows hold lines in file order); -1 when absent.
int ProcuraLinha(const StringGrid& grade, std::size_t linha) {
    // This is a binary search over the grid rows from 1 up. It relies on the rows holding
    // ascending file lines. Trailing rows that give 0 are trimmed first, so the search range ends
    // on a numbered row.
    int baixo = 1;
    int alto = grade.RowCount() - 1;
    while (alto >= baixo && LinhaDaLinhaGrade(grade, alto) == 0) {
        --alto; // the empty last row
    }
    while (baixo <= alto) {
        const int meio = baixo + (alto - baixo) / 2;
        const std::size_t n = LinhaDaLinhaGrade(grade, meio);
        if (n == linha) {
            return meio;
        }
        if (n < linha) {
            baixo = meio + 1;
        } else {
            alto = meio - 1;
        }
    }
    return -1;
}

} // namespace

TformProblemas* JanelaProblemas(TformPrincipal& janela) {
    // The window is found by its object name, so it is null until VerificaArquivoCarregado creates
    // it.
    return janela.findChild<TformProblemas*>(QStringLiteral("formProblemas"));
}

void InstalaVerificacao(TformPrincipal& janela) {
    auto* verificar = new QAction(QStringLiteral("Verificar arquivo"), &janela);
    verificar->setObjectName(QStringLiteral("menuVerificar"));
    auto* corrigir = new QAction(QStringLiteral("Corrigir totais do SPED ..."), &janela);
    corrigir->setObjectName(QStringLiteral("menuCorrigir"));
    // Both actions go into the menu just before MenuItem6.
    janela.MenuItem1->insertActions(janela.MenuItem6, {verificar, corrigir});

    auto* faixa = qobject_cast<QBoxLayout*>(janela.Panel4->layout());
    auto botao = [&](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), janela.Panel4);
        b->setObjectName(QString::fromUtf8(nome));
        b->setAutoDefault(false);
        if (faixa != nullptr) {
            // Each button goes right after buttonExecutar. Corrigir is inserted first and
            // Verificar then lands before it, so the strip reads Executar, Verificar, Corrigir. If
            // Panel4 has no box layout, the button is parented but not placed.
            faixa->insertWidget(faixa->indexOf(janela.buttonExecutar) + 1, b);
        }
        return b;
    };
    QPushButton* corrigirBotao = botao("buttonCorrigir", "Corrigir totais do SPED");
    QPushButton* verificarBotao = botao("buttonVerificar", "Verificar arquivo");

    TformPrincipal* j = &janela;
    auto verifica = Protegido([j] { VerificaArquivoCarregado(*j); });
    auto corrige = Protegido([j] { CorrigeTotaisDeArquivos(*j); });
    // The window is the context object of every connection, so the connections end with the
    // window.
    QObject::connect(verificar, &QAction::triggered, &janela, verifica);
    QObject::connect(verificarBotao, &QPushButton::clicked, &janela, verifica);
    QObject::connect(corrigir, &QAction::triggered, &janela, corrige);
    QObject::connect(corrigirBotao, &QPushButton::clicked, &janela, corrige);
}

void VerificaArquivoCarregado(TformPrincipal& janela) {
    // Asking again while a check runs, or while estado.EM_EXECUCAO is set, only beeps.
    if (verificando || janela.estado.EM_EXECUCAO) {
        interacao().Bip();
        return;
    }
    const QString arquivo = janela.ArquivoDados();
    if (arquivo.isEmpty()) {
        interacao().Informa(QStringLiteral("Abra um arquivo de dados antes de verificá-lo."));
        return;
    }
    verificando = true;
    // Fim clears verificando on every way out of the function, exceptions included.
    struct Fim {
        bool& flag;
        ~Fim() { flag = false; }
    } fim{verificando};

    const QString statusAnterior = janela.TextoStatus();
    janela.estado.PARAR = false;
    ObservadorVerificacaoJanela observador(janela);
    ResultadoVerificacao resultado;
    // The status text is restored only when the check throws, and the exception is then passed on.
    // On success the status is replaced by the summary.
    try {
        resultado = VerificaArquivoSped(U(arquivo), observador);
    } catch (...) {
        janela.DefineTextoStatus(statusAnterior);
        throw;
    }
    janela.DefineTextoStatus(QStringLiteral("Verificação: ") + Q(ResumoVerificacao(resultado)));

    TformProblemas* lista = JanelaProblemas(janela);
    // The list window is created once. The IrPara connection is made only at creation, so reusing
    // the window never connects it twice.
    if (lista == nullptr) {
        lista = new TformProblemas(&janela);
        TformPrincipal* j = &janela;
        QObject::connect(lista, &TformProblemas::IrPara, &janela, [j](const Problema& p) {
            ExecutaProtegido([&] {
                if (!MostraLinhaDoArquivo(*j, p.linha, p.registro, p.campo)) {
                    interacao().Informa(QStringLiteral("A linha ") + QString::number(p.linha) +
                                        QStringLiteral(" não está nas abas de registro."));
                }
            });
        });
    }
    lista->Mostra(arquivo, resultado);
    janela.MostraProblemas(*lista);
}

bool MostraLinhaDoArquivo(TformPrincipal& janela, std::size_t linha, const std::string& registro,
                          int campo) {
    // The tab of the record first, then any other.
    std::vector<int> ordem;
    const ListaTextos& codigos = janela.Abas().ListBox1;
    // The tab whose code equals registro is moved to the front of ordem and the rest keep their
    // order. If codes matched at 1 and 3, ordem would start 3, 1, because each match is inserted
    // at the front. Tabs beyond codigos.size() never match.
    for (int i = 0; i < NUM_ABAS; ++i) {
        if (static_cast<std::size_t>(i) < codigos.size() && codigos[i] == registro) {
            ordem.insert(ordem.begin(), i);
        } else {
            ordem.push_back(i);
        }
    }
    for (int aba : ordem) {
        if (!janela.AbaVisivel(aba)) {
            continue;
        }
        const int row = ProcuraLinha(janela.Grade(aba), linha);
        if (row < 0) {
            continue;
        }
        janela.AtivaAba(aba);
        QTableView* visao = janela.StringGrids[static_cast<std::size_t>(aba)];
        QAbstractItemModel* modelo = visao->model();
        // A campo of 0 or less is treated as 1. INICIO_CAMPOS is subtracted and the result is
        // clamped to the model's columns. For example, campo 5 with INICIO_CAMPOS 1 gives column
        // 4.
        const int coluna = std::clamp((campo > 0 ? campo : 1) - janela.estado.INICIO_CAMPOS, 0,
                                      std::max(0, modelo->columnCount() - 1));
        // Grid row r maps to model row r - 1, since ProcuraLinha counts grid rows from 1.
        const QModelIndex indice = modelo->index(row - 1, coluna);
        visao->setCurrentIndex(indice);
        visao->scrollTo(indice, QAbstractItemView::PositionAtCenter);
        visao->setFocus();
        janela.activateWindow();
        return true;
    }
    return false;
}

void CorrigeTotaisDeArquivos(TformPrincipal& janela) {
    const QStringList arquivos = interacao().AbreArquivos(&janela, QString());
    if (arquivos.isEmpty()) {
        return;
    }
    QStringList linhas;
    for (const QString& arquivo : arquivos) {
        // A new task is made for each file and destroyed at the end of that iteration, so each
        // file gets its own progress text and stop question.
        TarefaLonga tarefa(janela, QStringLiteral("Corrigindo os totais de ") + arquivo,
                           QStringLiteral("Interromper a correção dos totais?"));
        ObservadorCorrecaoJanela observador(tarefa);
        try {
            const ResultadoCorrecao r = CorrigeTotaisSped(U(arquivo), observador);
            linhas << Q(r.saida) + QStringLiteral(": ") + Q(ResumoCorrecao(r)) +
                          QStringLiteral(".");
        } catch (const TarefaLonga::Interrupcao&) {
            linhas << arquivo + QStringLiteral(": interrompido; nenhuma cópia foi gravada.");
            break;
        } catch (const Erro& e) {
            linhas << Q(e.what());
        }
    }
    interacao().Informa(linhas.join(QStringLiteral("\r\n\r\n")));
}

} // namespace tabulon
