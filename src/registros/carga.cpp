// SPDX-License-Identifier: GPL-3.0-or-later
#include "registros/carga.h"

#include "base/texto.h"
#include "layouts/arquivo_sped.h"
#include "layouts/leiautes_sped.h"
#include "registros/apresentacao.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;
constexpr auto kIntervaloPulso = std::chrono::milliseconds(30);
constexpr int kMaxColunasCampos = NUM_COLUNAS - 1; // columns 1..499

// Record codes as keys of a hash map, looked up by view without a copy.
struct HashTexto {
    using is_transparent = void;
    std::size_t operator()(std::string_view texto) const noexcept {
        return std::hash<std::string_view>{}(texto);
    }
};
using AbaPorCodigo = std::unordered_map<std::string, int, HashTexto, std::equal_to<>>;

// Number of items Explode would give for a non-empty line.
std::size_t ContaCampos(std::string_view linha, char delimitador) {
    const auto delimitadores =
        static_cast<std::size_t>(std::count(linha.begin(), linha.end(), delimitador));
    return delimitadores + (linha.back() == delimitador ? 0 : 1);
}

std::string TextoLinhaEmBranco(std::size_t linha) {
    return "Leitura encerrada na linha " + std::to_string(linha) + ": linha em branco";
}

std::string MensagemLimite(std::size_t linha, const std::string& motivo) {
    return "A leitura parou na linha " + std::to_string(linha) + ": " + motivo;
}

// What the three kinds of load share: the clock, the progress, the stop question.
class Laco {
public:
    Laco(EstadoPrograma& estado, ObservadorCarga& observador, const ConfiguracaoCarga& config,
         std::size_t total, Relogio::time_point inicio)
        : estado_(estado), observador_(observador), config_(config), total_(total),
          inicio_(inicio) {}

    double Decorrido() const {
        return std::chrono::duration<double>(Relogio::now() - inicio_).count();
    }

    std::string Progresso(std::size_t linha) const {
        const double decorrido = Decorrido();
        const double estimado =
            linha == 0 ? 0.0 : decorrido * static_cast<double>(total_) / static_cast<double>(linha);
        return TextoProgresso(decorrido, estimado, linha, total_, config_.arquivo);
    }

    // Before each line: the clock-driven pulse, then the stop request. `progresso` is the line
    // the progress text names, `lidas` what the stop summary names. Returns the end of the load
    // when it must end here.
    template <class AntesDoPulso>
    std::optional<FimCarga> AntesDaLinha(std::size_t progresso, std::size_t lidas,
                                         ResultadoCarga& resultado, AntesDoPulso antesDoPulso) {
        ultimaLinha_ = progresso;
        if ((contador_++ & 63) == 0) {
            const auto agora = Relogio::now();
            if (agora - ultimoPulso_ >= kIntervaloPulso) {
                ultimoPulso_ = agora;
                antesDoPulso();
                observador_.Pulso(Progresso(progresso));
                if (observador_.Encerrando()) {
                    return FimCarga::Encerrada;
                }
            }
        }
        if (estado_.PARAR) {
            const bool sim = observador_.ConfirmaInterrupcao();
            estado_.PARAR = false;
            if (sim) {
                estado_.EM_EXECUCAO = false;
                resultado.status = TextoInterrupcao(Decorrido(), lidas, total_, config_.arquivo);
                if (estado_.REINICIAR) {
                    estado_.REINICIAR = false;
                    return FimCarga::Reiniciar;
                }
                return FimCarga::Interrompida;
            }
        }
        return std::nullopt;
    }

    // The status bar keeps the progress text of the last line read.
    void Conclui(ResultadoCarga& resultado, bool leuAlguma) const {
        if (leuAlguma && !resultado.status) {
            resultado.status = Progresso(ultimaLinha_);
        }
    }

private:
    EstadoPrograma& estado_;
    ObservadorCarga& observador_;
    const ConfiguracaoCarga& config_;
    std::size_t total_;
    Relogio::time_point inicio_;
    Relogio::time_point ultimoPulso_{};
    std::size_t contador_ = 0;
    std::size_t ultimaLinha_ = 0;
};

