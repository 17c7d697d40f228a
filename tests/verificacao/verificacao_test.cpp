// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/sped_exemplo.h"
#include "verificacao/verificacao.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulon {
namespace {

// One expected problem, checked in the order the check lists them; `campo` is 0 when the problem
// concerns the whole line or record.
struct Esperado {
    std::size_t linha;
    std::string registro;
    int campo;
    std::string mensagem;
};

// Runs the check on text with a default observer, so no progress is watched and nothing stops it.
ResultadoVerificacao Verifica(const std::string& texto) {
    ObservadorVerificacao observador;
    return VerificaSped(texto, observador);
}

// Lists the problems only for failure messages. Unlike ListaProblemas, it leaves out the rule id.
std::string Lista(const ResultadoVerificacao& r) {
    std::string texto;
    for (const Problema& p : r.problemas) {
        texto += std::to_string(p.linha) + " " + p.registro + " [" + std::to_string(p.campo) +
                 "] " + p.mensagem + "\n";
    }
    return texto;
}

TEST(VerificacaoSped, ArquivoCertoNaoTemProblemas) {
    // The same file must pass with CR LF and with bare LF endings, and 51 lines agrees with its
    // 9999.
    for (const std::string fim : {"\r\n", "\n"}) {
        const auto r = Verifica(Junta(SpedCerto(), fim));
        EXPECT_EQ(r.totalProblemas, 0u) << Lista(r);
        EXPECT_EQ(r.linhas, 51u);
        EXPECT_EQ(r.tipoArquivo, "EFD ICMS/IPI");
        EXPECT_FALSE(r.interrompida);
    }
    // A signature, blank lines or a Ctrl-Z after 9999 are not lines of the file.
    const std::string trailer = "\r\n\x1A\x30\x82\x05\x10|0000|lixo\r\n";
    // Everything after the 9999 line's own CR LF, including the extra blank line and a text that
    // looks like a 0000, is left out of the check. It is only counted in bytesDepoisDe9999.
    const auto r = Verifica(Junta(SpedCerto()) + trailer);
    EXPECT_EQ(r.totalProblemas, 0u) << Lista(r);
    EXPECT_EQ(r.bytesDepoisDe9999, trailer.size());
}

// Each case breaks one thing in the right file and keeps every other total right.
TEST(VerificacaoSped, CadaProblemaNaSuaLinha) {
    // `muda` is a plain function pointer, so these lambdas capture nothing and name the lines by
    // their literal text.
    struct Caso {
        const char* nome;
        void (*muda)(std::vector<std::string>&);
        std::vector<Esperado> esperados;
    };
    const std::vector<Caso> casos = {
        {"9900 com a contagem errada",
         [](auto& l) { Troca(l, "|9900|C100|2|", "|9900|C100|5|"); },
         {{31, "9900", 3, "9900 C100: informado 5, encontrado 2"}}},
        {"9900 sem a contagem",
         [](auto& l) { Troca(l, "|9900|C190|2|", "|9900|C190|"); },
         {{32, "9900", 0, "9900: 2 campos; o leiaute 017 tem 3"},
          {32, "9900", 3, "9900 C190: informado vazio, encontrado 2"}}},
        {"X990 errado",
         [](auto& l) { Troca(l, "|C990|6|", "|C990|7|"); },
         {{11, "C990", 2, "C990: informado 7, encontrado 6"}}},
        {"9990 errado",
         [](auto& l) { Troca(l, "|9990|28|", "|9990|27|"); },
         {{50, "9990", 2, "9990: informado 27, encontrado 28"}}},
        {"9999 errado",
         [](auto& l) { Troca(l, "|9999|51|", "|9999|5l|"); },
         {{51, "9999", 2, "QTD_LIN: \"5l\" não é um número"},
          {51, "9999", 2, "9999: informado \"5l\", encontrado 51"}}},
        {"9900 de um registro ausente",
         [](auto& l) {
             InsereAntes(l, "|9900|C990|1|", "|9900|C170|3|");
             Troca(l, "|9900|9900|25|", "|9900|9900|26|");
             Troca(l, "|9990|28|", "|9990|29|");
             Troca(l, "|9999|51|", "|9999|52|");
         },
         {{33, "9900", 2, "9900 C170: o registro não está no arquivo (informado 3)"}}},
        {"9900 repetido",
         [](auto& l) {
             InsereAntes(l, "|9900|C190|2|", "|9900|C100|2|");
             Troca(l, "|9900|9900|25|", "|9900|9900|26|");
             Troca(l, "|9990|28|", "|9990|29|");
             Troca(l, "|9999|51|", "|9999|52|");
         },
         {{32, "9900", 2, "9900 C100: repetido; o registro já tem a linha 9900 31"}}},
        {"registro sem 9900",
         [](auto& l) {
             Remove(l, "|9900|C190|2|");
             Troca(l, "|9900|9900|25|", "|9900|9900|24|");
             Troca(l, "|9990|28|", "|9990|27|");
             Troca(l, "|9999|51|", "|9999|50|");
         },
         {{8, "C190", 0, "C190: sem linha 9900 (encontrado 2 linhas)"}}},
        {"primeira linha não é 0000",
         [](auto& l) { l.erase(l.begin()); },
         {{1, "0001", 0, "o arquivo não começa pelo registro 0000: não é um arquivo SPED"}}},
        {"marca UTF-8 antes do 0000",
         [](auto& l) { l.front().insert(0, "\xEF\xBB\xBF"); },
         {{1, "0000", 0,
           "o arquivo começa pela marca de texto UTF-8 (BOM), que o SPED não aceita: grave-o sem "
           "essa marca"}}},
        {"sem 9999",
         [](auto& l) {
             // 9999 and its 9900 line go, and the 9990 drops from 28 to 26. The missing end is
             // then reported at the last line, 9990 at 49.
             Remove(l, "|9999|51|");
             Remove(l, "|9900|9999|1|");
             Troca(l, "|9900|9900|25|", "|9900|9900|24|");
             Troca(l, "|9990|28|", "|9990|26|");
         },
         {{49, "9990", 0, "o arquivo não termina com o registro 9999"}}},
        {"blocos fora de ordem",
         [](auto& l) {
             Remove(l, "|D001|1|");
             Remove(l, "|D990|2|");
             InsereAntes(l, "|C001|0|", "|D001|1|");
             InsereAntes(l, "|C001|0|", "|D990|2|");
         },
         {{8, "C001", 0, "bloco C fora de ordem: deve vir antes do bloco D"}}},
        {"bloco que não começa pelo X001",
         [](auto& l) {
             Remove(l, "|C001|0|");
             InsereAntes(l, "|C190|000|5102|18,00|100,00|100,00|18,00|0,00|0,00|0,00|0,00||",
                         "|C001|0|");
         },
         {{6, "C100", 0, "bloco C começa sem o registro C001 (encontrado C100)"},
          {6, "C100", 0,
           "C100 deve vir dentro de um registro C001 (o registro de nível 1 acima dele é B990)"},
          {7, "C001", 0, "registro C001 fora do início do bloco C"},
          {8, "C190", 0, "C190 deve vir dentro de um registro C100"}}},
        {"linha depois do X990",
         [](auto& l) {
             Remove(l, "|C990|6|");
             InsereAntes(l, "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||",
                         "|C990|6|");
         },
         {{11, "C190", 0, "linha do bloco C depois do registro C990"},
          {11, "C190", 0, "C190 deve vir dentro de um registro C100"}}},
        {"bloco sem X990",
         [](auto& l) {
             Remove(l, "|C990|6|");
             Remove(l, "|9900|C990|1|");
             Troca(l, "|9900|9900|25|", "|9900|9900|24|");
             Troca(l, "|9990|28|", "|9990|27|");
             Troca(l, "|9999|51|", "|9999|49|");
         },
         {{10, "C190", 0, "bloco C termina sem o registro C990"}}},
        {"bloco repetido",
         [](auto& l) {
             InsereAntes(l, "|E001|1|", "|C001|0|");
             InsereAntes(l, "|E001|1|", "|C990|2|");
             Troca(l, "|9900|C001|1|", "|9900|C001|2|");
             Troca(l, "|9900|C990|1|", "|9900|C990|2|");
             Troca(l, "|C990|6|", "|C990|8|");
             Troca(l, "|9999|51|", "|9999|53|");
         },
         {{14, "C001", 0, "bloco C aparece de novo, depois do bloco D"},
          {15, "C990", 2, "C990: informado 2, encontrado 8"}}},
        {"linha em branco",
         [](auto& l) {
             InsereAntes(l, "|D001|1|", "");
             Troca(l, "|9999|51|", "|9999|52|");
         },
         {{12, "", 0, "linha em branco"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // A fresh copy of the clean file for each case keeps the cases independent.
        auto linhas = SpedCerto();
        caso.muda(linhas);
        const auto r = Verifica(Junta(linhas));
        ASSERT_EQ(r.problemas.size(), caso.esperados.size()) << Lista(r);
        for (std::size_t i = 0; i < caso.esperados.size(); ++i) {
            const Esperado& e = caso.esperados[i];
            const Problema& p = r.problemas[i];
            EXPECT_EQ(p.linha, e.linha) << Lista(r);
            EXPECT_EQ(p.registro, e.registro);
            EXPECT_EQ(p.campo, e.campo);
            EXPECT_EQ(p.mensagem, e.mensagem);
        }
    }
}

// Fields and records against the layout of the file's own version (017).
TEST(VerificacaoSped, CamposERegistrosPeloLeiauteDoArquivo) {
    const std::string c100 = SpedCerto()[6];
    const std::string c190 = SpedCerto()[7];
    const std::string chave = "35230111222333000181550010000001231000001234";
    // Changes the first occurrence in the line only; the patterns are chosen so that it is the
    // intended field.
    auto trocaNaLinha = [](std::string linha, const std::string& de, const std::string& para) {
        return linha.replace(linha.find(de), de.size(), para);
    };
    struct Caso {
        std::string nome;
        std::function<void(std::vector<std::string>&)> muda;
        std::vector<Esperado> esperados;
    };
    const std::vector<Caso> casos = {
        {"número com letra",
         [&](auto& l) { Troca(l, c190, trocaNaLinha(c190, "|100,00|100,00|", "|1OO,00|100,00|")); },
         {{8, "C190", 5, "VL_OPR: \"1OO,00\" não é um número (a vírgula separa os decimais)"}}},
        {"decimais demais",
         [&](auto& l) { Troca(l, c190, trocaNaLinha(c190, "|18,00|100,00", "|18,005|100,00")); },
         {{8, "C190", 4, "ALIQ_ICMS: \"18,005\" tem 3 decimais; o máximo é 2"}}},
        {"decimais num inteiro",
         [&](auto& l) { Troca(l, c100, trocaNaLinha(c100, "|123|", "|123,5|")); },
         {{7, "C100", 8, "NUM_DOC: \"123,5\" tem decimais; o campo é inteiro"}}},
        {"data inexistente",
         [&](auto& l) { Troca(l, c100, trocaNaLinha(c100, "|05012023|", "|30022023|")); },
         {{7, "C100", 10, "DT_DOC: data inexistente \"30022023\" (DDMMAAAA)"}}},
        {"tamanho exato",
         [&](auto& l) { Troca(l, c100, trocaNaLinha(c100, chave, chave.substr(1))); },
         {{7, "C100", 9, "CHV_NFE: \"" + chave.substr(1) + "\" tem 43 caracteres; devem ser 44"}}},
        {"tamanho máximo",
         [&](auto& l) {
             // COD_PART gets 61 characters, one over its maximum of 60.
             Troca(l, c100, trocaNaLinha(c100, "|F001|", "|" + std::string(61, 'F') + "|"));
         },
         {{7, "C100", 4,
           "COD_PART: \"" + std::string(61, 'F') + "\" tem 61 caracteres; o máximo é 60"}}},
        {"campos de menos",
         [](auto& l) {
             // Dropping the trailing "|" removes the empty last field, which leaves 11 fields
             // where layout 017 has 12.
             Troca(l, "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||",
                   "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00|");
         },
         {{10, "C190", 0, "C190: 11 campos; o leiaute 017 tem 12"}}},
        {"registro de outro leiaute",
         [](auto& l) {
             InsereAntes(l, "|C990|6|", "|C199|x|");
             Troca(l, "|C990|6|", "|C990|7|");
             InsereAntes(l, "|9900|C990|1|", "|9900|C199|1|");
             Troca(l, "|9900|9900|25|", "|9900|9900|26|");
             Troca(l, "|9990|28|", "|9990|29|");
             Troca(l, "|9999|51|", "|9999|53|");
         },
         {{11, "C199", 0, "registro C199 não existe no leiaute 017"}}},
        {"registro fora do pai",
         [&](auto& l) {
             Remove(l, c190);
             InsereAntes(l, c100, c190);
         },
         {{7, "C190", 0, "C190 deve vir dentro de um registro C100"}}},
        {"bloco ausente",
         [](auto& l) {
             for (const char* linha : {"|G001|1|", "|G990|2|", "|9900|G001|1|", "|9900|G990|1|"}) {
                 Remove(l, linha);
             }
             Troca(l, "|9900|9900|25|", "|9900|9900|23|");
             Troca(l, "|9990|28|", "|9990|26|");
             Troca(l, "|9999|51|", "|9999|47|");
         },
         {{16, "H001", 0, "falta o bloco G (registros G001 a G990), que o leiaute 017 pede"}}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto linhas = SpedCerto();
        caso.muda(linhas);
        const auto r = Verifica(Junta(linhas));
        // The layout must be 017 in every case, so none of the changes may alter which layout is
        // picked.
        EXPECT_EQ(r.leiaute, "017");
        ASSERT_EQ(r.problemas.size(), caso.esperados.size()) << Lista(r);
        for (std::size_t i = 0; i < caso.esperados.size(); ++i) {
            const Esperado& e = caso.esperados[i];
            const Problema& p = r.problemas[i];
            EXPECT_EQ(p.linha, e.linha) << Lista(r);
            EXPECT_EQ(p.registro, e.registro);
            EXPECT_EQ(p.campo, e.campo);
            EXPECT_EQ(p.mensagem, e.mensagem);
            // When a field is named, the problem must be of type Campo. For campo 0 it is compared
            // with itself, so any type passes.
            EXPECT_EQ(p.tipo, e.campo > 0 ? TipoProblema::Campo : p.tipo);
        }
    }
}

// A version past the table uses the nearest one and says so; another kind of SPED file gets
// the structure and totals checked, not the fields.
TEST(VerificacaoSped, VersaoForaDaTabelaEOutrosTipos) {
    auto linhas = SpedCerto();
    // Offset 6 of "|0000|017|" is where the COD_VER starts, so 017 becomes 020. The check falls
    // back to 019 and says so in a warning, not as a problem.
    linhas[0].replace(6, 3, "020");
    auto r = Verifica(Junta(linhas));
    EXPECT_EQ(r.totalProblemas, 0u) << Lista(r);
    EXPECT_EQ(r.leiaute, "019");
    EXPECT_EQ(r.avisos, (std::vector<std::string>{
                            "o COD_VER 020 não está na tabela de leiautes; usado o leiaute 019"}));

    // (EFD Contribuições and ECD have layouts of their own: see tipos_sped_test.cpp)
    const std::string ecf = "|0000|LECF|0010|11222333000181|EMPRESA|0|0|||01012023|31122023|N||"
                            "0|0|\r\n|0001|0|\r\n|0990|3|\r\n|9001|0|"
                            "\r\n|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0990|1|\r\n"
                            "|9900|9001|1|\r\n|9900|9900|7|\r\n|9900|9990|1|\r\n"
                            "|9900|9999|1|\r\n|9990|10|\r\n|9999|13|\r\n";
    // The file's 9900, 9990 and 9999 totals (7, 10 and 13) match its 13 lines. It has no problems,
    // no layout and only the warning about a partial check.
    r = Verifica(ecf);
    EXPECT_EQ(r.tipoArquivo, "SPED de outro tipo");
    EXPECT_EQ(r.totalProblemas, 0u) << Lista(r);
    EXPECT_TRUE(r.leiaute.empty());
    EXPECT_EQ(r.avisos,
              (std::vector<std::string>{
                  "arquivo SPED de outro tipo: só a estrutura e os totais foram verificados"}));
}

TEST(VerificacaoSped, LimiteDeProblemasEInterrupcao) {
    auto linhas = SpedCerto();
    // Ten blank lines before D001, with 9999 left at 51, make eleven problems, more than the limit
    // of four.
    for (int i = 0; i < 10; ++i) {
        InsereAntes(linhas, "|D001|1|", "");
    }
    OpcoesVerificacao opcoes;
    opcoes.maxProblemas = 4;
    ObservadorVerificacao observador;
    const auto r = VerificaSped(Junta(linhas), observador, opcoes);
    // The list is cut to maxProblemas, but totalProblemas keeps counting, and the summary tells
    // the reader how much is shown.
    EXPECT_EQ(r.problemas.size(), 4u);
    EXPECT_EQ(r.totalProblemas, 11u); // ten blank lines and the 9999 count
    EXPECT_NE(ResumoVerificacao(r).find("a lista mostra os 4 primeiros"), std::string::npos);

    // A stop asked for during the check ends it at once, saying so.
    struct Para : ObservadorVerificacao {
        // Returning false from Pulso asks the check to stop.
        bool Pulso(std::size_t, std::size_t, std::size_t) override { return false; }
    } para;
    std::string grande = Junta(SpedCerto());
    std::string corpo;
    // 20000 extra C190 lines make the check long enough to reach a pulse; their totals are left
    // wrong because the check is not meant to finish.
    for (int i = 0; i < 20000; ++i) {
        corpo += "|C190|000|5102|18,00|50,00|50,00|9,00|0,00|0,00|0,00|0,00||\r\n";
    }
    grande.insert(grande.find("|C990|"), corpo);
    const auto parado = VerificaSped(grande, para);
    EXPECT_TRUE(parado.interrompida);
    // Fewer than 20000 lines read shows the check stopped early instead of running to the end.
    EXPECT_LT(parado.linhas, 20000u);
}

} // namespace
} // namespace tabulon
