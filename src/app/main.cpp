/*
 * Creates the application and its Qt interaction, builds the program state and main window, shows
 * the window maximized and runs the event loop.
 */
#include "app/estado.h"
#include "app/gui_aplicacao.h"
#include "app/interacao.h"
#include "app/interacao_qt.h"
#include "app/principal.h"

int main(int argc, char** argv) {
    tabulon::AplicacaoTabulon aplicacao(argc, argv);
    tabulon::InteracaoQt interacao;
    tabulon::DefineInteracao(&interacao);

    tabulon::EstadoPrograma estado;
    tabulon::TformPrincipal janela(estado);
    tabulon::formPrincipal = &janela;
    janela.showMaximized();
    return aplicacao.exec();
}
