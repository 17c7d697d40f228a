// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/correcao.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/conferencia.h"
#include "base/texto.h"
#include "layouts/arquivo_sped.h"
#include "plataforma/sistema.h"
#include "verificacao/contagem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// A piece of the data replaced in the copy: bytes [inicio, fim) become `texto`. `novas`: the
// text is whole new lines, which must start on a line of their own.
struct Edicao {
    std::size_t inicio;
    std::size_t fim;
    std::string texto;
    bool novas = false;
};

bool EhFimDeLinha(char c) {
    return c == '\n' || c == '\r';
}

// The line with element `indice` set to `valor`; elements missing before it are added empty.
std::string LinhaComValor(std::string_view linha, int indice, std::string_view valor) {
    std::size_t inicio = 0;
    int elemento = 0;
    while (elemento < indice) {
        const std::size_t p = linha.find('|', inicio);
        if (p == std::string_view::npos) {
            break;
        }
        inicio = p + 1;
        ++elemento;
    }
    if (elemento == indice && inicio < linha.size()) {
        const std::size_t fim = std::min(linha.find('|', inicio), linha.size());
        std::string nova(linha.substr(0, inicio));
        nova += valor;
        nova += linha.substr(fim);
        return nova;
    }
    // The line ends before the element: complete it.
    std::string nova(linha);
    if (nova.empty() || nova.back() != '|') {
        nova += '|';
        ++elemento;
    }
    for (; elemento < indice; ++elemento) {
        nova += '|';
    }
    nova += valor;
    nova += '|';
    return nova;
}

// Where the data of the file end (see FimDosDadosSped). A file without a "|9999|" line whose
// 9999 line was cut before its count ("|9999" alone) ends at that line too: the repair completes
// it, and the copy's data must end where the file's did.
std::size_t FimDosDados(std::string_view bytes) {
    const std::size_t fim = FimDosDadosSped(bytes);
    std::size_t semFim = fim;
    if (semFim > 0 && bytes[semFim - 1] == '\n') {
        --semFim;
    }
    if (semFim > 0 && bytes[semFim - 1] == '\r') {
        --semFim;
    }
    const std::size_t quebra = bytes.find_last_of("\r\n", semFim == 0 ? 0 : semFim - 1);
    const std::size_t ultima =
        quebra == std::string_view::npos || quebra >= semFim ? 0 : quebra + 1;
    if (fim < bytes.size() || bytes.substr(ultima).starts_with("|9999|")) {
        return fim;
    }
    std::size_t depois = std::string_view::npos;
    LeitorLinhas leitor(bytes);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        if (linha == "|9999") {
            depois = leitor.Posicao();
        }
    }
    return depois == std::string_view::npos ? fim : depois;
}

// Physical lines beyond one of the records that span several (an ECD's J800/J801), in all and
// per block: where such records exist, a count of lines that counts them is right as well.
struct LinhasAMais {
    std::size_t total = 0;
    std::array<std::size_t, 256> porBloco{};
};

class Plano {
public:
    Plano(std::string_view bytes, std::size_t fimDados, const ContagemSped& contagem, TipoSped tipo,
          const LinhasAMais& aMais)
        : bytes_(bytes), fimDados_(fimDados), contagem_(contagem), tipo_(tipo), aMais_(aMais) {
        // New lines end as the file's first line does.
        const std::size_t quebra = bytes.find_first_of("\r\n");
        if (quebra != std::string_view::npos) {
            const bool crlf =
                bytes[quebra] == '\r' && quebra + 1 < bytes.size() && bytes[quebra + 1] == '\n';
            fimPadrao_.assign(bytes.substr(quebra, crlf ? 2 : 1));
        }
    }

