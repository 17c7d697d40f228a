// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz harness of the rules: the input's first line is a rule string, the rest data lines; the
// whole input is also read as a rule file. Reading, rendering, converting and applying a rule
// must end in a result or in the rule errors (ErroRegra, ErroAcao), never in a crash; numbers
// read from a field and written back must read again as numbers.
#include "apoio.h"
#include "base/arquivo_dados.h"
#include "rules/regras.h"
#include "runner/motor.h"

#include <cmath>
#include <memory>

using namespace tabulon;

namespace {

const Vocabularios& Vocabulario() {
    static const Vocabularios v = [] {
        Vocabularios vocabularios;
        PreencheVocabularios(vocabularios);
        return vocabularios;
    }();
    return v;
}

// Counters of a small file: a few record codes and blocks.
const ContadoresArquivo& Contadores() {
    static const std::unique_ptr<ContadoresArquivo> c = [] {
        auto contadores = std::make_unique<ContadoresArquivo>();
        const char* const codigos[] = {"0000", "C100", "C170", "9900", "9999"};
        for (const char* codigo : codigos) {
            contadores->REGIDENT[static_cast<std::size_t>(contadores->registrosUsados)] = codigo;
            contadores->REGCONTA[static_cast<std::size_t>(contadores->registrosUsados++)] = 7;
        }
        for (const char* bloco : {"0", "C", "9"}) {
            contadores->BLOCOIDENT[static_cast<std::size_t>(contadores->blocosUsados)] = bloco;
            contadores->BLOCOCONTA[static_cast<std::size_t>(contadores->blocosUsados++)] = 21;
        }
        contadores->QTD_LINHAS_ARQ = 35;
        return contadores;
    }();
    return *c;
}

void Aplica(const RegraCompilada& regra, std::string_view dados) {
    LeitorLinhas leitor(dados);
    std::string_view linha;
    std::size_t inicio = 0;
    CamposLinha campos;
    std::vector<std::string> elementos;
    std::vector<std::string> ausentes;
    for (int n = 0; n < 64 && leitor.Proxima(linha, inicio); ++n) {
        campos.Define(linha, '|');
        try {
            if (!TrataLinha(campos, regra)) {
                continue;
            }
        } catch (const ErroRegra&) {
            return;
        }
        campos.Todos(elementos);
        const std::string codigo = elementos.size() > 1 ? elementos[1] : std::string();
        try {
            AcertaLinha(elementos, regra, Contadores(), codigo, &ausentes);
        } catch (const ErroAcao&) {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string_view bytes = fuzz::Bytes(dados, tamanho);
    const std::size_t quebra = std::min(bytes.find('\n'), bytes.size());
    const std::string_view texto = bytes.substr(0, quebra);
    const std::string_view linhas = bytes.substr(std::min(quebra + 1, bytes.size()));

    // The rule file reader, over everything.
    const ArquivoRegras arquivo = LeArquivoRegras(bytes, "fuzz.aud", Vocabulario());
    if (arquivo.erros.size() != arquivo.erroLinhas.size()) {
        fuzz::Falha("mensagens de erro sem a linha do arquivo");
    }
    LinhasArquivoRegras(bytes);

    // The rule: its sentence, its check, and its use on the lines, in UTF-8 and in Windows-1252.
    try {
        Traduz(Vocabulario(), texto);
    } catch (const ErroRegra&) {
    }
    try {
        VerificaRegra(Vocabulario(), texto);
    } catch (const ErroRegra&) {
    }
    const RegraCompilada regra{texto};
    if (regra.Erro().empty()) {
        Aplica(regra, linhas);
        try {
            Aplica(regra.ParaWindows1252(), linhas);
        } catch (const ErroRegra&) {
        }
    }

    // Numbers as the actions read and write them.
    if (const auto numero = LeNumero(texto.substr(0, 64))) {
        for (int decimais : {0, 2, kMaxDecimais}) {
            const std::string escrito = FormataNumero(*numero, decimais);
            if (std::isfinite(*numero) && !LeNumero(escrito)) {
                fuzz::Falha("número escrito que não se lê de volta: " + escrito);
            }
        }
    }
    return 0;
}
