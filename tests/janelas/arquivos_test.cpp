// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file habits: the file named on the command line, the title, a SPED file
// opened without settings, "Arquivos recentes", the layout and folder kept between runs, and
// the dialog "Configurações…".
#include "janelas/apoio_gui.h"
#include "janelas/configuracoes.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// An EFD ICMS/IPI file: its 0000 line has COD_VER and the start date of its period.
const QByteArray kSpedFiscal = "|0000|017|0|01012023|31012023|EMPRESA|\r\n"
                               "|C100|0|1|\r\n"
                               "|C100|1|2|\r\n"
                               "|9999|4|\r\n";

// The entries of "Arquivos recentes", without the separator and "Limpar a lista".
QStringList Recentes(TformPrincipal& w) {
    QStringList arquivos;
    for (QAction* a : w.menuRecentes->actions()) {
        if (a->data().isValid()) {
            arquivos << a->data().toString();
        }
    }
    return arquivos;
}

// Saves a picture of `w` into the folder TABULON_CAPTURAS names, when it names one.
void Captura(QWidget& w, const char* nome) {
    if (const QString pasta = qEnvironmentVariable("TABULON_CAPTURAS"); !pasta.isEmpty()) {
        w.grab().save(pasta + "/" + QString::fromUtf8(nome));
    }
}

// Runs `responde` on the next modal dialog of type D as soon as it shows.
template <class D, class F>
void QuandoAbrir(F responde) {
    auto* relogio = new QTimer;
    QObject::connect(relogio, &QTimer::timeout, relogio, [relogio, responde] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) {
                relogio->stop();
                relogio->deleteLater();
                responde(*d);
                if (d->isVisible()) {
                    d->reject(); // a failed check must not leave the dialog waiting
                }
                return;
            }
        }
    });
    relogio->start(20);
}

} // namespace

class TesteArquivos : public QObject {
    Q_OBJECT
private slots:
    void arquivoDosArgumentos();
    void arquivoDaLinhaDeComandoAbreNoInicio();
    void arquivoSemConfiguracaoFicaEscolhido();
    void arquivosRecentes();
    void layoutEPastaLembrados();
    void configuracoesGuardamOEndereco();
    void manualAbreSemRede();
    void manualNomeiaOsAtalhos();
};

void TesteArquivos::arquivoDosArgumentos() {
    const QString aqui = QDir::currentPath();
    const QString absoluto = QDir::rootPath() + "tmp/a b.txt"; // "/tmp/…", "C:/tmp/…"
    const struct {
        QStringList argumentos;
        QString arquivo;
    } casos[] = {
        {{"tabulon"}, {}},
        {{"tabulon", "sped.txt"}, aqui + "/sped.txt"},
        {{"tabulon", absoluto, "outro.txt"}, absoluto}, // the first file only
        {{"tabulon", "--layouts"}, {}},
        {{"tabulon", "-", "--x", "c.txt"}, aqui + "/c.txt"}, // options are no files
        {{"tabulon", "--", "-d.txt"}, aqui + "/-d.txt"},     // after "--", a file
        {{"tabulon", "--", "--"}, aqui + "/--"},
    };
    for (const auto& c : casos) {
        QCOMPARE(ArquivoDosArgumentos(c.argumentos), c.arquivo);
    }
}

void TesteArquivos::arquivoDaLinhaDeComandoAbreNoInicio() {
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    const QString arquivo = Grava(pasta.path(), "janeiro.txt", kSpedFiscal);
    // The window is told of the file before its start-up, as main() does.
    EstadoPrograma estado;
    QTemporaryDir dados;
    qputenv("XDG_DATA_HOME", dados.path().toUtf8());
    qputenv("APPDATA", dados.path().toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dados.path());
    TformPrincipal w(estado, PastaComLayoutsDistribuidos(pasta.path()));
    formPrincipal = &w;
    // What runs after the opening ("tabulon --abas ARQUIVO" writes the tabs then) sees the
    // file loaded, not the window on its way.
    QStringList abasDepois;
    int vezes = 0;
    w.AbreAoIniciar(arquivo, [&] {
        abasDepois = Abas(w);
        ++vezes;
    });
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(w.Iniciada(), 20000);
    QTRY_COMPARE(vezes, 1);
    QCOMPARE(abasDepois, QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));

    // No settings were given: the SPED Fiscal file gets its layout and reading settings.
    QCOMPARE(w.comboLayout->currentText(), QStringLiteral("Sped Fiscal"));
    QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
    QVERIFY(w.checkIgnora1->isChecked());
    QCOMPARE(w.comboColuna->currentIndex(), 1);
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "C100 [2]", "9999 [1]"}));
    QCOMPARE(w.windowTitle(), QStringLiteral("janeiro.txt — Tabulon"));
    QCOMPARE(w.ArquivoDados(), arquivo);
    QCOMPARE(usuario.Textos(), QStringList());

    // Once started, at once; a file that cannot be opened still ends the wait.
    w.AbreAoIniciar(pasta.path() + "/nao_existe.txt", [&] { ++vezes; });
    QTRY_COMPARE(vezes, 2);
    QCOMPARE(usuario.Textos().size(), 1); // and the user was told why
    formPrincipal = nullptr;
}

