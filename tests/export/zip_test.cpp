// The zip writer, read back record by record by a reader of the test's own (central directory,
// 64-bit records, local headers, data descriptors, inflated data and CRC), and by Python's
// zipfile where the build machine runs it.
#include "base/arquivos.h"
#include "export/zip.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace tabulon {
namespace {

std::uint64_t Le(const std::string& z, std::uint64_t pos, int bytes) {
    if (pos + static_cast<std::uint64_t>(bytes) > z.size()) {
        throw std::runtime_error("leitura além do fim do zip em " + std::to_string(pos));
    }
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(z[pos + static_cast<std::uint64_t>(i)]);
    }
    return v;
}

std::string Inflate(const std::string& comprimido, std::uint64_t tamanho) {
    std::string saida(tamanho, '\0');
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimido.data()));
    z.avail_in = static_cast<uInt>(comprimido.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u); // the deflate stream ends where the entry's data ends
    EXPECT_EQ(z.avail_out, 0u);
    inflateEnd(&z);
    return saida;
}

struct EntradaLida {
    std::string nome;
    std::string dados;
    bool extraLocal64 = false;   // the local header announces 64-bit sizes
    bool tamanhos64 = false;     // the central directory has them in its 64-bit extra
    bool deslocamento64 = false; // ... and the local header's offset
};

struct ZipLido {
    std::vector<EntradaLida> entradas;
    bool fim64 = false; // the 64-bit end records are there
};

