// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up against the publisher's server (first run, offline, new version, a server that does
// not answer) and the layout files update window, with a real HTTP server on 127.0.0.1.
#include "base/arquivos.h"
#include "janelas/apoio_gui.h"
#include "janelas/atualizacaoarquivoslayout.h"
#include "janelas/gui_texto.h"
#include "janelas/interacao_roteirizada.h"
#include "plataforma/pasta_dados.h"
#include "servidor_http.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <atomic>

using namespace tabulon;
using namespace tabulon::teste;

namespace {

// Drives the main window and the layout update window against a local HTTP server whose routes
// each test sets up, by pointing the TABULON_SERVIDOR environment variable at it before the window
// or the update starts. Answers to the program's questions and the messages it shows go through
// InteracaoRoteirizada, so each test checks exactly what the user would have been told.
// ServidorParado holds every request open so the tests can check that start-up, typing, cancelling
// and closing do not wait for the network. Update results are checked three ways: the window's log
// without time stamps, the layout combo box, and the files found afterwards in the data folder and
// the program folder.
const std::string kRaizPublicacao = std::string(TABULON_PUBLICACAO) + "/..";

// Returns the visible texts of the combo box in order, so that a whole list of layouts can be
// compared in one QCOMPARE.
QStringList Itens(QComboBox* combo) {
    QStringList itens;
    for (int i = 0; i < combo->count(); ++i) {
        itens << combo->itemText(i);
    }
    return itens;
}

// The log lines without their time stamps, which must all be there.
QStringList SemHora(const QString& registro) {
    // On the first line with no time stamp the result is a one-element list naming that line, so
    // the comparison fails and shows which line broke the format.
    QStringList linhas;
    const QRegularExpression hora(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d"));
    for (const QString& linha : registro.split('\n')) {
        if (!hora.match(linha).hasMatch()) {
            return {"linha sem hora: " + linha};
        }
        // Drops the eight characters of "hh:mm:ss", leaving the text that follows, such as "
        // Atualização iniciada" with its leading space.
        linhas << linha.mid(8);
    }
    return linhas;
}

// A publisher whose answers hang until `soltar` is set (or 15 s pass).
struct ServidorParado {
    // Every GET under /tabulon/ counts itself in `pedidos` and then waits in 50 ms steps, up to
    // 300 of them (15 s), before answering 503, an error status, so the client sees a failure
    // rather than data.
    ServidorParado() {
        servidor.Rotas().Get(R"(/tabulon/.*)",
                             [this](const httplib::Request&, httplib::Response& r) {
                                 ++pedidos;
                                 for (int i = 0; i < 300 && !soltar; ++i) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                 }
                                 r.status = 503;
                             });
        endereco = servidor.Inicia();
    }
    ~ServidorParado() {
        // Set before stopping so that any handler still waiting leaves its loop at the next 50 ms
        // step instead of running out the 15 s.
        soltar = true;
        servidor.Para();
    }
    ServidorHttp servidor;
    std::string endereco;
    // Read by the server's handler threads and written by the test thread, hence atomic.
    std::atomic<bool> soltar{false};
    // Counts requests that reached the handler; tests wait for it to become 1 to know a request is
    // in flight.
    std::atomic<int> pedidos{0};
};

void Escolhe(QComboBox* combo, int indice) {
    // setCurrentIndex does not emit activated, which Qt only emits on user action, so it is
    // emitted by hand to run the window's handlers as a user's choice would.
    combo->setCurrentIndex(indice);
    emit combo->activated(indice);
}

} // namespace

class TesteServidor : public QObject {
    Q_OBJECT
private slots:
    void primeiraExecucaoBuscaOsLayouts();
    void semRedeNaoDizNada();
    void versaoNovaAvisa();
    void janelaDeAtualizacao();
    void atualizacaoComErroNaLista();
    void falhasNaoSubstituemArquivos();
    void paginaNaoSubstituiLayouts();
    void servidorParadoJanelaResponde();
    void cancelarParaAtualizacao();
    void configuracoesPelaChave();
    void pastaDeDadosIgualNaJanelaENaLinhaDeComando();
};

