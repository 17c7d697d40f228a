// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/xlsx.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "export/xlsx_xml.h"
#include "export/zip.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <set>

namespace tabulon {

namespace {

constexpr int kLarguraMinima = 6;
constexpr int kLarguraMaxima = 60;
constexpr std::size_t kMaximoCelula = 32767; // characters a cell holds
// Sheet XML is gathered up to this size before it goes to the compressor.
constexpr std::size_t kBlocoXml = std::size_t{1} << 20;
// The most XML a sheet can take: a field byte may become 7 ("_x0001_"), a cell and a row add
// their tags. A sheet that may pass 4 GB gets the 64-bit zip records.
constexpr std::uint64_t kXmlPorByte = 7;
constexpr std::uint64_t kXmlPorCelula = 96;
constexpr std::uint64_t kXmlParaZip64 = 0xF0000000u;

// Characters of UTF-8 text (continuation bytes not counted).
int Caracteres(std::string_view texto) {
    int n = 0;
    for (const char c : texto) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// One workbook being written under a temporary name, renamed over its place when complete: a
// zip written as it goes, its sheets' XML deflated straight into it.
class PastaDeTrabalho {
public:
    // `planilhas`: how many sheets it will have, all of them (the content list comes first).
    PastaDeTrabalho(const std::string& destino, std::size_t planilhas)
        : gravador_(destino), total_(planilhas) {
        Zip([&] {
            zip_ = std::make_unique<EscritorZip>(
                [this](std::string_view bytes) { gravador_.Escreve(bytes); });
        });
        Parte("[Content_Types].xml", TiposDoConteudo(planilhas));
        Parte("_rels/.rels", RelacoesDoPacote());
    }
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;

    // Starts the next sheet with its opening XML. `grande`: its XML may pass 4 GB.
    void AbrePlanilha(std::string_view codigo, std::string_view sufixo, std::string_view inicio,
                      bool grande) {
        std::string nome = NomePlanilha(codigo, sufixo);
        for (int n = 2; !LivreNoLivro(nome); ++n) {
            nome = NomePlanilha(codigo, std::string(sufixo) + "_" + std::to_string(n));
        }
        if (planilhas_.size() >= total_) {
            Falha("erro interno: planilhas demais");
        }
        Zip([&] { zip_->AbreEntrada(ParteDaPlanilha(planilhas_.size()), grande); });
        planilhas_.push_back({std::move(nome), {}});
        Escreve(inicio);
    }
    void Escreve(std::string_view xml) {
        Zip([&] { zip_->Escreve(xml); });
    }
    void FechaPlanilha(std::string filtro) {
        Escreve(FimPlanilha(filtro));
        planilhas_.back().filtro = std::move(filtro);
    }
    bool Primeira() const { return planilhas_.empty(); }
    EstilosDoLivro& Estilos() { return estilos_; }

    void Conclui() {
        if (planilhas_.size() != total_) {
            Falha("erro interno: planilhas de menos");
        }
        Parte("xl/workbook.xml", LivroXml(planilhas_));
        Parte("xl/_rels/workbook.xml.rels", RelacoesDoLivro(planilhas_.size()));
        Parte("xl/styles.xml", estilos_.Xml());
        Zip([&] { zip_->Conclui(); });
        gravador_.Conclui();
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

// Writes the data rows of one record tab into sheets of a workbook, in two passes over its
// lines: the first finds the columns, the sheets, their widths and sizes; the second writes.
class EscritorRegistro {
public:
    EscritorRegistro(const AbaParaExportar& aba, const OpcoesPlanilha& opcoes,
                     ContadorProgresso& progresso)
        : grade_(*aba.grade), codigo_(CodigoParaExportacao(aba.legenda)), opcoes_(opcoes),
          porPlanilha_(std::max<std::size_t>(1, opcoes.linhasPorPlanilha)), progresso_(progresso) {}

    void Prepara() {
        std::size_t linhas = 0;
        PercorreLinhasDeDados(grade_, [this, &linhas](const LinhaExportada& l) {
            if (linhas++ % porPlanilha_ == 0) {
                partes_.emplace_back();
            }
            Mede(l, partes_.back());
            return true;
        });
        if (partes_.empty()) {
            partes_.emplace_back();
        }
        for (Parte& parte : partes_) {
            parte.larguras.resize(colunas_.size() + 1, kLarguraMinima);
            parte.larguras[0] = std::max(parte.larguras[0], 8);
            for (std::size_t c = 0; c < colunas_.size(); ++c) {
                // Room for the filter button beside the name.
                parte.larguras[c + 1] =
                    std::max(parte.larguras[c + 1], Caracteres(colunas_[c].nome) + 3);
            }
            for (int& largura : parte.larguras) {
                largura = std::min(largura + 1, kLarguraMaxima);
            }
        }
    }

    // Sheets the record takes (after Prepara).
    std::size_t Planilhas() const { return partes_.size(); }

    void Escreve(PastaDeTrabalho& livro) {
        livro_ = &livro;
        estilos_.clear();
        prefixos_.clear();
        for (std::size_t c = 0; c <= colunas_.size(); ++c) {
            prefixos_.push_back("<c r=\"" + LetrasDaColuna(c));
            const ColunaPlanilha* coluna = c == 0 ? nullptr : &colunas_[c - 1];
            estilos_.push_back(coluna != nullptr && coluna->tipo == TipoColuna::Numero
                                   ? livro.Estilos().Numero(coluna->decimais)
                                   : 0);
        }
        xml_.reserve(kBlocoXml + (kBlocoXml >> 2));
        parte_ = 0;
        AbrePlanilha();
        PercorreLinhasDeDados(grade_, [this](const LinhaExportada& l) {
            if (linha_ > partes_[parte_].linhas) {
                FechaPlanilha();
                ++parte_;
                AbrePlanilha();
            }
            EscreveLinha(l);
            progresso_.Linha();
            return true;
        });
        FechaPlanilha();
        livro_ = nullptr;
    }

private:
    struct Parte {
        std::size_t linhas = 0;
        std::vector<int> larguras; // characters, "#Reg." first
        std::uint64_t xml = 0;     // the most bytes its XML can take
    };

    // First pass: columns used, widths from the content, the size the XML can reach.
    void Mede(const LinhaExportada& l, Parte& parte) {
        const std::vector<std::string_view>& campos = *l.campos;
        while (colunas_.size() < campos.size()) {
            AcrescentaColuna();
        }
        std::vector<int>& larguras = parte.larguras;
        if (larguras.size() < campos.size() + 1) {
            larguras.resize(campos.size() + 1, kLarguraMinima);
        }
        ++parte.linhas;
        larguras[0] = std::max(larguras[0], Caracteres(l.numero));
        parte.xml += kXmlPorCelula * 2 + kXmlPorByte * l.numero.size();
        for (std::size_t c = 0; c < campos.size(); ++c) {
            const std::string_view bruto = campos[c];
            if (bruto.empty()) {
                continue;
            }
            parte.xml += kXmlPorCelula + kXmlPorByte * bruto.size();
            int& largura = larguras[c + 1];
            // A cell is never wider than its bound: most cells need no closer look.
            const int tamanho = static_cast<int>(std::min<std::size_t>(bruto.size(), 1 << 20));
            const ColunaPlanilha& coluna = colunas_[c];
            if (coluna.tipo == TipoColuna::Numero) {
                // Thousands separators and the decimals shown.
                const int numero = tamanho + tamanho / 3 + std::max(coluna.decimais, 0);
                if (numero <= largura) {
                    continue;
                }
                double valor = 0;
                if (LeNumeroCampo(bruto, valor)) {
                    largura = numero;
                    continue;
                }
            } else if (coluna.tipo == TipoColuna::Data) {
                if (std::max(tamanho, 10) <= largura) {
                    continue;
                }
                DataCampo data;
                if (LeDataCampo(bruto, data)) {
                    largura = 10;
                    continue;
                }
            }
            if (tamanho > largura) {
                largura = std::max(largura, l.utf8 ? Caracteres(bruto) : tamanho);
            }
        }
    }

    void AcrescentaColuna() {
        const std::size_t c = colunas_.size() + 1;
        std::optional<ColunaPlanilha> coluna;
        if (opcoes_.colunas != nullptr) {
            coluna = opcoes_.colunas->Coluna(codigo_, static_cast<int>(c));
        }
        if (!coluna) {
            coluna = ColunaPlanilha{};
        }
        if (coluna->nome.empty()) {
            coluna->nome = std::to_string(c);
        }
        colunas_.push_back(std::move(*coluna));
    }

    void AbrePlanilha() {
        const Parte& parte = partes_[parte_];
        const std::string faixa = FaixaDeCelulas(parte.linhas, colunas_.size());
        livro_->AbrePlanilha(codigo_,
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
        linha_ = 1;
    }

    void FechaPlanilha() {
        livro_->Escreve(xml_);
        xml_.clear();
        livro_->FechaPlanilha(FaixaDeCelulas(linha_ - 1, colunas_.size()));
    }

    void EscreveLinha(const LinhaExportada& l) {
        char numeroLinha[24];
        const auto fim = std::to_chars(numeroLinha, numeroLinha + sizeof numeroLinha, linha_ + 1);
        const std::string_view r(numeroLinha, static_cast<std::size_t>(fim.ptr - numeroLinha));
        xml_ += "<row r=\"";
        xml_ += r;
        xml_ += "\">";
        if (l.numeroArquivo > 0) {
            char numero[16];
            const auto f = std::to_chars(numero, numero + sizeof numero, l.numeroArquivo);
            CelulaValor(0, r, kEstiloInteiro,
                        std::string_view(numero, static_cast<std::size_t>(f.ptr - numero)));
        } else {
            CelulaTexto(0, r, l.numero, true, 0);
        }
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 0; c < campos.size(); ++c) {
            const std::string_view bruto = campos[c];
            if (bruto.empty()) {
                continue;
            }
            const ColunaPlanilha& coluna = colunas_[c];
            if (coluna.tipo == TipoColuna::Numero) {
                double valor = 0;
                if (LeNumeroCampo(bruto, valor)) {
                    valor_.clear();
                    AnexaNumero(valor_, valor);
                    CelulaValor(c + 1, r, estilos_[c + 1], valor_);
                    continue;
                }
            } else if (coluna.tipo == TipoColuna::Data) {
                DataCampo data;
                if (LeDataCampo(bruto, data)) {
                    char serial[16];
                    const auto f =
                        std::to_chars(serial, serial + sizeof serial, SerialDaData(data));
                    CelulaValor(c + 1, r, kEstiloData,
                                std::string_view(serial, static_cast<std::size_t>(f.ptr - serial)));
                    continue;
                }
            }
            if (bruto.size() > kMaximoCelula &&
                (l.utf8 ? static_cast<std::size_t>(Caracteres(bruto)) : bruto.size()) >
                    kMaximoCelula) {
                livro_->Falha("a linha " + std::to_string(linha_) + " da planilha \"" +
                              NomePlanilha(codigo_) +
                              "\" tem um campo com mais de 32.767 caracteres, " +
                              "o máximo de uma célula");
            }
            CelulaTexto(c + 1, r, bruto, l.utf8, 0);
        }
        xml_ += "</row>";
        ++linha_;
        if (xml_.size() >= kBlocoXml) {
            livro_->Escreve(xml_);
            xml_.clear();
        }
    }

    void Estilo(int estilo) {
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
        xml_ += PreservaEspacos(texto) ? "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
                                       : "\" t=\"inlineStr\"><is><t>";
        AnexaTextoCelula(xml_, texto, utf8);
        xml_ += "</t></is></c>";
    }

    const StringGrid& grade_;
    std::string codigo_;
    const OpcoesPlanilha& opcoes_;
    std::size_t porPlanilha_;
    ContadorProgresso& progresso_;
    std::vector<ColunaPlanilha> colunas_;
    std::vector<Parte> partes_;
    // While writing:
    PastaDeTrabalho* livro_ = nullptr;
    std::vector<std::string> prefixos_; // "<c r=\"B" per column
    std::vector<int> estilos_;          // the style of a number column's cells
    std::size_t parte_ = 0;
    std::size_t linha_ = 1; // next sheet row to write (0 is the header)
    std::string xml_;
    std::string valor_;
};

} // namespace

std::string NomePlanilha(std::string_view codigo, std::string_view sufixo) {
    std::string nome = ParaExibicao(codigo);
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
    const int cabe = 31 - Caracteres(sufixo);
    int n = 0;
    std::size_t corte = 0;
    while (corte < nome.size()) {
        if ((static_cast<unsigned char>(nome[corte]) & 0xC0) != 0x80 && ++n > cabe) {
            break;
        }
        ++corte;
    }
    nome.resize(corte);
    if (nome.front() == '\'') {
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
                                ObservadorExportacao& observador, const OpcoesPlanilha& opcoes) {
    const std::size_t total = ContaLinhasDeDados(abas);
    if (total == 0) {
        throw ErroExportacao(kSemLinhasParaExportar, {});
    }
    ResultadoExportacao resultado;
    ContadorProgresso progresso(observador, total, resultado.arquivos);
    std::set<std::string> usados;
    try {
        if (unicoArquivo) {
            const std::string nome = NomeLivre(pasta, NomeExportacaoUnica(agora, ".xlsx"), usados);
            resultado.caminhoUnico = pasta + nome;
            std::vector<std::unique_ptr<EscritorRegistro>> registros;
            std::size_t planilhas = 0;
            for (const auto& aba : abas) {
                registros.push_back(std::make_unique<EscritorRegistro>(aba, opcoes, progresso));
                registros.back()->Prepara();
                planilhas += registros.back()->Planilhas();
            }
            PastaDeTrabalho livro(resultado.caminhoUnico, planilhas);
            for (const auto& registro : registros) {
                registro->Escreve(livro);
            }
            progresso.Pergunta();
            livro.Conclui();
            resultado.arquivos.push_back(nome);
            return resultado;
        }
        for (const auto& aba : abas) {
            const std::string nome = NomeLivre(
                pasta, NomeExportacaoRegistro(CodigoParaExportacao(aba.legenda), ".xlsx"), usados);
            EscritorRegistro registro(aba, opcoes, progresso);
            registro.Prepara();
            PastaDeTrabalho livro(pasta + nome, registro.Planilhas());
            registro.Escreve(livro);
            progresso.Pergunta();
            livro.Conclui();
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
