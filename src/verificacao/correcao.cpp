// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/correcao.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/erros.h"
#include "layouts/arquivo_sped.h"
#include "plataforma/sistema.h"
#include "verificacao/contagem.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// A piece of the data replaced in the copy: bytes [inicio, fim) become `texto`.
struct Edicao {
    std::size_t inicio;
    std::size_t fim;
    std::string texto;
};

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

std::string_view FimDeLinha(std::string_view bytes, const PosicaoLinha& p) {
    return bytes.substr(p.inicio + p.tamanho, p.proxima - p.inicio - p.tamanho);
}

class Plano {
public:
    Plano(std::string_view bytes, const ContagemSped& contagem)
        : bytes_(bytes), contagem_(contagem) {}

    void Monta(ResultadoCorrecao& resultado) {
        // The codes present, and the 9900 lines that stay: the first one of each present code.
        std::vector<std::string_view> presentes;
        for (const InfoRegistro& r : contagem_.Registros()) {
            if (!r.codigo.empty() && r.linhas > 0) {
                presentes.push_back(r.codigo);
            }
        }
        if (std::find(presentes.begin(), presentes.end(), "9900") == presentes.end()) {
            presentes.push_back("9900"); // the list it needs counts itself
        }
        std::vector<std::string_view> comLinha;
        std::vector<const LinhaTotal*> ficam;
        for (const LinhaTotal& t : contagem_.Linhas9900()) {
            const bool presente =
                std::find(presentes.begin(), presentes.end(), t.codigo) != presentes.end();
            const bool repetida =
                std::find(comLinha.begin(), comLinha.end(), t.codigo) != comLinha.end();
            if (!presente || repetida) {
                edicoes_.push_back(Edicao{t.posicao.inicio, t.posicao.proxima, {}});
                resultado.removidas.push_back(t.codigo);
                continue;
            }
            comLinha.push_back(t.codigo);
            ficam.push_back(&t);
        }
        std::vector<std::string_view> faltam;
        for (std::string_view c : presentes) {
            if (std::find(comLinha.begin(), comLinha.end(), c) == comLinha.end()) {
                faltam.push_back(c);
            }
        }
        std::sort(faltam.begin(), faltam.end(), AntesNoGuia);

        const std::size_t acrescentadas = faltam.size();
        const std::size_t removidas = resultado.removidas.size();
        const std::size_t total = contagem_.Total() + acrescentadas - removidas;
        const std::size_t bloco9 = contagem_.LinhasDoBloco('9') + acrescentadas - removidas;
        const std::size_t qtd9900 = presentes.size();

        for (const LinhaTotal* t : ficam) {
            const std::size_t certo = t->codigo == "9900" ? qtd9900 : contagem_.LinhasDe(t->codigo);
            Acerta(*t, 3, certo, resultado);
        }
        if (!faltam.empty()) {
            Acrescenta(faltam, ficam, qtd9900);
            for (std::string_view c : faltam) {
                resultado.acrescentadas.emplace_back(c);
            }
        }
        for (const LinhaTotal& t : contagem_.LinhasX990()) {
            const char letra = bytes_[t.posicao.inicio + 1];
            Acerta(t, 2, letra == '9' ? bloco9 : contagem_.LinhasDoBloco(letra), resultado);
        }
        for (const LinhaTotal& t : contagem_.Linhas9999()) {
            Acerta(t, 2, total, resultado);
        }
        // Insertions come before a replacement of the line they stand before.
        std::stable_sort(edicoes_.begin(), edicoes_.end(), [](const Edicao& a, const Edicao& b) {
            return a.inicio != b.inicio ? a.inicio < b.inicio : a.fim < b.fim;
        });
        std::sort(resultado.corrigidas.begin(), resultado.corrigidas.end());
    }