    void Monta(ResultadoCorrecao& resultado) {
        // The codes present, in order of first appearance, and the records of block 9's own
        // structure that the file lacks: the copy has them.
        std::vector<std::string_view> presentes;
        std::unordered_set<std::string_view> ePresente;
        for (const InfoRegistro& r : contagem_.Registros()) {
            if (!r.codigo.empty() && r.linhas > 0) {
                presentes.push_back(r.codigo);
                ePresente.insert(r.codigo);
            }
        }
        const bool falta9001 = !ePresente.contains("9001");
        const bool falta9990 = !ePresente.contains("9990");
        const bool falta9999 = !ePresente.contains("9999");
        for (std::string_view c : {"9001", "9900", "9990", "9999"}) {
            if (ePresente.insert(c).second) {
                presentes.push_back(c);
            }
        }

        // The 9900 lines that stay: the first one of each present code.
        std::unordered_set<std::string_view> comLinha;
        comLinha.reserve(contagem_.Linhas9900().size());
        std::vector<const LinhaTotal*> ficam;
        for (const LinhaTotal& t : contagem_.Linhas9900()) {
            if (!ePresente.contains(t.codigo) || !comLinha.insert(t.codigo).second) {
                edicoes_.push_back(Edicao{t.posicao.inicio, t.posicao.proxima, {}});
                resultado.removidas.push_back(t.codigo);
                continue;
            }
            ficam.push_back(&t);
        }
        std::vector<std::string_view> faltam;
        for (std::string_view c : presentes) {
            if (!comLinha.contains(c)) {
                faltam.push_back(c);
            }
        }
        std::sort(faltam.begin(), faltam.end(), [this](std::string_view a, std::string_view b) {
            return AntesNoGuiaSped(tipo_, a, b);
        });

        const std::size_t novasDoBloco9 =
            (falta9001 ? 1 : 0) + (falta9990 ? 1 : 0) + (falta9999 ? 1 : 0);
        const std::size_t mais = faltam.size() + novasDoBloco9;
        const std::size_t menos = resultado.removidas.size();
        const std::size_t total = contagem_.Total() + mais - menos;
        const std::size_t bloco9 = contagem_.LinhasDoBloco('9') + mais - menos;
        const std::size_t qtd9900 = presentes.size();
        auto linhasDe = [&](std::string_view c) -> std::size_t {
            if (c == "9900") {
                return qtd9900;
            }
            if ((c == "9001" && falta9001) || (c == "9990" && falta9990) ||
                (c == "9999" && falta9999)) {
                return 1;
            }
            return contagem_.LinhasDe(c);
        };

        for (const LinhaTotal* t : ficam) {
            Acerta(*t, 3, linhasDe(t->codigo), resultado);
        }
        for (const LinhaTotal& t : contagem_.LinhasX990()) {
            const char letra = bytes_[t.posicao.inicio + 1];
            const std::size_t certo = letra == '9' ? bloco9 : contagem_.LinhasDoBloco(letra);
            Acerta(t, 2, certo, resultado,
                   certo + aMais_.porBloco[static_cast<unsigned char>(letra)]);
        }
        for (const LinhaTotal& t : contagem_.Linhas9999()) {
            Acerta(t, 2, total, resultado, total + aMais_.total);
        }

        // New lines, in the guide's order: 9001, the 9900 list, 9990, 9999. Each goes before the
        // first line of those that follow it in block 9, or at the end of the data.
        const LinhaTotal* primeira9990 = nullptr;
        for (const LinhaTotal& t : contagem_.LinhasX990()) {
            if (bytes_[t.posicao.inicio + 1] == '9') {
                primeira9990 = &t;
                break;
            }
        }
        const LinhaTotal* primeira9999 =
            contagem_.Linhas9999().empty() ? nullptr : &contagem_.Linhas9999().front();
        const LinhaTotal* primeira9900 =
            contagem_.Linhas9900().empty() ? nullptr : &contagem_.Linhas9900().front();
        auto antesDe = [&](std::initializer_list<const LinhaTotal*> candidatas) {
            for (const LinhaTotal* t : candidatas) {
                if (t != nullptr) {
                    return t->posicao.inicio;
                }
            }
            return fimDados_;
        };
        if (falta9001) {
            Insere(antesDe({primeira9900, primeira9990, primeira9999}), {"|9001|0|"});
            resultado.bloco9.emplace_back("9001");
        }
        if (!faltam.empty()) {
            // Each in the guide's order among the lines that stay: before the first one whose
            // record comes after it, or after the last one; without any, before 9990.
            std::size_t proxima = 0;
            std::vector<std::string> linhas;
            for (std::size_t i = 0; i < faltam.size(); ++i) {
                const std::string_view c = faltam[i];
                while (proxima < ficam.size() &&
                       !AntesNoGuiaSped(tipo_, c, ficam[proxima]->codigo)) {
                    ++proxima;
                }
                linhas.push_back("|9900|" + std::string(c) + "|" + std::to_string(linhasDe(c)) +
                                 "|");
                resultado.acrescentadas.emplace_back(c);
                const bool mesmoLugar =
                    i + 1 < faltam.size() &&
                    (proxima == ficam.size() ||
                     AntesNoGuiaSped(tipo_, faltam[i + 1], ficam[proxima]->codigo));
                if (!mesmoLugar) {
                    const std::size_t onde = proxima < ficam.size() ? ficam[proxima]->posicao.inicio
                                             : !ficam.empty()
                                                 ? ficam.back()->posicao.proxima
                                                 : antesDe({primeira9990, primeira9999});
                    Insere(onde, linhas);
                    linhas.clear();
                }
            }
        }
        if (falta9990) {
            Insere(antesDe({primeira9999}), {"|9990|" + std::to_string(bloco9) + "|"});
            resultado.bloco9.emplace_back("9990");
        }
        if (falta9999) {
            Insere(fimDados_, {"|9999|" + std::to_string(total) + "|"});
            resultado.bloco9.emplace_back("9999");
        }

        // Insertions come before a replacement of the line they stand before, and keep their
        // order among themselves.
        std::stable_sort(edicoes_.begin(), edicoes_.end(), [](const Edicao& a, const Edicao& b) {
            return a.inicio != b.inicio ? a.inicio < b.inicio : a.fim < b.fim;
        });
        std::sort(resultado.corrigidas.begin(), resultado.corrigidas.end());
    }

