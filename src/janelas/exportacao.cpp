// SPDX-License-Identifier: GPL-3.0-or-later
#include "janelas/exportacao.h"

#include "base/arquivos.h"
#include "export/exportador.h"
#include "janelas/grade_acoes.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "janelas/tarefa_longa.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace tabulon {

namespace {

// A caption trimmed and cut to `maximo` characters, with " ..." when it was longer.
QString Corta(const QString& legenda, int maximo) {
    // Trims, then cuts. A 25-character caption with maximo 20 keeps its first 20 characters plus "
    // ...". The length counted is QString's size, in UTF-16 units.
    const QString aparada = Q(Aparado(U(legenda)));
    return aparada.size() > maximo ? aparada.left(maximo) + QStringLiteral(" ...") : aparada;
}

} // namespace

TformExportacao::TformExportacao(TformPrincipal& principal, QWidget* pai)
    : QDialog(pai), principal_(principal) {
    setObjectName(QStringLiteral("formExportacao"));
    setWindowTitle(QStringLiteral("Exportação de Dados"));
    setFixedSize(280, 560);
    // The dialog survives its own close. Because FormShow runs only on the first show, a reused
    // dialog keeps the tab list and parent choices from that first show.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* coluna = new QVBoxLayout(this);
    radioAtual = new QRadioButton(this);
    radioAtual->setObjectName(QStringLiteral("radioAtual"));
    radioSelecionados = new QRadioButton(QStringLiteral("Registros Selecionados"), this);
    radioSelecionados->setObjectName(QStringLiteral("radioSelecionados"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setBackgroundRole(QPalette::Button);
    CheckListBox1->setEnabled(false);
    buttonMarcarTodos = new QPushButton(QStringLiteral("Marcar todos"), this);
    buttonMarcarTodos->setObjectName(QStringLiteral("buttonMarcarTodos"));
    buttonMarcarTodos->setEnabled(false);
    checkUnicoArquivo = new QCheckBox(QStringLiteral("Exportar para um único arquivo"), this);
    checkUnicoArquivo->setObjectName(QStringLiteral("checkUnicoArquivo"));
    checkUnicoArquivo->setEnabled(false);
    comboFormato = new QComboBox(this);
    comboFormato->setObjectName(QStringLiteral("comboFormato"));
    comboFormato->addItem(QStringLiteral("CSV (;)"));
    comboFormato->addItem(QStringLiteral("Planilha Excel (.xlsx)"));
    comboFormato->addItem(QStringLiteral("CSV padrão (UTF-8)"));
    comboFormato->addItem(QStringLiteral("SQLite"));
    // Index 2 is the third item added, "CSV padrão (UTF-8)"; these indexes must follow the order
    // of the addItem calls, as must the kFormatos table in Exporta.
    comboFormato->setItemData(
        2,
        QStringLiteral("Para outras ferramentas: vírgula, UTF-8, uma linha de "
                       "cabeçalho, números com ponto e datas AAAA-MM-DD"),
        Qt::ToolTipRole);
    comboFormato->setItemData(3,
                              SqliteDisponivel()
                                  ? QStringLiteral("Um banco SQLite com uma tabela por registro, "
                                                   "num único arquivo")
                                  : Q(kSqliteIndisponivel),
                              Qt::ToolTipRole);
    if (!SqliteDisponivel()) {
        // A build without SQLite: the choice is shown, but cannot be made.
        if (auto* modelo = qobject_cast<QStandardItemModel*>(comboFormato->model())) {
            // Item 3 is "SQLite". If the combo's model is not a QStandardItemModel, the cast gives
            // null and the item stays enabled.
            modelo->item(3)->setEnabled(false);
        }
    }
    auto* rotuloFormato = new QLabel(QStringLiteral("Formato:"), this);
    rotuloFormato->setBuddy(comboFormato);
    comboPai = new QComboBox(this);
    comboPai->setObjectName(QStringLiteral("comboPai"));
    comboPai->setToolTip(QStringLiteral("Os campos escolhidos deste registro entram em cada linha "
                                        "exportada abaixo dele (no C170, os do seu C100), logo "
                                        "após o número da linha"));
    auto* rotuloPai = new QLabel(QStringLiteral("Campos do registro pai:"), this);
    rotuloPai->setBuddy(comboPai);
    listaCamposPai = new QListWidget(this);
    listaCamposPai->setObjectName(QStringLiteral("listaCamposPai"));
    listaCamposPai->setEnabled(false);
    barraProgresso = new QProgressBar(this);
    barraProgresso->setObjectName(QStringLiteral("barraProgresso"));
    barraProgresso->setVisible(false);
    labelProgresso = new QLabel(this);
    labelProgresso->setObjectName(QStringLiteral("labelProgresso"));
    labelProgresso->setWordWrap(true);
    labelProgresso->setVisible(false);

    coluna->addWidget(radioAtual);
    coluna->addWidget(radioSelecionados);
    coluna->addWidget(CheckListBox1, 1);
    auto* marcar = new QHBoxLayout;
    marcar->addWidget(buttonMarcarTodos);
    marcar->addStretch(1);
    coluna->addLayout(marcar);
    coluna->addWidget(checkUnicoArquivo);
    auto* formato = new QHBoxLayout;
    formato->addWidget(rotuloFormato);
    formato->addWidget(comboFormato, 1);
    coluna->addLayout(formato);
    auto* linhaPai = new QHBoxLayout;
    linhaPai->addWidget(rotuloPai);
    linhaPai->addWidget(comboPai, 1);
    coluna->addLayout(linhaPai);
    coluna->addWidget(listaCamposPai, 1);
    coluna->addWidget(barraProgresso);
    coluna->addWidget(labelProgresso);

    auto* botoes = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Exportar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Sair"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    botoes->addStretch(1);
    botoes->addWidget(Button1);
    botoes->addWidget(Button2);
    coluna->addLayout(botoes);

    // toggled fires when "Registros Selecionados" turns off as well as on, so picking "Registro
    // Atual" disables the three controls again.
    connect(radioSelecionados, &QRadioButton::toggled, this, [this](bool marcado) {
        CheckListBox1->setEnabled(marcado);
        buttonMarcarTodos->setEnabled(marcado);
        checkUnicoArquivo->setEnabled(marcado);
    });
    // Also fires during FormShow's clear and first addItem; each call rebuilds the field list from
    // scratch, so the repeats do no harm.
    connect(comboPai, &QComboBox::currentIndexChanged, this, [this] { PaiMudou(); });
    connect(buttonMarcarTodos, &QPushButton::clicked, this,
            Protegido([this] { buttonMarcarTodosClick(); }));
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    // "Sair" accepts, which bypasses the reject override; EmAndamento disables this button during
    // an export.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
}

TformExportacao::~TformExportacao() = default;

void TformExportacao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!exibido_) {
        exibido_ = true;
        ExecutaProtegido([this] { FormShow(); });
    }
}

