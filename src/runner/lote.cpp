// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/lote.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/codificacao.h"
#include "layouts/arquivo_sped.h"
#include "plataforma/sistema.h"
#include "rules/regras.h"

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// Lines a first pass may remember as matching a rule before the second pass reads the whole
// file again instead.
constexpr std::size_t kMaxMarcadas = std::size_t{1} << 20;
// Bytes of the file per line to rewrite below which reading the whole file again beats copying
// the spans between those lines inside the kernel.
constexpr std::uint64_t kBytesPorMarca = 16 << 10;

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
    std::uint64_t tamanho; // lines may pass 4 GiB
    std::uint64_t numero;
};

[[noreturn]] void Mudou(const std::string& caminho) {
    throw ErroLote("O arquivo \"" + caminho +
                   "\" mudou enquanto era processado. Nenhum arquivo foi gravado.");
}

// The rules as the file's encoding needs them: as written (UTF-8) until a data line shows the
// file is not UTF-8, then converted to Windows-1252.
class RegrasDoArquivo {
public:
    explicit RegrasDoArquivo(const std::vector<RegraCompilada>& utf8) : utf8_(utf8) {}
    const std::vector<RegraCompilada>& Atuais() const { return emUtf8_ ? utf8_ : latin1_; }
    bool Utf8() const { return emUtf8_; }
    void Reinicia() {
        emUtf8_ = true;
        latin1_.clear();
    }
    // Switches to Windows-1252. Returns whether the rules may have answered differently on the
    // lines already tested.
    bool PassaParaLatin1(const std::string& caminho) {
        emUtf8_ = false;
        bool depende = false;
        latin1_.clear();
        for (std::size_t i = 0; i < utf8_.size(); ++i) {
            try {
                latin1_.push_back(utf8_[i].ParaWindows1252());
            } catch (const ErroRegra& e) {
                throw ErroLote("Arquivo \"" + caminho + "\": a ação " + std::to_string(i + 1) +
                               " da lista não pode ser usada: " + e.what() +
                               " Nenhum arquivo foi gravado.");
            }
            depende = depende || utf8_[i].DependeDaCodificacao();
        }
        return depende;
    }

private:
    const std::vector<RegraCompilada>& utf8_;
    std::vector<RegraCompilada> latin1_;
    bool emUtf8_ = true;
};

// What the first pass learns of a file.
struct Varredura {
    std::size_t linhas = 0;    // lines of the data
    std::uint64_t tamanho = 0; // bytes of the file
    // Where the data end: a SPED file's data end with its 9999 line, and what follows (a digital
    // signature, blank lines, a Ctrl-Z) is its trailer. Other files are data to the end.
    std::uint64_t fimDados = 0;
    bool todasEmCrLf = true;   // every data line ends in CR LF, but maybe the last, which has none
    bool ultimaSemFim = false; // the last data line has no line end
    LinhaMarcada ultima{};
    std::vector<LinhaMarcada> marcadas;    // lines some rule holds for
    bool semMarcas = false;                // too many, or tested before the encoding was known
    std::optional<std::uint64_t> outroFim; // the end of a later 9999 line
    bool assinatura = false;               // the trailer holds more than blanks and Ctrl-Z
};

constexpr std::string_view kInicioSped = "|0000|";
constexpr std::string_view kFimSped = "|9999|";

// Whether the records of the file whose first block is `bloco` may span several lines (a SPED
// file of such a type, read with the "|" delimiter).
bool VariasLinhas(std::string_view bloco, const ConfiguracaoLote& config) {
    const std::string_view primeira = bloco.substr(0, bloco.find_first_of("\r\n"));
    return config.delimitador == '|' && RegistrosEmVariasLinhas(IdentificaSped(primeira).tipo);
}

// The bytes of `bloco` that `leitor` walked: a record that may go on past the block is given
// back to the file, to come again at the start of the next block.
std::size_t Percorridos(LeitorEmBlocos& arquivo, std::string_view bloco,
                        const LeitorRegistrosSped& leitor) {
    if (leitor.Pendente() == std::string_view::npos) {
        return bloco.size();
    }
    arquivo.Devolve(bloco.size() - leitor.Pendente());
    return leitor.Pendente();
}