void TesteServidor::primeiraExecucaoBuscaOsLayouts() {
    ServidorHttp servidor(kRaizPublicacao);
    // Set before the window is built, so the start-up check already talks to this server.
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    InteracaoRoteirizada usuario;
    // Answers yes to the one question asked, the offer to fetch layouts when none is present.
    usuario.respostas << true;
    // An empty program folder: with no shipped layouts the window asks to download them.
    QTemporaryDir vazia;
    JanelaDeTeste t(vazia.path());
    QCOMPARE(usuario.Textos(), QStringList({"Nenhum arquivo de layout disponível em seu "
                                            "computador. Deseja atualizar os arquivos disponíveis "
                                            "no site?"}));
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
    QCOMPARE(t->comboLayout->currentIndex(), 0);
    // The list line as the server's list gives it; the window keeps it whole in the catalogue.
    QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS_C, ListaTextos{"sped_fiscal;|;1;1;1"});
    // Downloads go to the user's data folder, made on demand; the program's folder stays as
    // it was.
    QVERIFY(Q(t.estado.diretorioDados).startsWith(t.dados->path()));
    // Three downloaded files: the layout list and the two CSV files of the Sped Fiscal layout.
    QCOMPARE(QDir(Q(t.estado.diretorioDados)).entryList(QDir::Files).size(), 3);
    QCOMPARE(QDir(vazia.path()).entryList(QDir::Files).size(), 0);
}

void TesteServidor::semRedeNaoDizNada() {
    // A loopback port with no test server behind it, so every request fails at once.
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    QVERIFY(t->Iniciada());
    // An unreachable server is not reported: no message of any kind, and the shipped layouts are
    // still offered.
    QCOMPARE(usuario.mensagens.size(), 0);
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
}

void TesteServidor::versaoNovaAvisa() {
    ServidorHttp servidor;
    // Only the version file has a route; the "\r\n" checks that the version is trimmed before it
    // appears in the message.
    servidor.Rotas().Get("/tabulon/arquivos_texto/ultima_versao.txt",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.set_content("v1.0.12\r\n", "text/plain");
                         });
    const std::string endereco = servidor.Inicia();
    qputenv("TABULON_SERVIDOR", endereco.c_str());
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    // The message names both the running version and the new one and points at the downloads page
    // of the same server address.
    QCOMPARE(usuario.Textos(),
             QStringList({"Você está utilizando a versão \"v1.0.11\". A versão \"v1.0.12\" já "
                          "está disponível para download em \"" +
                          Q(endereco) + "/tabulon/downloads/\"."}));
    QCOMPARE(usuario.mensagens[0].tipo, Interacao::Tipo::Informacao);
}

