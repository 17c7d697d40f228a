// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "export/escritor.h"
#include "export/xlsx_xml.h"
#include "export/zip.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <set>

namespace tabulon {

namespace {

// Widths are in characters. Mede and MedeCelula only ever raise them from kLarguraMinima.
// Planilhas adds one character of padding and caps the result at kLarguraMaxima.
constexpr int kLarguraMinima = 6;
constexpr int kLarguraMaxima = 60;
// Sheet XML is gathered up to this size before it goes to the compressor.
constexpr std::size_t kBlocoXml = std::size_t{1} << 20;
// The most XML a sheet can take: a field byte may become 7 ("_x0001_"), a cell and a row add
// their tags. A sheet that may pass 4 GB gets the 64-bit zip records.
constexpr std::uint64_t kXmlPorByte = 7;
// A fixed allowance for one cell's tags, its reference and style attribute, added on top of
// kXmlPorByte per byte of content. A row's own tags are also given this allowance.
constexpr std::uint64_t kXmlPorCelula = 96;
constexpr std::uint64_t kXmlParaZip64 = 0xF0000000u;

// A width in characters, as an int: a cell is never wider than the widest column anyway.
int Largura(std::uint64_t caracteres) {
    // The clamp at 2^20 keeps the conversion to int from overflowing on a huge field. The result
    // is capped at kLarguraMaxima later in any case.
    return static_cast<int>(std::min<std::uint64_t>(caracteres, 1u << 20));
}

// One workbook being written under a temporary name, renamed into its place when complete: a
// zip written as it goes, its sheets' XML deflated straight into it.
class PastaDeTrabalho {
public:
    // `planilhas`: how many sheets it will have, all of them (the content list comes first).
    PastaDeTrabalho(const std::string& destino, std::size_t planilhas, std::uint32_t permissoes)
        : gravador_(destino, ModoDestino::NomeLivre), total_(planilhas) {
        // Zero leaves the atomic writer's own permissions in place.
        if (permissoes != 0) {
            gravador_.UsaPermissoes(permissoes);
        }
        // The zip's output goes straight into the atomic writer. Every zip call passes through
        // Zip() so that an ErroZip reaches the caller as an ErroArquivo naming the destination.
        Zip([&] {
            zip_ = std::make_unique<EscritorZip>(
                [this](std::string_view bytes) { gravador_.Escreve(bytes); });
        });
        // The content list names every sheet part and is the first entry of a zip that is written
        // as it goes. This is why the sheet count must be known in advance and is checked again in
        // AbrePlanilha and Conclui.
        Parte("[Content_Types].xml", TiposDoConteudo(planilhas));
        Parte("_rels/.rels", RelacoesDoPacote());
    }
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;

    // Starts the next sheet with its opening XML. `grande`: its XML may pass 4 GB.
    void AbrePlanilha(std::string_view codigo, std::string_view sufixo, std::string_view inicio,
                      bool grande) {
        // Names are compared without regard to case. A second "C170" becomes "C170_2", then
        // "C170_3", and so on. NomePlanilha shortens the code so that the name with its suffix
        // still fits.
        std::string nome = NomePlanilha(codigo, sufixo);
        for (int n = 2; !LivreNoLivro(nome); ++n) {
            nome = NomePlanilha(codigo, std::string(sufixo) + "_" + std::to_string(n));
        }
        // Opening more sheets than the content list names would leave a part the package does not
        // declare.
        if (planilhas_.size() >= total_) {
            Falha("erro interno: planilhas demais");
        }
        // The entry index is the count before the push, so sheet i is written to "sheet(i+1).xml".
        // This matches ParteDaPlanilha, the content list and RelacoesDoLivro.
        Zip([&] { zip_->AbreEntrada(ParteDaPlanilha(planilhas_.size()), grande); });
        planilhas_.push_back({std::move(nome), {}});
        Escreve(inicio);
    }
    void Escreve(std::string_view xml) {
        Zip([&] { zip_->Escreve(xml); });
    }
    // The filter range is written into the sheet's closing XML and kept for the workbook's defined
    // names, which only Conclui writes.
    void FechaPlanilha(std::string filtro) {
        Escreve(FimPlanilha(filtro));
        planilhas_.back().filtro = std::move(filtro);
    }
    // This is true until the first AbrePlanilha pushes a sheet. RegistroNoLivro reads it while
    // building that sheet's opening XML, so only the workbook's first sheet is marked as the
    // selected tab.
    bool Primeira() const { return planilhas_.empty(); }
    EstilosDoLivro& Estilos() { return estilos_; }

