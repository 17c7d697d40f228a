// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/opcoes_leitura.h"

#include "base/arquivos.h"
#include "base/texto.h"
#include "cli/comando.h"
#include "layouts/arquivos_layout.h"
#include "layouts/instalacao.h"
#include "plataforma/pasta_dados.h"

#include <algorithm>
#include <ostream>

namespace tabulon::cli {

// CLI11 only stores the raw values into `opcoes` when it parses; ResolveLeitura must run
// afterwards to combine them into a Leitura.
void AdicionaOpcoesLeitura(CLI::App& comando, OpcoesLeitura& opcoes) {
    comando
        .add_option("-d,--delimitador", opcoes.delimitador,
                    "o caractere que separa os campos das linhas (obrigatório sem --sped)")
        ->type_name("CARACTERE")
        ->check(CLI::Validator(
            [](const std::string& valor) {
                // A CLI11 validator accepts on an empty string and rejects with the message it
                // returns, so "||", "" or a single character that EmBranco rejects fail at parse
                // time.
                return valor.size() == 1 && !EmBranco(valor)
                           ? std::string()
                           : std::string("o delimitador deve ser um caractere visível");
            },
            ""));
    comando
        .add_option("-c,--coluna", opcoes.coluna,
                    "a coluna que contém o código do registro, de 1 a 500; 0 = nenhuma "
                    "(padrão: 0, ou 1 com --sped)")
        ->type_name("N")
        ->check(CLI::Validator(
            [](const std::string& valor) {
                // The column is kept as text so that an empty OpcoesLeitura::coluna can mean "not
                // given" and be told from an explicit 0.
                long long n = 0;
                return LeInteiro(valor, n) && n >= 0 && n <= 500
                           ? std::string()
                           : std::string("a coluna dos registros deve ser um número de 0 a 500");
            },
            ""));
    comando.add_flag("-i,--ignora-coluna1", opcoes.ignora,
                     "ignora a coluna 1 (o texto antes do primeiro delimitador)");
    // Being a flag, --sped only sets a bool; the defaults it implies are applied in
    // ResolveLeitura, where explicit -d and -c still take precedence.
    comando.add_flag("--sped", opcoes.sped, "arquivo SPED Fiscal: o mesmo que -d \"|\" -c 1 -i");
}

Leitura ResolveLeitura(const OpcoesLeitura& opcoes) {
    Leitura leitura;
    std::string delimitador = opcoes.delimitador;
    // --sped fills the delimiter only when -d left it empty and presets column 1 and ignora; for
    // example `--sped -c 3` reads column 3 with "|".
    if (opcoes.sped) {
        if (delimitador.empty()) {
            delimitador = "|";
        }
        leitura.coluna = 1;
        leitura.ignora = true;
    }
    if (!opcoes.coluna.empty()) {
        long long coluna = 0;
        // The validator already accepted only 0 to 500, so the result is not checked and the cast
        // to int cannot overflow.
        LeInteiro(opcoes.coluna, coluna); // checked when read
        leitura.coluna = static_cast<int>(coluna);
    }
    // -i can only add the ignore setting, never clear what --sped set.
    leitura.ignora = leitura.ignora || opcoes.ignora;
    // Without --sped and without -d the delimiter is still empty here, so for example `-c 2` alone
    // throws ErroUso.
    if (delimitador.size() != 1) {
        throw ErroUso("Informe o delimitador (-d) com um caractere, ou use --sped.");
    }
    leitura.delimitador = delimitador[0];
    return leitura;
}

void AdicionaOpcaoLayout(CLI::App& comando, std::string& chave) {
    comando
        .add_option("--layout", chave,
                    "o layout da pasta do programa que dá nome às colunas (a chave do arquivo "
                    "orvane_layout_-_CHAVE_registros.csv, como sped_fiscal)")
        ->type_name("CHAVE");
}

void CarregaLayoutLocal(TabelasLayout& tabelas, const std::string& chave, std::ostream& erros) {
    // The downloads in the user's data folder first, then the shipped set.
    const PastasLayout pasta(PastaDadosDoUsuario("Tabulon"), PastaDosLayoutsDoPrograma());
    // The key is looked up among the listed layouts first, so an unknown key gives a usage error
    // that names both folders instead of a failure from the loader.
    const ListaTextos locais = ListaLayoutsLocais(pasta);
    if (std::find(locais.begin(), locais.end(), chave) == locais.end()) {
        throw ErroUso("O layout \"" + chave + "\" não está na pasta de dados (" + pasta.dados +
                      ") nem na pasta do programa (" + pasta.programa + ").");
    }
    // Only the warnings of a successful load are printed, one per line.
    for (const auto& aviso : CarregaLayoutDaChave(tabelas, pasta, chave).avisos) {
        erros << aviso << "\n";
    }
}

} // namespace tabulon::cli
