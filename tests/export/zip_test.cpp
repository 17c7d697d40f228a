// SPDX-License-Identifier: GPL-3.0-or-later
// The zip writer, read back record by record by the tests' own strict reader (central
// directory, 64-bit records, local headers, data descriptors, inflated data and CRC), and by
// Python's zipfile where the build machine runs it.
#include "base/arquivos.h"
#include "export/le_zip.h"
#include "export/zip.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace tabulon {
namespace {

using teste::EntradaLida;
using teste::LeZip;
using teste::ZipLido;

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