ZipLido LeZip(const std::string& z) {
    ZipLido lido;
    if (z.size() < 22) {
        throw std::runtime_error("zip curto demais");
    }
    const std::uint64_t fim = z.size() - 22;
    EXPECT_EQ(Le(z, fim, 4), 0x06054b50u);
    std::uint64_t quantas = Le(z, fim + 10, 2);
    std::uint64_t tamanho = Le(z, fim + 12, 4);
    std::uint64_t inicio = Le(z, fim + 16, 4);
    if (quantas == 0xFFFF || tamanho == 0xFFFFFFFF || inicio == 0xFFFFFFFF) {
        lido.fim64 = true;
        EXPECT_EQ(Le(z, fim - 20, 4), 0x07064b50u);
        const std::uint64_t registro = Le(z, fim - 20 + 8, 8);
        EXPECT_EQ(registro + 56, fim - 20); // the 64-bit end record just before its locator
        EXPECT_EQ(Le(z, registro, 4), 0x06064b50u);
        EXPECT_EQ(Le(z, registro + 4, 8), 44u);
        quantas = Le(z, registro + 32, 8);
        tamanho = Le(z, registro + 40, 8);
        inicio = Le(z, registro + 48, 8);
        EXPECT_EQ(inicio + tamanho, registro);
    } else {
        EXPECT_EQ(inicio + tamanho, fim);
    }
    std::uint64_t pos = inicio;
    std::uint64_t esperadoLocal = 0; // entries follow each other from the start
    for (std::uint64_t i = 0; i < quantas; ++i) {
        EXPECT_EQ(Le(z, pos, 4), 0x02014b50u);
        EntradaLida e;
        const auto bandeiras = Le(z, pos + 8, 2);
        EXPECT_EQ(bandeiras & 0x0008, 0x0008u); // sizes in a data descriptor
        EXPECT_EQ(Le(z, pos + 10, 2), 8u);      // deflate
        const auto crc = static_cast<std::uint32_t>(Le(z, pos + 16, 4));
        std::uint64_t comprimido = Le(z, pos + 20, 4);
        std::uint64_t original = Le(z, pos + 24, 4);
        const auto tamanhoNome = Le(z, pos + 28, 2);
        const auto tamanhoExtra = Le(z, pos + 30, 2);
        const auto tamanhoComentario = Le(z, pos + 32, 2);
        std::uint64_t local = Le(z, pos + 42, 4);
        e.nome = z.substr(pos + 46, tamanhoNome);
        std::uint64_t extra = pos + 46 + tamanhoNome;
        const std::uint64_t fimExtra = extra + tamanhoExtra;
        while (extra < fimExtra) {
            const auto tipo = Le(z, extra, 2);
            const auto n = Le(z, extra + 2, 2);
            std::uint64_t campo = extra + 4;
            if (tipo == 1) {
                for (std::uint64_t* v : {&original, &comprimido, &local}) {
                    if (*v == 0xFFFFFFFF) {
                        *v = Le(z, campo, 8);
                        campo += 8;
                        (v == &local ? e.deslocamento64 : e.tamanhos64) = true;
                    }
                }
                EXPECT_EQ(campo, extra + 4 + n) << e.nome;
            }
            extra += 4 + n;
        }
        EXPECT_EQ(local, esperadoLocal) << e.nome;
        EXPECT_EQ(Le(z, local, 4), 0x04034b50u) << e.nome;
        EXPECT_EQ(Le(z, local + 6, 2), bandeiras) << e.nome;
        const auto nomeLocal = Le(z, local + 26, 2);
        const auto extraLocal = Le(z, local + 28, 2);
        EXPECT_EQ(z.substr(local + 30, nomeLocal), e.nome);
        if (extraLocal > 0) {
            EXPECT_EQ(Le(z, local + 30 + nomeLocal, 2), 1u) << e.nome;
            EXPECT_EQ(Le(z, local + 22, 4), 0xFFFFFFFFu) << e.nome;
            e.extraLocal64 = true;
        }
        const std::uint64_t dados = local + 30 + nomeLocal + extraLocal;
        e.dados = Inflate(z.substr(dados, comprimido), original);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(e.dados.data()),
                        static_cast<uInt>(e.dados.size())),
                  crc)
            << e.nome;
        const std::uint64_t descritor = dados + comprimido;
        const int largura = e.extraLocal64 ? 8 : 4;
        EXPECT_EQ(Le(z, descritor, 4), 0x08074b50u) << e.nome;
        EXPECT_EQ(Le(z, descritor + 4, 4), crc) << e.nome;
        EXPECT_EQ(Le(z, descritor + 8, largura), comprimido) << e.nome;
        EXPECT_EQ(Le(z, descritor + 8 + largura, largura), original) << e.nome;
        esperadoLocal = descritor + 8 + 2 * largura;
        pos += 46 + tamanhoNome + tamanhoExtra + tamanhoComentario;
        lido.entradas.push_back(std::move(e));
    }
    EXPECT_EQ(esperadoLocal, inicio);
    EXPECT_EQ(pos, inicio + tamanho);
    return lido;
}

// Text that deflate cannot squeeze much: several output blocks of the writer.
std::string Pseudoaleatorio(std::size_t tamanho) {
    std::string s(tamanho, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(' ' + (x >> 16) % 90);
    }
    return s;
}

struct Conteudo {
    std::string nome;
    std::string dados;
    bool grande = false;
};

std::string Escreve(const std::vector<Conteudo>& conteudos, OpcoesZip opcoes) {
    std::string zip;
    EscritorZip escritor([&zip](std::string_view b) { zip.append(b); }, opcoes);
    for (const auto& c : conteudos) {
        escritor.AbreEntrada(c.nome, c.grande);
        // In pieces, as the workbook gives them.
        for (std::size_t i = 0; i < c.dados.size(); i += 100000) {
            escritor.Escreve(std::string_view(c.dados).substr(i, 100000));
        }
        EXPECT_EQ(escritor.Posicao(), zip.size());
    }
    escritor.Conclui();
    EXPECT_EQ(escritor.Posicao(), zip.size());
    return zip;
}