    const std::vector<Edicao>& Edicoes() const { return edicoes_; }

private:
    void Acerta(const LinhaTotal& t, int indice, std::size_t certo, ResultadoCorrecao& resultado) {
        const std::string valor = std::to_string(certo);
        if (t.temCampoValor && t.valor == valor) {
            return;
        }
        const std::string_view linha = bytes_.substr(t.posicao.inicio, t.posicao.tamanho);
        edicoes_.push_back(Edicao{t.posicao.inicio, t.posicao.inicio + t.posicao.tamanho,
                                  LinhaComValor(linha, indice, valor)});
        resultado.corrigidas.push_back(t.posicao.numero);
    }

    // The missing 9900 lines go before the 9900 line of 9900 itself; without one, after the
    // last 9900 line, or before 9990, or before 9999, or at the end of the data.
    void Acrescenta(const std::vector<std::string_view>& faltam,
                    const std::vector<const LinhaTotal*>& ficam, std::size_t qtd9900) {
        std::size_t onde = std::string_view::npos;
        std::string fim = "\r\n";
        auto usa = [&](const PosicaoLinha& p, std::size_t pos) {
            onde = pos;
            if (p.proxima > p.inicio + p.tamanho) {
                fim.assign(FimDeLinha(bytes_, p));
            }
        };
        auto do9900 = std::find_if(ficam.begin(), ficam.end(),
                                   [](const LinhaTotal* t) { return t->codigo == "9900"; });
        if (do9900 != ficam.end()) {
            usa((*do9900)->posicao, (*do9900)->posicao.inicio);
        } else if (!ficam.empty()) {
            usa(ficam.back()->posicao, ficam.back()->posicao.proxima);
        } else {
            for (const LinhaTotal& t : contagem_.LinhasX990()) {
                if (bytes_[t.posicao.inicio + 1] == '9') {
                    usa(t.posicao, t.posicao.inicio);
                    break;
                }
            }
            if (onde == std::string_view::npos && !contagem_.Linhas9999().empty()) {
                const PosicaoLinha& p = contagem_.Linhas9999().front().posicao;
                usa(p, p.inicio);
            }
        }
        std::string texto;
        if (onde == std::string_view::npos) {
            onde = fimDados_;
            if (onde > 0 && bytes_[onde - 1] != '\n' && bytes_[onde - 1] != '\r') {
                texto = fim;
            }
        }
        for (std::string_view c : faltam) {
            const std::size_t n = c == "9900" ? qtd9900 : contagem_.LinhasDe(c);
            texto += "|9900|";
            texto += c;
            texto += '|';
            texto += std::to_string(n);
            texto += '|';
            texto += fim;
        }
        edicoes_.push_back(Edicao{onde, onde, std::move(texto)});
    }

public:
    std::size_t fimDados_ = 0;

private:
    std::string_view bytes_;
    const ContagemSped& contagem_;
    std::vector<Edicao> edicoes_;
};

} // namespace