void TesteArquivos::arquivoSemConfiguracaoFicaEscolhido() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    // A file that is no SPED file, dropped or named with no delimiter: it is kept, and
    // "Atualizar" reads it once the delimiter is given.
    const QString arquivo = Grava(t.temporario->path(), "notas.csv", "a;b\r\nc;d\r\n");
    w.AbreArquivoDados(arquivo);
    QCOMPARE(usuario.Textos(), QStringList({"Informe delimitador, ou selecione um layout!"}));
    QCOMPARE(w.windowTitle(), QStringLiteral("notas.csv — Tabulon"));
    QVERIFY(w.buttonAtualiza->isEnabled());
    QCOMPARE(w.comboLayout->currentIndex(), 0);
    w.editDelimitador->setText(QStringLiteral(";"));
    w.buttonAtualiza->click();
    QCOMPARE(Celula(w, 0, 2, 2), QStringLiteral("d"));

    // A SPED file of a type without built-in layouts (an ECF) gets the SPED reading settings,
    // without a layout. (EFD Contribuições and ECD get the layout: sped_versoes_test.cpp.)
    w.editDelimitador->clear();
    const QString ecf = Grava(t.temporario->path(), "ecf.txt",
                              "|0000|LECF|0010|11222333000181|EMPRESA|\r\n"
                              "|9999|2|\r\n");
    usuario.Limpa();
    w.AbreArquivoDados(ecf);
    QCOMPARE(usuario.Textos(), QStringList());
    QCOMPARE(w.comboLayout->currentIndex(), 0);
    QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
    QCOMPARE(Abas(w), QStringList({"0000 [1]", "9999 [1]"}));
}

void TesteArquivos::arquivosRecentes() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QVERIFY(w.MenuItem1->actions().contains(w.menuRecentes->menuAction()));
    QVERIFY(!w.menuRecentes->isEnabled()); // nothing opened yet
    ConfiguraSped(w);

    QStringList arquivos;
    for (int i = 1; i <= 12; ++i) {
        arquivos << Grava(t.temporario->path(), QStringLiteral("m%1.txt").arg(i), kSpedFiscal);
    }
    Abre(w, usuario, arquivos[0]);
    Abre(w, usuario, arquivos[1]);
    QCOMPARE(Recentes(w), QStringList({arquivos[1], arquivos[0]}));
    QVERIFY(w.menuRecentes->isEnabled());
    // Opened again, a file moves to the head, once.
    Abre(w, usuario, arquivos[0]);
    QCOMPARE(Recentes(w), QStringList({arquivos[0], arquivos[1]}));
    // At most ten, the oldest leaving first.
    for (int i = 2; i < 12; ++i) {
        Abre(w, usuario, arquivos[i]);
    }
    QStringList esperados;
    for (int i = 11; i >= 2; --i) {
        esperados << arquivos[i];
    }
    QCOMPARE(Recentes(w), esperados);
    w.MenuItem1->popup(QPoint(0, 0));
    w.menuRecentes->popup(QPoint(w.MenuItem1->width(), 40));
    Captura(*w.MenuItem1, "menu_arquivo.png");
    Captura(*w.menuRecentes, "menu_recentes.png");
    w.menuRecentes->hide();
    w.MenuItem1->hide();
    QCOMPARE(w.menuRecentes->actions().first()->text(),
             "&1  " + QDir::toNativeSeparators(arquivos[11]));

    // An entry opens its file.
    w.menuRecentes->actions().at(5)->trigger();
    QCOMPARE(w.ArquivoDados(), arquivos[6]);
    QCOMPARE(w.windowTitle(), QStringLiteral("m7.txt — Tabulon"));
    QCOMPARE(Recentes(w).first(), arquivos[6]);

    // A file gone since: said so, and out of the list.
    QFile::remove(arquivos[9]);
    usuario.Limpa();
    const QList<QAction*> entradas = w.menuRecentes->actions();
    const auto sumido = std::find_if(entradas.begin(), entradas.end(), [&](QAction* a) {
        return a->data().toString() == arquivos[9];
    });
    QVERIFY(sumido != entradas.end());
    (*sumido)->trigger();
    QCOMPARE(usuario.Textos(),
             QStringList({"O arquivo \"" + QDir::toNativeSeparators(arquivos[9]) +
                          "\" não existe mais; ele saiu da lista de arquivos recentes."}));
    QVERIFY(!Recentes(w).contains(arquivos[9]));
    QCOMPARE(w.ArquivoDados(), arquivos[6]);

    auto* limpa = w.menuRecentes->findChild<QAction*>(QStringLiteral("acaoLimparRecentes"));
    QVERIFY(limpa);
    limpa->trigger();
    QCOMPARE(Recentes(w), QStringList());
    QVERIFY(!w.menuRecentes->isEnabled());
}

