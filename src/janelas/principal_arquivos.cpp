// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's habits around files, kept between runs: the file named on the command line,
// the title that names the open file, "Arquivos recentes", the layout and the folder of the last
// run, and "Configurações…".
#include "janelas/configuracoes.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao.h"
#include "janelas/principal.h"
#include "layouts/arquivo_sped.h"
#include "layouts/arquivos_layout.h"
#include "layouts/cargadados.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <algorithm>
#include <utility>

namespace tabulon {

namespace {

// The first line of a file, at most 4 KiB of it; empty when it cannot be read.
std::string PrimeiraLinha(const QString& nome) {
    QFile arquivo(nome);
    if (!arquivo.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Up to 4096 bytes are returned whole, not cut at the line break; IdentificaArquivoSped gets
    // that prefix.
    const QByteArray inicio = arquivo.read(4096);
    return std::string(inicio.constData(), static_cast<std::size_t>(inicio.size()));
}

// A file name shown as a menu entry: "&" is no mnemonic there.
QString SemAtalho(QString texto) {
    // A single "&" in action text marks a mnemonic, so it is doubled to show literally: "a&b.txt"
    // becomes "a&&b.txt".
    return texto.replace('&', QStringLiteral("&&"));
}

} // namespace

// Puts "Arquivos recentes" before MenuItem3 and the settings entry before MenuItem16, both in
// MenuItem1. Run it once, since each call adds new entries.
void TformPrincipal::CriaMenuArquivos() {
    menuRecentes = new QMenu(QStringLiteral("Arquivos &recentes"), MenuItem1);
    menuRecentes->setObjectName(QStringLiteral("menuRecentes"));
    menuRecentes->menuAction()->setObjectName(QStringLiteral("menuRecentes"));
    MenuItem1->insertMenu(MenuItem3, menuRecentes);
    AtualizaMenuRecentes();

    acaoConfiguracoes = new QAction(QStringLiteral("C&onfigurações…"), MenuItem1);
    acaoConfiguracoes->setObjectName(QStringLiteral("acaoConfiguracoes"));
    MenuItem1->insertAction(MenuItem16, acaoConfiguracoes);
    connect(acaoConfiguracoes, &QAction::triggered, this,
            Protegido([this] { acaoConfiguracoesClick(); }));
}

// Rebuilds the submenu from the stored list every time. It is called after each open, removal and
// clearing, so the menu always matches the stored list.
void TformPrincipal::AtualizaMenuRecentes() {
    menuRecentes->clear();
    const QStringList recentes = Preferencias().ArquivosRecentes();
    int numero = 0;
    for (const QString& arquivo : recentes) {
        ++numero;
        const QString nativo = QDir::toNativeSeparators(arquivo);
        // Entries 1 to 9 get "&N" as a keyboard mnemonic; from 10 on the number is plain, since a
        // mnemonic is one character. The third file shows "&3  <path>", the tenth "10  <path>".
        QAction* a = menuRecentes->addAction((numero < 10 ? QStringLiteral("&%1  ").arg(numero)
                                                          : QStringLiteral("%1  ").arg(numero)) +
                                             SemAtalho(nativo));
        a->setObjectName(QStringLiteral("acaoRecente%1").arg(numero));
        // The stored path, not the native display form, is kept as data and captured by value. The
        // handler opens the path exactly as remembered.
        a->setData(arquivo);
        connect(a, &QAction::triggered, this, Protegido([this, arquivo] {
                    // A file deleted since it was remembered leaves the stored list and the menu,
                    // and the user is told, instead of being opened.
                    if (!QFileInfo(arquivo).isFile()) {
                        Preferencias().RemoveRecente(arquivo);
                        AtualizaMenuRecentes();
                        interacao().Informa(
                            QStringLiteral("O arquivo \"%1\" não existe mais; ele saiu da lista de "
                                           "arquivos recentes.")
                                .arg(QDir::toNativeSeparators(arquivo)));
                        return;
                    }
                    AbreArquivoDados(arquivo);
                }));
    }
    if (!recentes.isEmpty()) {
        menuRecentes->addSeparator();
        QAction* limpa = menuRecentes->addAction(QStringLiteral("Limpar a lista"));
        limpa->setObjectName(QStringLiteral("acaoLimparRecentes"));
        connect(limpa, &QAction::triggered, this, [this] {
            Preferencias().LimpaRecentes();
            AtualizaMenuRecentes();
        });
    }
    // With no recent files the submenu stays visible but disabled.
    menuRecentes->setEnabled(!recentes.isEmpty());
}

// Skips argv[0] and returns the first argument that is not an option, as an absolute path; empty
// arguments are skipped. "--" ends the options, so {"tabulon", "-v", "--", "-x.txt"} yields the
// absolute path of "-x.txt". Returns an empty string when there is none.
QString ArquivoDosArgumentos(const QStringList& argumentos) {
    bool opcoes = true;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& argumento = argumentos[i];
        if (opcoes && argumento == QStringLiteral("--")) {
            opcoes = false;
        } else if (!argumento.isEmpty() && (!opcoes || !argumento.startsWith('-'))) {
            return QFileInfo(argumento).absoluteFilePath();
        }
    }
    return {};
}

// Stores the file and callback for AbreArquivoInicial. If start-up has already finished, the
// opening is queued to run from the event loop, not inside this call; otherwise both wait until
// AbreArquivoInicial runs.
void TformPrincipal::AbreAoIniciar(const QString& arquivo, std::function<void()> depois) {
    arquivoInicial_ = arquivo;
    depoisArquivoInicial_ = std::move(depois);
    if (iniciou_) {
        QMetaObject::invokeMethod(
            this, [this] { AbreArquivoInicial(); }, Qt::QueuedConnection);
    }
}

void TformPrincipal::AbreArquivoInicial() {
    // Emptying the stored values first means a second call, or one made from inside depois, finds
    // nothing left and cannot open the file twice.
    const QString arquivo = std::exchange(arquivoInicial_, QString());
    const std::function<void()> depois = std::exchange(depoisArquivoInicial_, {});
    if (!arquivo.isEmpty()) {
        ExecutaProtegido([&] { AbreArquivoDados(arquivo); });
    }
    // The callback runs even when there was no file to open.
    if (depois) {
        depois();
    }
}

void TformPrincipal::ReconheceArquivoSped(const QString& nome) {
    // An unreadable file gives empty text here.
    const IdentificacaoSped sped = IdentificaArquivoSped(PrimeiraLinha(nome));
    if (sped.tipo == TipoSped::NaoSped) {
        return;
    }
    // The combo's item 0 is "Nenhum", hence the + 1. A negative result means no layout is known
    // for this SPED type, and the current choice stays.
    if (const int layout = LayoutDoTipoSped(estado.catalogo.LAYOUTS_DISPONIVEIS, sped.tipo);
        layout >= 0) {
        // The layout's own reading settings, as if the user had chosen it.
        comboLayout->setCurrentIndex(layout + 1);
        // Called directly so the chosen layout's delimiter and column settings are filled in.
        comboLayoutChange();
    }
    // Runs after the layout step, so a delimiter the layout set is kept; only a still-blank
    // delimiter gets the SPED defaults.
    if (EmBranco(U(editDelimitador->text()))) {
        // Every SPED file: "|", the record code in column 1, the empty column before it ignored.
        editDelimitador->setText(QStringLiteral("|"));
        checkIgnora1->setChecked(true);
        comboColuna->setCurrentIndex(1);
    }
}

void TformPrincipal::LembraArquivoAberto(const QString& nome) {
    // The title names only the file, not its folder.
    setWindowTitle(QFileInfo(nome).fileName() + QStringLiteral(" — Tabulon"));
    Preferencias preferencias;
    preferencias.AcrescentaRecente(nome);
    const QString pasta = QFileInfo(nome).absolutePath();
    preferencias.DefinePasta(pasta);
    // DefinePasta stores the folder for the next run; DefinePastaInicial makes this run's dialogs
    // start there too.
    interacao().DefinePastaInicial(pasta);
    AtualizaMenuRecentes();
}

void TformPrincipal::LembraLayout() {
    const int k = comboLayout->currentIndex();
    const ListaTextos& chaves = estado.catalogo.LAYOUTS_DISPONIVEIS;
    // Combo index k maps to key k-1. Index 0 ("Nenhum") or an index past the list stores an empty
    // key, which RestauraPreferencias treats as no layout.
    const bool escolhido = k >= 1 && static_cast<std::size_t>(k - 1) < chaves.size();
    Preferencias().DefineLayout(escolhido ? Q(chaves[static_cast<std::size_t>(k - 1)]) : QString());
}

void TformPrincipal::RestauraPreferencias() {
    const Preferencias preferencias;
    // A remembered folder that no longer exists is ignored, and the dialogs keep their default.
    if (const QString pasta = preferencias.Pasta(); !pasta.isEmpty() && QDir(pasta).exists()) {
        interacao().DefinePastaInicial(pasta);
    }
    const std::string chave = U(preferencias.Layout());
    const ListaTextos& chaves = estado.catalogo.LAYOUTS_DISPONIVEIS;
    const auto achada = std::find(chaves.begin(), chaves.end(), chave);
    if (chave.empty() || achada == chaves.end()) {
        return; // "Nenhum", or a layout that is no longer here
    }
    // The same + 1 offset for "Nenhum"; comboLayoutChange then applies the restored layout's
    // reading settings.
    comboLayout->setCurrentIndex(static_cast<int>(achada - chaves.begin()) + 1);
    comboLayoutChange();
}

void TformPrincipal::acaoConfiguracoesClick() {
    TformConfiguracoes configuracoes(this);
    configuracoes.exec();
}

} // namespace tabulon
