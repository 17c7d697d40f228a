// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli layout": the documentation page (HTML) of a built-in SPED layout version (any
// type and version; by default the newest EFD ICMS/IPI one), or of a local layout.
#include "cli/comando.h"
#include "cli/opcoes_leitura.h"
#include "layouts/arquivo_sped.h"
#include "layouts/documentacao.h"
#include "layouts/leiautes_sped.h"
#include "layouts/tabelas.h"

#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

// Implements the "layout" subcommand, which prints an HTML documentation page line by line on
// standard output. The page comes from one of two sources. A local layout key is loaded by
// CarregaLayoutLocal into a fresh TabelasLayout. Otherwise a built-in SPED type and version are
// resolved by TipoDaOpcao and VersaoDaOpcao. Giving a key together with --tipo or --versao is a
// usage error. Monta binds the options into a shared OpcoesLayout read by the returned closure.
struct OpcoesLayout {
    std::string chave;
    std::string tipo;
    std::string versao;
};

// Any text other than "contribuicoes" or "ecd", including the empty default, maps to Fiscal; the
// option check limits the input to three values.
TipoSped TipoDaOpcao(const std::string& tipo) {
    if (tipo == "contribuicoes") {
        return TipoSped::Contribuicoes;
    }
    if (tipo == "ecd") {
        return TipoSped::Ecd;
    }
    return TipoSped::Fiscal;
}

// The version the user names ("006", "6"; "9.00", "9" for ECD), one of the type's table.
int VersaoDaOpcao(TipoSped tipo, const std::string& texto) {
    const int primeira = PrimeiraVersaoSped(tipo);
    const int ultima = UltimaVersaoSped(tipo);
    // With no --versao, the newest version of the type is used.
    if (texto.empty()) {
        return ultima;
    }
    int versao = LeVersaoSped(tipo, texto);
    // When the ECD parsing yields 0, the text is parsed again the Fiscal way, so a bare number
    // such as "9" still resolves.
    if (versao == 0 && tipo == TipoSped::Ecd) {
        versao = LeVersaoSped(TipoSped::Fiscal, texto); // "9"
    }
    // Anything outside the type's first..last range is rejected, with a message naming the range.
    // A table with one version is worded "só o leiaute X".
    if (versao < primeira || versao > ultima) {
        const std::string tabela = primeira == ultima
                                       ? "só o leiaute " + NomeDaVersaoSped(tipo, primeira)
                                       : "os leiautes " + NomeDaVersaoSped(tipo, primeira) + " a " +
                                             NomeDaVersaoSped(tipo, ultima);
        throw ErroUso("O leiaute \"" + texto + "\" não está na tabela de " +
                      std::string(NomeDoTipoSped(tipo)) + ", que tem " + tabela + ".");
    }
    return versao;
}

int Layout(const OpcoesLayout& opcoes, Terminal& terminal) {
    // A key and --tipo/--versao are mutually exclusive; an empty string counts as not given.
    if (!opcoes.chave.empty() && (!opcoes.tipo.empty() || !opcoes.versao.empty())) {
        throw ErroUso("Use a CHAVE de um layout ou --tipo/--versao, não os dois.");
    }
    ListaTextos pagina;
    if (opcoes.chave.empty()) {
        const TipoSped tipo = TipoDaOpcao(opcoes.tipo);
        pagina = PaginaDocumentacaoSped(tipo, VersaoDaOpcao(tipo, opcoes.versao));
    } else {
        auto tabelas = std::make_unique<TabelasLayout>();
        // The local layout's load messages go to the error stream; the page is built from whatever
        // tables result.
        CarregaLayoutLocal(*tabelas, opcoes.chave, terminal.erros);
        pagina = PaginaDocumentacao(*tabelas);
    }
    // Each page line is written with a newline, and the command returns kSucesso.
    for (const std::string& linha : pagina) {
        terminal.saida << linha << "\n";
    }
    return kSucesso;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesLayout>();
    comando
        .add_option("CHAVE", opcoes->chave,
                    "a chave de um layout da pasta do programa, como sped_fiscal (padrão: o "
                    "leiaute SPED embutido de --tipo e --versao)")
        ->type_name("");
    comando
        .add_option("--tipo", opcoes->tipo,
                    "o tipo de arquivo SPED do leiaute embutido: fiscal (EFD ICMS/IPI, o padrão), "
                    "contribuicoes (EFD Contribuições) ou ecd")
        ->type_name("fiscal|contribuicoes|ecd")
        ->check(CLI::IsMember({"fiscal", "contribuicoes", "ecd"}));
    comando
        .add_option("--versao", opcoes->versao,
                    "a versão do leiaute, como o arquivo a escreve: 019 (COD_VER), 9.00 "
                    "(COD_VER_LC da ECD) (padrão: a mais nova do tipo)")
        ->type_name("VERSAO");
    return [opcoes](Terminal& terminal) { return Layout(*opcoes, terminal); };
}

const RegistroComando registro("layout", "mostra a documentação de um layout como página HTML",
                               Monta);

} // namespace
} // namespace tabulon::cli
