#include "runner/lote.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "plataforma/sistema.h"
#include "rules/regras.h"

#include <chrono>
#include <memory>
#include <unordered_map>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// Lines a first pass may remember as matching a rule before the second pass reads the whole
// file again instead.
constexpr std::size_t kMaxMarcadas = std::size_t{1} << 20;

std::string NaLinha(const std::string& caminho, std::size_t linha, const std::string& motivo) {
    return "Arquivo \"" + caminho + "\", linha " + std::to_string(linha) + ": " + motivo;
}

// Whether any rule holds for the line, noting which ones in `valem`.
bool TestaRegras(CamposLinha& campos, const std::vector<RegraCompilada>& regras,
                 std::vector<char>& valem, const std::string& caminho, std::size_t numero) {
    bool alguma = false;
    for (std::size_t r = 0; r < regras.size(); ++r) {
        try {
            valem[r] = TrataLinha(campos, regras[r]) ? 1 : 0;
        } catch (const ErroRegra& e) {
            throw ErroLote(NaLinha(caminho, numero, e.what()));
        }
        alguma = alguma || valem[r];
    }
    return alguma;
}

// The line under the rules that hold for it, with its delimiters and a CR LF.
void LinhaAcertada(CamposLinha& campos, const std::vector<RegraCompilada>& regras,
                   const std::vector<char>& valem, const ContadoresArquivo& contadores,
                   std::string_view codigo, char delimitador, std::vector<std::string>& elementos,
                   std::string& saida) {
    campos.Todos(elementos);
    for (std::size_t r = 0; r < regras.size(); ++r) {
        if (valem[r]) {
            try {
                AcertaLinha(elementos, regras[r], contadores, codigo);
            } catch (const ErroAcao&) {
                // A failed action skips the rest of its rule; the next rule follows.
            }
        }
    }
    saida.clear();
    for (const auto& e : elementos) {
        saida += e;
        saida += delimitador;
    }
    saida += "\r\n";
}

struct LinhaMarcada {
    std::uint64_t inicio;
    std::uint32_t tamanho;
    std::uint32_t numero;
};

// What the first pass learns of a file.
struct Varredura {
    std::size_t linhas = 0;
    std::uint64_t tamanho = 0;
    bool todasEmCrLf = true;   // every line ends in CR LF, but maybe the last, which has none
    bool ultimaSemFim = false; // the last line has no line end
    LinhaMarcada ultima{};
    std::vector<LinhaMarcada> marcadas; // lines some rule holds for
    bool marcadasDemais = false;
};

// Pass 1: the record code of every line, counted per code and per block into the counters, and
// the lines the rules hold for.
Varredura Varre(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                const ConfiguracaoLote& config, ContadoresArquivo& contadores) {
    Varredura v;
    std::unordered_map<std::string, int> slotDoCodigo;
    std::string anterior;
    int slot = -1;
    CamposLinha campos;
    std::vector<char> valem(regras.size());

    LeitorEmBlocos arquivo(caminho);
    std::string_view bloco;
    while (arquivo.Proximo(bloco)) {
        LeitorLinhas leitor(bloco);
        std::string_view linha;
        std::size_t inicio = 0;
        while (leitor.Proxima(linha, inicio)) {
            const std::size_t numero = ++v.linhas;
            campos.Define(linha, config.delimitador);
            std::string_view codigo;
            if (config.colunaRegistro >= 0) {
                if (!campos.Existe(config.colunaRegistro)) {
                    throw ErroLote(NaLinha(caminho, numero,
                                           "a linha não tem a coluna " +
                                               std::to_string(config.colunaRegistro) +
                                               ", que deveria conter o registro. Nenhum arquivo "
                                               "foi gravado."));
                }
                codigo = campos.Campo(config.colunaRegistro);
            }
            if (slot < 0 || !Iguais(codigo, anterior)) {
                auto [it, novo] =
                    slotDoCodigo.try_emplace(std::string(codigo), contadores.registrosUsados);
                if (novo) {
                    if (contadores.registrosUsados == kSlotsRegistros) {
                        throw ErroLote("Arquivo \"" + caminho + "\": tem mais de 1001 registros " +
                                       "diferentes (o registro \"" + std::string(codigo) +
                                       "\" na linha " + std::to_string(numero) +
                                       " seria o 1002º). Nenhum arquivo foi gravado.");
                    }
                    contadores.REGIDENT[static_cast<std::size_t>(contadores.registrosUsados++)] =
                        codigo;
                }
                slot = it->second;
                anterior.assign(codigo);
            }
            ++contadores.REGCONTA[static_cast<std::size_t>(slot)];

            const std::size_t proxima = leitor.Posicao();
            const std::size_t fimDeLinha = proxima - inicio - linha.size();
            const LinhaMarcada esta{v.tamanho + inicio, static_cast<std::uint32_t>(linha.size()),
                                    static_cast<std::uint32_t>(numero)};
            if (fimDeLinha == 0) {
                v.ultimaSemFim = true;
            } else if (fimDeLinha != 2) {
                v.todasEmCrLf = false;
            }
            v.ultima = esta;
            if (!v.marcadasDemais && TestaRegras(campos, regras, valem, caminho, numero)) {
                if (v.marcadas.size() == kMaxMarcadas) {
                    v.marcadasDemais = true;
                    v.marcadas = {};
                } else {
                    v.marcadas.push_back(esta);
                }
            }
        }
        v.tamanho += bloco.size();
    }

    // The blocks: lines per first character of the record code, in order of appearance.
    for (int i = 0; i < contadores.registrosUsados; ++i) {
        const std::string& codigo = contadores.REGIDENT[static_cast<std::size_t>(i)];
        if (codigo.empty()) {
            continue;
        }
        const std::string letra = codigo.substr(0, 1);
        int b =
            AScan(std::span<const std::string>(contadores.BLOCOIDENT.data(),
                                               static_cast<std::size_t>(contadores.blocosUsados)),
                  letra);
        if (b < 0) {
            b = contadores.blocosUsados++;
            contadores.BLOCOIDENT[static_cast<std::size_t>(b)] = letra;
        }
        contadores.BLOCOCONTA[static_cast<std::size_t>(b)] +=
            contadores.REGCONTA[static_cast<std::size_t>(i)];
    }
    return v;
}

