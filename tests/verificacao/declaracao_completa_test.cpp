// SPDX-License-Identifier: GPL-3.0-or-later
// The check on a whole month's return of layout 018 shaped like the ones companies send (every
// block, the usual records of each, Windows-1252 text, CR LF, a signature after 9999): nothing to
// report; and faults put into copies of it, each reported at its own line.
#include "base/arquivos.h"
#include "verificacao/declaracao_arquivo.h"
#include "verificacao/verificacao.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

const std::string kArquivo = std::string(TABULON_DADOS_TESTE) + "/sped/fiscal_completo_v018.txt";

using teste::Declaracao;
using teste::Indice;
using teste::Junta;

Declaracao Le() {
    return teste::LeDeclaracao(kArquivo);
}

ResultadoVerificacao Verifica(const std::string& bytes) {
    return VerificaTextoSped(bytes);
}

TEST(DeclaracaoCompleta, NadaARelatar) {
    const Declaracao d = Le();
    ASSERT_GT(d.linhas.size(), 100u);
    // What makes it a real-looking return: accents in Windows-1252, a signature after 9999.
    EXPECT_NE(d.linhas[0].find("\xC1GUA BRANCA IND\xDASTRIA"), std::string::npos);
    ASSERT_GT(d.assinatura.size(), 100u);

    const ResultadoVerificacao r = Verifica(Junta(d));
    EXPECT_EQ(r.totalProblemas, 0u) << ListaProblemas(r);
    EXPECT_EQ(r.tipoArquivo, "EFD ICMS/IPI");
    EXPECT_EQ(r.leiaute, "018");
    EXPECT_TRUE(r.avisos.empty());
    EXPECT_EQ(r.linhas, d.linhas.size());
    EXPECT_EQ(r.bytesDepoisDe9999, d.assinatura.size());

    // The records it uses are the same in the layouts of 2023 and 2025: stated as either, its
    // form is as right, and the one thing wrong is the version for a month of 2024.
    for (const std::string versao : {"017", "019"}) {
        SCOPED_TRACE(versao);
        Declaracao copia = d;
        copia.linhas[0].replace(6, 3, versao);
        const ResultadoVerificacao outra = Verifica(Junta(copia));
        EXPECT_EQ(outra.leiaute, versao);
        ASSERT_EQ(outra.problemas.size(), 1u) << ListaProblemas(outra);
        EXPECT_EQ(outra.problemas[0].regra, "0000_COD_VER_PERIODO");
        EXPECT_EQ(outra.problemas[0].mensagem,
                  versao + " não é a versão do período do arquivo: de 01/01/2024 a 31/12/2024 "
                           "vale o leiaute 018");
    }
    // Read from the disk as it is.
    EXPECT_EQ(Junta(d), LeArquivo(kArquivo));
}

// Each fault changes one line (and no count): exactly one problem, at that line.
TEST(DeclaracaoCompleta, FalhasPostasNumaCopia) {
    struct Caso {
        const char* nome;
        // Changes the lines and gives the index of the line at fault.
        std::function<std::size_t(std::vector<std::string>&)> falha;
        std::string registro;
        int campo;
        std::string mensagem;
    };
    auto troca = [](std::string inicio, std::string de, std::string para) {
        return [=](std::vector<std::string>& linhas) {
            const std::size_t i = Indice(linhas, inicio);
            const std::size_t onde = linhas[i].find(de);
            EXPECT_NE(onde, std::string::npos) << linhas[i];
            linhas[i].replace(onde, de.size(), para);
            return i;
        };
    };
    const std::vector<Caso> casos = {
        {"decimais a mais", troca("|C170|1|MP001|", "|KG|10000,00|", "|KG|10000,005|"), "C170", 7,
         "\"10000,005\" tem 3 decimais; o máximo é 2"},
        {"data que não existe", troca("|D100|", "|08032024|", "|30022024|"), "D100", 11,
         "data inexistente \"30022024\" (DDMMAAAA)"},
        {"tamanho exato", troca("|E116|", "|032024|", "|32024|"), "E116", 10,
         "\"32024\" tem 5 caracteres; devem ser 6"},
        {"campo a menos", troca("|0220|CX|12|7891000200216|", "7891000200216|", ""), "0220", 0,
         "3 campos; o leiaute 018 tem 4"},
        {"filho fora do pai",
         [](std::vector<std::string>& linhas) {
             // The C191 of the sale to the company moved under the consumer's C101.
             const std::size_t c191 = Indice(linhas, "|C191|");
             const std::string linha = linhas[c191];
             linhas.erase(linhas.begin() + static_cast<std::ptrdiff_t>(c191));
             const std::size_t c101 = Indice(linhas, "|C101|");
             linhas.insert(linhas.begin() + static_cast<std::ptrdiff_t>(c101) + 1, linha);
             return c101 + 1;
         },
         "C191", 0,
         "deve vir dentro de um registro C190 (o registro de nível 3 acima dele é C101)"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Declaracao d = Le();
        const std::size_t indice = caso.falha(d.linhas);
        const ResultadoVerificacao r = Verifica(Junta(d));
        ASSERT_EQ(r.problemas.size(), 1u) << ListaProblemas(r);
        const Problema& p = r.problemas[0];
        EXPECT_EQ(p.linha, indice + 1);
        EXPECT_EQ(p.registro, caso.registro);
        EXPECT_EQ(p.campo, caso.campo);
        EXPECT_EQ(p.mensagem, caso.mensagem);
    }
}

} // namespace
} // namespace tabulon
