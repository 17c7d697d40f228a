#include "cli/comando_atualizar.h"

#include "base/arquivos.h"
#include "cli/cli.h"
#include "layouts/publicador.h"
#include "layouts/servidor.h"
#include "plataforma/pasta_dados.h"

#include <ctime>
#include <ostream>

namespace tabulon::cli {

namespace {

std::string Hora() {
    const std::time_t agora = std::time(nullptr);
    char texto[16] = "";
    std::strftime(texto, sizeof texto, "%H:%M:%S", std::localtime(&agora));
    return texto;
}

} // namespace

int Atualizar(const std::vector<std::string>& argumentos, std::ostream& saida,
              std::ostream& erros) {
    if (argumentos.size() != 1) {
        erros << "Uso: tabulon-cli atualizar. Use \"tabulon-cli --help\" para ver os comandos.\n";
        return kUsoIncorreto;
    }
    const PastasLayout pastas(PastaDadosDoUsuario("Tabulon"), DiretorioDoPrograma());
    auto registra = [&saida](const std::string& texto) {
        saida << Hora() << texto << "\n" << std::flush;
    };
    const ResultadoAtualizacao resultado =
        AtualizaArquivosLayout(pastas, EnderecoServidor(), registra);
    if (resultado.fim == FimAtualizacao::ErroNaLista) {
        return kFalha;
    }
    registra(" " + TextoFimAtualizacao(resultado.falhas));
    const bool nadaBuscado = resultado.fim != FimAtualizacao::Atualizada;
    return resultado.falhas > 0 || nadaBuscado ? kFalha : kSucesso;
}

} // namespace tabulon::cli