class Carregador {
public:
    Carregador(AbasRegistro& abas, EstadoPrograma& estado, const ConfiguracaoCarga& config,
               ObservadorCarga& observador)
        : abas_(abas), estado_(estado), config_(config), observador_(observador) {}

    ResultadoCarga Executa();

private:
    // Reads the file, then counts its lines (step 6); false when the user stopped it.
    bool LeArquivo(ResultadoCarga& resultado);
    bool ContaLinhasDoArquivo(ResultadoCarga& resultado);
    // Between slices of the reading: progress on the clock and the stop question.
    bool ContinuaLeitura(const std::string& progresso, ResultadoCarga& resultado);
    ResultadoCarga PorRegistro();
    ResultadoCarga Filtrada();
    ResultadoCarga ArquivoInteiro();
    void AtualizaLegendas();
    // The tab of the next record code of the load (the tab of that place, or a new one), shown
    // with `codigo` as its caption.
    int AbaParaNovoCodigo(std::string_view codigo);
    // Writes the header row of tab `aba` for record `codigo` (the header is the same for every
    // line of one code, so it is written when the code changes).
    void Titula(int aba, std::string_view codigo);
    bool CabeNaGrade(std::string_view linha, std::size_t numero, ResultadoCarga& resultado);
    bool SemColunaDoRegistro(std::size_t numero, ResultadoCarga& resultado);
    // Decides, once per file, what a SPED file is: where its data end, which layout version
    // titles its tabs; returns the status note.
    std::string IdentificaSped();
    // Widens the tab's count of columns in use to what `linha` fills.
    void NotaColunas(AbaRegistro& aba, std::string_view linha) const {
        // A line of n bytes has at most n + 1 fields: most lines need no count.
        if (linha.size() + 1 > static_cast<std::size_t>(aba.colunasUsadas) + config_.inicioCampos) {
            const std::size_t campos = ContaCampos(linha, config_.delimitador);
            const int usadas = static_cast<int>(
                std::min<std::size_t>(campos > static_cast<std::size_t>(config_.inicioCampos)
                                          ? campos - static_cast<std::size_t>(config_.inicioCampos)
                                          : 0,
                                      kMaxColunasCampos));
            aba.colunasUsadas = std::max(aba.colunasUsadas, usadas);
        }
    }

    AbasRegistro& abas_;
    EstadoPrograma& estado_;
    const ConfiguracaoCarga& config_;
    ObservadorCarga& observador_;
    std::shared_ptr<const ArquivoDados> arquivo_;
    std::string_view bytes_;
    std::size_t total_ = 0;
    Relogio::time_point inicio_;
    Relogio::time_point ultimoPulsoLeitura_ = Relogio::now();
    bool pulsouNaLeitura_ = false;
    // Per tab: the code as the latest line wrote it (for the caption), and the code whose
    // header the grid shows.
    std::vector<std::string_view> codigoLegenda_;
    std::vector<std::optional<std::string>> codigoCabecalho_;
    // A SPED file of a type with built-in layouts, with the SPED Fiscal layout chosen: the type
    // and version whose fields title the tabs (0: none). Another kind of SPED file then gets no
    // layout names.
    TipoSped tipoSped_ = TipoSped::NaoSped;
    int versaoSped_ = 0;
    bool semNomesDoLayout_ = false;
    // The file's records may span several lines (an ECD).
    bool variasLinhas_ = false;
};

bool Carregador::CabeNaGrade(std::string_view linha, std::size_t numero,
                             ResultadoCarga& resultado) {
    // Only a line of at least 499 bytes can hold 500 fields: shorter ones need no count.
    const std::size_t ignorados = static_cast<std::size_t>(config_.inicioCampos);
    if (linha.size() < static_cast<std::size_t>(kMaxColunasCampos)) {
        return true;
    }
    const std::size_t campos = ContaCampos(linha, config_.delimitador);
    if (campos > ignorados && campos - ignorados > static_cast<std::size_t>(kMaxColunasCampos)) {
        resultado.fim = FimCarga::Limite;
        resultado.mensagem = MensagemLimite(
            numero, "a linha tem mais de 499 colunas, o máximo que uma aba pode mostrar.");
        return false;
    }
    return true;
}