    const std::vector<Edicao>& Edicoes() const { return edicoes_; }
    // The line end put before new lines that would follow a line without one.
    const std::string& FimPadrao() const { return fimPadrao_; }

private:
    // Sets the count of `t` to `certo`, unless it states `certo` or `tambemCerto`.
    void Acerta(const LinhaTotal& t, int indice, std::size_t certo, ResultadoCorrecao& resultado,
                std::optional<std::size_t> tambemCerto = std::nullopt) {
        const std::string valor = std::to_string(certo);
        if (t.temCampoValor &&
            (t.valor == valor || (tambemCerto && t.valor == std::to_string(*tambemCerto)))) {
            return;
        }
        const std::string_view linha = bytes_.substr(t.posicao.inicio, t.posicao.tamanho);
        edicoes_.push_back(Edicao{t.posicao.inicio, t.posicao.inicio + t.posicao.tamanho,
                                  LinhaComValor(linha, indice, valor)});
        resultado.corrigidas.push_back(t.posicao.numero);
    }

    // New lines at `onde` (the start of a line, or the end of the data), each ending as the line
    // before that point does (or as the file's first line).
    void Insere(std::size_t onde, const std::vector<std::string>& linhas) {
        std::string_view fim = fimPadrao_;
        if (onde >= 2 && bytes_.substr(onde - 2, 2) == "\r\n") {
            fim = "\r\n";
        } else if (onde >= 1 && EhFimDeLinha(bytes_[onde - 1])) {
            fim = bytes_.substr(onde - 1, 1);
        }
        std::string texto;
        for (const std::string& l : linhas) {
            texto += l;
            texto += fim;
        }
        edicoes_.push_back(Edicao{onde, onde, std::move(texto), true});
    }

    std::string_view bytes_;
    std::size_t fimDados_;
    const ContagemSped& contagem_;
    TipoSped tipo_;
    const LinhasAMais& aMais_;
    std::string fimPadrao_ = "\r\n";
    std::vector<Edicao> edicoes_;
};

// Where the copy goes: stretches of the file as they are, and new text. `Confere` is told the
// bytes of the file that the edits replace before they are replaced.
class DestinoCopia {
public:
    virtual ~DestinoCopia() = default;
    virtual void Copia(std::size_t inicio, std::size_t tamanho) = 0;
    virtual void Escreve(std::string_view texto) = 0;
    virtual void Confere(std::size_t inicio, std::size_t fim) = 0;
};

[[noreturn]] void NaoESped(std::string_view bytes, const std::string& nome) {
    const bool marca = bytes.starts_with("\xEF\xBB\xBF|0000|");
    throw ErroNaoSped("O arquivo \"" + nome + "\" não é um arquivo SPED: " +
                      (marca ? "ele começa pela marca de texto UTF-8 (BOM), que o SPED não "
                               "aceita; grave-o sem essa marca."
                             : "a primeira linha não é o registro 0000.") +
                      " Nenhum arquivo foi gravado.");
}