    // Completes the workbook; returns the path it took.
    std::string Conclui() {
        if (planilhas_.size() != total_) {
            Falha("erro interno: planilhas de menos");
        }
        Parte("xl/workbook.xml", LivroXml(planilhas_));
        Parte("xl/_rels/workbook.xml.rels", RelacoesDoLivro(planilhas_.size()));
        Parte("xl/styles.xml", estilos_.Xml());
        Zip([&] { zip_->Conclui(); });
        gravador_.Conclui();
        return gravador_.Destino();
    }

    [[noreturn]] void Falha(const std::string& motivo) const {
        throw ErroArquivo("Não foi possível gravar o arquivo \"" + gravador_.Destino() +
                          "\": " + motivo + ".");
    }

private:
    template <class F>
    void Zip(F&& f) {
        try {
            f();
        } catch (const ErroZip& e) {
            Falha(e.what());
        }
    }

    void Parte(std::string_view nome, const std::string& xml) {
        Zip([&] {
            zip_->AbreEntrada(nome);
            zip_->Escreve(xml);
            zip_->FechaEntrada();
        });
    }

    // Only ASCII letters are upper-cased, byte by byte. A name already in nomes_ makes insert
    // return false, and "History" is refused in any case.
    bool LivreNoLivro(const std::string& nome) {
        std::string chave = nome;
        std::transform(chave.begin(), chave.end(), chave.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // "History" is a name the spreadsheet keeps for itself.
        return chave != "HISTORY" && nomes_.insert(chave).second;
    }

    GravadorAtomico gravador_;
    std::unique_ptr<EscritorZip> zip_;
    std::size_t total_;
    EstilosDoLivro estilos_;
    std::vector<PlanilhaDoLivro> planilhas_;
    std::set<std::string> nomes_;
};

// One record in a workbook: its columns ("#Reg.", the parent fields, the fields the rows fill),
// and, from the rows seen before writing, its sheets, their widths and sizes.
class RegistroNoLivro {
public:
    // A limit of zero rows per sheet is raised to one. The columns are the parent columns followed
    // by at most r.campos of the record's columns. A record column with no name gets its 1-based
    // position among the record's columns, so the third unnamed column becomes "3".
    RegistroNoLivro(const RegistroParaEscrita& r, std::size_t porPlanilha)
        : registro_(r), porPlanilha_(std::max<std::size_t>(1, porPlanilha)) {
        for (const ColunaPlanilha& coluna : r.colunasPai) {
            colunas_.push_back(coluna);
        }
        for (std::size_t c = 0; c < r.campos && c < r.colunas.size(); ++c) {
            colunas_.push_back(r.colunas[c]);
            if (colunas_.back().nome.empty()) {
                colunas_.back().nome = std::to_string(c + 1);
            }
        }
    }

    const RegistroParaEscrita& Registro() const { return registro_; }

    // First pass: a sheet every porPlanilha_ rows, widths from the content, the size the XML
    // can reach.
    void Mede(const LinhaParaEscrita& e) {
        // A new part starts at measured rows 0, porPlanilha_, 2·porPlanilha_ and so on. With
        // porPlanilha_ 3, rows 0, 3 and 6 start parts. larguras holds one extra slot because index
        // 0 is "#Reg.".
        if (medidas_++ % porPlanilha_ == 0) {
            partes_.emplace_back();
            partes_.back().larguras.resize(colunas_.size() + 1, kLarguraMinima);
        }
        Parte& parte = partes_.back();
        const LinhaExportada& l = *e.linha;
        ++parte.linhas;
        parte.larguras[0] = std::max(parte.larguras[0], Largura(Caracteres(l.numero)));
        // Two cell allowances cover the "#Reg." cell and the row's own tags, plus the bound for
        // the row number's bytes.
        parte.xml += kXmlPorCelula * 2 + kXmlPorByte * l.numero.size();
        const std::size_t pais = registro_.colunasPai.size();
        if (pais > 0) {
            // The same parent's values measure the same: once per parent (and per sheet).
            const bool repetidos = repetidosAoMedir_.Repetidos(e) && parte.linhas > 1;
            if (repetidos) {
                parte.xml += xmlDoPai_;
            } else {
                // xmlDoPai_ is rebuilt as MedeCelula adds each non-empty parent cell.
                xmlDoPai_ = 0;
                for (std::size_t c = 0; c < pais; ++c) {
                    MedeCelula(parte, c, (*e.camposPai)[c], e.utf8Pai);
                }
            }
        }
        const std::vector<std::string_view>& campos = *l.campos;
        // Fields beyond the known columns are dropped. EscreveLinha uses the same bound.
        for (std::size_t c = 0; c < campos.size() && pais + c < colunas_.size(); ++c) {
            MedeCelula(parte, pais + c, campos[c], l.utf8);
        }
    }