void TesteServidor::janelaDeAtualizacao() {
    // Start-up runs against an unreachable address; the environment variable is then changed to
    // the real server, so the update reads the address when it runs, not when the window was
    // built.
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    ServidorHttp servidor(kRaizPublicacao);
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    // The menu opens the window modally.
    bool abriu = false;
    // The zero-delay timer fires inside the modal window's own event loop, after trigger has
    // opened it; clicking Sair closes it so trigger returns.
    QTimer::singleShot(0, [&] {
        auto* janela = qobject_cast<TformAtualizacaoLayout*>(QApplication::activeModalWidget());
        QVERIFY(janela);
        abriu = true;
        QCOMPARE(janela->windowTitle(), QStringLiteral("Atualização de Arquivos de Layout"));
        QCOMPARE(janela->GroupBox1->title(), QStringLiteral(" Andamento da Atualização "));
        QCOMPARE(janela->Button2->text(), QStringLiteral("&Atualizar"));
        QCOMPARE(janela->Button1->text(), QStringLiteral("&Sair"));
        janela->Button1->click();
    });
    t->MenuItem15->trigger();
    // Proves the timer's checks ran at all, since a failed QVERIFY inside the lambda only leaves
    // it.
    QVERIFY(abriu);

    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    // A layout is chosen before updating; after the update the combo is back on "Nenhum".
    t->comboLayout->setCurrentIndex(1);
    const QStringList esperado = {
        " Atualização iniciada",
        " Atualizando arquivo \"layouts_disponiveis.txt\"",
        " Atualizando arquivo \"orvane_layout_-_sped_fiscal_registros.csv\"",
        " Atualizando arquivo \"orvane_layout_-_sped_fiscal_campos.csv\"",
        " Fim da atualização.",
    };
    for (int vez = 0; vez < 2; ++vez) { // a second run clears the log first
        usuario.Limpa();
        janela.Button2->click();
        QTRY_VERIFY_WITH_TIMEOUT(!janela.EmAndamento(), 20000);
        QCOMPARE(SemHora(janela.Memo1->toPlainText()), esperado);
        // One progress step per file: the list and the two CSV files give 3 of 3.
        QCOMPARE(janela.ProgressBar1->value(), 3);
        QCOMPARE(janela.ProgressBar1->maximum(), 3);
        // The log keeps the time-stamped lines; the user is told only the end of the update.
        QCOMPARE(usuario.Textos(), QStringList({"Fim da atualização."}));
        QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
        QCOMPARE(t->comboLayout->currentIndex(), 0);
        QCOMPARE(t.estado.catalogo.LAYOUTS_DISPONIVEIS, ListaTextos{"sped_fiscal"});
    }
}

void TesteServidor::atualizacaoComErroNaLista() {
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    ServidorHttp servidor(kRaizPublicacao);
    // As in janelaDeAtualizacao, start-up fails quietly and the update uses the server set
    // afterwards.
    qputenv("TABULON_SERVIDOR", servidor.Inicia().c_str());
    // The list cannot be written: its name is taken by a folder in the data folder.
    QDir().mkpath(Q(t.estado.diretorioDados) + "layouts_disponiveis.txt");
    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    janela.Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!janela.EmAndamento(), 20000);
    const QStringList linhas = janela.Memo1->toPlainText().split('\n');
    // Four lines: start, the list being fetched, the write error and the end; no CSV file is tried
    // once the list cannot be written.
    QCOMPARE(linhas.size(), 4);
    // Told as what it is, not as a connection error.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dNão foi possível gravar o "
                                               "arquivo \".*layouts_disponiveis\\.txt\": "))
                 .match(linhas[2])
                 .hasMatch(),
             qPrintable(linhas[2]));
    QVERIFY(
        QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\dFim da atualização com erro\\.$"))
            .match(linhas[3])
            .hasMatch());
    // The failure stays in the log; no message box is shown.
    QCOMPARE(usuario.mensagens.size(), 0);
}

