// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a synthetic SPED Fiscal file of layout 017: Windows-1252 text, CR LF line ends, every
// block of that layout (0, B, C with C100/C170/C190 notes, D, E, G, H, K, 1 and 9), each record
// with the fields of its layout 017 version (taken from the program's built-in layout table),
// values that fit their type, size and decimals, children under their parents and right 9900,
// X990, 9990 and 9999 totals, and contents that keep the guide's rules (keys and CNPJ with
// their check digits, codes that exist and are used, sums of every document and of the
// apuração): `tabulon-cli verificar` finds nothing in it.
// The same arguments always give the same bytes.
//
//   gera_sped SAIDA LINHAS     (LINHAS is the approximate number of lines wanted)
#include "layouts/leiautes_sped.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int kVersao = 17;

class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : estado_(semente) {}
    std::uint64_t Proximo() {
        std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    long Entre(long a, long b) {
        return a + static_cast<long>(Proximo() % static_cast<std::uint64_t>(b - a + 1));
    }

private:
    std::uint64_t estado_;
};

// Product names in Windows-1252: accents are single bytes.
const char* const kProdutos[] = {
    "A\xC7\xDA"
    "CAR CRISTAL 5KG",
    "FEIJ\xC3O CARIOCA 1KG",
    "CAF\xC9 TORRADO 500G",
    "ARROZ PARBOILIZADO 5KG",
    "\xD3LEO DE SOJA 900ML",
    "MACARR\xC3O ESPAGUETE 500G",
    "LEITE LONGA VIDA 1L",
    "P\xC3O DE FORMA 400G",
    "MA\xC7\xC3 GALA KG",
    "SAB\xC3O EM P\xD3 1KG",
};
const char* const kUnidades[] = {"UN", "KG", "CX", "PC", "LT"};

// A line of one record, its fields named as the layout 017 names them. Fields left unset are
// empty. A name the record does not have stops the program: the generator follows the layout.
class Registro {
public:
    explicit Registro(std::string codigo)
        : codigo_(std::move(codigo)), campos_(tabulon::CamposSpedNaVersao(codigo_, kVersao)) {
        if (campos_.empty()) {
            std::fprintf(stderr, "o leiaute %03d não tem o registro %s\n", kVersao,
                         codigo_.c_str());
            std::exit(1);
        }
        valores_.resize(campos_.size());
    }
    // Sets the first field called `nome`.
    Registro& operator()(std::string_view nome, std::string valor) {
        for (std::size_t i = 1; i < campos_.size(); ++i) {
            if (campos_[i].nome == nome) {
                valores_[i] = std::move(valor);
                return *this;
            }
        }
        std::fprintf(stderr, "o registro %s do leiaute %03d não tem o campo %.*s\n",
                     codigo_.c_str(), kVersao, static_cast<int>(nome.size()), nome.data());
        std::exit(1);
    }
    // Sets field number `numero` (1 = REG), for names that a record repeats.
    Registro& operator()(std::size_t numero, std::string valor) {
        valores_.at(numero - 1) = std::move(valor);
        return *this;
    }
    const std::string& Codigo() const { return codigo_; }
    // The line without its line end; the values are cleared for the next line.
    void Monta(std::string& linha) {
        linha.clear();
        linha += '|';
        linha += codigo_;
        linha += '|';
        for (std::size_t i = 1; i < valores_.size(); ++i) {
            linha += valores_[i];
            linha += '|';
            valores_[i].clear();
        }
    }

private:
    std::string codigo_;
    tabulon::CamposSped campos_;
    std::vector<std::string> valores_;
};

class Escritor {
public:
    explicit Escritor(std::FILE* f) : f_(f) {}
    void Escreve(Registro& r) {
        r.Monta(linha_);
        linha_ += "\r\n";
        std::fwrite(linha_.data(), 1, linha_.size(), f_);
        auto it = porRegistro_.find(r.Codigo());
        if (it == porRegistro_.end()) {
            ordem_.push_back(r.Codigo());
            porRegistro_.emplace(r.Codigo(), 1);
        } else {
            ++it->second;
        }
        ++porBloco_[static_cast<unsigned char>(r.Codigo()[0])];
        ++total_;
    }
    // A record with one field, REG aside.
    void Escreve(const std::string& codigo, std::string valor) {
        Registro r(codigo);
        r(2, std::move(valor));
        Escreve(r);
    }
    // The closing X990 of block `bloco`, which counts itself.
    void Fecha(char bloco) {
        Escreve(std::string(1, bloco) + "990", std::to_string(Bloco(bloco) + 1));
    }
    // Record codes in order of first appearance, with their lines.
    const std::vector<std::string>& Ordem() const { return ordem_; }
    long Linhas(const std::string& codigo) const { return porRegistro_.at(codigo); }
    long Bloco(char b) const { return porBloco_[static_cast<unsigned char>(b)]; }
    long Total() const { return total_; }

private:
    std::FILE* f_;
    std::string linha_;
    std::vector<std::string> ordem_;
    std::map<std::string, long> porRegistro_;
    long porBloco_[256] = {};
    long total_ = 0;
};