ResultadoCorrecao CorrigeTotaisSped(const std::string& caminho, ObservadorCorrecao& observador) {
    const auto arquivo = ArquivoDados::Le(caminho);
    const std::string_view bytes = arquivo->Bytes();
    if (!bytes.starts_with("|0000|")) {
        throw Erro("O arquivo \"" + caminho +
                   "\" não é um arquivo SPED: a primeira linha não é o registro 0000. Nenhum "
                   "arquivo foi gravado.");
    }
    const std::size_t fimDados = FimDosDadosSped(bytes);
    auto contagem = std::make_unique<ContagemSped>();
    LeitorLinhas leitor(bytes.substr(0, fimDados));
    std::string_view linha;
    std::size_t inicio = 0;
    std::size_t numero = 0;
    Relogio::time_point ultimoPulso{};
    while (leitor.Proxima(linha, inicio)) {
        ++numero;
        contagem->Conta(linha, CodigoSped(linha),
                        PosicaoLinha{numero, inicio, linha.size(), leitor.Posicao()});
        if ((numero & 4095) == 0) {
            const auto agora = Relogio::now();
            if (agora - ultimoPulso >= std::chrono::milliseconds(30)) {
                ultimoPulso = agora;
                observador.Pulso(inicio, bytes.size());
            }
        }
    }

    ResultadoCorrecao resultado;
    resultado.linhas = numero;
    Plano plano(bytes, *contagem);
    plano.fimDados_ = fimDados;
    plano.Monta(resultado);

    // The stretches between the edits are copied from the file inside the kernel; the lines
    // that the edits replace are read again and must be as they were read, and the size too.
    const LeituraAberta aberto(caminho);
    const Descritor fd = aberto.fd();
    auto mudou = [&] {
        throw ErroArquivo("O arquivo \"" + caminho +
                          "\" mudou enquanto era corrigido. Nenhum arquivo foi gravado.");
    };
    auto confere = [&](std::size_t inicio, std::size_t fim) {
        std::string lido(fim - inicio, '\0');
        std::size_t feitos = 0;
        while (feitos < lido.size()) {
            std::size_t n = 0;
            if (LeEm(fd, lido.data() + feitos, lido.size() - feitos, inicio + feitos, n) != 0 ||
                n == 0) {
                mudou();
            }
            feitos += n;
        }
        if (lido != bytes.substr(inicio, fim - inicio)) {
            mudou();
        }
    };

    resultado.saida = PastaDe(caminho) + "acertado_" + NomeDe(caminho);
    GravadorAtomico copia(resultado.saida);
    copia.UsaPermissoesDe(fd);
    std::size_t cursor = 0;
    for (const Edicao& e : plano.Edicoes()) {
        copia.CopiaDe(fd, cursor, e.inicio - cursor);
        confere(e.inicio, e.fim);
        copia.Escreve(e.texto);
        cursor = e.fim;
    }
    const std::size_t fim = resultado.AlgumaMudanca() ? fimDados : bytes.size();
    copia.CopiaDe(fd, cursor, fim - cursor);
    if (resultado.AlgumaMudanca()) {
        resultado.bytesAssinaturaRemovidos = bytes.size() - fimDados;
    }
    // The last line and the size as read.
    confere(fimDados - std::min<std::size_t>(fimDados, 64), fimDados);
    InfoArquivo info;
    if (InfoDe(fd, info) != 0 || info.tamanho != bytes.size()) {
        mudou();
    }
    copia.Conclui();
    observador.Pulso(bytes.size(), bytes.size());
    return resultado;
}

std::string ResumoCorrecao(const ResultadoCorrecao& resultado) {
    if (!resultado.AlgumaMudanca()) {
        return "nenhuma linha mudou: os totais já estavam certos";
    }
    auto lista = [](const std::vector<std::string>& codigos) {
        std::string texto;
        for (const std::string& c : codigos) {
            texto += (texto.empty() ? "" : ", ") + c;
        }
        return texto;
    };
    std::vector<std::string> partes;
    if (!resultado.acrescentadas.empty()) {
        const std::size_t n = resultado.acrescentadas.size();
        partes.push_back(std::to_string(n) +
                         (n == 1 ? " linha 9900 acrescentada (" : " linhas 9900 acrescentadas (") +
                         lista(resultado.acrescentadas) + ")");
    }
    if (!resultado.removidas.empty()) {
        const std::size_t n = resultado.removidas.size();
        partes.push_back(std::to_string(n) +
                         (n == 1 ? " linha 9900 removida (" : " linhas 9900 removidas (") +
                         lista(resultado.removidas) + ")");
    }
    if (!resultado.corrigidas.empty()) {
        const std::size_t n = resultado.corrigidas.size();
        partes.push_back(std::to_string(n) + (n == 1 ? " total corrigido" : " totais corrigidos"));
    }
    std::string texto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        texto += (i == 0 ? "" : (i + 1 == partes.size() ? " e " : ", ")) + partes[i];
    }
    if (resultado.bytesAssinaturaRemovidos > 0) {
        texto += ". A assinatura digital (" + std::to_string(resultado.bytesAssinaturaRemovidos) +
                 " bytes depois do 9999) foi removida porque o conteúdo mudou: o arquivo precisa "
                 "ser assinado de novo";
    }
    return texto;
}

} // namespace tabulon