bool Carregador::SemColunaDoRegistro(std::size_t numero, ResultadoCarga& resultado) {
    resultado.fim = FimCarga::Limite;
    resultado.mensagem = MensagemLimite(numero, "a linha não tem a coluna " +
                                                    std::to_string(config_.colunaRegistros) +
                                                    ", que deveria conter o registro.");
    return false;
}

std::string Carregador::IdentificaSped() {
    abas_.versaoSped = 0;
    abas_.tipoSped = TipoSped::NaoSped;
    abas_.colunasNumeradas = false;
    if (config_.delimitador != '|') {
        return {};
    }
    const IdentificacaoSped id = IdentificaArquivoSped(bytes_);
    if (id.tipo == TipoSped::NaoSped) {
        return {};
    }
    const std::size_t fim = FimDosDadosSped(bytes_);
    const std::string_view trailer = bytes_.substr(fim);
    bytes_ = bytes_.substr(0, fim);
    abas_.tipoSped = id.tipo;
    variasLinhas_ = RegistrosEmVariasLinhas(id.tipo);
    std::vector<std::string> notas;
    if (config_.comLayout && config_.leiauteSpedFiscal) {
        if (TemLeiautesSped(id.tipo)) {
            tipoSped_ = id.tipo;
            versaoSped_ = id.versao;
            abas_.versaoSped = id.versao;
            notas.push_back(NotaLeiauteSped(id));
        } else if (id.tipo != TipoSped::Desconhecido) {
            semNomesDoLayout_ = true;
            abas_.colunasNumeradas = true;
            notas.push_back("Arquivo " + std::string(NomeDoTipoSped(id.tipo)) +
                            ", não EFD ICMS/IPI: o layout Sped Fiscal não se aplica e as colunas "
                            "ficam numeradas.");
        }
    }
    if (!trailer.empty()) {
        notas.push_back(TextoTrailerSped(trailer));
    }
    std::string aviso;
    for (const std::string& nota : notas) {
        aviso += (aviso.empty() ? "" : " ") + nota;
    }
    return aviso;
}

void Carregador::Titula(int aba, std::string_view codigo) {
    AbaRegistro& dados = abas_.Aba(aba);
    dados.registroSped = nullptr;
    if (versaoSped_ > 0) {
        const std::string normalizado = MaiusculasAscii(Apara(codigo));
        const RegistroSped* registro = RegistroSpedNaVersao(tipoSped_, normalizado, versaoSped_);
        if (!registro) {
            registro = RegistroSpedMaisProximo(tipoSped_, normalizado, versaoSped_);
        }
        if (registro) {
            EscreveCabecalhoSped(abas_.Grade(aba), *registro);
            dados.registroSped = registro;
            dados.registroLayout = 0;
            ++dados.geracaoCabecalho;
            return;
        }
    }
    const int r = semNomesDoLayout_ ? 0 : LocalizaRegistroSped(estado_.tabelas, codigo);
    if (EscreveCabecalho(abas_.Grade(aba), estado_.tabelas, codigo, r,
                         config_.comLayout && !semNomesDoLayout_)) {
        dados.registroLayout = r;
        ++dados.geracaoCabecalho;
    } else {
        dados.registroLayout = 0;
    }
}

int Carregador::AbaParaNovoCodigo(std::string_view codigo) {
    const int aba = static_cast<int>(abas_.ListBox1.size());
    if (aba == abas_.Quantidade()) {
        abas_.Acrescenta();
        abas_.Grade(aba).DefineFonte(arquivo_, config_.delimitador, config_.inicioCampos);
    }
    abas_.ListBox1.emplace_back(codigo);
    codigoLegenda_.resize(abas_.ListBox1.size());
    codigoCabecalho_.resize(abas_.ListBox1.size());
    abas_.Aba(aba).visivel = true;
    abas_.Aba(aba).legenda = std::string(codigo);
    return aba;
}

