// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/csv.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "export/escritor.h"

#include <memory>

namespace tabulon {

namespace {

constexpr std::size_t kBloco = std::size_t{1} << 20;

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
        comDados_ = grade.RowCount() > 0 && colunas_ >= 2 && !EmBranco(grade.Cells(1, 0));
        if (!comDados_) {
            return;
        }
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
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 1; c < static_cast<std::size_t>(colunas_); ++c) {
            saida_ += ';';
            if (c <= campos.size()) {
                AcrescentaCelula(campos[c - 1], saida_);
            }
        }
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
    explicit Csv(const OpcoesExportacao& opcoes) : opcoes_(opcoes), bloco_(texto_) {}

    std::string_view Extensao() const override { return ".csv"; }

    void AbreArquivo(const std::string& caminho, const std::vector<const RegistroParaEscrita*>&,
                     ContadorProgresso&) override {
        arquivo_ = std::make_unique<GravadorAtomico>(caminho, ModoDestino::NomeLivre);
        if (opcoes_.permissoes != 0) {
            arquivo_->UsaPermissoes(opcoes_.permissoes);
        }
        texto_.clear();
        texto_.reserve(kBloco + 4096);
    }
    void AbreRegistro(const RegistroParaEscrita& registro) override { bloco_.Abre(registro); }
    void EscreveLinha(const LinhaParaEscrita& linha) override {
        bloco_.Linha(linha);
        if (texto_.size() >= kBloco) {
            arquivo_->Escreve(texto_);
            texto_.clear();
        }
    }
    void FechaRegistro() override {}
    std::string ConcluiArquivo() override {
        arquivo_->Escreve(texto_);
        texto_.clear();
        arquivo_->Conclui();
        return std::exchange(arquivo_, nullptr)->Destino();
    }

private:
    const OpcoesExportacao& opcoes_;
    std::unique_ptr<GravadorAtomico> arquivo_;
    std::string texto_;
    BlocoCsv bloco_;
};

} // namespace

std::unique_ptr<EscritorExportacao> EscritorCsv(const OpcoesExportacao& opcoes) {
    return std::make_unique<Csv>(opcoes);
}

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
    ObservadorExportacao observador;
    return ExportaXLS(abas, pasta, unicoArquivo, agora, observador);
}

ResultadoExportacao ExportaXLS(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                               bool unicoArquivo, const std::tm& agora,
                               ObservadorExportacao& observador) {
    OpcoesExportacao opcoes;
    opcoes.unicoArquivo = unicoArquivo;
    opcoes.quando = agora;
    return Exporta(abas, pasta, opcoes, observador);
}

} // namespace tabulon
