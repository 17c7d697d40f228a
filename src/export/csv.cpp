// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/csv.h"

#include "base/arquivos.h"
#include "base/codificacao.h"

namespace tabulon {

namespace {

bool PrecisaDeAspas(std::string_view texto) {
    return texto.find_first_of(";\"\r\n") != std::string_view::npos;
}

// A cell as the spreadsheet reads it: Windows-1252, in double quotes (inner ones doubled) when
// it holds the separator, a quote or a line break.
void AcrescentaCelula(std::string_view celula, std::string& saida) {
    std::string convertida;
    if (!EhAscii(celula) && EhUtf8Valido(celula)) {
        convertida = Utf8ParaCp1252(celula, '?');
        celula = convertida;
    }
    if (!PrecisaDeAspas(celula)) {
        saida.append(celula);
        return;
    }
    saida += '"';
    for (const char c : celula) {
        if (c == '"') {
            saida += '"';
        }
        saida += c;
    }
    saida += '"';
}

} // namespace

void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve,
                  const std::function<void()>& aCadaLinha) {
    std::string linha = "Registro: ";
    linha += codigo;
    std::string bloco;
    AcrescentaCelula(linha, bloco);
    bloco += "\r\n";
    escreve(bloco);
    const int colunas = grade.ColCount();
    if (grade.RowCount() == 0 || colunas < 2 || EmBranco(grade.Cells(1, 0))) {
        return;
    }
    linha = "#Reg.";
    for (int c = 1; c < colunas; ++c) {
        linha += ';';
        AcrescentaCelula(grade.Cells(c, 0), linha);
    }
    linha += "\r\n";
    escreve(linha);
    PercorreLinhasDeDados(grade, [&](const LinhaExportada& l) {
        linha.clear();
        AcrescentaCelula(l.numero, linha);
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 1; c < static_cast<std::size_t>(colunas); ++c) {
            linha += ';';
            if (c <= campos.size()) {
                AcrescentaCelula(campos[c - 1], linha);
            }
        }
        linha += "\r\n";
        escreve(linha);
        if (aCadaLinha) {
            aCadaLinha();
        }
        return true;
    });
}

void AcrescentaBloco(const StringGrid& grade, std::string_view codigo, std::string& saida) {
    EscreveBloco(grade, codigo, [&saida](std::string_view texto) { saida.append(texto); });
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora) {
    ObservadorExportacao observador;
    return ExportaXLS(abas, pasta, unicoArquivo, agora, observador);
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora,
                               ObservadorExportacao& observador) {
    const std::size_t total = ContaLinhasDeDados(abas);
    if (total == 0) {
        throw ErroExportacao(kSemLinhasParaExportar, {});
    }
    ResultadoExportacao resultado;
    ContadorProgresso progresso(observador, total, resultado.arquivos);
    std::set<std::string> usados;
    try {
        if (unicoArquivo) {
            const std::string nome = NomeLivre(pasta, NomeExportacaoUnica(agora), usados);
            resultado.caminhoUnico = pasta + nome;
            GravadorAtomico arquivo(resultado.caminhoUnico);
            for (const AbaParaExportar& aba : abas) {
                EscreveBloco(
                    *aba.grade, CodigoParaExportacao(aba.legenda),
                    [&arquivo](std::string_view texto) { arquivo.Escreve(texto); },
                    [&progresso] { progresso.Linha(); });
            }
            progresso.Pergunta();
            arquivo.Conclui();
            resultado.arquivos.push_back(nome);
            return resultado;
        }
        for (const AbaParaExportar& aba : abas) {
            const std::string codigo = CodigoParaExportacao(aba.legenda);
            const std::string nome = NomeLivre(pasta, NomeExportacaoRegistro(codigo), usados);
            GravadorAtomico arquivo(pasta + nome);
            EscreveBloco(
                *aba.grade, codigo, [&arquivo](std::string_view texto) { arquivo.Escreve(texto); },
                [&progresso] { progresso.Linha(); });
            progresso.Pergunta();
            arquivo.Conclui();
            resultado.arquivos.push_back(nome);
        }
    } catch (const ErroExportacao&) {
        throw;
    } catch (const ErroArquivo& e) {
        throw ErroExportacao(e.what(), resultado.arquivos);
    }
    return resultado;
}

} // namespace tabulon