// Pass 1: the record code of every data line, counted per code and per block into the
// counters, the file's encoding, where its data end, and the lines the rules hold for. With
// `limite`, the data end there.
Varredura Varre(const std::string& caminho, RegrasDoArquivo& regras, const ConfiguracaoLote& config,
                ContadoresArquivo& contadores, std::optional<std::uint64_t> limite) {
    Varredura v;
    std::unordered_map<std::string, int> slotDoCodigo;
    std::string anterior;
    int slot = -1;
    CamposLinha campos;
    std::vector<char> valem(regras.Atuais().size());
    bool primeira = true;
    bool sped = false;
    bool noTrailer = false;
    std::optional<bool> variasLinhas;

    LeitorEmBlocos arquivo(caminho);
    std::string_view bloco;
    while (arquivo.Proximo(bloco)) {
        // Whole blocks are checked at once; a block that is not UTF-8 line by line, since its
        // invalid bytes may be in the trailer.
        const bool blocoUtf8 = !regras.Utf8() || EhUtf8Valido(bloco);
        if (!variasLinhas) {
            variasLinhas = VariasLinhas(bloco, config);
        }
        LeitorRegistrosSped leitor(bloco, *variasLinhas, 0, arquivo.UltimoBloco());
        std::string_view linha;
        std::size_t inicio = 0;
        while (leitor.Proxima(linha, inicio)) {
            const std::size_t proxima = leitor.Posicao();
            if (primeira) {
                primeira = false;
                sped = config.delimitador == '|' && linha.starts_with(kInicioSped);
            }
            if (limite ? v.tamanho + inicio >= *limite : noTrailer) {
                if (!limite && linha.starts_with(kFimSped)) {
                    v.outroFim = v.tamanho + proxima;
                }
                v.assinatura =
                    v.assinatura || linha.find_first_not_of(" \t\x1A") != std::string_view::npos;
                continue;
            }
            if (!blocoUtf8 && regras.Utf8() && !EhUtf8Valido(linha)) {
                if (regras.PassaParaLatin1(caminho) && v.linhas > 0) {
                    v.semMarcas = true;
                    v.marcadas = {};
                }
            }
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

            const std::size_t fimDeLinha = proxima - inicio - linha.size();
            const LinhaMarcada esta{v.tamanho + inicio, linha.size(), numero};
            if (fimDeLinha == 0) {
                v.ultimaSemFim = true;
            } else if (fimDeLinha != 2) {
                v.todasEmCrLf = false;
            }
            v.ultima = esta;
            if (!v.semMarcas && TestaRegras(campos, regras.Atuais(), valem, caminho, numero)) {
                if (v.marcadas.size() == kMaxMarcadas) {
                    v.semMarcas = true;
                    v.marcadas = {};
                } else {
                    v.marcadas.push_back(esta);
                }
            }
            if (sped && !limite && linha.starts_with(kFimSped)) {
                noTrailer = true;
                v.fimDados = v.tamanho + proxima;
            }
        }
        v.tamanho += Percorridos(arquivo, bloco, leitor);
    }
    if (limite) {
        v.fimDados = std::min(*limite, v.tamanho);
    } else if (!noTrailer) {
        v.fimDados = v.tamanho;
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

// Whether the rebuilt line `saida` (with its CR LF) holds other bytes than `linha`.
bool Alterada(std::string_view saida, std::string_view linha) {
    return saida.substr(0, saida.size() - 2) != linha;
}

// Pass 2 when every line ends in CR LF and the matching lines are few and known: the spans
// between them are copied inside the kernel, and only those lines are read again and rewritten.
void CopiaComAcertos(const std::string& caminho, const std::vector<RegraCompilada>& regras,
                     const ConfiguracaoLote& config, ContadoresArquivo& contadores,
                     const Varredura& v, GravadorAtomico& copia, ResultadoLote& resultado,
                     Progresso& progresso) {
    const LeituraAberta aberto(caminho);
    const Descritor fd = aberto.fd();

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
                Mudou(caminho);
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
        if (!TestaRegras(campos, regras, valem, caminho, m.numero)) {
            Mudou(caminho);
        }
        LinhaAcertada(campos, regras, valem, contadores, codigo, config.delimitador, elementos,
                      saida);
        copia.Escreve(saida);
        ++resultado.acertos;
        resultado.alteradas += Alterada(saida, linha) ? 1 : 0;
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
    } else if (cursor < v.fimDados) {
        copia.CopiaDe(fd, cursor, v.fimDados - cursor);
    }
    if (resultado.alteradas == 0 && v.tamanho > v.fimDados) {
        copia.CopiaDe(fd, v.fimDados, v.tamanho - v.fimDados);
        resultado.trailerMantido = true;
    }
    // A file that grew since the first pass.
    char depois = 0;
    std::size_t n = 0;
    if (LeEm(fd, &depois, 1, v.tamanho, n) != 0 || n != 0) {
        Mudou(caminho);
    }
}

// Pass 2 otherwise: the whole file again, block by block. The lines the first pass marked are
// rewritten (every line is tested again when it could not mark them); untouched lines that end
// in CR LF are copied in runs straight from the block.
void Reescreve(const std::string& caminho, const std::vector<RegraCompilada>& regras,
               const ConfiguracaoLote& config, ContadoresArquivo& contadores, const Varredura& v,
               GravadorAtomico& copia, ResultadoLote& resultado, Progresso& progresso) {
    LeitorEmBlocos arquivo(caminho);
    CamposLinha campos;
    std::vector<char> valem(regras.size());
    std::vector<std::string> elementos;
    std::string saida;
    std::size_t numero = 0;
    std::uint64_t base = 0; // offset of the block in the file
    std::size_t proximaMarca = 0;
    bool noTrailer = false;
    std::optional<bool> variasLinhas;
    std::string_view bloco;
    while (arquivo.Proximo(bloco)) {
        if (!variasLinhas) {
            variasLinhas = VariasLinhas(bloco, config);
        }
        if (noTrailer) {
            if (resultado.trailerMantido) {
                copia.Escreve(bloco);
            }
            base += bloco.size();
            continue;
        }
        std::size_t inicioTrecho = 0;
        std::size_t fimTrecho = 0;
        auto escreveTrecho = [&] {
            if (fimTrecho > inicioTrecho) {
                copia.Escreve(bloco.substr(inicioTrecho, fimTrecho - inicioTrecho));
            }
        };
        LeitorRegistrosSped leitor(bloco, *variasLinhas, 0, arquivo.UltimoBloco());
        std::string_view linha;
        std::size_t inicio = 0;
        while (leitor.Proxima(linha, inicio)) {
            if (base + inicio >= v.fimDados) {
                // The trailer: kept only when no line changed.
                escreveTrecho();
                inicioTrecho = fimTrecho = 0;
                noTrailer = true;
                resultado.trailerMantido = resultado.alteradas == 0;
                if (resultado.trailerMantido) {
                    copia.Escreve(bloco.substr(inicio));
                }
                break;
            }
            if (++numero > v.linhas) {
                Mudou(caminho);
            }
            const std::size_t proxima = leitor.Posicao();
            bool vale;
            if (v.semMarcas) {
                campos.Define(linha, config.delimitador);
                vale = TestaRegras(campos, regras, valem, caminho, numero);
            } else {
                vale =
                    proximaMarca < v.marcadas.size() && v.marcadas[proximaMarca].numero == numero;
                if (vale) {
                    ++proximaMarca;
                    campos.Define(linha, config.delimitador);
                    if (!TestaRegras(campos, regras, valem, caminho, numero)) {
                        Mudou(caminho);
                    }
                }
            }
            if (!vale) {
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
                resultado.alteradas += Alterada(saida, linha) ? 1 : 0;
            }
            if ((numero & 255) == 0) {
                progresso.Talvez(numero, resultado.acertos);
            }
        }
        escreveTrecho();
        base += Percorridos(arquivo, bloco, leitor);
    }
    if (numero != v.linhas || base != v.tamanho) {
        Mudou(caminho);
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
    // Only regular files: a FIFO or a device would hang or change under the two passes.
    InfoArquivo antes;
    int codigo = InfoDoCaminho(caminho, antes);
    if (codigo == 0 && !antes.regular) {
        codigo = antes.pasta ? kErroEhPasta : kErroNaoEhArquivoComum;
    }
    if (codigo != 0) {
        throw ErroArquivo("Não foi possível ler o arquivo \"" + caminho +
                          "\": " + DescreveErroSistema(codigo) + ".");
    }
    // The file the first pass read must be the one the second pass reads: same identity, size
    // and modification time.
    auto confere = [&](std::uint64_t tamanhoLido) {
        InfoArquivo agora;
        if (InfoDoCaminho(caminho, agora) != 0 || agora.tamanho != antes.tamanho ||
            agora.modificacaoNs != antes.modificacaoNs || agora.dispositivo != antes.dispositivo ||
            agora.identidade != antes.identidade || tamanhoLido != antes.tamanho) {
            Mudou(caminho);
        }
    };

    auto contadores = std::make_unique<ContadoresArquivo>();
    RegrasDoArquivo doArquivo(regras);
    Varredura v = Varre(caminho, doArquivo, config, *contadores, std::nullopt);
    if (v.outroFim) {
        // More than one 9999 line: the data end at the last one; counted again up to there.
        const std::uint64_t fim = *v.outroFim;
        contadores->Limpa();
        doArquivo.Reinicia();
        v = Varre(caminho, doArquivo, config, *contadores, fim);
    }
    confere(v.tamanho);
    observador.PrimeiraPassadaConcluida(caminho);

    ResultadoLote resultado;
    resultado.linhas = v.linhas;
    resultado.saida = NomeAcertado(caminho);
    resultado.bytesApos9999 = v.tamanho - v.fimDados;
    resultado.assinatura = v.assinatura;
    Progresso progresso(observador, v.linhas);
    GravadorAtomico copia(resultado.saida);
    copia.UsaPermissoes(antes.permissoes);
    // Copying spans inside the kernel pays off only when the lines to rewrite are few.
    const bool poucas = v.marcadas.size() * kBytesPorMarca <= v.fimDados;
    const bool copiaTrechos = v.todasEmCrLf && !v.semMarcas &&
                              (config.segunda == SegundaPassada::Automatica
                                   ? poucas
                                   : config.segunda == SegundaPassada::CopiaTrechos);
    if (copiaTrechos) {
        CopiaComAcertos(caminho, doArquivo.Atuais(), config, *contadores, v, copia, resultado,
                        progresso);
    } else {
        Reescreve(caminho, doArquivo.Atuais(), config, *contadores, v, copia, resultado, progresso);
    }
    confere(v.tamanho);
    copia.Conclui();
    progresso.Informa(v.linhas, resultado.acertos);
    return resultado;
}

std::string TextoTrailer(const ResultadoLote& r) {
    if (r.bytesApos9999 == 0) {
        return {};
    }
    const std::string bytes =
        std::to_string(r.bytesApos9999) + (r.bytesApos9999 == 1 ? " byte" : " bytes");
    if (r.trailerMantido) {
        return (r.assinatura
                    ? "A assinatura digital após o registro 9999 (" + bytes + ") foi mantida"
                    : "Os " + bytes + " após o registro 9999 foram mantidos") +
               ": nenhuma linha mudou.";
    }
    if (r.assinatura) {
        return "A assinatura digital (" + bytes +
               " após o registro 9999) foi removida porque o conteúdo do arquivo mudou; o "
               "arquivo precisa ser assinado novamente.";
    }
    return "Os " + bytes +
           " após o registro 9999 (linhas em branco ou fim de arquivo) foram retirados porque o "
           "conteúdo do arquivo mudou.";
}

} // namespace tabulon
