#include "export/xlsx.h"

#include "base/arquivos.h"
#include "base/codificacao.h"
#include "plataforma/sistema.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <set>
#include <xlsxwriter.h>

namespace tabulon {

namespace {

constexpr int kLarguraMinima = 6;
constexpr int kLarguraMaxima = 60;
// Above this many bytes of lines, a sheet's XML may pass 4 GB: the zip needs its 64-bit form.
constexpr std::uint64_t kBytesParaZip64 = std::uint64_t{700} << 20;

// Characters of UTF-8 text (continuation bytes not counted).
int Caracteres(std::string_view texto) {
    int n = 0;
    for (const char c : texto) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

bool Hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Text for a cell. A spreadsheet reads "_xHHHH_" in a cell as an escaped character: the "_" of
// such a sequence is itself escaped so that the text comes back as written.
void TextoDaCelula(std::string_view texto, std::string& saida) {
    saida.clear();
    std::size_t inicio = 0;
    for (std::size_t p = texto.find("_x"); p != std::string_view::npos;
         p = texto.find("_x", p + 1)) {
        if (p + 7 <= texto.size() && Hex(texto[p + 2]) && Hex(texto[p + 3]) && Hex(texto[p + 4]) &&
            Hex(texto[p + 5]) && texto[p + 6] == '_') {
            saida.append(texto.substr(inicio, p - inicio));
            saida += "_x005F_";
            inicio = p + 1;
        }
    }
    saida.append(texto.substr(inicio));
}

std::string MotivoXlsx(lxw_error erro, int codigoSistema) {
    if (codigoSistema != 0) {
        return DescreveErroSistema(codigoSistema);
    }
    switch (erro) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return "memória insuficiente";
    case LXW_ERROR_CREATING_XLSX_FILE:
        return "não foi possível criar o arquivo (verifique a permissão da pasta)";
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return "não foi possível usar os arquivos temporários da planilha na pasta";
    default:
        return "erro ao compactar a planilha (disco cheio?)";
    }
}

// One workbook being written under a temporary name, renamed over its place when complete.
class PastaDeTrabalho {
public:
    PastaDeTrabalho(const std::string& destino, bool zip64) : gravador_(destino) {
        temporario_ = gravador_.CedeTemporario();
        pastaTemporarios_ = PastaDe(destino);
        if (pastaTemporarios_.empty()) {
            pastaTemporarios_ = ".";
        }
        lxw_workbook_options opcoes{};
        opcoes.constant_memory = LXW_TRUE;
        // The row files of constant-memory mode go beside the workbook, not into a memory-backed
        // system folder.
        opcoes.tmpdir = pastaTemporarios_.data();
        opcoes.use_zip64 = zip64 ? LXW_TRUE : LXW_FALSE;
        livro_ = workbook_new_opt(temporario_.c_str(), &opcoes);
        if (livro_ == nullptr) {
            Falha("memória insuficiente");
        }
        negrito_ = workbook_add_format(livro_);
        format_set_bold(negrito_);
        inteiro_ = workbook_add_format(livro_);
        format_set_num_format(inteiro_, "0");
        data_ = workbook_add_format(livro_);
        format_set_num_format(data_, "dd/mm/yyyy");
    }
    ~PastaDeTrabalho() {
        if (livro_ != nullptr) {
            lxw_workbook_free(livro_);
        }
    }
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;

    lxw_worksheet* NovaPlanilha(std::string_view codigo, std::string_view sufixo) {
        std::string nome = NomePlanilha(codigo, sufixo);
        for (int n = 2; !LivreNoLivro(nome); ++n) {
            nome = NomePlanilha(codigo, std::string(sufixo) + "_" + std::to_string(n));
        }
        lxw_worksheet* planilha = workbook_add_worksheet(livro_, nome.c_str());
        if (planilha == nullptr) {
            Falha("não foi possível criar a planilha \"" + nome + "\"");
        }
        return planilha;
    }

    lxw_format* Negrito() const { return negrito_; }
    lxw_format* Inteiro() const { return inteiro_; }
    lxw_format* Data() const { return data_; }
    // "#,##0.00" for 2 decimals; "0" for none; the general format for -1.
    lxw_format* Numero(int decimais) {
        if (decimais < 0) {
            return nullptr;
        }
        if (decimais == 0) {
            return inteiro_;
        }
        lxw_format*& formato = numeros_[decimais];
        if (formato == nullptr) {
            formato = workbook_add_format(livro_);
            const std::string mascara =
                "#,##0." + std::string(static_cast<std::size_t>(decimais), '0');
            format_set_num_format(formato, mascara.c_str());
        }
        return formato;
    }