void TesteServidor::falhasNaoSubstituemArquivos() {
    // The list answers 500, the fields file 404: the old copies stay byte for byte, each
    // failure has its line, and the end counts them.
    ServidorHttp servidor;
    servidor.Rotas().Get("/tabulon/arquivos_texto/layouts_disponiveis.txt",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.status = 500;
                             r.set_content("<html>erro</html>", "text/html");
                         });
    servidor.Rotas().Get("/tabulon/downloads/layouts/orvane_layout_-_sped_fiscal_registros.csv",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.set_content("0000;ABERTURA\r\n", "text/csv");
                         });
    servidor.Rotas().Get("/tabulon/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv",
                         [](const httplib::Request&, httplib::Response& r) {
                             r.status = 404;
                             r.set_content("<html>404</html>", "text/html");
                         });
    const QString endereco = Q(servidor.Inicia());
    qputenv("TABULON_SERVIDOR", endereco.toUtf8());
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    auto conteudo = [&](const QString& nome) {
        // t.diretorio is the program folder, where the shipped layouts lie; a missing file reads
        // as "(ausente)" so that absence is also compared.
        QFile f(t.diretorio + "/" + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    };
    const QByteArray lista = conteudo("layouts_disponiveis.txt");
    const QByteArray campos = conteudo("orvane_layout_-_sped_fiscal_campos.csv");
    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    janela.Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!janela.EmAndamento(), 20000);
    // Each error line names the file, the status with its meaning and the full address asked for,
    // and the end line counts the two failures.
    QCOMPARE(
        SemHora(janela.Memo1->toPlainText()),
        QStringList({" Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                     " Erro ao atualizar arquivo \"layouts_disponiveis.txt\": erro no "
                     "servidor (500); endereço: " +
                         endereco + "/tabulon/arquivos_texto/layouts_disponiveis.txt",
                     " Atualizando arquivo \"orvane_layout_-_sped_fiscal_registros.csv\"",
                     " Atualizando arquivo \"orvane_layout_-_sped_fiscal_campos.csv\"",
                     " Erro ao atualizar arquivo \"orvane_layout_-_sped_fiscal_campos.csv\": "
                     "não encontrado no servidor (404); endereço: " +
                         endereco +
                         "/tabulon/downloads/layouts/orvane_layout_-_sped_fiscal_campos.csv",
                     " Fim da atualização. 2 arquivos não foram atualizados."}));
    QCOMPARE(usuario.Textos(),
             QStringList({"Fim da atualização. 2 arquivos não foram atualizados."}));
    QCOMPARE(conteudo("layouts_disponiveis.txt"), lista);
    QCOMPARE(conteudo("orvane_layout_-_sped_fiscal_campos.csv"), campos);
    // Only the file answered with content was written to the data folder; failed downloads leave
    // nothing there.
    const QDir dados(Q(t.estado.diretorioDados));
    QCOMPARE(dados.entryList(QDir::Files),
             QStringList({"orvane_layout_-_sped_fiscal_registros.csv"}));
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
}

void TesteServidor::paginaNaoSubstituiLayouts() {
    // A captive portal answers 200 with its login page for every address: the update keeps the
    // layouts the user has, says which files were not updated and where they were looked for,
    // and the layout still loads.
    ServidorHttp servidor;
    // One route answers 200 with the same HTML page for every path under /tabulon/, so status
    // codes alone cannot reveal the problem.
    servidor.Rotas().Get(R"(/tabulon/.*)", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body><form>Entre na rede: usuário; senha</form></body></html>",
                      "text/html");
    });
    const QString endereco = Q(servidor.Inicia());
    qputenv("TABULON_SERVIDOR", endereco.toUtf8());
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    janela.Button2->click();
    QTRY_VERIFY_WITH_TIMEOUT(!janela.EmAndamento(), 20000);
    const QStringList linhas = SemHora(janela.Memo1->toPlainText());
    // Eight lines: start, then a fetch line and an error line for each of the three files, then
    // the end.
    QCOMPARE(linhas.size(), 8);
    // Content checks reject the page by what it is: for the list, the first line that does not fit
    // is named.
    QCOMPARE(linhas[2], " Erro ao atualizar arquivo \"layouts_disponiveis.txt\": a resposta do "
                        "servidor não é uma lista de layouts (linha 1); endereço: " +
                            endereco + "/tabulon/arquivos_texto/layouts_disponiveis.txt");
    QVERIFY2(linhas[4].contains("não é um arquivo de registros de layout"), qPrintable(linhas[4]));
    QVERIFY2(linhas[6].contains("não é um arquivo de campos de layout"), qPrintable(linhas[6]));
    QCOMPARE(linhas[7], " Fim da atualização. 3 arquivos não foram atualizados.");
    QCOMPARE(usuario.Textos(),
             QStringList({"Fim da atualização. 3 arquivos não foram atualizados."}));
    // No downloaded file was kept, so the shipped layouts in the program folder are still the ones
    // used.
    QVERIFY(QDir(Q(t.estado.diretorioDados)).entryList(QDir::Files).isEmpty());
    // The shipped layout still gives the columns their names.
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
    Escolhe(t->comboLayout, 1);
    const QString arquivo =
        Grava(t.temporario->path(), "sped.txt", "|0000|017|0|01012023|31012023|X|\r\n|9999|2|\r\n");
    Abre(*t.janela, usuario, arquivo);
    QCOMPARE(usuario.Textos().size(), 1); // only the end of the update was told
    QCOMPARE(Celula(*t.janela, 0, 2, 0), QStringLiteral("[2] COD_VER"));
}

