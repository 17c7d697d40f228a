// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/csv.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "export/escritor.h"
#include "export/saida_texto.h"

#include <algorithm>
#include <memory>

namespace tabulon {

namespace {

// Writes record tabs as ";"-separated blocks. BlocoCsv turns one record's grid into a "Registro:"
// line, a "#Reg." heading line and one line per data row. Each cell that is valid UTF-8 with
// non-ASCII bytes is converted to Windows-1252. Csv plugs BlocoCsv into the export loop, writing
// into SaidaTexto's own buffer, and hands each row on as soon as it is complete. AcrescentaBloco
// and EscreveBloco drive a BlocoCsv straight over a grid, without parent columns. ExportaXLS maps
// its two settings onto OpcoesExportacao and runs the shared Exporta loop.
constexpr Aspas kAspas(';');

// A cell as the spreadsheet reads it: Windows-1252, in double quotes (inner ones doubled) when
// it holds the separator, a quote or a line break.
void AcrescentaCelula(std::string_view celula, std::string& saida) {
    // Classe gathers in bits what the cell holds; kNaoAscii marks bytes above ASCII, and the whole
    // value goes to Acrescenta to decide the quoting.
    const unsigned classe = kAspas.Classe(celula);
    if ((classe & kNaoAscii) != 0 && EhUtf8Valido(celula)) {
        // The conversion keeps every ASCII byte: the quotes are asked for as before.
        Aspas::Acrescenta(Utf8ParaCp1252(celula, '?'), classe, saida);
        return;
    }
    // ASCII-only cells and cells that are not valid UTF-8 are copied byte for byte.
    Aspas::Acrescenta(celula, classe, saida);
}

// The text of the blocks, record after record.
class BlocoCsv {
public:
    explicit BlocoCsv(std::string& saida) : saida_(saida) {}

    void Abre(const RegistroParaEscrita& r) {
        registro_ = &r;
        repetidos_.Reinicia();
        AcrescentaCelula("Registro: " + r.codigo, saida_);
        saida_ += "\r\n";
        const StringGrid& grade = *r.grade;
        colunas_ = grade.ColCount();
        // Column 0 is the row number, so a block needs at least two columns and a heading in
        // column 1; otherwise only the "Registro:" line is written and every Linha call does
        // nothing.
        comDados_ = grade.RowCount() > 0 && colunas_ >= 2 && !EmBranco(grade.Cells(1, 0));
        if (!comDados_) {
            return;
        }
        // The heading line follows the row layout: the number column, the parent columns, then
        // grid columns 1 to colunas_-1.
        saida_ += "#Reg.";
        for (const ColunaPlanilha& coluna : r.colunasPai) {
            saida_ += ';';
            AcrescentaCelula(coluna.nome, saida_);
        }
        for (int c = 1; c < colunas_; ++c) {
            saida_ += ';';
            AcrescentaCelula(grade.Cells(c, 0), saida_);
        }
        saida_ += "\r\n";
    }

    void Linha(const LinhaParaEscrita& e) {
        if (!comDados_) {
            return;
        }
        const LinhaExportada& l = *e.linha;
        AcrescentaCelula(l.numero, saida_);
        if (!registro_->colunasPai.empty()) {
            // The parent's values, made once per parent.
            if (!repetidos_.Repetidos(e)) {
                // Marks where this row's parent cells begin, so the rendered text, leading ';'
                // included, can be copied to the next rows of the same parent.
                const std::size_t inicio = saida_.size();
                for (std::size_t c = 0; c < registro_->colunasPai.size(); ++c) {
                    saida_ += ';';
                    AcrescentaCelula((*e.camposPai)[c], saida_);
                }
                pai_.assign(saida_, inicio);
            } else {
                saida_ += pai_;
            }
        }
        // Every column of the grid: the row's cells, then the empty ones at once.
        const std::vector<std::string_view>& campos = *l.campos;
        // Column 0 holds the number, so a grid of 5 columns has 4 data columns. A row with 2
        // fields gets 2 cells here and 2 bare ';' below, as many separators as the heading line.
        const auto colunas = static_cast<std::size_t>(colunas_ - 1);
        const std::size_t cheias = std::min(campos.size(), colunas);
        for (std::size_t c = 0; c < cheias; ++c) {
            saida_ += ';';
            AcrescentaCelula(campos[c], saida_);
        }
        saida_.append(colunas - cheias, ';');
        saida_ += "\r\n";
    }

private:
    std::string& saida_;
    const RegistroParaEscrita* registro_ = nullptr;
    ValoresDoPaiRepetidos repetidos_;
    std::string pai_; // the parent's values as the last row had them
    int colunas_ = 0;
    bool comDados_ = false;
};

class Csv : public EscritorExportacao {
public:
    // saida_ is declared before bloco_, so it exists when bloco_ takes a reference to its text.
    explicit Csv(const OpcoesExportacao& opcoes) : opcoes_(opcoes), bloco_(saida_.Texto()) {}

