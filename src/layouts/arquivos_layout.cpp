// SPDX-License-Identifier: GPL-3.0-or-later
#include "layouts/arquivos_layout.h"

#include "base/arquivos.h"
#include "base/codificacao.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace tabulon {

namespace {

// Builds the message for a bad layout line; callers pass the line counting from 1 (i + 1), so line
// index 2 reads "linha 3".
std::string ErroNaLinha(const std::string& arquivo, std::size_t linha, const std::string& motivo) {
    return "Erro no arquivo de layout \"" + arquivo + "\", linha " + std::to_string(linha) + ": " +
           motivo;
}

// Calls the progress callback only when one was given; the header defaults it to an empty
// std::function, which must not be called.
void Avanca(const ProgressoCargaLayout& progresso, int posicao, int maximo) {
    if (progresso) {
        progresso(posicao, maximo);
    }
}

// Every file in the folders of `pastas` matching "orvane_layout_-_*.csv", each name once, in
// ascending order of name with letter case ignored.
std::vector<std::string> ArquivosDeLayout(const PastasLayout& pastas) {
    std::vector<std::string> nomes;
    // Looks in the user's data folder before the program's folder; an empty entry is skipped, as
    // `dados` is for a PastasLayout built from a single folder.
    for (const std::string* pasta : {&pastas.dados, &pastas.programa}) {
        if (pasta->empty()) {
            continue;
        }
        // With the error_code overload, a folder that is missing or cannot be opened gives no
        // entries instead of throwing.
        std::error_code erro;
        for (const auto& entrada : std::filesystem::directory_iterator(CaminhoFs(*pasta), erro)) {
            const std::string nome = TextoDoCaminho(entrada.path().filename());
            // Keeps names that start with the prefix and end in ".csv", but not directories with
            // such a name; if `is_directory` fails it returns false and the name is kept.
            if (nome.size() >= PREFIXO_LAYOUT.size() + 4 && nome.starts_with(PREFIXO_LAYOUT) &&
                nome.ends_with(".csv") && !entrada.is_directory(erro)) {
                nomes.push_back(nome);
            }
        }
    }
    // Orders by ASCII lower case first and breaks ties by the exact bytes, so "A.csv" and "a.csv"
    // keep a fixed order and identical names from both folders end up next to each other.
    std::sort(nomes.begin(), nomes.end(), [](const std::string& a, const std::string& b) {
        const std::string ma = MinusculasAscii(a);
        const std::string mb = MinusculasAscii(b);
        return ma != mb ? ma < mb : a < b;
    });
    // Removes only names that are byte for byte equal, as when both folders hold the same file;
    // names that differ only in case both stay.
    nomes.erase(std::unique(nomes.begin(), nomes.end()), nomes.end());
    return nomes;
}

} // namespace

// For key "X" the result is "orvane_layout_-_X_registros.csv".
std::string NomeArquivoRegistros(std::string_view chave) {
    return std::string(PREFIXO_LAYOUT) + std::string(chave) + std::string(SUFIXO_REGISTROS);
}

// For key "X" the result is "orvane_layout_-_X_campos.csv".
std::string NomeArquivoCampos(std::string_view chave) {
    return std::string(PREFIXO_LAYOUT) + std::string(chave) + std::string(SUFIXO_CAMPOS);
}

// Checks slots 1 to MAX_REGISTROS in order and never slot 0, so with duplicate codes the lowest
// slot wins.
int AScan(const TabelaRegistros& codigos, std::string_view texto) {
    for (int r = 1; r <= MAX_REGISTROS; ++r) {
        if (codigos[r] == texto) {
            return r;
        }
    }
    return 0;
}