void TesteServidor::servidorParadoJanelaResponde() {
    InteracaoRoteirizada usuario;
    ServidorParado parado;
    qputenv("TABULON_SERVIDOR", parado.endereco.c_str());
    QElapsedTimer relogio;
    relogio.start();
    // The watch covers building the window while the version request hangs on the server.
    JanelaDeTeste t({}, false);
    // Started, painted and offering the local layouts while the version check hangs.
    // (The server holds the request for 15 s; a second is the aim on an idle machine.)
    QVERIFY2(relogio.elapsed() < 5000, qPrintable(QString::number(relogio.elapsed())));
    // The request has reached the server and is still held, so everything below runs while it is
    // pending.
    QTRY_COMPARE_WITH_TIMEOUT(parado.pedidos.load(), 1, 5000);
    QVERIFY(!t->RedeConcluida());
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
    // Grabbing a non-null image shows the window can be painted meanwhile.
    QVERIFY(!t->grab().isNull());
    // The window takes typing and clicks and runs its handlers meanwhile.
    t->editBusca->setFocus();
    QTest::keyClicks(t->editBusca, QStringLiteral("C100"));
    QCOMPARE(t->editBusca->text(), QStringLiteral("C100"));
    QTest::mouseClick(t->checkIgnora1, Qt::LeftButton, {},
                      QPoint(4, t->checkIgnora1->height() / 2));
    QVERIFY(t->checkIgnora1->isChecked());
    // Checking the box moves the first field to 1 in the shared state, so the handler really ran.
    QCOMPARE(t.estado.INICIO_CAMPOS, 1);
    Escolhe(t->comboLayout, 1);
    // Choosing Sped Fiscal fills the delimiter from its settings while the request is still
    // pending.
    QCOMPARE(t->editDelimitador->text(), QStringLiteral("|"));
    // A short wait gives the event loop time to run without the pending request ending.
    QTest::qWait(300);
    QVERIFY(!t->RedeConcluida());
    QCOMPARE(usuario.mensagens.size(), 0);

    // The answer comes (an error status): start-up ends silently.
    parado.soltar = true;
    QTRY_VERIFY_WITH_TIMEOUT(t->RedeConcluida(), 10000);
    QCOMPARE(usuario.mensagens.size(), 0);

    // Closing the program while a request hangs does not wait for the server.
    parado.soltar = false;
    parado.pedidos = 0;
    auto outra = std::make_unique<JanelaDeTeste>(QString(), false);
    QTRY_COMPARE_WITH_TIMEOUT(parado.pedidos.load(), 1, 5000);
    relogio.restart();
    // Destroying the window while its request is held must return well before the 15 s the server
    // would take.
    outra.reset();
    QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
}

void TesteServidor::cancelarParaAtualizacao() {
    // Start-up fails at once; the update then talks to the held server.
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    JanelaDeTeste t;
    ServidorParado parado;
    qputenv("TABULON_SERVIDOR", parado.endereco.c_str());
    TformAtualizacaoLayout janela(*t.janela);
    janela.show();
    // Cancel is only enabled while an update is running.
    QVERIFY(!janela.buttonCancelar->isEnabled());
    janela.Button2->click();
    QTRY_COMPARE_WITH_TIMEOUT(parado.pedidos.load(), 1, 5000);
    QVERIFY(janela.EmAndamento());
    QVERIFY(janela.buttonCancelar->isEnabled());
    // While running, Atualizar is disabled so a second update cannot start.
    QVERIFY(!janela.Button2->isEnabled());
    QTest::qWait(200);
    // Screenshots are saved only when TABULON_CAPTURAS names a folder.
    if (const QString capturas = qEnvironmentVariable("TABULON_CAPTURAS"); !capturas.isEmpty()) {
        janela.grab().save(capturas + QStringLiteral("/atualizacao.png"));
    }
    QElapsedTimer relogio;
    relogio.start();
    janela.buttonCancelar->click();
    QTRY_VERIFY_WITH_TIMEOUT(!janela.EmAndamento(), 2000);
    // Cancel must end the update in under a second although the server would hold the request for
    // 15 s.
    QVERIFY2(relogio.elapsed() < 1000, qPrintable(QString::number(relogio.elapsed())));
    QCOMPARE(
        SemHora(janela.Memo1->toPlainText()),
        QStringList({" Atualização iniciada", " Atualizando arquivo \"layouts_disponiveis.txt\"",
                     " Atualização cancelada."}));
    QCOMPARE(usuario.mensagens.size(), 0);
    // A cancelled update writes no file to the data folder.
    QVERIFY(QDir(Q(t.estado.diretorioDados)).entryList(QDir::Files).isEmpty());
    QVERIFY(janela.Button2->isEnabled());
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Sped Fiscal"}));
}