    // After the first pass: the widths with the headers, at most kLarguraMaxima.
    std::size_t Planilhas() {
        // A record with no measured rows still gets one sheet holding only its header.
        if (partes_.empty()) {
            partes_.emplace_back();
            partes_.back().larguras.resize(colunas_.size() + 1, kLarguraMinima);
        }
        for (Parte& parte : partes_) {
            // "#Reg." is given at least 8 characters. Each header gets its name plus 3 for the
            // filter button, then one of padding, capped at kLarguraMaxima. A 6-character name
            // gives 6 + 3 + 1 = 10.
            parte.larguras[0] = std::max(parte.larguras[0], 8);
            for (std::size_t c = 0; c < colunas_.size(); ++c) {
                // Room for the filter button beside the name.
                parte.larguras[c + 1] =
                    std::max(parte.larguras[c + 1], Largura(Caracteres(colunas_[c].nome)) + 3);
            }
            for (int& largura : parte.larguras) {
                largura = std::min(largura + 1, kLarguraMaxima);
            }
        }
        return partes_.size();
    }

    void Abre(PastaDeTrabalho& livro) {
        livro_ = &livro;
        // The write state is rebuilt for each workbook. Index 0 of prefixos_ and estilos_ is
        // "#Reg." in column A with no style. Number columns take the workbook's style for their
        // decimals, and every other column takes 0.
        repetidos_.Reinicia();
        estilos_.clear();
        prefixos_.clear();
        for (std::size_t c = 0; c <= colunas_.size(); ++c) {
            prefixos_.push_back("<c r=\"" + LetrasDaColuna(c));
            const ColunaPlanilha* coluna = c == 0 ? nullptr : &colunas_[c - 1];
            estilos_.push_back(coluna != nullptr && coluna->tipo == TipoColuna::Numero
                                   ? livro.Estilos().Numero(coluna->decimais)
                                   : 0);
        }
        // A quarter of a block is reserved beyond kBlocoXml because the flush check runs only
        // after a whole row is appended.
        xml_.reserve(kBlocoXml + (kBlocoXml >> 2));
        parte_ = 0;
        AbrePlanilha();
    }

    void Escreve(const LinhaParaEscrita& e) {
        // linha_ - 1 rows are already in the current sheet. Once they pass the part's measured
        // count, the next part begins. The last part takes any rows beyond its count, so there is
        // never a sheet that was not counted.
        if (linha_ > partes_[parte_].linhas && parte_ + 1 < partes_.size()) {
            FechaPlanilha();
            ++parte_;
            AbrePlanilha();
        }
        EscreveLinha(e);
    }

    void Fecha() {
        FechaPlanilha();
        livro_ = nullptr;
    }

private:
    struct Parte {
        std::size_t linhas = 0;
        std::vector<int> larguras; // characters, "#Reg." first
        std::uint64_t xml = 0;     // the most bytes its XML can take
    };

    void MedeCelula(Parte& parte, std::size_t c, std::string_view bruto, bool utf8) {
        if (bruto.empty()) {
            return;
        }
        // Empty cells are not written, so they get no allowance.
        parte.xml += kXmlPorCelula + kXmlPorByte * bruto.size();
        // The bound of a parent cell is also kept in xmlDoPai_ for the rows that repeat it.
        if (c < registro_.colunasPai.size()) {
            xmlDoPai_ += kXmlPorCelula + kXmlPorByte * bruto.size();
        }
        int& largura = parte.larguras[c + 1];
        // A cell is never wider than its bound: most cells need no closer look.
        const int tamanho = Largura(bruto.size());
        const ColunaPlanilha& coluna = colunas_[c];
        if (coluna.tipo == TipoColuna::Numero) {
            // Thousands separators and the decimals shown.
            const int numero = tamanho + tamanho / 3 + std::max(coluna.decimais, 0);
            if (numero <= largura) {
                return;
            }
            double valor = 0;
            if (LeNumeroCampo(bruto, valor)) {
                largura = numero;
                return;
            }
        } else if (coluna.tipo == TipoColuna::Data) {
            // Dates are shown as dd/mm/yyyy, which is 10 characters.
            if (std::max(tamanho, 10) <= largura) {
                return;
            }
            DataCampo data;
            if (LeDataCampo(bruto, data)) {
                largura = 10;
                return;
            }
        }
        if (tamanho > largura) {
            // For UTF-8 text the characters are counted only when the byte count would widen the
            // column.
            largura = std::max(largura, utf8 ? Largura(Caracteres(bruto)) : tamanho);
        }
    }

