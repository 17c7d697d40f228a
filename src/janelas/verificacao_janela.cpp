// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/verificacao_janela.h"

#include "base/arquivo_dados.h"
#include "base/codificacao.h"
#include "base/erros.h"
#include "janelas/apuracao_janela.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/problemas.h"
#include "janelas/tarefa_longa.h"
#include "verificacao/correcao.h"
#include "verificacao/resumo_apuracao.h"
#include "verificacao/verificacao.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <algorithm>
#include <cstdint>
#include <memory>

namespace tabulon {

namespace {

bool verificando = false;

// Problems the list keeps; the rest are counted.
constexpr std::size_t kProblemasNaLista = 100000;

// A check on the main window: its progress and ESC through a long task (reading the file is
// the first half of the measure, checking its lines the second); the problems go to the list's
// collector.
class ObservadorVerificacaoJanela : public ObservadorVerificacao {
public:
    ObservadorVerificacaoJanela(TarefaLonga& tarefa, ColetorProblemas& coletor)
        : tarefa_(tarefa), coletor_(coletor) {}

    bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) override {
        (void)linhas;
        return tarefa_.Avanca(std::uint64_t{total} + feitos, std::uint64_t{total} * 2);
    }
    bool RecebeProblemas() const override { return true; }
    void Achado(const Problema& problema) override { coletor_.Achado(problema); }
    // While the file is read.
    bool Leitura(std::size_t lidos, std::size_t total) {
        return tarefa_.Avanca(lidos, std::uint64_t{total} * 2);
    }

private:
    TarefaLonga& tarefa_;
    ColetorProblemas& coletor_;
};

struct Verificado {
    QString arquivo;
    ResultadoVerificacao resultado;
    ColetorProblemas problemas{kProblemasNaLista};
    ResumoApuracao resumo;
};

// The loaded file read again and checked (with the apuração when `comResumo`), with progress
// and ESC, its summary on the status bar; null when another task runs, no file is loaded (told
// with `semArquivo`) or the user stopped it.
std::unique_ptr<Verificado> VerificaComProgresso(TformPrincipal& janela, bool comResumo,
                                                 const QString& semArquivo) {
    if (verificando || janela.estado.EM_EXECUCAO) {
        interacao().Bip();
        return nullptr;
    }
    const QString arquivo = janela.ArquivoDados();
    if (arquivo.isEmpty()) {
        interacao().Informa(semArquivo);
        return nullptr;
    }
    verificando = true;
    struct Fim {
        ~Fim() { verificando = false; }
    } fim;
    auto v = std::make_unique<Verificado>();
    {
        TarefaLonga tarefa(janela, QStringLiteral("Verificando o arquivo"),
                           QStringLiteral("Interromper a verificação?"));
        ObservadorVerificacaoJanela observador(tarefa, v->problemas);
        // Reading a big file takes seconds before its first line: it is part of the measure.
        const auto dados = ArquivoDados::Le(U(arquivo), [&](std::size_t lidos, std::size_t total) {
            return observador.Leitura(lidos, total);
        });
        if (dados) {
            OpcoesVerificacao opcoes;
            opcoes.maxProblemas = 0; // the collector keeps the list
            opcoes.resumo = comResumo ? &v->resumo : nullptr;
            v->resultado = VerificaSped(dados->Bytes(), observador, opcoes);
        }
        if (!dados || v->resultado.interrompida) {
            v.reset();
        }
    } // the task puts the status bar back
    if (!v) {
        janela.DefineTextoStatus(QStringLiteral("Verificação interrompida."));
        return nullptr;
    }
    v->problemas.Ordena();
    v->arquivo = arquivo;
    janela.DefineTextoStatus(QStringLiteral("Verificação: ") + Q(ResumoVerificacao(v->resultado)));
    return v;
}

void ConectaIrPara(TformPrincipal& janela, TformProblemas& lista) {
    TformPrincipal* j = &janela;
    QObject::connect(&lista, &TformProblemas::IrPara, &janela, [j](const Problema& p) {
        ExecutaProtegido([&] {
            if (!MostraLinhaDoArquivo(*j, p.linha, p.registro, p.campo)) {
                interacao().Informa(QStringLiteral("A linha ") + QString::number(p.linha) +
                                    QStringLiteral(" não está nas abas de registro."));
            }
        });
    });
}

// The repair reads the whole file before it writes: ESC stops it while it reads (the final
// pulse comes when the copy is written, and is not stopped).
class ObservadorCorrecaoJanela : public ObservadorCorrecao {
public:
    explicit ObservadorCorrecaoJanela(TarefaLonga& tarefa) : tarefa_(tarefa) {}
    void Pulso(std::size_t feitos, std::size_t total) override {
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
    return janela.findChild<TformProblemas*>(QStringLiteral("formProblemas"));
}

TformApuracao* JanelaApuracao(TformPrincipal& janela) {
    return janela.findChild<TformApuracao*>(QStringLiteral("formApuracao"));
}

void InstalaVerificacao(TformPrincipal& janela) {
    auto* verificar = new QAction(QStringLiteral("Verificar arquivo"), &janela);
    verificar->setObjectName(QStringLiteral("menuVerificar"));
    auto* apuracao = new QAction(QStringLiteral("A&puração do ICMS ..."), &janela);
    apuracao->setObjectName(QStringLiteral("menuApuracao"));
    apuracao->setToolTip(QStringLiteral(
        "Os totais dos C190 por CST, CFOP e alíquota e o E110 declarado ao lado do calculado"));
    auto* corrigir = new QAction(QStringLiteral("Corrigir totais do SPED ..."), &janela);
    corrigir->setObjectName(QStringLiteral("menuCorrigir"));
    janela.MenuItem1->insertActions(janela.MenuItem6, {verificar, apuracao, corrigir});

    auto* faixa = qobject_cast<QBoxLayout*>(janela.Panel4->layout());
    auto botao = [&](const char* nome, const char* texto) {
        auto* b = new QPushButton(QString::fromUtf8(texto), janela.Panel4);
        b->setObjectName(QString::fromUtf8(nome));
        b->setAutoDefault(false);
        if (faixa != nullptr) {
            faixa->insertWidget(faixa->indexOf(janela.buttonExecutar) + 1, b);
        }
        return b;
    };
    QPushButton* corrigirBotao = botao("buttonCorrigir", "Corrigir totais do SPED");
    QPushButton* verificarBotao = botao("buttonVerificar", "Verificar arquivo");

    TformPrincipal* j = &janela;
    auto verifica = Protegido([j] { VerificaArquivoCarregado(*j); });
    auto corrige = Protegido([j] { CorrigeTotaisDeArquivos(*j); });
    QObject::connect(verificar, &QAction::triggered, &janela, verifica);
    QObject::connect(verificarBotao, &QPushButton::clicked, &janela, verifica);
    QObject::connect(corrigir, &QAction::triggered, &janela, corrige);
    QObject::connect(apuracao, &QAction::triggered, &janela,
                     Protegido([j] { MostraApuracaoDoArquivo(*j); }));
    QObject::connect(corrigirBotao, &QPushButton::clicked, &janela, corrige);
}

void VerificaArquivoCarregado(TformPrincipal& janela) {
    const std::unique_ptr<Verificado> v = VerificaComProgresso(
        janela, false, QStringLiteral("Abra um arquivo de dados antes de verificá-lo."));
    if (!v) {
        return;
    }
    const QString& arquivo = v->arquivo;

    TformProblemas* lista = JanelaProblemas(janela);
    if (lista == nullptr) {
        lista = new TformProblemas(&janela);
        ConectaIrPara(janela, *lista);
    }
    lista->Mostra(arquivo, v->resultado, v->problemas);
    janela.MostraProblemas(*lista);
}

void MostraApuracaoDoArquivo(TformPrincipal& janela) {
    const std::unique_ptr<Verificado> v = VerificaComProgresso(
        janela, true, QStringLiteral("Abra um arquivo SPED Fiscal antes da apuração."));
    if (!v) {
        return;
    }
    const QString& arquivo = v->arquivo;
    if (v->resultado.tipoArquivo != "EFD ICMS/IPI") {
        interacao().Informa(QStringLiteral("A apuração é do SPED Fiscal (EFD ICMS/IPI); \"") +
                            arquivo + QStringLiteral("\" não é um arquivo desse tipo."));
        return;
    }
    TformApuracao* tela = JanelaApuracao(janela);
    if (tela == nullptr) {
        tela = new TformApuracao(&janela);
        TformPrincipal* j = &janela;
        QObject::connect(tela, &TformApuracao::IrParaLinha, &janela, [j](std::size_t linha) {
            ExecutaProtegido([&] { MostraLinhaDoArquivo(*j, linha, "E110", 0); });
        });
    }
    tela->Mostra(arquivo, TabelasApuracao(v->resumo), Q(ResumoVerificacao(v->resultado)));
    tela->show();
    tela->raise();
    tela->activateWindow();
}

bool MostraLinhaDoArquivo(TformPrincipal& janela, std::size_t linha, const std::string& registro,
                          int campo) {
    // The tab of the record first, then any other.
    std::vector<int> ordem;
    const ListaTextos& codigos = janela.Abas().ListBox1;
    for (int i = 0; i < janela.Abas().Quantidade(); ++i) {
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
        const int coluna = std::clamp((campo > 0 ? campo : 1) - janela.estado.INICIO_CAMPOS, 0,
                                      std::max(0, modelo->columnCount() - 1));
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