ResultadoCargaLayout CarregaLayoutDeTextos(TabelasLayout& tabelas, std::string_view registros,
                                           std::string_view campos,
                                           const std::string& nomeRegistros,
                                           const std::string& nomeCampos,
                                           const ProgressoCargaLayout& progresso) {
    ResultadoCargaLayout resultado;
    // Both contents are converted from Windows-1252 to UTF-8 before they are split into lines, so
    // the tables hold UTF-8.
    const ListaTextos linhasRegistros = DivideLinhas(Cp1252ParaUtf8(registros));
    const ListaTextos linhasCampos = DivideLinhas(Cp1252ParaUtf8(campos));

    // The tables are emptied before anything is read, so a throw further down leaves only what was
    // stored up to the bad line.
    tabelas.EsvaziaTudo();

    // Records: line i is record i + 1.
    const int maxRegistros = static_cast<int>(linhasRegistros.size()) - 1;
    Avanca(progresso, 0, maxRegistros);
    bool excessoRegistros = false;
    for (std::size_t i = 0; i < linhasRegistros.size(); ++i) {
        const std::string& linha = linhasRegistros[i];
        // The first blank line ends the records file, and anything after it is ignored.
        if (EmBranco(linha)) {
            break;
        }
        // Lines past the table's capacity are not stored, but the loop goes on so that progress
        // keeps moving and the warning is raised once.
        if (i >= static_cast<std::size_t>(MAX_REGISTROS)) {
            excessoRegistros = true;
        } else {
            const ListaTextos partes = Explode(linha, ";");
            // A line without ";" throws; any parts after the second are ignored.
            if (partes.size() < 2) {
                throw ErroLayout(ErroNaLinha(nomeRegistros, i + 1,
                                             "falta o \";\" entre o código e a descrição do "
                                             "registro."));
            }
            // Line index 0 goes to slot 1, which keeps slot 0 unused, as AScan expects.
            const int r = static_cast<int>(i) + 1;
            tabelas.SPED_REG_C[r] = partes[0];
            tabelas.SPED_REG_D[r] = partes[1];
        }
        Avanca(progresso, static_cast<int>(i) + 1, maxRegistros);
    }
    if (excessoRegistros) {
        resultado.avisos.push_back("O arquivo de layout \"" + nomeRegistros +
                                   "\" tem mais de 300 registros; só os 300 primeiros foram "
                                   "carregados.");
    }

    // Fields: a new record wherever the code changes; numbers that skip positions leave gaps.
    const int maxCampos = static_cast<int>(linhasCampos.size()) - 1;
    Avanca(progresso, 0, maxCampos);
    std::string codigoAnterior;
    int r = 0;
    int f = 1;
    bool excessoCampos = false;
    for (std::size_t i = 0; i < linhasCampos.size(); ++i) {
        const std::string& linha = linhasCampos[i];
        if (EmBranco(linha)) {
            break;
        }
        const ListaTextos partes = Explode(linha, ";");
        const std::string codigo = partes.empty() ? std::string() : partes[0];
        // The record is looked up again only when the code differs from the previous line's, and
        // the field counter then starts again at 1. If a code comes back after another code, its
        // fields are written over from field 1.
        if (codigo != codigoAnterior) {
            r = AScan(tabelas.SPED_REG_C, codigo);
            codigoAnterior = codigo;
            f = 1;
        }
        // A code that is not in the records table (r == 0) skips the line without checking how
        // many parts it has.
        if (r >= 1) {
            if (partes.size() < 6) {
                throw ErroLayout(ErroNaLinha(nomeCampos, i + 1,
                                             "a linha do campo tem menos de seis partes "
                                             "separadas por \";\"."));
            }
            long long numero = 0;
            // When the number in part 1 is ahead of the counter, the missing positions are filled
            // first. For example, with f = 3 and number 5, slots 3 and 4 get "03" and "04" with
            // "[N/A]", and the line goes into slot 5. A number that is behind the counter, or not
            // a number, is stored at f as it stands.
            if (LeInteiro(Aparado(partes[1]), numero)) {
                // The `f <= MAX_CAMPOS` condition stops the filling at the end of the table.
                while (numero > f && f <= MAX_CAMPOS) {
                    char dois[8];
                    // "%02d" pads to two digits, so 3 becomes "03", as the number column of the
                    // file would show it.
                    std::snprintf(dois, sizeof dois, "%02d", f);
                    tabelas.SPED_CMP_N[r][f] = dois;
                    tabelas.SPED_CMP_C[r][f] = "[N/A]";
                    tabelas.SPED_CMP_D[r][f] = "[N/A]";
                    tabelas.SPED_CMP_T[r][f] = "C";
                    tabelas.SPED_CMP_B[r][f] = "-";
                    ++f;
                }
            }
            // A field past the table's capacity is dropped and recorded for the warning; the
            // fields after it in the same record are dropped too.
            if (f > MAX_CAMPOS) {
                excessoCampos = true;
            } else {
                std::string descricao = partes[3];
                // Only the first double quote is removed: `"Valor` becomes `Valor`, and `"a"`
                // becomes `a"`.
                if (const auto aspas = descricao.find('"'); aspas != std::string::npos) {
                    descricao.erase(aspas, 1);
                }
                // The number is stored as written, untrimmed, even though it was trimmed for
                // parsing.
                tabelas.SPED_CMP_N[r][f] = partes[1];
                tabelas.SPED_CMP_C[r][f] = partes[2];
                tabelas.SPED_CMP_D[r][f] = std::move(descricao);
                tabelas.SPED_CMP_T[r][f] = partes[4];
                tabelas.SPED_CMP_B[r][f] = partes[5];
                ++f;
            }
        }
        // Progress counts every line read, including skipped lines.
        Avanca(progresso, static_cast<int>(i) + 1, maxCampos);
    }
    if (excessoCampos) {
        resultado.avisos.push_back("O arquivo de layout \"" + nomeCampos +
                                   "\" tem registro com mais de 90 campos; só os 90 primeiros "
                                   "campos de cada registro foram carregados.");
    }
    return resultado;
}