TEST(Zip, EntradasVoltamComoForamEscritas) {
    const std::vector<Conteudo> conteudos = {
        {"[Content_Types].xml", "<Types/>"},
        {"vazio.txt", ""},
        {"xl/worksheets/sheet1.xml", std::string(3 << 20, 'a') + Pseudoaleatorio(2 << 20)},
        {"pasta/grande.bin", Pseudoaleatorio(300000), true},
        {"acentuação.txt", "ç"},
    };
    struct Caso {
        const char* nome;
        std::uint64_t limite32;
        bool fim64;
    };
    // A low limit takes the 64-bit records where real sizes would need them.
    for (const Caso& caso : {Caso{"32 bits", 0xFFFFFFFFu, false}, Caso{"64 bits", 1000, true}}) {
        SCOPED_TRACE(caso.nome);
        OpcoesZip opcoes;
        opcoes.limite32 = caso.limite32;
        const std::string zip = Escreve(conteudos, opcoes);
        const ZipLido lido = LeZip(zip);
        EXPECT_EQ(lido.fim64, caso.fim64);
        ASSERT_EQ(lido.entradas.size(), conteudos.size());
        for (std::size_t i = 0; i < conteudos.size(); ++i) {
            const EntradaLida& e = lido.entradas[i];
            const Conteudo& c = conteudos[i];
            EXPECT_EQ(e.nome, c.nome);
            EXPECT_TRUE(e.dados == c.dados) << c.nome;
            EXPECT_EQ(e.extraLocal64, c.grande) << c.nome;
            // Announced as large, or larger than the limit: 64-bit sizes in the directory.
            const bool tamanhos64 = c.grande || (caso.fim64 && c.dados.size() >= 1000);
            EXPECT_EQ(e.tamanhos64, tamanhos64) << c.nome;
            EXPECT_EQ(e.deslocamento64, caso.fim64 && i >= 3) << c.nome; // past the large ones
        }
        EXPECT_LT(zip.size(), (3u << 20) / 50 + (2u << 20) + 400000); // it did compress
    }
}

#ifndef _WIN32
// The same archives through Python's zipfile: names, sizes and a CRC check of every entry.
TEST(Zip, PythonLeOsDoisFormatos) {
    const auto pasta =
        std::filesystem::temp_directory_path() / ("tabulon_zip_" + std::to_string(::getpid()));
    std::filesystem::create_directories(pasta);
    const std::vector<Conteudo> conteudos = {
        {"a.xml", std::string(200000, 'x')},
        {"b.bin", Pseudoaleatorio(70000), true},
        {"c.txt", "fim"},
    };
    const std::string script = (pasta / "le.py").string();
    GravaArquivoAtomico(script, R"(import sys, zipfile, zlib
with zipfile.ZipFile(sys.argv[1]) as z:
    assert z.testzip() is None
    for i in z.infolist():
        print(i.filename, i.file_size, "%08x" % zlib.crc32(z.read(i)))
)");
    std::string esperado;
    for (const auto& c : conteudos) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx",
                      crc32(0, reinterpret_cast<const Bytef*>(c.dados.data()),
                            static_cast<uInt>(c.dados.size())));
        esperado += c.nome + " " + std::to_string(c.dados.size()) + " " + crc + "\n";
    }
    for (const std::uint64_t limite : {std::uint64_t{0xFFFFFFFFu}, std::uint64_t{100}}) {
        OpcoesZip opcoes;
        opcoes.limite32 = limite;
        const std::string arquivo = (pasta / ("z" + std::to_string(limite) + ".zip")).string();
        GravaArquivoAtomico(arquivo, Escreve(conteudos, opcoes));
        std::FILE* saida = ::popen(("python3 '" + script + "' '" + arquivo + "'").c_str(), "r");
        ASSERT_NE(saida, nullptr);
        std::string texto;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, saida)) > 0) {
            texto.append(buffer, n);
        }
        EXPECT_EQ(::pclose(saida), 0) << limite;
        EXPECT_EQ(texto, esperado) << limite;
    }
    std::filesystem::remove_all(pasta);
}
#endif

} // namespace
} // namespace tabulon
