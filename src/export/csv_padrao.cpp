// SPDX-License-Identifier: GPL-3.0-or-later
// The standard CSV, for data tools: UTF-8, one header line of field names ("linha" first, then
// the parent fields asked for, then the record's columns as the layout has them or the rows fill
// them), comma-separated with RFC 4180 quoting, LF line ends; numbers with a decimal point and
// dates as ISO text, as the database holds them. One table per file: one record per file.
#include "export/escritor.h"
#include "export/saida_texto.h"

#include "base/codificacao.h"

#include <charconv>
#include <memory>

namespace tabulon {

namespace {

constexpr Aspas kAspas(',');

class CsvPadrao : public EscritorExportacao {
public:
    explicit CsvPadrao(const OpcoesExportacao& opcoes) : opcoes_(opcoes) {}

    std::string_view Extensao() const override { return ".csv"; }

    void AbreArquivo(const std::string& caminho,
                     const std::vector<const RegistroParaEscrita*>& registros,
                     ContadorProgresso&) override {
        if (registros.size() > 1) {
            throw ErroArquivo("O CSV padrão guarda uma tabela por arquivo: exporte os " +
                              std::to_string(registros.size()) +
                              " registros em um arquivo para cada um.");
        }
        saida_.Abre(caminho, opcoes_.permissoes);
    }

    void AbreRegistro(const RegistroParaEscrita& r) override {
        registro_ = &r;
        repetidos_.Reinicia();
        const std::vector<std::string> nomes = NomesDeDados(r, {"linha"});
        for (std::size_t c = 0; c < nomes.size(); ++c) {
            if (c > 0) {
                texto_ += ',';
            }
            kAspas.Acrescenta(nomes[c], texto_);
        }
        texto_ += '\n';
    }

    void EscreveLinha(const LinhaParaEscrita& e) override {
        const LinhaExportada& l = *e.linha;
        if (l.numeroArquivo > 0) {
            char numero[16];
            const auto f = std::to_chars(numero, numero + sizeof numero, l.numeroArquivo);
            texto_.append(numero, f.ptr);
        } else {
            Valor(l.numero, ColunaPlanilha{}, l.utf8);
        }
        const RegistroParaEscrita& r = *registro_;
        if (!r.colunasPai.empty()) {
            // The parent's values, made once per parent.
            if (!repetidos_.Repetidos(e)) {
                const std::size_t inicio = texto_.size();
                for (std::size_t c = 0; c < r.colunasPai.size(); ++c) {
                    texto_ += ',';
                    Valor((*e.camposPai)[c], r.colunasPai[c], e.utf8Pai);
                }
                pai_.assign(texto_, inicio);
            } else {
                texto_ += pai_;
            }
        }
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 0; c < r.colunas.size(); ++c) {
            texto_ += ',';
            if (c < campos.size()) {
                Valor(campos[c], r.colunas[c], l.utf8);
            }
        }
        texto_ += '\n';
        saida_.Descarrega();
    }

    void FechaRegistro() override {}

    std::string ConcluiArquivo() override { return saida_.Conclui(); }

private:
    void Valor(std::string_view campo, const ColunaPlanilha& coluna, bool utf8) {
        const ValorDeDados valor = ValorDoCampo(campo, coluna, utf8, buffer_);
        switch (valor.tipo) {
        case ValorDeDados::Tipo::Nulo:
            break;
        case ValorDeDados::Tipo::Inteiro:
        case ValorDeDados::Tipo::Real:
            // The digits as written, with a decimal point.
            for (const char c : valor.texto) {
                texto_ += c == ',' ? '.' : c;
            }
            break;
        case ValorDeDados::Tipo::Texto:
            kAspas.Acrescenta(valor.texto, texto_);
            break;
        }
    }

    const OpcoesExportacao& opcoes_;
    SaidaTexto saida_;
    std::string& texto_ = saida_.Texto();
    const RegistroParaEscrita* registro_ = nullptr;
    std::string buffer_;
    ValoresDoPaiRepetidos repetidos_;
    std::string pai_; // the parent's values as the last row had them
};

} // namespace

std::unique_ptr<EscritorExportacao> EscritorCsvPadrao(const OpcoesExportacao& opcoes) {
    return std::make_unique<CsvPadrao>(opcoes);
}

} // namespace tabulon