    void Conclui() {
        errno = 0;
        const lxw_error erro = workbook_close(livro_);
        const int codigo = errno;
        livro_ = nullptr;
        if (erro != LXW_NO_ERROR) {
            Falha(MotivoXlsx(erro, codigo));
        }
        gravador_.Conclui();
    }

    [[noreturn]] void Falha(const std::string& motivo) const {
        throw ErroArquivo("Não foi possível gravar o arquivo \"" + gravador_.Destino() +
                          "\": " + motivo + ".");
    }

private:
    bool LivreNoLivro(const std::string& nome) {
        std::string chave = nome;
        std::transform(chave.begin(), chave.end(), chave.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // "History" is a name the spreadsheet keeps for itself.
        return chave != "HISTORY" && nomes_.insert(chave).second;
    }

    GravadorAtomico gravador_;
    std::string temporario_;
    std::string pastaTemporarios_;
    lxw_workbook* livro_ = nullptr;
    lxw_format* negrito_ = nullptr;
    lxw_format* inteiro_ = nullptr;
    lxw_format* data_ = nullptr;
    std::map<int, lxw_format*> numeros_;
    std::set<std::string> nomes_;
};

// Writes the data rows of one record tab into sheets of a workbook.
class EscritorRegistro {
public:
    EscritorRegistro(PastaDeTrabalho& livro, const AbaParaExportar& aba,
                     const OpcoesPlanilha& opcoes, ContadorProgresso& progresso)
        : livro_(livro), grade_(*aba.grade), codigo_(CodigoParaExportacao(aba.legenda)),
          opcoes_(opcoes), progresso_(progresso) {}

