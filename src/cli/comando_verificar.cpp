// SPDX-License-Identifier: GPL-3.0-or-later
// "tabulon-cli verificar": the check of SPED files, one problem per line.
#include "base/arquivos.h"
#include "cli/barra_progresso.h"
#include "cli/comando.h"
#include "verificacao/verificacao.h"

#include <limits>
#include <memory>
#include <ostream>

namespace tabulon::cli {
namespace {

struct OpcoesVerificar {
    std::string formato = "texto";
    std::vector<std::string> arquivos;
};

// A CSV value: quoted when it holds the separator, a quote or a line break.
std::string Csv(std::string_view valor) {
    if (valor.find_first_of(";\"\r\n") == std::string_view::npos) {
        return std::string(valor);
    }
    std::string texto = "\"";
    for (char c : valor) {
        texto += c;
        if (c == '"') {
            texto += '"';
        }
    }
    return texto + "\"";
}

// The check's progress on the bar: bytes checked of the file's size.
class ObservadorComBarra : public ObservadorVerificacao {
public:
    explicit ObservadorComBarra(BarraDeProgresso& barra) : barra_(barra) {}
    bool Pulso(std::size_t linhas, std::size_t feitos, std::size_t total) override {
        (void)linhas;
        barra_.Mostra(feitos, total);
        return true;
    }

private:
    BarraDeProgresso& barra_;
};

int Verificar(const OpcoesVerificar& opcoes, Terminal& terminal) {
    if (!VerificaEntradas(opcoes.arquivos, terminal.erros)) {
        return kFalha;
    }
    const bool csv = opcoes.formato == "csv";
    if (csv) {
        terminal.saida << "Arquivo;Linha;Registro;Campo;Tipo;Mensagem\n";
    }
    OpcoesVerificacao limites;
    limites.maxProblemas = std::numeric_limits<std::size_t>::max();
    int codigo = kSucesso;
    for (const std::string& arquivo : opcoes.arquivos) {
        ResultadoVerificacao r;
        {
            BarraDeProgresso barra(terminal.erros, NomeDe(arquivo), terminal.progresso);
            try {
                ObservadorComBarra observador(barra);
                r = VerificaArquivoSped(terminal.Caminho(arquivo), observador, limites);
            } catch (const Erro& e) {
                barra.Apaga();
                terminal.erros << e.what() << "\n";
                codigo = kFalha;
                continue;
            }
        } // the bar is cleared before the problems and the summary
        for (const Problema& p : r.problemas) {
            const std::string campo = DescreveCampo(p);
            if (csv) {
                terminal.saida << Csv(arquivo) << ';' << p.linha << ';' << Csv(p.registro) << ';'
                               << Csv(campo) << ';' << NomeTipo(p.tipo) << ';' << Csv(p.mensagem)
                               << '\n';
            } else {
                terminal.saida << arquivo << ':' << p.linha << ": " << p.registro
                               << (campo.empty() ? "" : " ") << campo << ": " << p.mensagem << '\n';
            }
        }
        std::ostream& resumo = terminal.Acompanhamento();
        resumo << arquivo << ": " << ResumoVerificacao(r);
        if (!r.leiaute.empty()) {
            resumo << " (leiaute " << r.leiaute << ")";
        }
        for (const std::string& aviso : r.avisos) {
            resumo << "; " << aviso;
        }
        resumo << "\n";
        if (r.totalProblemas > 0) {
            codigo = kFalha;
        }
    }
    return codigo;
}

ExecucaoComando Monta(CLI::App& comando) {
    auto opcoes = std::make_shared<OpcoesVerificar>();
    comando
        .add_option("--formato", opcoes->formato,
                    "texto: ARQUIVO:LINHA: REGISTRO CAMPO: mensagem, um problema por linha; csv: "
                    "uma tabela separada por \";\" com cabeçalho")
        ->type_name("texto|csv")
        ->check(CLI::IsMember({"texto", "csv"}));
    comando
        .add_option("ARQUIVO", opcoes->arquivos,
                    "os arquivos SPED a verificar (\"-\": a entrada padrão)")
        ->type_name("")
        ->required();
    return [opcoes](Terminal& terminal) { return Verificar(*opcoes, terminal); };
}

const RegistroComando registro(
    "verificar",
    "verifica a estrutura, os campos e os totais de arquivos SPED Fiscal (saída 1 quando há "
    "problemas)",
    Monta);

} // namespace
} // namespace tabulon::cli
