// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/arquivo_dados.h"
#include "base/erros.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tabulon {
namespace {

// Collects every line that LeitorLinhas yields and checks two things along the way: the start
// offset it reports must point at that same text inside `bytes`, and ContaLinhas must agree with
// the number of lines yielded. So each case run through here checks the reader, its offsets and
// the counter together.
std::vector<std::string> Linhas(std::string_view bytes) {
    std::vector<std::string> linhas;
    LeitorLinhas leitor(bytes);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        EXPECT_EQ(bytes.substr(inicio, linha.size()), linha);
        linhas.emplace_back(linha);
    }
    EXPECT_EQ(ContaLinhas(bytes), linhas.size());
    return linhas;
}

TEST(LeitorLinhas, FinsDeLinhaCrLfECrLf) {
    using L = std::vector<std::string>;
    // CR, LF and CRLF each end one line, and a final terminator adds no empty line after it. A CR
    // followed at once by LF counts as one end, so "a\r\r\nb" gives "a", then "" (ended by the
    // CRLF), then "b".
    const std::vector<std::pair<std::string, L>> casos = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\rc", {"a", "b", "c"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"|0000|x|\r\n|9999|2|\r\n", {"|0000|x|", "|9999|2|"}},
    };
    for (const auto& [bytes, esperado] : casos) {
        // Only the size goes into the message, because the inputs are made of control characters
        // that would print as noise.
        EXPECT_EQ(Linhas(bytes), esperado) << "entrada com " << bytes.size() << " bytes";
    }
}

TEST(LeitorLinhas, ArquivoSoComCrELinear) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) {
        // Every record ends in a lone CR, so the count only comes out right if CR without LF is
        // taken as a line end. With 20000 records that should give 20000 lines.
        bytes += "|C100|x|\r";
    }
    EXPECT_EQ(ContaLinhas(bytes), 20000u);
}

TEST(ArquivoDados, LeOArquivoInteiroByteAByte) {
    const auto caminho = std::filesystem::temp_directory_path() / "tabulon_arquivo_dados.txt";
    // The explicit length of 22 keeps the embedded NUL, which a C string would treat as its end.
    // It also drops the literal's trailing "|\r\n". The bytes \xC7\xDA are not UTF-8, so the
    // comparison shows that reading does no conversion.
    const std::string conteudo("|0000|A\xC7\xDA"
                               "CAR|\r\n|9999|\0|\r\n",
                               22);
    {
        // Binary mode stops newline translation. The inner block closes the stream, so the bytes
        // are on disk before Le reads them.
        std::ofstream f(caminho, std::ios::binary);
        f << conteudo;
    }
    const auto arquivo = ArquivoDados::Le(caminho.string());
    EXPECT_EQ(arquivo->Bytes(), conteudo);
    EXPECT_EQ(arquivo->Nome(), caminho.string());
    std::filesystem::remove(caminho);
}

TEST(ArquivoDados, ArquivoAusenteDaMensagemClara) {
    try {
        ArquivoDados::Le("/nao/existe/dados.txt");
        FAIL() << "deveria falhar";
    } catch (const ErroArquivo& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não foi possível ler o arquivo \"/nao/existe/dados.txt\": "
                  "arquivo ou pasta não encontrado.");
    }
    // A path that names a folder must fail with ErroArquivo too, not only a missing path.
    EXPECT_THROW(ArquivoDados::Le(std::filesystem::temp_directory_path().string()), ErroArquivo);
}

} // namespace
} // namespace tabulon