    void AbrePlanilha() {
        const Parte& parte = partes_[parte_];
        // The dimension uses the measured row count of this part.
        const std::string faixa = FaixaDeCelulas(parte.linhas, colunas_.size());
        // Parts after the first get " (2)", " (3)" and so on. The 64-bit zip records are chosen
        // when the bound plus one block of slack reaches kXmlParaZip64.
        livro_->AbrePlanilha(registro_.codigo,
                             parte_ == 0 ? std::string() : " (" + std::to_string(parte_ + 1) + ")",
                             InicioPlanilha(faixa, livro_->Primeira(), parte.larguras),
                             parte.xml + kBlocoXml >= kXmlParaZip64);
        xml_.clear();
        xml_ += "<row r=\"1\">";
        CelulaTexto(0, "1", "#Reg.", true, kEstiloNegrito);
        for (std::size_t c = 0; c < colunas_.size(); ++c) {
            CelulaTexto(c + 1, "1", colunas_[c].nome, true, kEstiloNegrito);
        }
        xml_ += "</row>";
        // The header sits in sheet row 1, so the first data row is written as row 2.
        linha_ = 1;
    }

    void FechaPlanilha() {
        livro_->Escreve(xml_);
        xml_.clear();
        // The filter covers the rows actually written. With 3 rows written, linha_ is 4 and the
        // range ends in row 4.
        livro_->FechaPlanilha(FaixaDeCelulas(linha_ - 1, colunas_.size()));
    }

    void EscreveLinha(const LinhaParaEscrita& e) {
        const LinhaExportada& l = *e.linha;
        // 24 characters hold any 64-bit row number.
        char numeroLinha[24];
        const auto fim = std::to_chars(numeroLinha, numeroLinha + sizeof numeroLinha, linha_ + 1);
        const std::string_view r(numeroLinha, static_cast<std::size_t>(fim.ptr - numeroLinha));
        xml_ += "<row r=\"";
        xml_ += r;
        xml_ += "\">";
        // A row with a file number gets it as an integer cell. Otherwise "#Reg." holds the line's
        // number as text.
        if (l.numeroArquivo > 0) {
            char numero[16];
            const auto f = std::to_chars(numero, numero + sizeof numero, l.numeroArquivo);
            CelulaValor(0, r, kEstiloInteiro,
                        std::string_view(numero, static_cast<std::size_t>(f.ptr - numero)));
        } else {
            CelulaTexto(0, r, l.numero, true, 0);
        }
        const std::size_t pais = registro_.colunasPai.size();
        if (pais > 0 && repetidos_.Repetidos(e)) {
            // The parent's cells as the row before had them, but for the row number.
            for (std::size_t c = 0; c < pais; ++c) {
                // An empty entry means the parent field made no cell, so none is written again.
                if (!celulasDoPai_[c].empty()) {
                    xml_ += prefixos_[c + 1];
                    xml_ += r;
                    xml_ += celulasDoPai_[c];
                }
            }
        } else {
            celulasDoPai_.resize(pais);
            for (std::size_t c = 0; c < pais; ++c) {
                const std::size_t inicio = xml_.size();
                Celula(c, r, (*e.camposPai)[c], e.utf8Pai);
                // The cached XML starts after the column prefix and row number, so a later row can
                // put its own row number in front.
                const std::size_t depois = inicio + prefixos_[c + 1].size() + r.size();
                celulasDoPai_[c].assign(xml_.size() > inicio ? xml_.substr(depois) : std::string());
            }
        }
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 0; c < campos.size() && pais + c < colunas_.size(); ++c) {
            Celula(pais + c, r, campos[c], l.utf8);
        }
        xml_ += "</row>";
        ++linha_;
        // Whole rows are flushed once the buffer reaches a block.
        if (xml_.size() >= kBlocoXml) {
            livro_->Escreve(xml_);
            xml_.clear();
        }
    }