void Carregador::AtualizaLegendas() {
    for (std::size_t i = 0; i < codigoLegenda_.size(); ++i) {
        if (estado_.REGS_BLOCOS[i] > 0) {
            abas_.Aba(static_cast<int>(i)).legenda = std::string(codigoLegenda_[i]) + " [" +
                                                     std::to_string(estado_.REGS_BLOCOS[i]) + "]";
        }
    }
}

bool Carregador::ContinuaLeitura(const std::string& progresso, ResultadoCarga& resultado) {
    const auto agora = Relogio::now();
    if (agora - ultimoPulsoLeitura_ >= kIntervaloPulso) {
        ultimoPulsoLeitura_ = agora;
        pulsouNaLeitura_ = true;
        observador_.Pulso(progresso);
        if (observador_.Encerrando()) {
            resultado.fim = FimCarga::Encerrada;
            return false;
        }
    }
    // A stop asked for before any event was processed here is asked about at the first line.
    if (pulsouNaLeitura_ && estado_.PARAR) {
        const bool sim = observador_.ConfirmaInterrupcao();
        estado_.PARAR = false;
        if (sim) {
            resultado.fim = estado_.REINICIAR ? FimCarga::Reiniciar : FimCarga::Interrompida;
            estado_.REINICIAR = false;
            resultado.status = "Leitura do arquivo \"" + config_.arquivo + "\" interrompida.";
            return false;
        }
    }
    return true;
}

bool Carregador::LeArquivo(ResultadoCarga& resultado) {
    estado_.EM_EXECUCAO = true;
    const auto texto = [this](std::size_t lidos, std::size_t total, const char* acao) {
        const int pct =
            total == 0
                ? 100
                : static_cast<int>(100.0 * static_cast<double>(lidos) / static_cast<double>(total));
        return std::string(acao) + " \"" + config_.arquivo +
               "\": " + std::to_string(std::min(pct, 100)) +
               "%. Pressione \"ESC\" para interromper.";
    };
    arquivo_ = ArquivoDados::Le(config_.arquivo, [&](std::size_t lidos, std::size_t total) {
        return ContinuaLeitura(texto(lidos, total, "Lendo o arquivo"), resultado);
    });
    if (!arquivo_) {
        return false;
    }
    bytes_ = arquivo_->Bytes();
    return true;
}

bool Carregador::ContaLinhasDoArquivo(ResultadoCarga& resultado) {
    const auto texto = [this](std::size_t lidos, std::size_t total) {
        const int pct =
            total == 0
                ? 100
                : static_cast<int>(100.0 * static_cast<double>(lidos) / static_cast<double>(total));
        return "Contando as linhas do arquivo \"" + config_.arquivo +
               "\": " + std::to_string(std::min(pct, 100)) +
               "%. Pressione \"ESC\" para interromper.";
    };
    total_ = 0;
    if (variasLinhas_) {
        // Records that may span lines are counted one by one.
        LeitorRegistrosSped leitor(bytes_, true);
        std::string_view registro;
        std::size_t inicio = 0;
        while (leitor.Proxima(registro, inicio)) {
            if ((++total_ & 0xFFFF) == 0 &&
                !ContinuaLeitura(texto(inicio, bytes_.size()), resultado)) {
                return false;
            }
        }
        return true;
    }
    // Lines counted in slices that end right after a line feed, so none is counted twice.
    constexpr std::size_t kFatia = std::size_t{32} << 20;
    std::size_t pos = 0;
    while (pos < bytes_.size()) {
        std::size_t fim = std::min(bytes_.size(), pos + kFatia);
        if (fim < bytes_.size()) {
            const std::size_t lf = bytes_.find('\n', fim - 1);
            fim = lf == std::string_view::npos ? bytes_.size() : lf + 1;
        }
        total_ += ContaLinhas(bytes_.substr(pos, fim - pos));
        pos = fim;
        if (pos < bytes_.size() && !ContinuaLeitura(texto(pos, bytes_.size()), resultado)) {
            return false;
        }
    }
    return true;
}

