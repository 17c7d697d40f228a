// SPDX-License-Identifier: GPL-3.0-or-later
#include "runner/lote.h"

#include "base/arquivo_dados.h"
#include "base/arquivos.h"
#include "base/codificacao.h"
#include "base/conferencia.h"
#include "layouts/arquivo_sped.h"
#include "plataforma/sistema.h"
#include "rules/regras.h"

#include <chrono>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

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

// The line end of every line that the rules change; the other lines keep their own.
constexpr std::string_view kFimDeLinha = "\r\n";

// Record codes that a line total was asked for but the file does not have, each once, in the
// order they were met.
class Ausentes {
public:
    std::vector<std::string>* Coleta() {
        novos_.clear();
        return &novos_;
    }
    void Guarda(std::vector<std::string>& lista) {
        for (std::string& c : novos_) {
            if (vistos_.insert(c).second) {
                lista.push_back(std::move(c));
            }
        }
    }

private:
    std::vector<std::string> novos_;
    std::unordered_set<std::string> vistos_;
};

// The line under the rules that hold for it, with its delimiters (without a line end).
void LinhaAcertada(CamposLinha& campos, const std::vector<RegraCompilada>& regras,
                   const std::vector<char>& valem, const ContadoresArquivo& contadores,
                   std::string_view codigo, char delimitador, std::vector<std::string>& elementos,
                   std::string& saida, Ausentes& ausentes, ResultadoLote& resultado) {
    campos.Todos(elementos);
    std::vector<std::string>* novos = ausentes.Coleta();
    for (std::size_t r = 0; r < regras.size(); ++r) {
        if (valem[r]) {
            try {
                AcertaLinha(elementos, regras[r], contadores, codigo, novos);
            } catch (const ErroAcao&) {
                // A failed action skips the rest of its rule; the next rule follows.
            }
        }
    }
    ausentes.Guarda(resultado.registrosAusentes);
    saida.clear();
    for (const auto& e : elementos) {
        saida += e;
        saida += delimitador;
    }
}

struct LinhaMarcada {
    std::uint64_t inicio;
    std::uint64_t tamanho; // lines may pass 4 GiB
    std::uint64_t numero;
    std::uint64_t proxima; // where the next line starts (after this one's line end)
};