// The repair of `bytes` in two steps: the lines counted and the edits planned (the observer is
// told while the lines are read), then the copy made of the stretches between the edits and the
// edits' text.
class Correcao {
public:
    Correcao(std::string_view bytes, const std::string& nome, ObservadorCorrecao& observador,
             ResultadoCorrecao& resultado)
        : bytes_(bytes), resultado_(resultado) {
        if (!bytes.starts_with("|0000|")) {
            NaoESped(bytes, nome);
        }
        fimDados_ = FimDosDados(bytes);
        tipo_ = IdentificaArquivoSped(bytes).tipo;
        LeitorRegistrosSped leitor(bytes.substr(0, fimDados_), RegistrosEmVariasLinhas(tipo_));
        std::string_view linha;
        std::size_t inicio = 0;
        std::size_t numero = 0;
        Relogio::time_point ultimoPulso{};
        while (leitor.Proxima(linha, inicio)) {
            ++numero;
            const std::string_view codigo = CodigoSped(linha);
            contagem_->Conta(linha, codigo,
                             PosicaoLinha{numero, inicio, linha.size(), leitor.Posicao()});
            if (leitor.Linhas() > 1 && !codigo.empty()) {
                aMais_.total += leitor.Linhas() - 1;
                aMais_.porBloco[static_cast<unsigned char>(codigo[0])] += leitor.Linhas() - 1;
            }
            if ((numero & 4095) == 0) {
                const auto agora = Relogio::now();
                if (agora - ultimoPulso >= std::chrono::milliseconds(30)) {
                    ultimoPulso = agora;
                    observador.Pulso(inicio, bytes.size());
                }
            }
        }
        resultado.linhas = numero;
        plano_.emplace(bytes, fimDados_, *contagem_, tipo_, aMais_);
        plano_->Monta(resultado);
    }

    void Escreve(DestinoCopia& destino) {
        const std::vector<Edicao>& edicoes = plano_->Edicoes();
        std::size_t cursor = 0;
        char ultimo = '\n'; // the last byte written
        for (std::size_t i = 0; i < edicoes.size();) {
            // A run of edits that touch one another is checked and written at once.
            std::size_t j = i + 1;
            while (j < edicoes.size() && edicoes[j].inicio == edicoes[j - 1].fim) {
                ++j;
            }
            const std::size_t de = edicoes[i].inicio;
            const std::size_t ate = edicoes[j - 1].fim;
            if (de > cursor) {
                destino.Copia(cursor, de - cursor);
                ultimo = bytes_[de - 1];
            }
            destino.Confere(de, ate);
            for (; i < j; ++i) {
                const Edicao& e = edicoes[i];
                if (e.novas && !EhFimDeLinha(ultimo)) {
                    destino.Escreve(plano_->FimPadrao()); // the last line had no line end
                    ultimo = '\n';
                }
                if (!e.texto.empty()) {
                    destino.Escreve(e.texto);
                    ultimo = e.texto.back();
                }
            }
            cursor = ate;
        }
        const bool mudou = resultado_.AlgumaMudanca();
        const std::size_t fim = mudou ? fimDados_ : bytes_.size();
        if (fim > cursor) {
            destino.Copia(cursor, fim - cursor);
        }
        if (mudou && fimDados_ < bytes_.size()) {
            const std::string_view trailer = bytes_.substr(fimDados_);
            resultado_.bytesAssinaturaRemovidos = trailer.size();
            resultado_.assinatura =
                trailer.find_first_not_of(" \t\r\n\x1A") != std::string_view::npos;
        }
    }

private:
    std::string_view bytes_;
    ResultadoCorrecao& resultado_;
    std::size_t fimDados_ = 0;
    TipoSped tipo_ = TipoSped::Fiscal;
    LinhasAMais aMais_;
    std::unique_ptr<ContagemSped> contagem_ = std::make_unique<ContagemSped>();
    std::optional<Plano> plano_;
};

} // namespace