ResultadoCarga Carregador::Executa() {
    // 5. The first grid starts empty, line numbers included.
    StringGrid& primeira = abas_.Grade(0);
    primeira.SetRowCount(2);
    for (int c = 0; c < primeira.ColCount(); ++c) {
        primeira.SetCells(c, 1, "");
    }
    inicio_ = Relogio::now();

    // 6. The file, whole, byte for byte; a big file in slices, with progress and ESC between.
    ResultadoCarga interrompida;
    if (!LeArquivo(interrompida)) {
        estado_.EM_EXECUCAO = false;
        return interrompida;
    }
    const std::size_t tamanhoArquivo = bytes_.size();
    const std::string avisoSped = IdentificaSped();
    if (!ContaLinhasDoArquivo(interrompida)) {
        estado_.EM_EXECUCAO = false;
        return interrompida;
    }
    if (total_ == 0) {
        ResultadoCarga vazio;
        vazio.status = "O arquivo \"" + config_.arquivo + "\" está vazio.";
        estado_.EM_EXECUCAO = false;
        return vazio;
    }
    for (int i = 0; i < abas_.Quantidade(); ++i) {
        abas_.Grade(i).DefineFonte(arquivo_, config_.delimitador, config_.inicioCampos);
    }

    ResultadoCarga resultado;
    if (config_.colunaRegistros > 0) {
        resultado = config_.filtro.empty() ? PorRegistro() : Filtrada();
    } else {
        resultado = ArquivoInteiro();
    }
    resultado.linhas = total_;
    resultado.bytesAposDados = tamanhoArquivo - bytes_.size();
    resultado.avisoSped = avisoSped;
    if (!avisoSped.empty() && resultado.fim == FimCarga::Concluida) {
        // The note first: on a narrow status bar the file's type and leiaute stay in sight.
        resultado.status = resultado.status ? avisoSped + " " + *resultado.status : avisoSped;
    }
    estado_.EM_EXECUCAO = false;
    return resultado;
}

ResultadoCarga Carregador::PorRegistro() {
    ResultadoCarga resultado;
    estado_.EM_EXECUCAO = true;
    Laco laco(estado_, observador_, config_, total_, inicio_);
    const int indiceCodigo = config_.colunaRegistros - 1 + config_.inicioCampos;

    // Tabs by code as written, and by code with ASCII case ignored: a code met in another
    // case than its tab's goes to that tab. The few codes met last are looked at first: a file
    // goes back and forth among a few (C100, C170, C190) line after line.
    AbaPorCodigo porCodigo;
    AbaPorCodigo porCodigoSemCaixa;
    std::array<std::pair<std::string_view, int>, 4> recentes;
    recentes.fill({std::string_view(), -1});
    std::size_t proximoRecente = 0;
    std::string_view ultimoCodigo;
    int ultimaAba = -1;
    // The tab of the line before: its grid, data and line count.
    StringGrid* grade = nullptr;
    AbaRegistro* dados = nullptr;
    std::int32_t* linhasDaAba = nullptr;
    std::size_t n = 1;
    bool leuAlguma = false;

    LeitorRegistrosSped leitor(bytes_, variasLinhas_);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        if (EmBranco(linha)) {
            resultado.status = TextoLinhaEmBranco(n);
            break;
        }
        if (auto fim = laco.AntesDaLinha(n, n, resultado, [this] { AtualizaLegendas(); })) {
            resultado.fim = *fim;
            AtualizaLegendas();
            return resultado;
        }
        if (!CabeNaGrade(linha, n, resultado)) {
            break;
        }
        std::string_view codigo;
        if (!LocalizaCampo(linha, config_.delimitador, indiceCodigo, codigo)) {
            SemColunaDoRegistro(n, resultado);
            break;
        }

        if (ultimaAba < 0 || !Iguais(codigo, ultimoCodigo)) {
            int aba = -1;
            for (const auto& [recente, indice] : recentes) {
                if (indice >= 0 && Iguais(recente, codigo)) {
                    aba = indice;
                    break;
                }
            }
            if (aba < 0) {
                if (const auto visto = porCodigo.find(codigo); visto != porCodigo.end()) {
                    aba = visto->second;
                } else {
                    std::string semCaixa = MaiusculasAscii(codigo);
                    if (const auto tab = porCodigoSemCaixa.find(semCaixa);
                        tab != porCodigoSemCaixa.end()) {
                        aba = tab->second;
                    } else if (abas_.ListBox1.size() >=
                               static_cast<std::size_t>(kMaxRegistrosDiferentes)) {
                        resultado.fim = FimCarga::Limite;
                        resultado.mensagem = MensagemLimite(
                            n, "o registro \"" + std::string(codigo) + "\" seria o " +
                                   std::to_string(kMaxRegistrosDiferentes + 1) +
                                   "º registro diferente. Nenhum leiaute tem tantos registros: a "
                                   "coluna escolhida não parece conter os códigos de registro.");
                        break;
                    } else {
                        aba = AbaParaNovoCodigo(codigo);
                        porCodigoSemCaixa.emplace(std::move(semCaixa), aba);
                    }
                    porCodigo.emplace(std::string(codigo), aba);
                }
                recentes[proximoRecente++ % recentes.size()] = {codigo, aba};
            }
            // What depends on the code as written changes only with it.
            const auto a = static_cast<std::size_t>(aba);
            if (!codigoCabecalho_[a] || !Iguais(*codigoCabecalho_[a], codigo)) {
                Titula(aba, codigo);
                codigoCabecalho_[a] = std::string(codigo);
            }
            codigoLegenda_[a] = codigo;
            ultimoCodigo = codigo;
            ultimaAba = aba;
            grade = &abas_.Grade(aba);
            dados = &abas_.Aba(aba);
            linhasDaAba = &estado_.REGS_BLOCOS[a]; // a deque entry: growing moves none
        }
        grade->AcrescentaLinhaArquivo(inicio, static_cast<std::uint32_t>(linha.size()),
                                      static_cast<std::uint32_t>(n));
        NotaColunas(*dados, linha);
        ++*linhasDaAba;
        leuAlguma = true;
        ++n;
    }
    AtualizaLegendas();
    laco.Conclui(resultado, leuAlguma);
    return resultado;
}