// The path is plain concatenation, so each folder must already end with "/". The data folder is
// tried before the program folder.
std::string PastasLayout::Localiza(std::string_view nome) const {
    for (const std::string* pasta : {&dados, &programa}) {
        if (!pasta->empty() && ArquivoExiste(*pasta + std::string(nome))) {
            return *pasta + std::string(nome);
        }
    }
    return {};
}

ResultadoCargaLayout CarregaLayoutDaChave(TabelasLayout& tabelas, const PastasLayout& pastas,
                                          std::string_view chave,
                                          const ProgressoCargaLayout& progresso) {
    const std::string nomeRegistros = NomeArquivoRegistros(chave);
    const std::string nomeCampos = NomeArquivoCampos(chave);
    // A file that is not found, or whose read fails, becomes an empty text, which stores nothing
    // after the tables are emptied, so no error is raised for it.
    auto le = [&pastas](const std::string& nome) {
        const std::string caminho = pastas.Localiza(nome);
        return caminho.empty() ? std::string() : LeArquivoSeExistir(caminho).value_or("");
    };
    return CarregaLayoutDeTextos(tabelas, le(nomeRegistros), le(nomeCampos), nomeRegistros,
                                 nomeCampos, progresso);
}

bool ExisteArquivoLayout(const PastasLayout& pastas) {
    // Builds the whole sorted list only to test whether it is empty.
    return !ArquivosDeLayout(pastas).empty();
}

ListaTextos ListaLayoutsLocais(const PastasLayout& pastas) {
    ListaTextos chaves;
    for (const std::string& nome : ArquivosDeLayout(pastas)) {
        // Only fields files give keys; a records file without its fields file is not listed.
        if (nome.find(SUFIXO_CAMPOS) == std::string::npos) {
            continue;
        }
        const std::size_t inicio = PREFIXO_LAYOUT.size();
        // The key lies between the prefix and the first "_campos.csv" after it:
        // "orvane_layout_-_abc_campos.csv" gives "abc".
        const std::size_t fim = nome.find(SUFIXO_CAMPOS, inicio);
        chaves.push_back(fim == std::string::npos ? nome.substr(inicio)
                                                  : nome.substr(inicio, fim - inicio));
    }
    return chaves;
}

std::optional<ListaTextos> LeListaLayouts(const PastasLayout& pastas) {
    // Gives nullopt both when no folder has the list and when reading it fails; the lines are not
    // converted from Windows-1252.
    const std::string caminho = pastas.Localiza(ARQUIVO_LISTA_LAYOUTS);
    if (caminho.empty()) {
        return std::nullopt;
    }
    auto conteudo = LeArquivoSeExistir(caminho);
    if (!conteudo) {
        return std::nullopt;
    }
    return DivideLinhas(*conteudo);
}

bool EhListaLayouts(const ListaTextos& linhas) {
    // Only the first line is checked.
    return !linhas.empty() && linhas.front().find("sped_") != std::string::npos;
}

std::string ChaveDaLinha(std::string_view linha) {
    const ListaTextos partes = Explode(linha, ";");
    // The first ";" part is trimmed; a line that splits into no parts gives an empty key.
    return partes.empty() ? std::string() : Apara(partes[0]);
}

const std::string* LinhaDoLayout(const ListaTextos& lista, std::string_view chave) {
    for (const std::string& linha : lista) {
        if (ChaveDaLinha(linha) == chave) {
            return &linha;
        }
    }
    return nullptr;
}

// Returns -1 for types without built-in layout tables; otherwise the type makes no further
// difference, and the first key that ChaveSpedFiscal accepts is chosen.
int LayoutDoTipoSped(const ListaTextos& chaves, TipoSped tipo) {
    if (!TemLeiautesSped(tipo)) {
        return -1;
    }
    const auto sped = std::find_if(chaves.begin(), chaves.end(),
                                   [](const std::string& chave) { return ChaveSpedFiscal(chave); });
    return sped == chaves.end() ? -1 : static_cast<int>(sped - chaves.begin());
}

} // namespace tabulon