std::string TextoMudou(const std::string& caminho) {
    return "O arquivo \"" + caminho +
           "\" mudou enquanto era processado. Nenhum arquivo foi gravado.";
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

            const LinhaMarcada esta{v.tamanho + inicio, linha.size(), numero, v.tamanho + proxima};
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

// Pass 2 when the matching lines are few and known: the spans between them are copied inside
// the kernel, and only those lines are read again and rewritten.
void CopiaComAcertos(const ConferenciaArquivo& conferencia,
                     const std::vector<RegraCompilada>& regras, const ConfiguracaoLote& config,
                     ContadoresArquivo& contadores, const Varredura& v, GravadorAtomico& copia,
                     ResultadoLote& resultado, Progresso& progresso) {
    const LeituraAberta aberto(conferencia.Caminho());
    const Descritor fd = aberto.fd();
    conferencia.Confere(fd);

    CamposLinha campos;
    std::vector<char> valem(regras.size());
    std::vector<std::string> elementos;
    std::string linha;
    std::string saida;
    Ausentes ausentes;
    std::uint64_t cursor = 0;
    for (const LinhaMarcada& m : v.marcadas) {
        conferencia.Rele(fd, m.inicio, m.tamanho, linha);
        campos.Define(linha, config.delimitador);
        const std::string_view codigo =
            config.colunaRegistro >= 0 ? campos.Campo(config.colunaRegistro) : std::string_view();
        contadores.QTD_LINHAS_ARQ = static_cast<std::int32_t>(m.numero);
        if (!TestaRegras(campos, regras, valem, conferencia.Caminho(), m.numero)) {
            conferencia.Mudou();
        }
        LinhaAcertada(campos, regras, valem, contadores, codigo, config.delimitador, elementos,
                      saida, ausentes, resultado);
        ++resultado.acertos;
        if (saida != linha) {
            // A line that stays the same is copied with the span after it, line end and all.
            copia.CopiaDe(fd, cursor, m.inicio - cursor);
            copia.Escreve(saida);
            copia.Escreve(kFimDeLinha);
            ++resultado.alteradas;
            cursor = m.proxima;
        }
        progresso.Talvez(m.numero, resultado.acertos);
    }
    if (cursor < v.fimDados) {
        copia.CopiaDe(fd, cursor, v.fimDados - cursor);
    }
    if (resultado.alteradas == 0 && v.tamanho > v.fimDados) {
        copia.CopiaDe(fd, v.fimDados, v.tamanho - v.fimDados);
        resultado.trailerMantido = true;
    }
    conferencia.Confere(fd);
}

// Pass 2 otherwise: the whole file again, block by block. The lines the first pass marked are
// rewritten (every line is tested again when it could not mark them); the other lines, and the
// rewritten ones that come out the same, are copied in runs straight from the block.
void Reescreve(const ConferenciaArquivo& conferencia, const std::vector<RegraCompilada>& regras,
               const ConfiguracaoLote& config, ContadoresArquivo& contadores, const Varredura& v,
               GravadorAtomico& copia, ResultadoLote& resultado, Progresso& progresso) {
    const std::string& caminho = conferencia.Caminho();
    LeitorEmBlocos arquivo(caminho);
    CamposLinha campos;
    std::vector<char> valem(regras.size());
    std::vector<std::string> elementos;
    std::string saida;
    Ausentes ausentes;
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
        // The bytes of the block from here on are copied as they are, up to the next line that
        // changes.
        std::size_t inicioTrecho = 0;
        LeitorRegistrosSped leitor(bloco, *variasLinhas, 0, arquivo.UltimoBloco());
        std::string_view linha;
        std::size_t inicio = 0;
        while (leitor.Proxima(linha, inicio)) {
            if (base + inicio >= v.fimDados) {
                // The trailer: kept only when no line changed.
                copia.Escreve(bloco.substr(inicioTrecho, inicio - inicioTrecho));
                noTrailer = true;
                resultado.trailerMantido = resultado.alteradas == 0;
                inicioTrecho = resultado.trailerMantido ? inicio : bloco.size();
                break;
            }
            if (++numero > v.linhas) {
                conferencia.Mudou();
            }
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
                        conferencia.Mudou();
                    }
                }
            }
            if (vale) {
                const std::string_view codigo = config.colunaRegistro >= 0
                                                    ? campos.Campo(config.colunaRegistro)
                                                    : std::string_view();
                contadores.QTD_LINHAS_ARQ = static_cast<std::int32_t>(numero);
                LinhaAcertada(campos, regras, valem, contadores, codigo, config.delimitador,
                              elementos, saida, ausentes, resultado);
                ++resultado.acertos;
                if (saida != linha) {
                    copia.Escreve(bloco.substr(inicioTrecho, inicio - inicioTrecho));
                    copia.Escreve(saida);
                    copia.Escreve(kFimDeLinha);
                    ++resultado.alteradas;
                    inicioTrecho = leitor.Posicao();
                }
            }
            if ((numero & 255) == 0) {
                progresso.Talvez(numero, resultado.acertos);
            }
        }
        // A record that may go on past the block comes again at the start of the next one.
        const std::size_t percorridos = Percorridos(arquivo, bloco, leitor);
        if (percorridos > inicioTrecho) {
            copia.Escreve(bloco.substr(inicioTrecho, percorridos - inicioTrecho));
        }
        base += percorridos;
    }
    if (numero != v.linhas || base != v.tamanho) {
        conferencia.Mudou();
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
    // The file the first pass read must be the one the second pass reads.
    const ConferenciaArquivo conferencia(caminho, TextoMudou(caminho));
    const std::string saida = config.saida.empty() ? NomeAcertado(caminho) : config.saida;
    conferencia.RecusaComoSaida(saida);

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
    if (v.tamanho != conferencia.Info().tamanho) {
        conferencia.Mudou();
    }
    conferencia.Confere();
    observador.PrimeiraPassadaConcluida(caminho);

    ResultadoLote resultado;
    resultado.linhas = v.linhas;
    resultado.saida = saida;
    resultado.bytesApos9999 = v.tamanho - v.fimDados;
    resultado.assinatura = v.assinatura;
    Progresso progresso(observador, v.linhas);
    GravadorAtomico copia(resultado.saida);
    copia.UsaPermissoes(conferencia.Info().permissoes);
    // Copying spans inside the kernel pays off only when the lines to rewrite are few.
    const bool poucas = v.marcadas.size() * kBytesPorMarca <= v.fimDados;
    const bool copiaTrechos =
        !v.semMarcas && (config.segunda == SegundaPassada::Automatica
                             ? poucas
                             : config.segunda == SegundaPassada::CopiaTrechos);
    if (copiaTrechos) {
        CopiaComAcertos(conferencia, doArquivo.Atuais(), config, *contadores, v, copia, resultado,
                        progresso);
    } else {
        Reescreve(conferencia, doArquivo.Atuais(), config, *contadores, v, copia, resultado,
                  progresso);
    }
    conferencia.Confere();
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

std::string TextoRegistrosAusentes(const ResultadoLote& r) {
    const std::size_t n = r.registrosAusentes.size();
    if (n == 0) {
        return {};
    }
    return std::string(n == 1 ? "O registro " : "Os registros ") + ListaCurta(r.registrosAusentes) +
           (n == 1 ? " não está" : " não estão") +
           " no arquivo: as linhas que pediam o total de linhas " + (n == 1 ? "dele" : "deles") +
           " receberam 0. Numa lista 9900 do SPED essas linhas sobram: corrija a lista com "
           "\"Corrigir totais do SPED\" (tabulon-cli corrigir), que as retira.";
}

std::vector<std::string> NotasLote(const ResultadoLote& r) {
    std::vector<std::string> notas;
    for (std::string nota : {TextoTrailer(r), TextoRegistrosAusentes(r)}) {
        if (!nota.empty()) {
            notas.push_back(std::move(nota));
        }
    }
    return notas;
}

} // namespace tabulon