void TformExportacao::FormShow() {
    radioAtual->setText("Registro Atual (" +
                        Corta(principal_.LegendaAba(principal_.AbaAtiva()), 20) + ")");
    radioAtual->setChecked(true);
    CheckListBox1->clear();
    // The loop stops at the first tab that is not visible, so visible tabs after it are not
    // listed. Each item keeps its tab index, which Button1Click reads back.
    for (int i = 0; i < principal_.Abas().Quantidade() && principal_.AbaVisivel(i); ++i) {
        auto* item = new QListWidgetItem(Corta(principal_.LegendaAba(i), 30), CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(Qt::UserRole, i);
    }
    comboPai->clear();
    comboPai->addItem(QStringLiteral("(nenhum)"));
    // Parent records are offered only when the grades have links. Otherwise only "(nenhum)" is
    // listed and the combo is disabled.
    if (!principal_.Grades().Vinculos().Vazio()) {
        for (const std::string& codigo :
             RegistrosComFilhos(principal_.Abas(), HierarquiaDoTipo(principal_.Abas().tipoSped))) {
            comboPai->addItem(Q(codigo));
        }
    }
    comboPai->setEnabled(comboPai->count() > 1);
    PaiMudou();
}

const DescricaoColunas* TformExportacao::Colunas() {
    // The columns as the load titled the tabs (a SPED file: its own type and layout version).
    colunas_ = DescricaoDaCarga(principal_.Abas(), principal_.comboLayout->currentIndex() > 0,
                                principal_.estado.tabelas);
    return colunas_.get();
}

void TformExportacao::PaiMudou() {
    listaCamposPai->clear();
    const std::string codigo = U(comboPai->currentText());
    // Index 0 is "(nenhum)": no descriptions are built, and a null pointer goes to NomesDosCampos.
    const DescricaoColunas* colunas = comboPai->currentIndex() > 0 ? Colunas() : nullptr;
    for (const std::string& nome : NomesDosCampos(colunas, codigo)) {
        if (nome.empty()) {
            continue;
        }
        auto* item = new QListWidgetItem(Q(nome), listaCamposPai);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // The field list is usable only when it has fields and no export is running.
    listaCamposPai->setEnabled(listaCamposPai->count() > 0 && !exportando_);
}

void TformExportacao::Button1Click() {
    if (principal_.ArquivoDados().isEmpty()) {
        interacao().Informa(QStringLiteral("Não há dados carregados para exportar. Abra um "
                                           "arquivo de dados primeiro."));
        return;
    }
    std::vector<int> abas;
    if (radioAtual->isChecked()) {
        // "Registro Atual" exports the active tab. Otherwise the checked items give their stored
        // tab indexes, in list order.
        abas.push_back(principal_.AbaAtiva());
    } else {
        for (int i = 0; i < CheckListBox1->count(); ++i) {
            if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
                abas.push_back(CheckListBox1->item(i)->data(Qt::UserRole).toInt());
            }
        }
        if (abas.empty()) {
            interacao().Informa(
                QStringLiteral("Nenhum registro foi selecionado. Marque os registros a exportar."));
            return;
        }
    }
    std::vector<AbaParaExportar> exportar;
    for (int aba : abas) {
        exportar.push_back({&principal_.Grade(aba), principal_.Abas().Aba(aba).legenda, aba});
    }
    // This check runs before the folder is asked for, so the user is not sent to pick a folder for
    // nothing.
    if (ContaLinhasDeDados(exportar) == 0) {
        interacao().Informa(Q(kSemLinhasParaExportar));
        return;
    }
    const QString pasta = interacao().EscolhePasta(this);
    // An empty path means the folder choice was cancelled.
    if (pasta.isEmpty()) {
        return;
    }
    Exporta(exportar, pasta);
}

void TformExportacao::buttonMarcarTodosClick() {
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        CheckListBox1->item(i)->setCheckState(Qt::Checked);
    }
}

