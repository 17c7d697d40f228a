// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/zip.h"

#include <algorithm>
#include <zlib.h>

namespace tabulon {

namespace {

// Record signatures of the zip format, as their names say; Poe32 writes each one little-endian as
// the first four bytes of its record.
constexpr std::uint32_t kCabecalhoLocal = 0x04034b50;
constexpr std::uint32_t kDescritor = 0x08074b50;
constexpr std::uint32_t kCabecalhoCentral = 0x02014b50;
constexpr std::uint32_t kFimZip64 = 0x06064b50;
constexpr std::uint32_t kLocalizadorZip64 = 0x07064b50;
constexpr std::uint32_t kFimDiretorio = 0x06054b50;
constexpr std::uint16_t kExtraZip64 = 0x0001;
// These are the "version needed to extract" values. 20 is for plain deflated entries, and 45
// applies whenever an entry or the archive's end uses Zip64 records.
constexpr std::uint16_t kVersao = 20;      // deflate
constexpr std::uint16_t kVersaoZip64 = 45; // 64-bit records
// General-purpose flag bits. Bit 3 means the CRC and sizes come in a descriptor after the data,
// and bit 11 marks the name as UTF-8.
constexpr std::uint16_t kComDescritor = 0x0008;
constexpr std::uint16_t kNomeUtf8 = 0x0800;
constexpr std::uint16_t kDeflate = 8;
// DOS dates pack (year − 1980) << 9 | month << 5 | day, so this is year 0, month 1, day 1. The
// time field written beside it is 0.
constexpr std::uint16_t kData1980 = (0 << 9) | (1 << 5) | 1; // 1 January 1980, as DOS dates go
constexpr std::uint32_t kMaximo32 = 0xFFFFFFFFu;
// Deflate output goes into a 256 KiB buffer (1 << 18), and EmiteSaida hands it out each time it
// fills.
constexpr std::size_t kBlocoSaida = std::size_t{1} << 18;
// zlib counts in 32 bits: input goes in pieces no larger than this.
constexpr std::size_t kPedacoEntrada = std::size_t{1} << 30;

// Zip fields are little-endian, low byte first, so 0x0814 becomes the bytes 0x14, 0x08. Poe32 and
// Poe64 build on this by halves.
void Poe16(std::string& s, std::uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

void Poe32(std::string& s, std::uint32_t v) {
    Poe16(s, static_cast<std::uint16_t>(v & 0xFFFF));
    Poe16(s, static_cast<std::uint16_t>(v >> 16));
}

void Poe64(std::string& s, std::uint64_t v) {
    Poe32(s, static_cast<std::uint32_t>(v & 0xFFFFFFFFu));
    Poe32(s, static_cast<std::uint32_t>(v >> 32));
}

// A name with any byte at or above 0x80 gets the UTF-8 flag. A pure ASCII name carries only the
// descriptor flag.
std::uint16_t Bandeiras(std::string_view nome) {
    for (const char c : nome) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return kComDescritor | kNomeUtf8;
        }
    }
    return kComDescritor;
}

} // namespace

struct EscritorZip::Fluxo {
    z_stream z{};
};

