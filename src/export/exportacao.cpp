// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/exportacao.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "plataforma/sistema.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tabulon {

namespace {

// Holds what every export format shares: the error text naming the files done before a failure or
// stop, the output file names, the walk over a grid's data rows and their count, the final message
// and the progress counter. PercorreLinhasDeDados reads a row in one of two ways. A row that keeps
// its file line gives that line's fields as views; any other row is copied from the grid cells
// into strings that the views point to. Either way the walk stops at the first row whose first
// field is blank. ContadorProgresso throws ErroExportacao, carrying the files done so far, when
// the observer says stop.
std::string ComArquivos(const std::string& motivo, const std::vector<std::string>& arquivos,
                        bool interrompida) {
    if (arquivos.empty()) {
        return motivo + " Nenhum arquivo foi criado.";
    }
    // The list uses CR LF line ends, as the other messages here do.
    std::string texto = motivo + (interrompida ? " Arquivos criados antes da interrupção:\r\n\r\n"
                                               : " Arquivos criados antes da falha:\r\n\r\n");
    for (const auto& nome : arquivos) {
        texto += nome + "\r\n";
    }
    return texto;
}

} // namespace

const char* const kSemLinhasParaExportar = "Não há linhas para exportar nos registros escolhidos.";
const char* const kExportacaoInterrompida = "Exportação interrompida pelo usuário.";
const char* const kSqliteIndisponivel =
    "A exportação para banco SQLite não está disponível nesta versão do programa para Windows. "
    "Exporte em CSV, CSV padrão ou planilha Excel.";

ErroExportacao::ErroExportacao(const std::string& motivo_, std::vector<std::string> arquivos_,
                               bool interrompida_)
    : ErroArquivo(ComArquivos(motivo_, arquivos_, interrompida_)), motivo(motivo_),
      arquivos(std::move(arquivos_)), interrompida(interrompida_) {}

std::string CodigoParaExportacao(std::string_view legenda) {
    const auto p = legenda.find(" [");
    // "C100 [Documento]" gives "C100"; a caption without " [" gives an empty code.
    return p == std::string_view::npos ? std::string() : std::string(legenda.substr(0, p));
}

std::string NomeExportacaoRegistro(std::string_view codigo, std::string_view extensao) {
    // The code comes from the data file: it must not steer the file elsewhere.
    std::string nome = ParaExibicao(codigo);
    for (char& c : nome) {
        // Slashes, backslashes and control characters become '_', so "a/b" yields the name ending
        // "a_b" inside the chosen folder.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) {
            c = '_';
        }
    }
    return "orvane_export_registro_" + nome + std::string(extensao);
}

std::string NomeExportacaoUnica(const std::tm& quando, std::string_view extensao) {
    char texto[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The fixed-width fields fit
    // the 64 bytes.
    std::snprintf(texto, sizeof texto, "orvane_export_registros_%04d%02d%02d_%02d%02d",
                  quando.tm_year + 1900, quando.tm_mon + 1, quando.tm_mday, quando.tm_hour,
                  quando.tm_min);
    return texto + std::string(extensao);
}

void PreparaPastaExportacao(const std::string& pasta) {
    CriaPasta(pasta);
}

void PercorreLinhasDeDados(const StringGrid& grade,
                           const std::function<bool(const LinhaExportada&)>& visita) {
    // Column 0 holds the row number. The max keeps a grid without columns from going negative
    // before the cast.
    const auto colunas = static_cast<std::size_t>(std::max(0, grade.ColCount() - 1));
    std::vector<std::string_view> campos;
    std::vector<std::string> celulas;
    std::string numero;
    // One LinhaExportada and its buffers are reused for every row, which is why the views are
    // valid only during the visita call.
    LinhaExportada linha;
    linha.campos = &campos;
    for (int row = 1; row < grade.RowCount(); ++row) {
        linha.row = row;
        if (grade.CamposArquivo(row, campos)) {
            if (campos.empty() || EmBranco(campos[0])) {
                return;
            }
            // Fields past the grid's columns are dropped, so a row never has more cells than
            // headings.
            if (campos.size() > colunas) {
                campos.resize(colunas);
            }
            const std::string_view bytes = grade.LinhaArquivo(row);
            // The encoding is judged on the whole file line; the ASCII test comes first, as it is
            // the cheaper one.
            linha.utf8 = EhAscii(bytes) || EhUtf8Valido(bytes);
            linha.numeroArquivo = grade.NumeroLinhaArquivo(row);
            numero = grade.Cells(0, row);
        } else {
            if (grade.ColCount() < 2 || EmBranco(grade.Cells(1, row))) {
                return;
            }
            celulas.clear();
            for (std::size_t c = 1; c <= colunas; ++c) {
                celulas.push_back(grade.Cells(static_cast<int>(c), row));
            }
            // Trailing empty cells are dropped, so campos ends at the row's last filled cell.
            while (!celulas.empty() && celulas.back().empty()) {
                celulas.pop_back();
            }
            // The views point into celulas, which stays unchanged until the next row.
            campos.assign(celulas.begin(), celulas.end());
            linha.utf8 = true;
            for (const auto& c : celulas) {
                linha.utf8 = linha.utf8 && EhUtf8Valido(c);
            }
            numero = grade.Cells(0, row);
            linha.numeroArquivo = LinhaOriginal(grade, row);
        }
        linha.numero = numero;
        if (!visita(linha)) {
            return;
        }
    }
}

std::size_t ContaLinhasDeDados(const StringGrid& grade) {
    std::size_t n = 0;
    std::string_view campo;
    for (int row = 1; row < grade.RowCount(); ++row) {
        // Only the first field is read here. File rows are tested through CampoArquivo, grid rows
        // through their cell in column 1.
        const bool blank = grade.EhLinhaArquivo(row)
                               ? !grade.CampoArquivo(1, row, campo) || EmBranco(campo)
                               : grade.ColCount() < 2 || EmBranco(grade.Cells(1, row));
        if (blank) {
            break;
        }
        ++n;
    }
    return n;
}

std::size_t ContaLinhasDeDados(const std::vector<AbaParaExportar>& abas) {
    std::size_t n = 0;
    for (const auto& aba : abas) {
        n += ContaLinhasDeDados(*aba.grade);
    }
    return n;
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

void ContadorProgresso::Pergunta() {
    if (!Continua()) {
        // feitos_ is a reference to the caller's list, so the error names the files completed up
        // to the moment of the stop.
        throw ErroExportacao(kExportacaoInterrompida, feitos_, true);
    }
}

bool ContadorProgresso::Continua() {
    // feitas_ is capped, so the observer is never told more rows are done than the total.
    return observador_.Progresso(std::min(feitas_, total_), total_);
}

} // namespace tabulon