ResultadoCarga Carregador::Filtrada() {
    ResultadoCarga resultado;
    AbaRegistro& primeira = abas_.Aba(0);
    StringGrid& grade = abas_.Grade(0);
    primeira.visivel = true;
    primeira.legenda = config_.filtro;

    const std::string textoFiltro = config_.colunaRegistros == 1
                                        ? std::string(1, config_.delimitador) + config_.filtro
                                        : std::string();
    const std::size_t achado =
        textoFiltro.empty() ? std::string_view::npos : bytes_.find(textoFiltro);
    if (achado == std::string_view::npos) {
        resultado.fim = FimCarga::NaoEncontrado;
        resultado.mensagem = "Registro não encontrado.";
        return resultado;
    }

    // Skip to the line before the first one holding the filter text.
    std::size_t inicioPartida = 0;
    std::size_t n = 1;
    {
        LeitorRegistrosSped leitor(bytes_, variasLinhas_);
        std::string_view linha;
        std::size_t inicio = 0;
        std::size_t anterior = 0;
        std::size_t indice = 0;
        while (leitor.Proxima(linha, inicio)) {
            if (inicio + linha.size() >= achado) {
                inicioPartida = indice == 0 ? inicio : anterior;
                n = indice == 0 ? 1 : indice;
                break;
            }
            anterior = inicio;
            ++indice;
        }
    }

    Titula(0, config_.filtro);

    estado_.EM_EXECUCAO = true;
    Laco laco(estado_, observador_, config_, total_, inicio_);
    std::size_t encontradas = 0;
    bool leuAlguma = false;
    auto legenda = [&] {
        if (encontradas > 0) {
            primeira.legenda = config_.filtro + " [" + std::to_string(encontradas) + "]";
        }
    };
    LeitorRegistrosSped leitor(bytes_, variasLinhas_, inicioPartida);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        if (EmBranco(linha)) {
            resultado.status = TextoLinhaEmBranco(n);
            break;
        }
        if (auto fim = laco.AntesDaLinha(n, n, resultado, legenda)) {
            resultado.fim = *fim;
            legenda();
            return resultado;
        }
        if (linha.starts_with(textoFiltro)) {
            if (!CabeNaGrade(linha, n, resultado)) {
                break;
            }
            grade.AcrescentaLinhaArquivo(inicio, static_cast<std::uint32_t>(linha.size()),
                                         static_cast<std::uint32_t>(n));
            NotaColunas(primeira, linha);
            ++encontradas;
        }
        leuAlguma = true;
        ++n;
    }
    legenda();
    laco.Conclui(resultado, leuAlguma);
    return resultado;
}