    // The cell of column `c` (0 = the first after "#Reg.").
    void Celula(std::size_t c, std::string_view r, std::string_view bruto, bool utf8) {
        if (bruto.empty()) {
            return;
        }
        const ColunaPlanilha& coluna = colunas_[c];
        // A field that fails to parse as a number or date falls through and is written as text.
        if (coluna.tipo == TipoColuna::Numero) {
            double valor = 0;
            if (LeNumeroCampo(bruto, valor)) {
                valor_.clear();
                AnexaNumero(valor_, valor);
                CelulaValor(c + 1, r, estilos_[c + 1], valor_);
                return;
            }
        } else if (coluna.tipo == TipoColuna::Data) {
            DataCampo data;
            if (LeDataCampo(bruto, data)) {
                char serial[16];
                const auto f = std::to_chars(serial, serial + sizeof serial, SerialDaData(data));
                CelulaValor(c + 1, r, kEstiloData,
                            std::string_view(serial, static_cast<std::size_t>(f.ptr - serial)));
                return;
            }
        }
        // The byte check comes first: since bytes are at least characters, only long fields are
        // counted. An over-long field stops the whole export.
        if (bruto.size() > kMaximoCelula &&
            ExcedeCelula(utf8 ? Caracteres(bruto) : std::uint64_t{bruto.size()})) {
            livro_->Falha("a linha " + std::to_string(linha_) + " da planilha \"" +
                          NomePlanilha(registro_.codigo) +
                          "\" tem um campo com mais de 32.767 caracteres, " +
                          "o máximo de uma célula");
        }
        CelulaTexto(c + 1, r, bruto, utf8, 0);
    }

    void Estilo(int estilo) {
        // Style 0 is the default, so the attribute is left out. The prefix leaves r=" open, Estilo
        // closes it and opens s=", and the caller closes that quote.
        if (estilo != 0) {
            char numero[16];
            const auto f = std::to_chars(numero, numero + sizeof numero, estilo);
            xml_ += "\" s=\"";
            xml_.append(numero, f.ptr);
        }
    }

    void CelulaValor(std::size_t col, std::string_view r, int estilo, std::string_view valor) {
        xml_ += prefixos_[col];
        xml_ += r;
        Estilo(estilo);
        xml_ += "\"><v>";
        xml_ += valor;
        xml_ += "</v></c>";
    }

    void CelulaTexto(std::size_t col, std::string_view r, std::string_view texto, bool utf8,
                     int estilo) {
        xml_ += prefixos_[col];
        xml_ += r;
        Estilo(estilo);
        // Text is written as inline strings, so no shared-string part is needed.
        xml_ += PreservaEspacos(texto) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                       : "\" t=\"inlineStr\"><is><t>";
        AnexaTextoCelula(xml_, texto, utf8);
        xml_ += "</t></is></c>";
    }

    const RegistroParaEscrita& registro_;
    std::size_t porPlanilha_;
    std::vector<ColunaPlanilha> colunas_; // after "#Reg.": the parent fields, then the record's
    std::vector<Parte> partes_;
    std::size_t medidas_ = 0;
    ValoresDoPaiRepetidos repetidosAoMedir_;
    std::uint64_t xmlDoPai_ = 0; // the most XML the parent's cells of the last row can take
    // While writing:
    PastaDeTrabalho* livro_ = nullptr;
    std::vector<std::string> prefixos_; // "<c r=\"B" per column
    std::vector<int> estilos_;          // the style of a number column's cells
    std::size_t parte_ = 0;
    std::size_t linha_ = 1; // next sheet row to write (0 is the header)
    std::string xml_;
    std::string valor_;
    ValoresDoPaiRepetidos repetidos_;
    std::vector<std::string> celulasDoPai_; // after the row number; empty: no cell
};

class Xlsx : public EscritorExportacao {
public:
    explicit Xlsx(const OpcoesExportacao& opcoes) : opcoes_(opcoes) {}

    std::string_view Extensao() const override { return ".xlsx"; }
    // The writer asks for a measuring pass over the rows before writing, because the sheet count,
    // the widths and the zip record size must be known when each sheet opens.
    bool MedeAntes() const override { return true; }

    void MedeLinha(const RegistroParaEscrita& registro, const LinhaParaEscrita& linha) override {
        Do(registro).Mede(linha);
    }

