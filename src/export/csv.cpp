#include "export/csv.h"

#include "base/arquivos.h"
#include "base/codificacao.h"

#include <cstdio>
#include <functional>

namespace tabulon {

namespace {

// A cell as the spreadsheet reads it: Windows-1252.
void AcrescentaCelula(std::string_view celula, std::string& saida) {
    if (EhAscii(celula) || !EhUtf8Valido(celula)) {
        saida.append(celula);
    } else {
        saida += Utf8ParaCp1252(celula, '?');
    }
}

} // namespace

std::string CodigoParaExportacao(std::string_view legenda) {
    const auto p = legenda.find(" [");
    return p == std::string_view::npos ? std::string() : std::string(legenda.substr(0, p));
}

void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve) {
    std::string linha = "Registro: ";
    AcrescentaCelula(codigo, linha);
    linha += "\r\n";
    escreve(linha);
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
    std::vector<std::string_view> campos;
    for (int row = 1; row < grade.RowCount(); ++row) {
        linha.clear();
        if (grade.CamposArquivo(row, campos)) {
            // A file row: its line split once.
            if (campos.empty() || EmBranco(campos[0])) {
                break;
            }
            AcrescentaCelula(grade.Cells(0, row), linha);
            for (int c = 1; c < colunas; ++c) {
                linha += ';';
                if (static_cast<std::size_t>(c) <= campos.size()) {
                    AcrescentaCelula(campos[static_cast<std::size_t>(c - 1)], linha);
                }
            }
        } else {
            if (EmBranco(grade.Cells(1, row))) {
                break;
            }
            AcrescentaCelula(grade.Cells(0, row), linha);
            for (int c = 1; c < colunas; ++c) {
                linha += ';';
                AcrescentaCelula(grade.Cells(c, row), linha);
            }
        }
        linha += "\r\n";
        escreve(linha);
    }
}

void AcrescentaBloco(const StringGrid& grade, std::string_view codigo, std::string& saida) {
    EscreveBloco(grade, codigo, [&saida](std::string_view texto) { saida.append(texto); });
}

std::string NomeExportacaoRegistro(std::string_view codigo) {
    // The code comes from the data file: it must not steer the file elsewhere.
    std::string nome = ParaExibicao(codigo);
    for (char& c : nome) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) {
            c = '_';
        }
    }
    return "orvane_export_registro_" + nome + ".csv";
}

std::string NomeExportacaoUnica(const std::tm& quando) {
    char texto[64];
    std::snprintf(texto, sizeof texto, "orvane_export_registros_%04d%02d%02d_%02d%02d.csv",
                  quando.tm_year + 1900, quando.tm_mon + 1, quando.tm_mday, quando.tm_hour,
                  quando.tm_min);
    return texto;
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora) {
    ResultadoExportacao resultado;
    if (unicoArquivo) {
        const std::string nome = NomeExportacaoUnica(agora);
        resultado.caminhoUnico = pasta + nome;
        GravadorAtomico arquivo(resultado.caminhoUnico);
        for (const AbaParaExportar& aba : abas) {
            EscreveBloco(*aba.grade, CodigoParaExportacao(aba.legenda),
                         [&arquivo](std::string_view texto) { arquivo.Escreve(texto); });
        }
        arquivo.Conclui();
        resultado.arquivos.push_back(nome);
        return resultado;
    }
    for (const AbaParaExportar& aba : abas) {
        const std::string codigo = CodigoParaExportacao(aba.legenda);
        const std::string nome = NomeExportacaoRegistro(codigo);
        GravadorAtomico arquivo(pasta + nome);
        EscreveBloco(*aba.grade, codigo,
                     [&arquivo](std::string_view texto) { arquivo.Escreve(texto); });
        arquivo.Conclui();
        resultado.arquivos.push_back(nome);
    }
    return resultado;
}

std::string MensagemFimExportacao(const ResultadoExportacao& r, const std::string& pasta,
                                  bool unicoArquivo) {
    if (unicoArquivo) {
        return "Fim da exportação. Foi criado o arquivo \"" + r.caminhoUnico + "\".";
    }
    std::string texto =
        "Fim da exportação. Foram criados na pasta \"" + pasta + "\" os arquivos:\r\n\r\n";
    for (const auto& nome : r.arquivos) {
        texto += nome + "\r\n";
    }
    return texto;
}

} // namespace tabulon