void TformExportacao::Exporta(const std::vector<AbaParaExportar>& exportar, const QString& pasta) {
    // "Exportar para um único arquivo" counts even while it is disabled.
    const bool unico = checkUnicoArquivo->isChecked();
    const QDateTime agora = QDateTime::currentDateTime();
    // Filled from local time. Seconds and the other fields stay zero from the
    // value-initialization.
    std::tm quando{};
    quando.tm_year = agora.date().year() - 1900;
    quando.tm_mon = agora.date().month() - 1;
    quando.tm_mday = agora.date().day();
    quando.tm_hour = agora.time().hour();
    quando.tm_min = agora.time().minute();
    std::string destino = U(pasta);
    // Ensures a trailing separator, so "/home/u/saida" becomes "/home/u/saida/".
    if (!destino.ends_with('/')) {
        destino += '/';
    }
    OpcoesExportacao opcoes;
    static constexpr FormatoExportacao kFormatos[] = {
        FormatoExportacao::Csv, FormatoExportacao::Xlsx, FormatoExportacao::CsvPadrao,
        FormatoExportacao::Sqlite};
    // The clamp maps any index outside 0..3, such as -1 on an empty combo, to a valid entry; -1
    // becomes 0, CSV (;).
    opcoes.formato = kFormatos[std::clamp(comboFormato->currentIndex(), 0, 3)];
    opcoes.unicoArquivo = unico;
    opcoes.quando = quando;
    opcoes.colunas = Colunas();
    opcoes.arquivoDados = U(principal_.ArquivoDados());
    opcoes.permissoes = PermissoesDe(opcoes.arquivoDados);
    // Same condition FormShow uses to offer parent records; without links, parentesco is left at
    // its defaults.
    if (!principal_.Grades().Vinculos().Vazio()) {
        opcoes.parentesco.abas = &principal_.Abas();
        opcoes.parentesco.vinculos = &principal_.Grades().Vinculos();
        opcoes.parentesco.hierarquia = HierarquiaDoTipo(principal_.Abas().tipoSped);
    }
    CamposDoPai campos;
    campos.registro = U(comboPai->currentText());
    for (int i = 0; i < listaCamposPai->count(); ++i) {
        if (listaCamposPai->item(i)->checkState() == Qt::Checked) {
            campos.campos.push_back(U(listaCamposPai->item(i)->text()));
        }
    }
    // Parent fields are passed only when a parent record is chosen and at least one of its fields
    // is checked; otherwise campos is dropped.
    if (comboPai->currentIndex() > 0 && !campos.campos.empty()) {
        opcoes.comPai.push_back(std::move(campos));
    }

    // Every way out resets this: the normal end, the ErroExportacao catch, and the catch-all
    // before it rethrows.
    EmAndamento(true);
    ResultadoExportacao r;
    try {
        // The progress in the dialog's own bar and line: the task puts the text, the bar shows
        // the percentage (busy while the rows are still being counted).
        TarefaLonga tarefa(*this, QStringLiteral("Exportando"),
                           QStringLiteral("Interromper a exportação?"),
                           [this](const QString& texto, int percentual) {
                               // Updates with empty text are ignored. A negative percentage sets
                               // range 0..0, Qt's busy bar, and the value is clamped to 0.
                               if (texto.isEmpty()) {
                                   return;
                               }
                               barraProgresso->setRange(0, percentual >= 0 ? 100 : 0);
                               barraProgresso->setValue(std::max(percentual, 0));
                               labelProgresso->setText(texto);
                           });
        ObservadorExportacaoTarefa observador(tarefa);
        r = tabulon::Exporta(exportar, destino, opcoes, observador);
    } catch (const ErroExportacao& e) {
        EmAndamento(false);
        // A stop asked for by the user is reported as information, not as an error.
        if (e.interrompida) {
            interacao().Informa(Q(e.what()));
        } else {
            interacao().MostraErro(Q(e.what()));
        }
        return;
    } catch (...) {
        EmAndamento(false);
        // After the controls are restored, any other exception goes on to the caller, the
        // Protegido wrapper of the click.
        throw;
    }
    EmAndamento(false);
    // The last argument tells the message whether a single file was written, using a non-empty
    // caminhoUnico.
    interacao().Informa(Q(MensagemFimExportacao(r, U(pasta), !r.caminhoUnico.empty())));
}