void TesteArquivos::layoutEPastaLembrados() {
    QTemporaryDir preferencias;
    QTemporaryDir pastaDados;
    QString arquivo;
    {
        InteracaoRoteirizada usuario;
        JanelaDeTeste t({}, true, preferencias.path());
        TformPrincipal& w = *t.janela;
        QCOMPARE(w.comboLayout->currentIndex(), 0);
        QCOMPARE(usuario.PastaInicial(), QString());
        // The user chooses "Sped Fiscal" and opens a file.
        w.comboLayout->setCurrentIndex(w.comboLayout->findText(QStringLiteral("Sped Fiscal")));
        emit w.comboLayout->activated(w.comboLayout->currentIndex());
        arquivo = Grava(pastaDados.path(), "fevereiro.txt", kSpedFiscal);
        Abre(w, usuario, arquivo);
        QCOMPARE(usuario.PastaInicial(), pastaDados.path());
    }
    {
        // The next run starts with that layout's settings, the dialogs in that folder, the file
        // in the recent list.
        InteracaoRoteirizada usuario;
        JanelaDeTeste t({}, true, preferencias.path());
        TformPrincipal& w = *t.janela;
        QCOMPARE(w.comboLayout->currentText(), QStringLiteral("Sped Fiscal"));
        QCOMPARE(w.editDelimitador->text(), QStringLiteral("|"));
        QCOMPARE(w.comboColuna->currentIndex(), 1);
        QCOMPARE(usuario.PastaInicial(), pastaDados.path());
        QCOMPARE(Recentes(w), QStringList({arquivo}));
        QCOMPARE(usuario.Textos(), QStringList());
        // "Nenhum" is remembered too.
        w.comboLayout->setCurrentIndex(0);
        emit w.comboLayout->activated(0);
    }
    {
        InteracaoRoteirizada usuario;
        JanelaDeTeste t({}, true, preferencias.path());
        QCOMPARE(t->comboLayout->currentIndex(), 0);
        QCOMPARE(t->editDelimitador->text(), QString());
    }
}

void TesteArquivos::configuracoesGuardamOEndereco() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    const std::string pasta = PastaDadosDoUsuario("Tabulon");
    QVERIFY(w.MenuItem1->actions().contains(w.acaoConfiguracoes));
    QCOMPARE(w.acaoConfiguracoes->text().remove('&'), QStringLiteral("Configurações…"));

    // The test run sets TABULON_SERVIDOR: the dialog says it wins over the saved address.
    const QByteArray ambiente = qgetenv("TABULON_SERVIDOR");
    QVERIFY(!ambiente.isEmpty());
    bool visto = false;
    QuandoAbrir<TformConfiguracoes>([&](TformConfiguracoes& d) {
        visto = true;
        Captura(d, "configuracoes.png");
        QCOMPARE(d.editServidor->text(), Q(EnderecoPadrao()));
        QVERIFY(d.labelAmbiente->isVisibleTo(&d));
        QVERIFY(d.labelAmbiente->text().contains(QString::fromUtf8(ambiente)));
        // Not an address: said so, and the dialog stays.
        d.editServidor->setText(QStringLiteral("ftp://espelho.exemplo"));
        d.buttonOk->click();
        QCOMPARE(usuario.Textos(),
                 QStringList({"Endereço do site inválido: o endereço deve começar com http:// "
                              "ou https://."}));
        QVERIFY(d.isVisible());
        d.editServidor->setText(QStringLiteral(" http://espelho.exemplo:8080/sped/ "));
        d.buttonOk->click();
    });
    w.acaoConfiguracoes->trigger();
    QVERIFY(visto);
    QCOMPARE(EnderecoGravado(pasta), std::string("http://espelho.exemplo:8080/sped"));

    // Without the variable, the saved address is the one in use; the dialog shows it, and
    // "Restaurar o padrão" with OK goes back to the default.
    qunsetenv("TABULON_SERVIDOR");
    QCOMPARE(EnderecoServidor(), std::string("http://espelho.exemplo:8080/sped"));
    visto = false;
    QuandoAbrir<TformConfiguracoes>([&](TformConfiguracoes& d) {
        visto = true;
        QCOMPARE(d.editServidor->text(), QStringLiteral("http://espelho.exemplo:8080/sped"));
        QVERIFY(!d.labelAmbiente->isVisibleTo(&d));
        d.buttonPadrao->click();
        d.buttonOk->click();
    });
    w.acaoConfiguracoes->trigger();
    qputenv("TABULON_SERVIDOR", ambiente);
    QVERIFY(visto);
    QCOMPARE(EnderecoGravado(pasta), std::string());
    QVERIFY(!QFileInfo::exists(Q(pasta + "servidor.txt")));
}