// Reports progress on a clock.
class Progresso {
public:
    Progresso(ObservadorLote& observador, std::size_t total)
        : observador_(observador), total_(total), inicio_(Relogio::now()) {}
    void Talvez(std::size_t linha, std::size_t acertos) {
        const auto agora = Relogio::now();
        if (agora - ultimo_ >= std::chrono::milliseconds(30)) {
            ultimo_ = agora;
            Informa(linha, acertos);
        }
    }
    void Informa(std::size_t linha, std::size_t acertos) {
        const double decorrido = std::chrono::duration<double>(Relogio::now() - inicio_).count();
        ProgressoLote p;
        p.linha = linha;
        p.total = total_;
        p.acertos = acertos;
        p.decorrido = decorrido;
        p.estimado = linha == 0
                         ? 0.0
                         : decorrido * static_cast<double>(total_ - 1) / static_cast<double>(linha);
        observador_.Progresso(p);
    }

private:
    ObservadorLote& observador_;
    std::size_t total_;
    Relogio::time_point inicio_;
    Relogio::time_point ultimo_{};
};

// Pass 2 when every line ends in CR LF and the matching lines are known: the spans between
// them are copied inside the kernel, and only those lines are read again and rewritten.
void CopiaComAcertos(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                     const ConfiguracaoLote& config, ContadoresArquivo& contadores,
                     const Varredura& v, GravadorAtomico& copia, ResultadoLote& resultado,
                     Progresso& progresso) {
    Descritor fd = kSemDescritor;
    if (const int codigo = AbreLeitura(caminho, fd)) {
        throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho +
                          "\": " + DescreveErroSistema(codigo) + ".");
    }
    struct FechaAoSair {
        Descritor fd;
        ~FechaAoSair() { Fecha(fd); }
    } fecha{fd};

    CamposLinha campos;
    std::vector<char> valem(regras.size());
    std::vector<std::string> elementos;
    std::string linha;
    std::string saida;
    std::uint64_t cursor = 0;
    auto releLinha = [&](const LinhaMarcada& m) {
        linha.resize(m.tamanho);
        std::size_t lidos = 0;
        while (lidos < m.tamanho) {
            std::size_t n = 0;
            if (LeEm(fd, linha.data() + lidos, m.tamanho - lidos, m.inicio + lidos, n) != 0 ||
                n == 0) {
                throw ErroArquivo("O arquivo \"" + caminho + "\" mudou enquanto era processado.");
            }
            lidos += n;
        }
    };
    for (const LinhaMarcada& m : v.marcadas) {
        copia.CopiaDe(fd, cursor, m.inicio - cursor);
        releLinha(m);
        campos.Define(linha, config.delimitador);
        const std::string_view codigo =
            config.colunaRegistro >= 0 ? campos.Campo(config.colunaRegistro) : std::string_view();
        contadores.QTD_LINHAS_ARQ = static_cast<std::int32_t>(m.numero);
        TestaRegras(campos, regras, valem, caminho, m.numero);
        LinhaAcertada(campos, regras, valem, contadores, codigo, config.delimitador, elementos,
                      saida);
        copia.Escreve(saida);
        ++resultado.acertos;
        const bool semFim = v.ultimaSemFim && m.inicio == v.ultima.inicio;
        cursor = m.inicio + m.tamanho + (semFim ? 0 : 2);
        progresso.Talvez(m.numero, resultado.acertos);
    }
    if (v.ultimaSemFim && cursor <= v.ultima.inicio) {
        // The last line has no line end: it gets one.
        copia.CopiaDe(fd, cursor, v.ultima.inicio - cursor);
        releLinha(v.ultima);
        copia.Escreve(linha);
        copia.Escreve("\r\n");
    } else {
        copia.CopiaDe(fd, cursor, v.tamanho - cursor);
    }
}

