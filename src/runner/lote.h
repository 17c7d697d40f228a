// Running the rule list over a data file: an adjusted copy "acertado_" + name is written next to
// it, and only once it is complete. The data file itself is never written.
#pragma once

#include "base/erros.h"
#include "runner/motor.h"

#include <string>
#include <vector>

namespace tabulon {

struct ConfiguracaoLote {
    char delimitador = '|';
    // Element of a line that holds its record code; -1: none, every record code is empty.
    int colunaRegistro = -1;
};

// The record column of the main window's settings: "Contém os Registros" item index
// (0 = "Nenhum") and "Ignora coluna 1".
int ColunaRegistro(int indiceColuna, bool ignoraColuna1);

// A file the run could not adjust; the text names the file, the line when there is one, and
// the reason.
class ErroLote : public Erro {
public:
    using Erro::Erro;
};

struct ProgressoLote {
    std::size_t linha = 0; // last line written
    std::size_t total = 0; // lines of the file
    std::size_t acertos = 0;
    double decorrido = 0; // seconds
    double estimado = 0;  // seconds
};

class ObservadorLote {
public:
    virtual ~ObservadorLote() = default;
    // About every 30 ms and once at the end of the file.
    virtual void Progresso(const ProgressoLote& progresso) { (void)progresso; }
};

struct ResultadoLote {
    std::string saida; // the adjusted copy
    std::size_t linhas = 0;
    std::size_t acertos = 0;
};

// The rules of the rule list, read once. Throws ErroLote for one whose conditions cannot be read.
std::vector<RegraCompilada> CompilaRegras(const ListaTextos& regras);

// "acertado_" + the file's name, in the file's folder.
std::string NomeAcertado(const std::string& caminho);

// Adjusts one file. Throws ErroLote (or ErroArquivo) and leaves no adjusted copy when the file
// cannot be read, a line lacks the record column, the file has more than 1001 record codes, or
// the copy cannot be written.
ResultadoLote ProcessaArquivo(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                              const ConfiguracaoLote& config, ObservadorLote& observador);

} // namespace tabulon