    void AbreArquivo(const std::string& caminho,
                     const std::vector<const RegistroParaEscrita*>& registros,
                     ContadorProgresso&) override {
        // The total across records must be ready before PastaDeTrabalho writes its content list.
        std::size_t planilhas = 0;
        for (const RegistroParaEscrita* registro : registros) {
            planilhas += Do(*registro).Planilhas();
        }
        livro_ = std::make_unique<PastaDeTrabalho>(caminho, planilhas, opcoes_.permissoes);
    }

    void AbreRegistro(const RegistroParaEscrita& registro) override {
        atual_ = &Do(registro);
        atual_->Abre(*livro_);
    }
    void EscreveLinha(const LinhaParaEscrita& linha) override { atual_->Escreve(linha); }
    void FechaRegistro() override {
        atual_->Fecha();
        atual_ = nullptr;
    }

    std::string ConcluiArquivo() override {
        const std::string caminho = livro_->Conclui();
        livro_.reset();
        // Clearing the records makes the next file start from new measurements.
        registros_.clear();
        return caminho;
    }

private:
    // Records are looked up by address and created on first sight. A record that is never measured
    // is created in AbreArquivo and gets one empty sheet.
    RegistroNoLivro& Do(const RegistroParaEscrita& registro) {
        for (const auto& r : registros_) {
            if (&r->Registro() == &registro) {
                return *r;
            }
        }
        registros_.push_back(
            std::make_unique<RegistroNoLivro>(registro, opcoes_.linhasPorPlanilha));
        return *registros_.back();
    }

    const OpcoesExportacao& opcoes_;
    std::vector<std::unique_ptr<RegistroNoLivro>> registros_;
    std::unique_ptr<PastaDeTrabalho> livro_;
    RegistroNoLivro* atual_ = nullptr;
};

} // namespace

std::unique_ptr<EscritorExportacao> EscritorXlsx(const OpcoesExportacao& opcoes) {
    return std::make_unique<Xlsx>(opcoes);
}

std::uint64_t Caracteres(std::string_view texto) {
    std::uint64_t n = 0;
    for (const char c : texto) {
        // Only bytes of the form 10xxxxxx are skipped. "ação" is 6 bytes and counts as 4.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

std::string NomePlanilha(std::string_view codigo, std::string_view sufixo) {
    std::string nome = ParaExibicao(codigo);
    // U+FFFE and U+FFFF, which XML cannot hold, become one "_" like the other characters.
    for (const std::string_view naoCaractere : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
        for (auto p = nome.find(naoCaractere); p != std::string::npos;
             p = nome.find(naoCaractere, p + 1)) {
            nome.replace(p, naoCaractere.size(), "_");
        }
    }
    // This pass is byte by byte: only bytes below 32 and the listed ASCII characters change, and
    // multi-byte characters are left intact.
    for (char& c : nome) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || std::string_view("[]:*?/\\").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    if (nome.empty()) {
        nome = "Registro";
    }
    // At most 31 characters in all: cut the code, never inside a character.
    const auto cabe = static_cast<std::int64_t>(31) - static_cast<std::int64_t>(Caracteres(sufixo));
    std::int64_t n = 0;
    std::size_t corte = 0;
    while (corte < nome.size()) {
        if ((static_cast<unsigned char>(nome[corte]) & 0xC0) != 0x80 && ++n > cabe) {
            break;
        }
        ++corte;
    }
    nome.resize(corte);
    // An apostrophe at either end of the name becomes "_", on the code side before the suffix is
    // added and on the suffix side after.
    if (!nome.empty() && nome.front() == '\'') {
        nome.front() = '_';
    }
    nome += sufixo;
    if (nome.back() == '\'') {
        nome.back() = '_';
    }
    return nome;
}

ResultadoExportacao ExportaXlsx(const std::vector<AbaParaExportar>& abas, const std::string& pasta,
                                bool unicoArquivo, const std::tm& agora,
                                ObservadorExportacao& observador, const OpcoesPlanilha& planilha) {
    // Permissions keep their default in OpcoesExportacao.
    OpcoesExportacao opcoes;
    opcoes.formato = FormatoExportacao::Xlsx;
    opcoes.unicoArquivo = unicoArquivo;
    opcoes.quando = agora;
    opcoes.colunas = planilha.colunas;
    opcoes.linhasPorPlanilha = planilha.linhasPorPlanilha;
    return Exporta(abas, pasta, opcoes, observador);
}

} // namespace tabulon