// Pass 2 otherwise: the whole file again, block by block; untouched lines that end in CR LF are
// copied in runs straight from the block.
void ReescreveTudo(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                   const ConfiguracaoLote& config, ContadoresArquivo& contadores,
                   GravadorAtomico& copia, ResultadoLote& resultado, Progresso& progresso) {
    LeitorEmBlocos arquivo(caminho);
    CamposLinha campos;
    std::vector<char> valem(regras.size());
    std::vector<std::string> elementos;
    std::string saida;
    std::size_t numero = 0;
    std::string_view bloco;
    while (arquivo.Proximo(bloco)) {
        std::size_t inicioTrecho = 0;
        std::size_t fimTrecho = 0;
        auto escreveTrecho = [&] {
            if (fimTrecho > inicioTrecho) {
                copia.Escreve(bloco.substr(inicioTrecho, fimTrecho - inicioTrecho));
            }
        };
        LeitorLinhas leitor(bloco);
        std::string_view linha;
        std::size_t inicio = 0;
        while (leitor.Proxima(linha, inicio)) {
            ++numero;
            const std::size_t proxima = leitor.Posicao();
            campos.Define(linha, config.delimitador);
            if (!TestaRegras(campos, regras, valem, caminho, numero)) {
                const bool terminaEmCrLf = proxima == inicio + linha.size() + 2;
                if (terminaEmCrLf && fimTrecho == inicio) {
                    fimTrecho = proxima;
                } else {
                    escreveTrecho();
                    if (terminaEmCrLf) {
                        inicioTrecho = inicio;
                        fimTrecho = proxima;
                    } else {
                        copia.Escreve(linha);
                        copia.Escreve("\r\n");
                        inicioTrecho = fimTrecho = proxima;
                    }
                }
            } else {
                escreveTrecho();
                inicioTrecho = fimTrecho = proxima;
                const std::string_view codigo = config.colunaRegistro >= 0
                                                    ? campos.Campo(config.colunaRegistro)
                                                    : std::string_view();
                contadores.QTD_LINHAS_ARQ = static_cast<std::int32_t>(numero);
                LinhaAcertada(campos, regras, valem, contadores, codigo, config.delimitador,
                              elementos, saida);
                copia.Escreve(saida);
                ++resultado.acertos;
            }
            if ((numero & 255) == 0) {
                progresso.Talvez(numero, resultado.acertos);
            }
        }
        escreveTrecho();
    }
}

} // namespace

int ColunaRegistro(int indiceColuna, bool ignoraColuna1) {
    if (indiceColuna <= 0) {
        return -1;
    }
    return ignoraColuna1 ? indiceColuna : indiceColuna - 1;
}

std::vector<RegraCompilada> CompilaRegras(const ListaTextos& regras) {
    std::vector<RegraCompilada> compiladas;
    for (std::size_t i = 0; i < regras.size(); ++i) {
        compiladas.emplace_back(regras[i]);
        if (!compiladas.back().Erro().empty()) {
            throw ErroLote("A ação " + std::to_string(i + 1) +
                           " da lista não pode ser lida: " + compiladas.back().Erro());
        }
    }
    return compiladas;
}

std::string NomeAcertado(const std::string& caminho) {
    return PastaDe(caminho) + "acertado_" + NomeDe(caminho);
}

ResultadoLote ProcessaArquivo(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                              const ConfiguracaoLote& config, ObservadorLote& observador) {
    auto contadores = std::make_unique<ContadoresArquivo>();
    const Varredura v = Varre(caminho, regras, config, *contadores);

    ResultadoLote resultado;
    resultado.linhas = v.linhas;
    resultado.saida = NomeAcertado(caminho);
    Progresso progresso(observador, v.linhas);
    GravadorAtomico copia(resultado.saida);
    if (v.todasEmCrLf && !v.marcadasDemais) {
        CopiaComAcertos(caminho, regras, config, *contadores, v, copia, resultado, progresso);
    } else {
        ReescreveTudo(caminho, regras, config, *contadores, copia, resultado, progresso);
    }
    copia.Conclui();
    progresso.Informa(v.linhas, resultado.acertos);
    return resultado;
}

} // namespace tabulon