ResultadoCarga Carregador::ArquivoInteiro() {
    ResultadoCarga resultado;
    for (int i = 0; i < abas_.Quantidade(); ++i) {
        if (i > 0) {
            abas_.Aba(i).visivel = false;
        }
        abas_.Grade(i).SetRowCount(2);
    }
    inicio_ = Relogio::now();
    AbaRegistro& primeira = abas_.Aba(0);
    StringGrid& grade = abas_.Grade(0);
    primeira.legenda = config_.arquivo;
    primeira.registroLayout = 0;
    primeira.registroSped = nullptr;
    for (int c = 1; c < grade.ColCount(); ++c) {
        grade.SetCells(c, 0, std::to_string(c));
    }

    estado_.EM_EXECUCAO = true;
    Laco laco(estado_, observador_, config_, total_, inicio_);
    bool leuAlguma = false;
    LeitorRegistrosSped leitor(bytes_, variasLinhas_);
    std::string_view linha;
    std::size_t inicio = 0;
    while (leitor.Proxima(linha, inicio)) {
        const std::size_t linhaGrade = static_cast<std::size_t>(grade.RowCount()) - 1;
        if (EmBranco(linha)) {
            resultado.status = TextoLinhaEmBranco(linhaGrade);
            break;
        }
        if (auto fim = laco.AntesDaLinha(linhaGrade, linhaGrade - 1, resultado, [] {})) {
            resultado.fim = *fim;
            return resultado;
        }
        if (!CabeNaGrade(linha, linhaGrade, resultado)) {
            break;
        }
        grade.AcrescentaLinhaArquivo(inicio, static_cast<std::uint32_t>(linha.size()),
                                     static_cast<std::uint32_t>(linhaGrade));
        NotaColunas(primeira, linha);
        leuAlguma = true;
    }
    laco.Conclui(resultado, leuAlguma);
    return resultado;
}

} // namespace

void ReiniciaVisao(AbasRegistro& abas, EstadoPrograma& estado) {
    estado.REGS_BLOCOS.fill(0);
    for (int i = 0; i < abas.Quantidade(); ++i) {
        AbaRegistro& aba = abas.Aba(i);
        if (i > 0) {
            aba.visivel = false;
        } else {
            aba.visivel = true;
        }
        aba.registroSped = nullptr;
        StringGrid& grade = abas.Grade(i);
        grade.SetRowCount(2);
        for (int c = 1; c < grade.ColCount(); ++c) {
            grade.SetCells(c, 1, "");
        }
        grade.LiberaFonte();
        aba.colunasUsadas = 0;
    }
    // The first tab as the program starts, so that a load that reads nothing leaves nothing of
    // the previous file on screen.
    AbaRegistro& primeira = abas.Aba(0);
    primeira.legenda = "Arquivo";
    if (primeira.registroLayout != 0 || abas.Grade(0).Cells(1, 0) != "1") {
        StringGrid& grade = abas.Grade(0);
        for (int c = 1; c < grade.ColCount(); ++c) {
            grade.SetCells(c, 0, std::to_string(c));
        }
        primeira.registroLayout = 0;
        ++primeira.geracaoCabecalho;
    }
    abas.ListBox1.clear();
    abas.versaoSped = 0;
    abas.tipoSped = TipoSped::NaoSped;
    abas.colunasNumeradas = false;
}

ResultadoCarga CarregaRegistros(AbasRegistro& abas, EstadoPrograma& estado,
                                const ConfiguracaoCarga& config, ObservadorCarga& observador) {
    Carregador carregador(abas, estado, config, observador);
    try {
        return carregador.Executa();
    } catch (...) {
        estado.EM_EXECUCAO = false;
        throw;
    }
}

} // namespace tabulon
