#include "janelas/gui_aplicacao.h"
#include "janelas/interacao.h"
#include "janelas/interacao_qt.h"
#include "janelas/principal.h"
#include "registros/estado.h"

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
