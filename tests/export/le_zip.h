// SPDX-License-Identifier: GPL-3.0-or-later
// A strict reader of zip archives for the tests, with zlib: the central directory and its
// 64-bit records, each local header, the data inflated and checked against its CRC and sizes,
// the data descriptor after it. Every departure from the format fails the test that reads.
#pragma once

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

namespace tabulon::teste {

// Reads `bytes` bytes at `pos` as a little-endian unsigned number: the loop starts at the last
// byte and shifts each earlier byte in, so the byte at `pos` ends up lowest. The bytes 50 4b 05 06
// give 0x06054b50. A read past the end throws rather than failing an expectation, which stops the
// whole read at once.
inline std::uint64_t LeNumeroZip(const std::string& z, std::uint64_t pos, int bytes) {
    if (pos + static_cast<std::uint64_t>(bytes) > z.size()) {
        throw std::runtime_error("leitura além do fim do zip em " + std::to_string(pos));
    }
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(z[pos + static_cast<std::uint64_t>(i)]);
    }
    return v;
}

// Inflates raw deflate data in a single Z_FINISH call into a buffer of exactly `tamanho` bytes.
// The negative window bits mean no zlib header or trailer. The stream must therefore end with the
// buffer exactly full, so a recorded size that is too small or too large fails, and so does input
// left unread. These failures are expectations, so the buffer is still returned.
inline std::string InflateZip(const std::string& comprimido, std::uint64_t tamanho) {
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

// Assumes the archive has no comment, so the 22-byte end record is the last bytes. It takes the
// entry count (offset 10), directory size (12) and directory start (16) as they are, unless one
// holds its all-ones marker. In that case the 20-byte locator just before the end record points to
// the 64-bit end record. That record's size field must be 44 (its 56 bytes less the first 12), and
// its 8-byte fields at 32, 40 and 48 replace the three values.
inline ZipLido LeZip(const std::string& z) {
    ZipLido lido;
    if (z.size() < 22) {
        throw std::runtime_error("zip curto demais");
    }
    const std::uint64_t fim = z.size() - 22;
    EXPECT_EQ(LeNumeroZip(z, fim, 4), 0x06054b50u);
    std::uint64_t quantas = LeNumeroZip(z, fim + 10, 2);
    std::uint64_t tamanho = LeNumeroZip(z, fim + 12, 4);
    std::uint64_t inicio = LeNumeroZip(z, fim + 16, 4);
    if (quantas == 0xFFFF || tamanho == 0xFFFFFFFF || inicio == 0xFFFFFFFF) {
        lido.fim64 = true;
        EXPECT_EQ(LeNumeroZip(z, fim - 20, 4), 0x07064b50u);
        const std::uint64_t registro = LeNumeroZip(z, fim - 20 + 8, 8);
        EXPECT_EQ(registro + 56, fim - 20); // the 64-bit end record just before its locator
        EXPECT_EQ(LeNumeroZip(z, registro, 4), 0x06064b50u);
        EXPECT_EQ(LeNumeroZip(z, registro + 4, 8), 44u);
        quantas = LeNumeroZip(z, registro + 32, 8);
        tamanho = LeNumeroZip(z, registro + 40, 8);
        inicio = LeNumeroZip(z, registro + 48, 8);
        // The central directory must end exactly where the following record begins, with no bytes
        // between them.
        EXPECT_EQ(inicio + tamanho, registro);
    } else {
        EXPECT_EQ(inicio + tamanho, fim);
    }
    std::uint64_t pos = inicio;
    std::uint64_t esperadoLocal = 0; // entries follow each other from the start
    for (std::uint64_t i = 0; i < quantas; ++i) {
        EXPECT_EQ(LeNumeroZip(z, pos, 4), 0x02014b50u);
        EntradaLida e;
        const auto bandeiras = LeNumeroZip(z, pos + 8, 2);
        EXPECT_EQ(bandeiras & 0x0008, 0x0008u);     // sizes in a data descriptor
        EXPECT_EQ(LeNumeroZip(z, pos + 10, 2), 8u); // deflate
        const auto crc = static_cast<std::uint32_t>(LeNumeroZip(z, pos + 16, 4));
        std::uint64_t comprimido = LeNumeroZip(z, pos + 20, 4);
        std::uint64_t original = LeNumeroZip(z, pos + 24, 4);
        const auto tamanhoNome = LeNumeroZip(z, pos + 28, 2);
        const auto tamanhoExtra = LeNumeroZip(z, pos + 30, 2);
        const auto tamanhoComentario = LeNumeroZip(z, pos + 32, 2);
        std::uint64_t local = LeNumeroZip(z, pos + 42, 4);
        e.nome = z.substr(pos + 46, tamanhoNome);
        std::uint64_t extra = pos + 46 + tamanhoNome;
        const std::uint64_t fimExtra = extra + tamanhoExtra;
        // Walks the extra fields as pairs of a 2-byte id and a 2-byte length. In the 64-bit field
        // (id 1), an 8-byte value appears only for each 32-bit value that holds all ones, in the
        // order uncompressed size, compressed size, offset, and the loop follows that order. With
        // only the offset at all ones, the field holds 8 bytes and n must be 8. Other ids are
        // skipped.
        while (extra < fimExtra) {
            const auto tipo = LeNumeroZip(z, extra, 2);
            const auto n = LeNumeroZip(z, extra + 2, 2);
            std::uint64_t campo = extra + 4;
            if (tipo == 1) {
                for (std::uint64_t* v : {&original, &comprimido, &local}) {
                    if (*v == 0xFFFFFFFF) {
                        *v = LeNumeroZip(z, campo, 8);
                        campo += 8;
                        (v == &local ? e.deslocamento64 : e.tamanhos64) = true;
                    }
                }
                EXPECT_EQ(campo, extra + 4 + n) << e.nome;
            }
            extra += 4 + n;
        }
        // Each local header must start where the previous entry's data descriptor ended, and the
        // first at 0, so entries lie back to back in directory order.
        EXPECT_EQ(local, esperadoLocal) << e.nome;
        EXPECT_EQ(LeNumeroZip(z, local, 4), 0x04034b50u) << e.nome;
        EXPECT_EQ(LeNumeroZip(z, local + 6, 2), bandeiras) << e.nome;
        const auto nomeLocal = LeNumeroZip(z, local + 26, 2);
        const auto extraLocal = LeNumeroZip(z, local + 28, 2);
        EXPECT_EQ(z.substr(local + 30, nomeLocal), e.nome);
        // A local extra is accepted only as the 64-bit field, and then the local uncompressed-size
        // field at offset 22 must hold the all-ones marker.
        if (extraLocal > 0) {
            EXPECT_EQ(LeNumeroZip(z, local + 30 + nomeLocal, 2), 1u) << e.nome;
            EXPECT_EQ(LeNumeroZip(z, local + 22, 4), 0xFFFFFFFFu) << e.nome;
            e.extraLocal64 = true;
        }
        // The data follows the 30-byte fixed header plus the local name and extra lengths, which
        // are read separately from the central ones.
        const std::uint64_t dados = local + 30 + nomeLocal + extraLocal;
        e.dados = InflateZip(z.substr(dados, comprimido), original);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(e.dados.data()),
                        static_cast<uInt>(e.dados.size())),
                  crc)
            << e.nome;
        // The descriptor holds a signature and the CRC, then both sizes: 8 bytes each when the
        // local header announced 64-bit sizes, 4 otherwise. It is therefore 16 or 24 bytes, and
        // the next local header is expected right after it.
        const std::uint64_t descritor = dados + comprimido;
        const int largura = e.extraLocal64 ? 8 : 4;
        EXPECT_EQ(LeNumeroZip(z, descritor, 4), 0x08074b50u) << e.nome;
        EXPECT_EQ(LeNumeroZip(z, descritor + 4, 4), crc) << e.nome;
        EXPECT_EQ(LeNumeroZip(z, descritor + 8, largura), comprimido) << e.nome;
        EXPECT_EQ(LeNumeroZip(z, descritor + 8 + largura, largura), original) << e.nome;
        esperadoLocal = descritor + 8 + 2 * largura;
        pos += 46 + tamanhoNome + tamanhoExtra + tamanhoComentario;
        lido.entradas.push_back(std::move(e));
    }
    // The last descriptor must end where the central directory starts, and the directory walk must
    // use up exactly its recorded size.
    EXPECT_EQ(esperadoLocal, inicio);
    EXPECT_EQ(pos, inicio + tamanho);
    return lido;
}

// The bytes of the entry `nome`; empty when the archive has none.
inline std::string EntradaDoZip(const std::string& zip, const std::string& nome) {
    // An empty string is not parsed, since LeZip throws on anything shorter than 22 bytes.
    if (zip.empty()) {
        return {};
    }
    // The whole archive is checked before the search, and when names repeat the first entry wins.
    for (EntradaLida& e : LeZip(zip).entradas) {
        if (e.nome == nome) {
            return std::move(e.dados);
        }
    }
    return {};
}

} // namespace tabulon::teste