void TformExportacao::EmAndamento(bool sim) {
    exportando_ = sim;
    // The buttons, both radios and the format combo follow only sim. The controls below also need
    // their usual conditions: a parent choice, fields, or "Registros Selecionados".
    for (QWidget* w : std::initializer_list<QWidget*>{radioAtual, radioSelecionados, Button1,
                                                      Button2, comboFormato}) {
        w->setEnabled(!sim);
    }
    comboPai->setEnabled(!sim && comboPai->count() > 1);
    listaCamposPai->setEnabled(!sim && listaCamposPai->count() > 0);
    const bool selecionados = radioSelecionados->isChecked();
    CheckListBox1->setEnabled(!sim && selecionados);
    buttonMarcarTodos->setEnabled(!sim && selecionados);
    checkUnicoArquivo->setEnabled(!sim && selecionados);
    barraProgresso->setVisible(sim);
    labelProgresso->setVisible(sim);
    if (sim) {
        // Each export starts from 0% with the ESC hint, until the task sends its first text.
        barraProgresso->setRange(0, 100);
        barraProgresso->setValue(0);
        labelProgresso->setText(QStringLiteral("Exportando. Pressione \"ESC\" para interromper."));
    }
}

void TformExportacao::closeEvent(QCloseEvent* evento) {
    // While an export runs, the task sees the close and stops; the dialog stays until then.
    if (exportando_) {
        // Ignoring the event keeps the window open.
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TformExportacao::reject() {
    // Esc goes to reject; it is dropped during an export, so the dialog cannot close mid-export
    // this way.
    if (exportando_) {
        return;
    }
    QDialog::reject();
}

} // namespace tabulon