    void Escreve() {
        PreparaColunas();
        AbrePlanilha();
        PercorreLinhasDeDados(grade_, [this](const LinhaExportada& l) {
            if (linha_ > opcoes_.linhasPorPlanilha) {
                FechaPlanilha();
                AbrePlanilha();
            }
            EscreveLinha(l);
            progresso_.Linha();
            return true;
        });
        FechaPlanilha();
    }

private:
    // The columns the record's lines use, and what the layout says of each.
    void PreparaColunas() {
        std::size_t usadas = 0;
        PercorreLinhasDeDados(grade_, [&usadas](const LinhaExportada& l) {
            usadas = std::max(usadas, l.campos->size());
            return true;
        });
        colunas_.clear();
        for (std::size_t c = 1; c <= usadas; ++c) {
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
    }

    void AbrePlanilha() {
        ++parte_;
        planilha_ = livro_.NovaPlanilha(codigo_, parte_ == 1 ? std::string()
                                                             : " (" + std::to_string(parte_) + ")");
        larguras_.assign(colunas_.size() + 1, kLarguraMinima);
        EscreveTexto(0, 0, "#Reg.", livro_.Negrito());
        larguras_[0] = 8;
        for (std::size_t c = 0; c < colunas_.size(); ++c) {
            EscreveTexto(0, static_cast<lxw_col_t>(c + 1), colunas_[c].nome, livro_.Negrito());
            // Room for the filter button beside the name.
            larguras_[c + 1] = std::max(larguras_[c + 1], Caracteres(colunas_[c].nome) + 3);
        }
        linha_ = 1;
    }

    void FechaPlanilha() {
        const auto ultima = static_cast<lxw_row_t>(linha_ - 1);
        worksheet_freeze_panes(planilha_, 1, 0);
        worksheet_autofilter(planilha_, 0, 0, ultima, static_cast<lxw_col_t>(colunas_.size()));
        for (std::size_t c = 0; c < larguras_.size(); ++c) {
            const auto coluna = static_cast<lxw_col_t>(c);
            worksheet_set_column(planilha_, coluna, coluna,
                                 std::min(larguras_[c] + 1, kLarguraMaxima), nullptr);
        }
    }

    void EscreveLinha(const LinhaExportada& l) {
        const auto row = static_cast<lxw_row_t>(linha_);
        if (l.numeroArquivo > 0) {
            Verifica(worksheet_write_number(planilha_, row, 0, l.numeroArquivo, livro_.Inteiro()));
            Alarga(0, Caracteres(l.numero));
        } else {
            EscreveTexto(row, 0, l.numero, nullptr);
        }
        const std::vector<std::string_view>& campos = *l.campos;
        for (std::size_t c = 0; c < campos.size(); ++c) {
            const std::string_view bruto = campos[c];
            if (bruto.empty()) {
                continue;
            }
            const auto col = static_cast<lxw_col_t>(c + 1);
            const ColunaPlanilha& coluna = colunas_[c];
            if (coluna.tipo == TipoColuna::Numero) {
                double valor = 0;
                if (LeNumeroCampo(bruto, valor)) {
                    Verifica(worksheet_write_number(planilha_, row, col, valor,
                                                    livro_.Numero(coluna.decimais)));
                    // Thousands separators and the decimals shown.
                    Alarga(c + 1, static_cast<int>(bruto.size() + bruto.size() / 3) +
                                      std::max(coluna.decimais, 0));
                    continue;
                }
            } else if (coluna.tipo == TipoColuna::Data) {
                DataCampo data;
                if (LeDataCampo(bruto, data)) {
                    lxw_datetime quando{data.ano, data.mes, data.dia, 0, 0, 0.0};
                    Verifica(worksheet_write_datetime(planilha_, row, col, &quando, livro_.Data()));
                    Alarga(c + 1, 10);
                    continue;
                }
            }
            if (l.utf8 || EhAscii(bruto)) {
                EscreveTexto(row, col, bruto, nullptr);
            } else {
                EscreveTexto(row, col, Cp1252ParaUtf8(bruto), nullptr);
            }
        }
        ++linha_;
    }

    void EscreveTexto(lxw_row_t row, lxw_col_t col, std::string_view texto, lxw_format* formato) {
        TextoDaCelula(texto, texto_);
        const lxw_error erro = worksheet_write_string(planilha_, row, col, texto_.c_str(), formato);
        if (erro == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
            livro_.Falha("a linha " + std::to_string(row) + " da planilha \"" +
                         NomePlanilha(codigo_) + "\" tem um campo com mais de 32.767 caracteres, " +
                         "o máximo de uma célula");
        }
        Verifica(erro);
        if (row > 0) {
            Alarga(col, Caracteres(texto));
        }
    }

    void Alarga(std::size_t col, int caracteres) {
        larguras_[col] = std::max(larguras_[col], caracteres);
    }

    void Verifica(lxw_error erro) const {
        if (erro != LXW_NO_ERROR) {
            livro_.Falha(MotivoXlsx(erro, 0));
        }
    }

    PastaDeTrabalho& livro_;
    const StringGrid& grade_;
    std::string codigo_;
    const OpcoesPlanilha& opcoes_;
    ContadorProgresso& progresso_;
    std::vector<ColunaPlanilha> colunas_;
    std::vector<int> larguras_;
    lxw_worksheet* planilha_ = nullptr;
    std::size_t linha_ = 1; // next sheet row to write (0 is the header)
    int parte_ = 0;
    std::string texto_;
};

std::uint64_t BytesDasLinhas(const StringGrid& grade) {
    std::uint64_t bytes = 0;
    for (int row = 1; row < grade.RowCount(); ++row) {
        bytes += grade.LinhaArquivo(row).size();
    }
    return bytes;
}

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

bool ExportacaoXlsxDisponivel() {
    return true;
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
            std::uint64_t bytes = 0;
            for (const auto& aba : abas) {
                bytes += BytesDasLinhas(*aba.grade);
            }
            const std::string nome = NomeLivre(pasta, NomeExportacaoUnica(agora, ".xlsx"), usados);
            resultado.caminhoUnico = pasta + nome;
            PastaDeTrabalho livro(resultado.caminhoUnico, bytes > kBytesParaZip64);
            for (const auto& aba : abas) {
                EscritorRegistro(livro, aba, opcoes, progresso).Escreve();
            }
            progresso.Pergunta();
            livro.Conclui();
            resultado.arquivos.push_back(nome);
            return resultado;
        }
        for (const auto& aba : abas) {
            const std::string nome = NomeLivre(
                pasta, NomeExportacaoRegistro(CodigoParaExportacao(aba.legenda), ".xlsx"), usados);
            PastaDeTrabalho livro(pasta + nome, BytesDasLinhas(*aba.grade) > kBytesParaZip64);
            EscritorRegistro(livro, aba, opcoes, progresso).Escreve();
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