    std::string_view Extensao() const override { return ".csv"; }

    void AbreArquivo(const std::string& caminho, const std::vector<const RegistroParaEscrita*>&,
                     ContadorProgresso&) override {
        saida_.Abre(caminho, opcoes_.permissoes);
    }
    void AbreRegistro(const RegistroParaEscrita& registro) override { bloco_.Abre(registro); }
    void EscreveLinha(const LinhaParaEscrita& linha) override {
        bloco_.Linha(linha);
        // Called after each whole row, so only complete lines reach SaidaTexto's Descarrega.
        saida_.Descarrega();
    }
    void FechaRegistro() override {}
    std::string ConcluiArquivo() override { return saida_.Conclui(); }

private:
    const OpcoesExportacao& opcoes_;
    SaidaTexto saida_;
    BlocoCsv bloco_;
};

} // namespace

std::unique_ptr<EscritorExportacao> EscritorCsv(const OpcoesExportacao& opcoes) {
    return std::make_unique<Csv>(opcoes);
}

// No colunasPai are set, so Linha never reads the unset camposPai of the LinhaParaEscrita.
void AcrescentaBloco(const StringGrid& grade, std::string_view codigo, std::string& saida) {
    RegistroParaEscrita registro;
    registro.codigo = std::string(codigo);
    registro.grade = &grade;
    BlocoCsv bloco(saida);
    bloco.Abre(registro);
    LinhaParaEscrita e;
    PercorreLinhasDeDados(grade, [&](const LinhaExportada& l) {
        e.linha = &l;
        bloco.Linha(e);
        return true;
    });
}

void EscreveBloco(const StringGrid& grade, std::string_view codigo,
                  const std::function<void(std::string_view)>& escreve) {
    // The size is checked only after a whole row, so each piece ends at a line end. A block
    // smaller than kLote is handed out once, at the end.
    constexpr std::size_t kLote = std::size_t{1} << 20; // handed out about a megabyte at a time
    RegistroParaEscrita registro;
    registro.codigo = std::string(codigo);
    registro.grade = &grade;
    std::string saida;
    BlocoCsv bloco(saida);
    bloco.Abre(registro);
    LinhaParaEscrita e;
    PercorreLinhasDeDados(grade, [&](const LinhaExportada& l) {
        e.linha = &l;
        bloco.Linha(e);
        if (saida.size() >= kLote) {
            escreve(saida);
            saida.clear();
        }
        return true;
    });
    if (!saida.empty()) {
        escreve(saida);
    }
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora) {
    // A default observer, which never asks to stop.
    ObservadorExportacao observador;
    return ExportaXLS(abas, pasta, unicoArquivo, agora, observador);
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora,
                               ObservadorExportacao& observador) {
    // The other options keep their defaults.
    OpcoesExportacao opcoes;
    opcoes.unicoArquivo = unicoArquivo;
    opcoes.quando = agora;
    return Exporta(abas, pasta, opcoes, observador);
}

} // namespace tabulon