ResultadoCorrecao CorrigeTotaisSped(const std::string& caminho, ObservadorCorrecao& observador,
                                    const std::string& saida) {
    const ConferenciaArquivo conferencia(
        caminho,
        "O arquivo \"" + caminho + "\" mudou enquanto era corrigido. Nenhum arquivo foi gravado.");
    ResultadoCorrecao resultado;
    resultado.saida = saida.empty() ? PastaDe(caminho) + "acertado_" + NomeDe(caminho) : saida;
    conferencia.RecusaComoSaida(resultado.saida);
    const auto arquivo = ArquivoDados::Le(caminho);
    const std::string_view bytes = arquivo->Bytes();
    if (bytes.size() != conferencia.Info().tamanho) {
        conferencia.Mudou();
    }
    if (!bytes.starts_with("|0000|")) {
        NaoESped(bytes, caminho);
    }

    Correcao correcao(bytes, caminho, observador, resultado);

    // The stretches between the edits are copied from the file inside the kernel; the bytes the
    // edits replace are read again and must be as they were read, and the file must be the one
    // read, with its size and modification time, when the copy is done.
    const LeituraAberta aberto(caminho);
    const Descritor fd = aberto.fd();
    conferencia.Confere(fd);
    GravadorAtomico copia(resultado.saida);
    copia.UsaPermissoes(conferencia.Info().permissoes);
    class NoArquivo : public DestinoCopia {
    public:
        NoArquivo(GravadorAtomico& copia, const ConferenciaArquivo& conferencia, Descritor fd,
                  std::string_view bytes)
            : copia_(copia), conferencia_(conferencia), fd_(fd), bytes_(bytes) {}
        void Copia(std::size_t inicio, std::size_t tamanho) override {
            copia_.CopiaDe(fd_, inicio, tamanho);
        }
        void Escreve(std::string_view texto) override { copia_.Escreve(texto); }
        void Confere(std::size_t inicio, std::size_t fim) override {
            conferencia_.ConfereTrecho(fd_, inicio, bytes_.substr(inicio, fim - inicio));
        }

    private:
        GravadorAtomico& copia_;
        const ConferenciaArquivo& conferencia_;
        Descritor fd_;
        std::string_view bytes_;
    } destino(copia, conferencia, fd, bytes);
    correcao.Escreve(destino);
    conferencia.Confere(fd);
    copia.Conclui();
    observador.Pulso(bytes.size(), bytes.size());
    return resultado;
}

ResultadoCorrecao CorrigeTotaisSpedEmMemoria(std::string_view bytes, std::string& copia) {
    class NaMemoria : public DestinoCopia {
    public:
        NaMemoria(std::string_view bytes, std::string& copia) : bytes_(bytes), copia_(copia) {}
        void Copia(std::size_t inicio, std::size_t tamanho) override {
            copia_ += bytes_.substr(inicio, tamanho);
        }
        void Escreve(std::string_view texto) override { copia_ += texto; }
        void Confere(std::size_t, std::size_t) override {}

    private:
        std::string_view bytes_;
        std::string& copia_;
    } destino(bytes, copia);
    copia.clear();
    ResultadoCorrecao resultado;
    ObservadorCorrecao observador;
    Correcao(bytes, "", observador, resultado).Escreve(destino);
    return resultado;
}

std::string ResumoCorrecao(const ResultadoCorrecao& resultado) {
    if (!resultado.AlgumaMudanca()) {
        return "nenhuma linha mudou: os totais já estavam certos";
    }
    std::vector<std::string> partes;
    if (const std::size_t n = resultado.bloco9.size(); n > 0) {
        const std::string registros =
            n == 1 ? "registro " + resultado.bloco9[0] + " acrescentado"
                   : "registros " +
                         Junta(ListaTextos(resultado.bloco9.begin(), resultado.bloco9.end() - 1),
                               ", ") +
                         " e " + resultado.bloco9.back() + " acrescentados";
        partes.push_back(n == 3 ? "bloco 9 montado: " + registros : registros);
    }
    if (const std::size_t n = resultado.acrescentadas.size(); n > 0) {
        partes.push_back(std::to_string(n) +
                         (n == 1 ? " linha 9900 acrescentada (" : " linhas 9900 acrescentadas (") +
                         ListaCurta(resultado.acrescentadas) + ")");
    }
    if (const std::size_t n = resultado.removidas.size(); n > 0) {
        partes.push_back(std::to_string(n) +
                         (n == 1 ? " linha 9900 removida (" : " linhas 9900 removidas (") +
                         ListaCurta(resultado.removidas) + ")");
    }
    if (const std::size_t n = resultado.corrigidas.size(); n > 0) {
        partes.push_back(std::to_string(n) + (n == 1 ? " total corrigido" : " totais corrigidos"));
    }
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        texto += (i == 0 ? "" : (i + 1 == partes.size() ? " e " : ", ")) + partes[i];
    }
    if (const std::size_t n = resultado.bytesAssinaturaRemovidos; n > 0) {
        const std::string bytes = std::to_string(n) + (n == 1 ? " byte" : " bytes");
        texto += resultado.assinatura
                     ? ". A assinatura digital (" + bytes +
                           " depois do 9999) foi removida porque o conteúdo mudou: o arquivo "
                           "precisa ser assinado de novo"
                     : ". " + std::string(n == 1 ? "O byte" : "Os " + bytes) +
                           " depois do 9999 (linhas em branco ou fim de arquivo) " +
                           (n == 1 ? "foi retirado" : "foram retirados") +
                           " porque o conteúdo mudou";
    }
    return texto;
}

} // namespace tabulon