// Amounts are kept in cents (or thousandths for quantities) and written with a comma.
std::string Decimal(long long valor, int casas) {
    long long divisor = 1;
    for (int i = 0; i < casas; ++i) {
        divisor *= 10;
    }
    std::string texto = std::to_string(valor / divisor);
    if (casas > 0) {
        std::string fracao = std::to_string(valor % divisor);
        texto += ',' + std::string(static_cast<std::size_t>(casas) - fracao.size(), '0') + fracao;
    }
    return texto;
}
std::string Reais(long long centavos) {
    return Decimal(centavos, 2);
}

// Dates of January 2023, the period of the file: day 1 + n % 31.
std::string Data(long n) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02ld012023", 1 + n % 31);
    return texto;
}
// The day after Data(n), in the same month (the 31st stays).
std::string DataSeguinte(long n) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02ld012023", std::min(2 + n % 31, 31L));
    return texto;
}

// Mod 11 check digit, weights 2..`maximo` from the right.
char DigitoMod11(const std::string& digitos, int maximo) {
    int soma = 0, peso = 2;
    for (std::size_t i = digitos.size(); i-- > 0;) {
        soma += (digitos[i] - '0') * peso;
        peso = peso == maximo ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

// A CNPJ with right check digits from a number (its first eight digits).
std::string Cnpj(long raiz) {
    char base[16];
    std::snprintf(base, sizeof base, "%08ld0001", raiz);
    std::string cnpj = base;
    cnpj += DigitoMod11(cnpj, 9);
    cnpj += DigitoMod11(cnpj, 9);
    return cnpj;
}

// The access key of a document of São Paulo, January 2023, with its check digit.
std::string Chave(const std::string& cnpj, const char* modelo, long numero) {
    char meio[32];
    std::snprintf(meio, sizeof meio, "%03d%09ld1%08ld", 1, numero, numero * 7919 % 100000000);
    std::string chave = "352301" + cnpj + modelo + meio;
    chave += DigitoMod11(chave, 9);
    return chave;
}

// One item of a note on its way to the note's C190 lines: CST, CFOP and rate.
struct Analitico {
    std::string cst;
    std::string cfop;
    long long operacao = 0, base = 0, icms = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: gera_sped SAIDA LINHAS\n");
        return 2;
    }
    const long alvo = std::atol(argv[2]);
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    static char buffer[1 << 20];
    std::setvbuf(f, buffer, _IOFBF, sizeof buffer);
    Aleatorio a(20240131);
    Escritor e(f);

    const int participantes = 200;
    const int itens = 400;
    const std::string cnpjEmpresa = "12345678000195";
    // Block 0
    {
        Registro r("0000");
        r("COD_VER", "017")("COD_FIN", "0")("DT_INI", "01012023")("DT_FIN", "31012023");
        r("NOME", "SUPERMERCADO S\xC3O JO\xC3O LTDA")("CNPJ", cnpjEmpresa)("UF", "SP");
        r("IE", "110042490114")("COD_MUN", "3550308")("IND_PERFIL", "A")("IND_ATIV", "1");
        e.Escreve(r);
    }
    e.Escreve("0001", "0");
    {
        Registro r("0005");
        r("FANTASIA", "SUPER S\xC3O JO\xC3O")("CEP", "01001000")("END", "RUA DAS AC\xC1"
                                                                        "CIAS");
        r("NUM", "100")("BAIRRO", "CENTRO")("FONE", "1133334444");
        e.Escreve(r);
    }
    {
        Registro r("0100");
        r("NOME", "MARIA DA CONCEI\xC7\xC3O")("CPF", "12345678909")("CRC", "1SP123456");
        r("CEP", "01001000")("END", "RUA A")("NUM", "10")("BAIRRO", "CENTRO");
        r("EMAIL", "contador@example.com")("COD_MUN", "3550308");
        e.Escreve(r);
    }
    {
        Registro r("0150");
        for (int i = 1; i <= participantes; ++i) {
            r("COD_PART", "P" + std::to_string(i));
            r("NOME", "FORNECEDOR " + std::to_string(i) + " COM\xC9RCIO LTDA");
            r("COD_PAIS", "1058")("CNPJ", Cnpj(10000000L + i));
            r("IE", "1234567890")("COD_MUN", "3550308")("END", "RUA " + std::to_string(i));
            r("NUM", std::to_string(i))("BAIRRO", "BAIRRO");
            e.Escreve(r);
        }
    }
    {
        Registro r("0190");
        for (const char* u : kUnidades) {
            r("UNID", u)("DESCR", std::string("UNIDADE ") + u);
            e.Escreve(r);
        }
    }
    {
        Registro r("0200");
        for (int i = 1; i <= itens; ++i) {
            r("COD_ITEM", "I" + std::to_string(i));
            r("DESCR_ITEM", std::string(kProdutos[i % 10]) + " " + std::to_string(i));
            r("UNID_INV", kUnidades[i % 5])("TIPO_ITEM", "00")("COD_NCM", "17019900");
            r("ALIQ_ICMS", "18,00");
            e.Escreve(r);
        }
    }
    {
        Registro r("0400");
        r("COD_NAT", "001")("DESCR_NAT", "COMPRA E VENDA DE MERCADORIAS");
        e.Escreve(r);
    }
    e.Fecha('0');

    // Block B: no data (the file is not of the Federal District).
    e.Escreve("B001", "1");
    e.Fecha('B');

    // Block C: notes until the target is near.
    e.Escreve("C001", "0");
    const long reservaFinal = 600; // lines of the blocks after C
    long nota = 0;
    long long debitos = 0, creditos = 0;
    Registro c100("C100"), c170("C170"), c190("C190");
    std::vector<Analitico> analiticos;
    while (e.Total() + reservaFinal < alvo) {
        ++nota;
        const bool saida = nota % 3 != 0;
        const int nItens = static_cast<int>(a.Entre(1, 8));
        // Every participant takes part, in turn.
        const long numeroParticipante = (nota - 1) % participantes + 1;
        const std::string participante = "P" + std::to_string(numeroParticipante);
        const std::string chave =
            Chave(saida ? cnpjEmpresa : Cnpj(10000000L + numeroParticipante), "55", nota);
        analiticos.clear();
        long long total = 0, totalBase = 0, totalIcms = 0, totalPis = 0, totalCofins = 0;
        // The items are drawn first: the note carries their totals.
        struct Item {
            long codigo;
            long quantidade; // thousandths
            long long valor;
            bool st;
        };
        Item lista[8];
        for (int i = 0; i < nItens; ++i) {
            Item& it = lista[i];
            it.codigo = a.Entre(1, itens);
            it.quantidade = a.Entre(1, 50) * 1000;
            it.valor = a.Entre(1, 90000);
            it.st = a.Entre(0, 4) == 0;
            total += it.valor;
            totalPis += it.valor * 165 / 10000;
            totalCofins += it.valor * 760 / 10000;
        }
        c100("IND_OPER", saida ? "1" : "0")("IND_EMIT", saida ? "0" : "1");
        c100("COD_PART", participante)("COD_MOD", "55")("COD_SIT", "00")("SER", "1");
        c100("NUM_DOC", std::to_string(nota))("CHV_NFE", chave)("DT_DOC", Data(nota));
        c100("DT_E_S", DataSeguinte(nota))("VL_DOC", Reais(total))("IND_PGTO", "0");
        c100("VL_DESC", "0,00")("VL_ABAT_NT", "0,00")("VL_MERC", Reais(total))("IND_FRT", "9");
        c100("VL_FRT", "0,00")("VL_SEG", "0,00")("VL_OUT_DA", "0,00");
        for (int i = 0; i < nItens; ++i) {
            const Item& it = lista[i];
            const std::string cst = it.st ? "060" : "000";
            const std::string cfop = saida ? (it.st ? "5405" : "5102") : (it.st ? "1403" : "1102");
            const long long base = it.st ? 0 : it.valor;
            const long long icms = base * 18 / 100;
            totalBase += base;
            totalIcms += icms;
            auto an = std::find_if(analiticos.begin(), analiticos.end(),
                                   [&](const Analitico& x) { return x.cfop == cfop; });
            if (an == analiticos.end()) {
                analiticos.push_back({cst, cfop});
                an = analiticos.end() - 1;
            }
            an->operacao += it.valor;
            an->base += base;
            an->icms += icms;
        }
        c100("VL_BC_ICMS", Reais(totalBase))("VL_ICMS", Reais(totalIcms));
        c100("VL_BC_ICMS_ST", "0,00")("VL_ICMS_ST", "0,00")("VL_IPI", "0,00");
        c100("VL_PIS", Reais(totalPis))("VL_COFINS", Reais(totalCofins));
        c100("VL_PIS_ST", "0,00")("VL_COFINS_ST", "0,00");
        e.Escreve(c100);
        (saida ? debitos : creditos) += totalIcms;
        for (int i = 0; i < nItens; ++i) {
            const Item& it = lista[i];
            const int produto = static_cast<int>(it.codigo % 10);
            const char* unidade = kUnidades[it.codigo % 5];
            const long long base = it.st ? 0 : it.valor;
            c170("NUM_ITEM", std::to_string(i + 1))("COD_ITEM", "I" + std::to_string(it.codigo));
            // The complementary description is usually empty; the first item of a note
            // carries one, with its accents.
            if (i == 0) {
                c170("DESCR_COMPL", kProdutos[produto]);
            }
            c170("QTD", Decimal(it.quantidade, 3))("UNID", unidade)("VL_ITEM", Reais(it.valor));
            c170("VL_DESC", "0,00")("IND_MOV", "0")("CST_ICMS", it.st ? "060" : "000");
            c170("CFOP", saida ? (it.st ? "5405" : "5102") : (it.st ? "1403" : "1102"));
            c170("COD_NAT", "001")("VL_BC_ICMS", Reais(base))("ALIQ_ICMS",
                                                              it.st ? "0,00" : "18,00");
            c170("VL_ICMS", Reais(base * 18 / 100))("VL_BC_ICMS_ST", "0,00")("ALIQ_ST", "0,00");
            c170("VL_ICMS_ST", "0,00")("IND_APUR", "0")("VL_BC_IPI", "0,00")("ALIQ_IPI", "0,00");
            c170("VL_IPI", "0,00");
            // PIS and COFINS: rate in percent (fields 27 and 33), not per unit (29 and 35).
            c170("CST_PIS", "01")("VL_BC_PIS", Reais(it.valor))(27, "1,65");
            c170("VL_PIS", Reais(it.valor * 165 / 10000))("CST_COFINS", "01");
            c170("VL_BC_COFINS", Reais(it.valor))(33, "7,60");
            c170("VL_COFINS", Reais(it.valor * 760 / 10000));
            e.Escreve(c170);
        }
        for (const Analitico& an : analiticos) {
            c190("CST_ICMS", an.cst)("CFOP", an.cfop)("ALIQ_ICMS", an.base ? "18,00" : "0,00");
            c190("VL_OPR", Reais(an.operacao))("VL_BC_ICMS", Reais(an.base));
            c190("VL_ICMS", Reais(an.icms))("VL_BC_ICMS_ST", "0,00")("VL_ICMS_ST", "0,00");
            c190("VL_RED_BC", "0,00")("VL_IPI", "0,00");
            e.Escreve(c190);
        }
    }
    e.Fecha('C');

    // Block D: freight bills taken, each with its analytic line.
    e.Escreve("D001", "0");
    {
        Registro d100("D100"), d190("D190");
        for (int i = 1; i <= 40; ++i) {
            const long long valor = a.Entre(100, 90000);
            const long long icms = valor * 12 / 100;
            d100("IND_OPER", "0")("IND_EMIT", "1")("COD_PART", "P" + std::to_string(i));
            d100("COD_MOD", "57")("COD_SIT", "00")("SER", "1")("NUM_DOC", std::to_string(i));
            d100("CHV_CTE", Chave(Cnpj(10000000L + i), "57", i))("DT_DOC", Data(i));
            d100("DT_A_P", Data(i));
            d100("TP_CT-e", "0")("VL_DOC", Reais(valor))("VL_DESC", "0,00")("IND_FRT", "1");
            d100("VL_SERV", Reais(valor))("VL_BC_ICMS", Reais(valor))("VL_ICMS", Reais(icms));
            d100("VL_NT", "0,00")("COD_MUN_ORIG", "3550308")("COD_MUN_DEST", "3550308");
            e.Escreve(d100);
            d190("CST_ICMS", "000")("CFOP", "1353")("ALIQ_ICMS", "12,00")("VL_OPR", Reais(valor));
            d190("VL_BC_ICMS", Reais(valor))("VL_ICMS", Reais(icms))("VL_RED_BC", "0,00");
            e.Escreve(d190);
            creditos += icms;
        }
    }
    e.Fecha('D');

    // Block E: the ICMS of the month.
    e.Escreve("E001", "0");
    {
        Registro r("E100");
        r("DT_INI", "01012023")("DT_FIN", "31012023");
        e.Escreve(r);
    }
    const long long saldo = debitos > creditos ? debitos - creditos : 0;
    {
        Registro r("E110");
        r("VL_TOT_DEBITOS", Reais(debitos))("VL_AJ_DEBITOS", "0,00");
        r("VL_TOT_AJ_DEBITOS", "0,00")("VL_ESTORNOS_CRED", "0,00");
        r("VL_TOT_CREDITOS", Reais(creditos))("VL_AJ_CREDITOS", "0,00");
        r("VL_TOT_AJ_CREDITOS", "0,00")("VL_ESTORNOS_DEB", "0,00")("VL_SLD_CREDOR_ANT", "0,00");
        r("VL_SLD_APURADO", Reais(saldo))("VL_TOT_DED", "0,00");
        r("VL_ICMS_RECOLHER", Reais(saldo));
        r("VL_SLD_CREDOR_TRANSPORTAR", Reais(creditos > debitos ? creditos - debitos : 0));
        r("DEB_ESP", "0,00");
        e.Escreve(r);
    }
    {
        Registro r("E116");
        r("COD_OR", "000")("VL_OR", Reais(saldo))("DT_VCTO", "20022023")("COD_REC", "046-2");
        r("TXT_COMPL", "Apura\xE7\xE3o mensal")("MES_REF", "012023");
        e.Escreve(r);
    }
    e.Fecha('E');

    e.Escreve("G001", "1");
    e.Fecha('G');

    // Block H: the stock at the end of the previous year, every item.
    e.Escreve("H001", "0");
    {
        Registro h005("H005"), h010("H010");
        h005("DT_INV", "31122022")("VL_INV", Reais(itens * 1234000L))("MOT_INV", "01");
        e.Escreve(h005);
        for (int i = 1; i <= itens; ++i) {
            h010("COD_ITEM", "I" + std::to_string(i))("UNID", kUnidades[i % 5]);
            h010("QTD", "10,000")("VL_UNIT", "1234,000000")("VL_ITEM", "12340,00");
            h010("IND_PROP", "0")("COD_CTA", "1.01.02");
            e.Escreve(h010);
        }
    }
    e.Fecha('H');

    e.Escreve("K001", "1");
    e.Fecha('K');

    // Block 1: the yes/no questions of 1010.
    e.Escreve("1001", "0");
    {
        Registro r("1010");
        for (int i = 2; i <= 14; ++i) {
            r(static_cast<std::size_t>(i), "N");
        }
        e.Escreve(r);
    }
    e.Fecha('1');

    // Block 9: one 9900 per record code, in the file's order, its own three included.
    e.Escreve("9001", "0");
    std::vector<std::pair<std::string, long>> contagem;
    for (const std::string& codigo : e.Ordem()) {
        contagem.emplace_back(codigo, e.Linhas(codigo));
    }
    const long tipos = static_cast<long>(contagem.size()) + 3; // + 9900, 9990, 9999
    contagem.emplace_back("9900", tipos);
    contagem.emplace_back("9990", 1);
    contagem.emplace_back("9999", 1);
    {
        Registro r("9900");
        for (const auto& [codigo, n] : contagem) {
            r("REG_BLC", codigo)("QTD_REG_BLC", std::to_string(n));
            e.Escreve(r);
        }
    }
    // 9990 counts block 9 with itself and 9999; 9999 counts every line with itself.
    e.Escreve("9990", std::to_string(e.Bloco('9') + 2));
    e.Escreve("9999", std::to_string(e.Total() + 1));

    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%ld linhas, %ld notas\n", e.Total(), nota);
    return 0;
}