EscritorZip::EscritorZip(std::function<void(std::string_view)> saida, OpcoesZip opcoes)
    : saida_(std::move(saida)), opcoes_(opcoes), fluxo_(std::make_unique<Fluxo>()) {
    // Negative window bits give raw deflate, with no zlib header or trailer, as zip entries need;
    // 8 is the memory level. On failure fluxo_ is dropped so the destructor does not call
    // deflateEnd on a stream that was never set up.
    if (deflateInit2(&fluxo_->z, opcoes_.nivel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        fluxo_.reset();
        throw ErroZip("memória insuficiente para compactar");
    }
    // The buffer is sized once. AbreEntrada and EmiteSaida point zlib's next_out at its start.
    comprimidos_.resize(kBlocoSaida);
}

EscritorZip::~EscritorZip() {
    if (fluxo_) {
        deflateEnd(&fluxo_->z);
    }
}

// Every byte reaches saida_ through here. posicao_ counts them, and entry offsets and the
// directory's start are read from it. If saida_ throws, posicao_ is not advanced.
void EscritorZip::Emite(std::string_view bytes) {
    saida_(bytes);
    posicao_ += bytes.size();
}

void EscritorZip::AbreEntrada(std::string_view nome, bool grande) {
    if (concluido_) {
        throw ErroZip("arquivo zip já concluído");
    }
    // Closing the previous entry first emits its descriptor, so posicao_ then marks where this
    // local header starts, which becomes its offset.
    FechaEntrada();
    Entrada entrada;
    entrada.nome = std::string(nome);
    entrada.deslocamento = posicao_;
    entrada.grande = grande;
    // crc32 with a null buffer returns the starting CRC value, which Escreve then extends piece by
    // piece.
    entrada.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
    std::string cabecalho;
    Poe32(cabecalho, kCabecalhoLocal);
    Poe16(cabecalho, grande ? kVersaoZip64 : kVersao);
    Poe16(cabecalho, Bandeiras(nome));
    Poe16(cabecalho, kDeflate);
    // Modification time 0, written before the date.
    Poe16(cabecalho, 0);
    Poe16(cabecalho, kData1980);
    // CRC and sizes follow the data, in the descriptor.
    Poe32(cabecalho, 0);
    // With the descriptor flag, these sizes stay 0. A large entry puts 0xFFFFFFFF here instead,
    // which sends readers to the Zip64 extra field below.
    Poe32(cabecalho, grande ? kMaximo32 : 0);
    Poe32(cabecalho, grande ? kMaximo32 : 0);
    Poe16(cabecalho, static_cast<std::uint16_t>(nome.size()));
    // The extra field takes 20 bytes: a 2-byte tag, a 2-byte size and two 8-byte sizes, all left
    // zero until the descriptor.
    Poe16(cabecalho, grande ? 20 : 0);
    cabecalho += nome;
    if (grande) {
        Poe16(cabecalho, kExtraZip64);
        Poe16(cabecalho, 16);
        Poe64(cabecalho, 0);
        Poe64(cabecalho, 0);
    }
    Emite(cabecalho);
    entradas_.push_back(std::move(entrada));
    aberta_ = true;
    // Each entry starts with an empty output buffer, because FechaEntrada already emitted the
    // previous entry's bytes.
    fluxo_->z.next_out = reinterpret_cast<Bytef*>(comprimidos_.data());
    fluxo_->z.avail_out = static_cast<uInt>(comprimidos_.size());
}

void EscritorZip::Escreve(std::string_view dados) {
    if (!aberta_) {
        throw ErroZip("nenhuma parte aberta no arquivo zip");
    }
    Entrada& entrada = entradas_.back();
    while (!dados.empty()) {
        // Input goes in pieces of at most 1 GiB, so the uInt casts for crc32 and avail_in cannot
        // cut values short. For example, 3 GiB goes as three rounds.
        const std::size_t n = std::min(dados.size(), kPedacoEntrada);
        entrada.crc = static_cast<std::uint32_t>(
            crc32(entrada.crc, reinterpret_cast<const Bytef*>(dados.data()), static_cast<uInt>(n)));
        entrada.original += n;
        // An entry not opened as large stops once its uncompressed size reaches 0xFFFFFFFF,
        // because its descriptor will hold 32-bit sizes.
        if (!entrada.grande && entrada.original >= kMaximo32) {
            throw ErroZip("uma parte do arquivo passa de 4 GB");
        }
        Comprime(dados.data(), n, Z_NO_FLUSH);
        dados.remove_prefix(n);
    }
}

void EscritorZip::Comprime(const char* dados, std::size_t tamanho, int modo) {
    z_stream& z = fluxo_->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
    z.avail_in = static_cast<uInt>(tamanho);
    // The loop runs until deflate has taken all input (Z_NO_FLUSH) or reported the stream's end
    // (Z_FINISH). A full output buffer is emitted and deflate is called again, since it stops when
    // it runs out of room.
    for (;;) {
        const int r = deflate(&z, modo);
        if (r == Z_STREAM_ERROR) {
            throw ErroZip("erro ao compactar");
        }
        if (z.avail_out == 0) {
            EmiteSaida();
            continue;
        }
        // With Z_FINISH, an empty input is not enough: compressed bytes can still be held inside
        // zlib until Z_STREAM_END.
        if (modo == Z_FINISH ? r == Z_STREAM_END : z.avail_in == 0) {
            return;
        }
    }
}

void EscritorZip::EmiteSaida() {
    z_stream& z = fluxo_->z;
    // This is what deflate wrote since the buffer was last reset. It is added to the open entry's
    // compressed size, so an entry must exist.
    const std::size_t prontos = comprimidos_.size() - z.avail_out;
    if (prontos > 0) {
        Emite(std::string_view(comprimidos_.data(), prontos));
        entradas_.back().comprimido += prontos;
    }
    z.next_out = reinterpret_cast<Bytef*>(comprimidos_.data());
    z.avail_out = static_cast<uInt>(comprimidos_.size());
}

void EscritorZip::FechaEntrada() {
    if (!aberta_) {
        return;
    }
    aberta_ = false;
    // Z_FINISH flushes the rest of the stream. Comprime returns with a partly filled buffer, which
    // EmiteSaida then hands out.
    Comprime(nullptr, 0, Z_FINISH);
    EmiteSaida();
    // The stream is reset rather than ended, so the same stream, with its level and window
    // settings, serves the next entry.
    deflateReset(&fluxo_->z);
    const Entrada& entrada = entradas_.back();
    // Compressed data can be larger than the original, so this check can fail even after Escreve's
    // check passed.
    if (!entrada.grande && entrada.comprimido >= kMaximo32) {
        throw ErroZip("uma parte do arquivo passa de 4 GB");
    }
    std::string descritor;
    Poe32(descritor, kDescritor);
    Poe32(descritor, entrada.crc);
    // A large entry's descriptor has 8-byte sizes, matching its local header's Zip64 field, for 24
    // bytes in all; other descriptors have 16.
    if (entrada.grande) {
        Poe64(descritor, entrada.comprimido);
        Poe64(descritor, entrada.original);
    } else {
        Poe32(descritor, static_cast<std::uint32_t>(entrada.comprimido));
        Poe32(descritor, static_cast<std::uint32_t>(entrada.original));
    }
    Emite(descritor);
}

void EscritorZip::Conclui() {
    FechaEntrada();
    // This is set before the directory is written, so AbreEntrada refuses new entries even if
    // emitting below throws.
    concluido_ = true;
    const std::uint64_t limite = opcoes_.limite32;
    // In 32-bit fields, values at or above limite32 become 0xFFFFFFFF, the marker telling readers
    // to look in the Zip64 data.
    const auto Campo32 = [limite](std::uint64_t v) {
        return v >= limite ? kMaximo32 : static_cast<std::uint32_t>(v);
    };
    const std::uint64_t inicioDiretorio = posicao_;
    std::string diretorio;
    for (const Entrada& e : entradas_) {
        // An entry announced as large carries its sizes in 64 bits here too.
        const bool tamanhos64 = e.grande || e.original >= limite || e.comprimido >= limite;
        const bool deslocamento64 = e.deslocamento >= limite;
        std::string extra;
        if (tamanhos64 || deslocamento64) {
            Poe16(extra, kExtraZip64);
            // The extra data is 16 bytes for the two sizes plus 8 for the offset, so 24 with both.
            // The order is original, compressed, offset, as the Zip64 extra field defines it.
            Poe16(extra, static_cast<std::uint16_t>(8 * (tamanhos64 ? 2 : 0) +
                                                    8 * (deslocamento64 ? 1 : 0)));
            if (tamanhos64) {
                Poe64(extra, e.original);
                Poe64(extra, e.comprimido);
            }
            if (deslocamento64) {
                Poe64(extra, e.deslocamento);
            }
        }
        // Version 20 only for an entry with no Zip64 data. A large entry stays at 45 here, as in
        // its local header.
        const std::uint16_t versao = extra.empty() && !e.grande ? kVersao : kVersaoZip64;
        Poe32(diretorio, kCabecalhoCentral);
        // Version made by, then version needed, both the same.
        Poe16(diretorio, versao);
        Poe16(diretorio, versao);
        Poe16(diretorio, Bandeiras(e.nome));
        Poe16(diretorio, kDeflate);
        Poe16(diretorio, 0);
        Poe16(diretorio, kData1980);
        Poe32(diretorio, e.crc);
        Poe32(diretorio, tamanhos64 ? kMaximo32 : static_cast<std::uint32_t>(e.comprimido));
        Poe32(diretorio, tamanhos64 ? kMaximo32 : static_cast<std::uint32_t>(e.original));
        Poe16(diretorio, static_cast<std::uint16_t>(e.nome.size()));
        Poe16(diretorio, static_cast<std::uint16_t>(extra.size()));
        Poe16(diretorio, 0); // comment
        Poe16(diretorio, 0); // disk
        Poe16(diretorio, 0); // internal attributes
        Poe32(diretorio, 0); // external attributes
        Poe32(diretorio, Campo32(e.deslocamento));
        diretorio += e.nome;
        diretorio += extra;
    }
    Emite(diretorio);
    const std::uint64_t tamanhoDiretorio = diretorio.size();
    const std::uint64_t quantas = entradas_.size();
    // The classic end record cannot hold these values. Even exactly 65535 entries switch to Zip64,
    // since 0xFFFF there is read as the marker.
    const bool zip64 = quantas >= 0xFFFF || inicioDiretorio >= limite || tamanhoDiretorio >= limite;
    std::string fim;
    if (zip64) {
        // This is the offset of the Zip64 end record itself, which the locator after it points to.
        const std::uint64_t inicioFim64 = posicao_;
        Poe32(fim, kFimZip64);
        // 44 is 2+2+4+4+8+8+8+8, the record's length after its signature and this size field.
        Poe64(fim, 44); // the size of the rest of this record
        Poe16(fim, kVersaoZip64);
        Poe16(fim, kVersaoZip64);
        // This disk's number and the directory's disk, both 0.
        Poe32(fim, 0);
        Poe32(fim, 0);
        Poe64(fim, quantas);
        Poe64(fim, quantas);
        Poe64(fim, tamanhoDiretorio);
        Poe64(fim, inicioDiretorio);
        Poe32(fim, kLocalizadorZip64);
        // The locator gives the disk holding the Zip64 end record (0), that record's offset, and a
        // total disk count of 1.
        Poe32(fim, 0);
        Poe64(fim, inicioFim64);
        Poe32(fim, 1);
    }
    // In a Zip64 archive the classic count and directory fields hold only markers, and readers
    // take the real values from the 64-bit record.
    const auto quantas16 = static_cast<std::uint16_t>(zip64 ? 0xFFFF : quantas);
    Poe32(fim, kFimDiretorio);
    Poe16(fim, 0);
    Poe16(fim, 0);
    Poe16(fim, quantas16);
    Poe16(fim, quantas16);
    Poe32(fim, zip64 ? kMaximo32 : Campo32(tamanhoDiretorio));
    Poe32(fim, zip64 ? kMaximo32 : Campo32(inicioDiretorio));
    // Archive comment length 0.
    Poe16(fim, 0);
    Emite(fim);
}

} // namespace tabulon
