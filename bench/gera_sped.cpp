// Writes a synthetic SPED Fiscal file: Latin-1 (Windows-1252) text, CR LF line ends, blocks
// 0, C (C100 with C170 and C190), D, E, H, 1 and 9 with correct 9900, X990 and 9999 totals.
// The same arguments always give the same bytes.
//
//   gera_sped SAIDA LINHAS     (LINHAS is the approximate number of lines wanted)
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

class Aleatorio {
public:
    explicit Aleatorio(std::uint64_t semente) : estado_(semente) {}
    std::uint64_t Proximo() {
        std::uint64_t z = (estado_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int Entre(int a, int b) {
        return a + static_cast<int>(Proximo() % static_cast<std::uint64_t>(b - a + 1));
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

class Escritor {
public:
    explicit Escritor(std::FILE* f) : f_(f) {}
    void Linha(const std::string& codigo, const std::string& resto) {
        std::string linha = "|" + codigo + "|" + resto + "\r\n";
        std::fwrite(linha.data(), 1, linha.size(), f_);
        ++porRegistro_[codigo];
        ++porBloco_[codigo[0]];
        ++total_;
    }
    const std::map<std::string, long>& PorRegistro() const { return porRegistro_; }
    long Bloco(char b) const {
        auto it = porBloco_.find(b);
        return it == porBloco_.end() ? 0 : it->second;
    }
    long Total() const { return total_; }

private:
    std::FILE* f_;
    std::map<std::string, long> porRegistro_;
    std::map<char, long> porBloco_;
    long total_ = 0;
};

std::string Valor(Aleatorio& a, int maximo) {
    const int centavos = a.Entre(1, maximo * 100);
    char texto[32];
    std::snprintf(texto, sizeof texto, "%d,%02d", centavos / 100, centavos % 100);
    return texto;
}

std::string Data(int dia) {
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02d012024", 1 + dia % 28);
    return texto;
}

std::string Chave(Aleatorio& a) {
    std::string chave;
    for (int i = 0; i < 44; ++i) {
        chave.push_back(static_cast<char>('0' + a.Entre(0, 9)));
    }
    return chave;
}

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
    // Block 0
    e.Linha("0000", "017|0|01012024|31012024|SUPERMERCADO S\xC3O JO\xC3O LTDA|12345678000195||SP|"
                    "110042490114|3550308||||A|1|");
    e.Linha("0001", "0|");
    e.Linha("0005", "SUPER S\xC3O JO\xC3O|01001000|RUA DAS AC\xC1"
                    "CIAS|100||CENTRO|1133334444|||");
    e.Linha("0100", "MARIA DA CONCEI\xC7\xC3O|12345678909|1SP123456|||01001000|RUA A|10||CENTRO|||"
                    "contador@example.com|3550308|");
    for (int i = 1; i <= participantes; ++i) {
        e.Linha("0150", "P" + std::to_string(i) + "|FORNECEDOR " + std::to_string(i) +
                            " COM\xC9RCIO LTDA|1058|" + std::to_string(10000000000000L + i) +
                            "||1234567890|3550308||RUA " + std::to_string(i) + "|" +
                            std::to_string(i) + "||BAIRRO|");
    }
    for (const char* u : kUnidades) {
        e.Linha("0190", std::string(u) + "|UNIDADE " + u + "|");
    }
    for (int i = 1; i <= itens; ++i) {
        e.Linha("0200", "I" + std::to_string(i) + "|" + kProdutos[i % 10] + " " +
                            std::to_string(i) + "|||" + kUnidades[i % 5] + "|00||" +
                            "17019900|||0|18,00|");
    }
    e.Linha("0990", std::to_string(e.Bloco('0') + 1) + "|");

    // Block C: notes until the target is near.
    e.Linha("C001", "0|");
    const long reservaFinal = 400; // lines of the blocks after C
    long nota = 0;
    while (e.Total() + reservaFinal < alvo) {
        ++nota;
        const int nItens = a.Entre(1, 8);
        e.Linha("C100", std::string(nota % 3 ? "0" : "1") + "|1|P" +
                            std::to_string(a.Entre(1, participantes)) + "|55|00|1|" +
                            std::to_string(nota) + "|" + Chave(a) + "|" + Data(nota) + "|" +
                            Data(nota + 1) + "|" + Valor(a, 5000) + "|0|0,00|0,00|" +
                            Valor(a, 5000) + "|0|0,00|0,00|0,00|" + Valor(a, 5000) + "|" +
                            Valor(a, 900) + "|0,00|0,00|0,00|0,00|0,00|0,00|0,00|");
        for (int i = 1; i <= nItens; ++i) {
            const int item = a.Entre(1, itens);
            // The complementary description is usually empty; the first item of a note
            // carries one, with its accents.
            e.Linha("C170", std::to_string(i) + "|I" + std::to_string(item) + "|" +
                                (i == 1 ? kProdutos[item % 10] : "") + "|" +
                                std::to_string(a.Entre(1, 50)) + ",000|" + kUnidades[item % 5] +
                                "|" + Valor(a, 900) + "|0,00|0|000|5102|001|" + Valor(a, 900) +
                                "|18,00|" + Valor(a, 160) +
                                "|0,00|0,00|0,00|0|50||0,00|0,00|0,00|0,00|01|0,00|1,65|||0,00|"
                                "01|0,00|7,60|||0,00||");
        }
        for (int i = 0, n = a.Entre(1, 2); i < n; ++i) {
            e.Linha("C190", "000|" + std::string(i ? "5405" : "5102") + "|18,00|" + Valor(a, 5000) +
                                "|" + Valor(a, 5000) + "|" + Valor(a, 900) +
                                "|0,00|0,00|0,00|0,00||");
        }
    }
    e.Linha("C990", std::to_string(e.Bloco('C') + 1) + "|");

    // Block D
    e.Linha("D001", "0|");
    for (int i = 1; i <= 40; ++i) {
        e.Linha("D100", "0|1|P" + std::to_string(i) + "|57|00|1||" + std::to_string(i) + "|" +
                            Chave(a) + "|" + Data(i) + "|" + Data(i) + "|0||" + Valor(a, 900) +
                            "|0,00|1|" + Valor(a, 900) + "|" + Valor(a, 900) + "|" + Valor(a, 160) +
                            "|0,00||3550308|3550308|");
        e.Linha("D190", "000|1353|12,00|" + Valor(a, 900) + "|" + Valor(a, 900) + "|" +
                            Valor(a, 100) + "|0,00||");
    }
    e.Linha("D990", std::to_string(e.Bloco('D') + 1) + "|");

    // Block E
    e.Linha("E001", "0|");
    e.Linha("E100", "01012024|31012024|");
    e.Linha("E110", "123456,78|0,00|0,00|0,00|98765,43|0,00|0,00|0,00|0,00|24691,35|0,00|"
                    "24691,35|0,00|0,00|");
    e.Linha("E116", "000|24691,35|10022024|1234|||Apura\xE7\xE3o mensal|012024|");
    e.Linha("E990", std::to_string(e.Bloco('E') + 1) + "|");

    // Block H
    e.Linha("H001", "0|");
    e.Linha("H005", "31122023|123456,78|");
    for (int i = 1; i <= 100; ++i) {
        e.Linha("H010", "I" + std::to_string(i) + "|" + kUnidades[i % 5] +
                            "|10,000|12,34|123,40|0|"
                            "||1.01.02|");
    }
    e.Linha("H990", std::to_string(e.Bloco('H') + 1) + "|");

    // Block 1
    e.Linha("1001", "1|");
    e.Linha("1990", std::to_string(e.Bloco('1') + 1) + "|");

    // Block 9: one 9900 per record code, its own three included.
    std::map<std::string, long> contagem = e.PorRegistro();
    contagem["9001"] = 1;
    contagem["9990"] = 1;
    contagem["9999"] = 1;
    const long tipos = static_cast<long>(contagem.size()) + 1; // + 9900 itself
    contagem["9900"] = tipos;
    e.Linha("9001", "0|");
    for (const auto& [codigo, n] : contagem) {
        e.Linha("9900", codigo + "|" + std::to_string(n) + "|");
    }
    // 9990 counts block 9 with itself and 9999; 9999 counts every line with itself.
    e.Linha("9990", std::to_string(e.Bloco('9') + 2) + "|");
    e.Linha("9999", std::to_string(e.Total() + 1) + "|");

    if (std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%ld linhas, %ld notas\n", e.Total(), nota);
    return 0;
}