void TesteServidor::configuracoesPelaChave() {
    // A list out of alphabetical order, with a key repeated: each layout gets its own line's
    // settings, the first of a repeated key.
    qputenv("TABULON_SERVIDOR", "http://127.0.0.1:9");
    InteracaoRoteirizada usuario;
    QTemporaryDir pasta;
    PastaComLayoutsDistribuidos(pasta.path());
    // The csv_teste layout borrows the Sped Fiscal fields file under its own name.
    QFile::copy(pasta.path() + "/orvane_layout_-_sped_fiscal_campos.csv",
                pasta.path() + "/orvane_layout_-_csv_teste_campos.csv");
    QFile lista(pasta.path() + "/layouts_disponiveis.txt");
    QVERIFY(lista.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Three lines with csv_teste twice: its first line gives "," and zeros, and its second,
    // ignored line would give other values.
    lista.write("sped_fiscal;|;1;1;1\r\ncsv_teste;,;0;0;0\r\ncsv_teste;;;2;1;0\r\n");
    lista.close();
    JanelaDeTeste t(pasta.path());
    // The combo sorts the layouts by name, putting "Csv Teste" before "Sped Fiscal" though the
    // list has them the other way round.
    QCOMPARE(Itens(t->comboLayout), QStringList({"Nenhum", "Csv Teste", "Sped Fiscal"}));
    Escolhe(t->comboLayout, 1);
    // Settings from csv_teste's first line: delimiter ",", column choice 0, first line not
    // skipped.
    QCOMPARE(t->editDelimitador->text(), QStringLiteral(","));
    QCOMPARE(t->comboColuna->currentIndex(), 0);
    QVERIFY(!t->checkIgnora1->isChecked());
    Escolhe(t->comboLayout, 2);
    // Sped Fiscal's own line gives "|", column choice 1 and the first line skipped.
    QCOMPARE(t->editDelimitador->text(), QStringLiteral("|"));
    QCOMPARE(t->comboColuna->currentIndex(), 1);
    QVERIFY(t->checkIgnora1->isChecked());
    QCOMPARE(usuario.mensagens.size(), 0);
}

void TesteServidor::pastaDeDadosIgualNaJanelaENaLinhaDeComando() {
    // The command-line tool finds the windows' downloads: both name the same folder, inside the
    // user's data folder of the system (the test window's own).
    JanelaDeTeste t;
    // Separators are made uniform so the comparisons also hold on Windows paths.
    const QString janela = QDir::fromNativeSeparators(Q(t.estado.diretorioDados));
    QCOMPARE(janela, QDir::fromNativeSeparators(
                         Q(PastaDadosDoUsuario(U(QCoreApplication::applicationName())))));
    // The path ends with the application name and a trailing slash, inside the test window's data
    // folder.
    QCOMPARE(janela, t.dados->path() + "/" + QCoreApplication::applicationName() + "/");
#ifndef Q_OS_WIN
    // Where earlier versions kept the downloads, so that they are still found.
    QCOMPARE(janela, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/");
#endif
}

QTEST_MAIN(TesteServidor)
#include "servidor_test.moc"