void TesteArquivos::manualAbreSemRede() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QCOMPARE(w.MenuItem11->text().remove('&'), QStringLiteral("Manual do Tabulon"));
    QCOMPARE(w.MenuItem11->shortcut(), QKeySequence(QKeySequence::HelpContents));
    // Not installed beside the layouts: said so, with the folder looked in.
    w.MenuItem11->trigger();
    QCOMPARE(usuario.enderecosAbertos, QStringList());
    QCOMPARE(usuario.mensagens.size(), 1);
    QVERIFY2(usuario.mensagens[0].texto.startsWith(
                 "O manual do Tabulon não foi encontrado em \"" +
                 QDir::toNativeSeparators(t.diretorio + "/manual/index.html") + "\"."),
             qPrintable(usuario.mensagens[0].texto));
    // Installed: the local page opens, no server involved.
    QDir().mkpath(t.diretorio + "/manual");
    QVERIFY(QFile::copy(QStringLiteral(TABULON_DADOS_TESTE "/../../doc/manual/index.html"),
                        t.diretorio + "/manual/index.html"));
    usuario.Limpa();
    w.MenuItem11->trigger();
    QCOMPARE(usuario.enderecosAbertos,
             QStringList({QUrl::fromLocalFile(t.diretorio + "/manual/index.html").toString()}));
    QCOMPARE(usuario.mensagens.size(), 0);
}

// Every shortcut the window has, its menus' and its own, is on the manual's page of shortcuts,
// written as the page writes keys ("Ctrl+Shift+F", "Ctrl+Page Down").
void TesteArquivos::manualNomeiaOsAtalhos() {
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformPrincipal& w = *t.janela;
    QFile arquivo(QStringLiteral(TABULON_DADOS_TESTE "/../../doc/manual/atalhos.html"));
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QString pagina = QString::fromUtf8(arquivo.readAll());
    pagina.remove(QStringLiteral("<kbd>")).remove(QStringLiteral("</kbd>"));
    pagina.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));

    const auto comoNaPagina = [](const QKeySequence& tecla) {
        QString texto = tecla.toString(QKeySequence::PortableText);
        const struct {
            const char* qt;
            const char* pagina;
        } nomes[] = {{"PgDown", "Page Down"},
                     {"PgUp", "Page Up"},
                     {"Backtab", "Tab"},
                     {"Del", "Delete"},
                     {"Return", "Enter"}};
        for (const auto& n : nomes) {
            texto.replace(QRegularExpression(QStringLiteral("\\b") + n.qt + QStringLiteral("\\b")),
                          QString::fromUtf8(n.pagina));
        }
        return texto;
    };
    QList<QKeySequence> teclas;
    for (QAction* a : w.findChildren<QAction*>()) {
        teclas << a->shortcuts();
    }
    for (QShortcut* s : w.findChildren<QShortcut*>()) {
        teclas << s->key();
    }
    QVERIFY(teclas.size() > 10);
    for (const QKeySequence& tecla : teclas) {
        const QString texto = comoNaPagina(tecla);
        const QRegularExpression naPagina(QStringLiteral("(?<![\\w+])") +
                                          QRegularExpression::escape(texto) +
                                          QStringLiteral("(?![\\w+])"));
        QVERIFY2(pagina.contains(naPagina),
                 qPrintable("O atalho " + texto + " não está no manual"));
    }
}

QTEST_MAIN(TesteArquivos)
#include "arquivos_test.moc"
