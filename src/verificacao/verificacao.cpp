// SPDX-License-Identifier: GPL-3.0-or-later
#include "verificacao/verificacao.h"

#include "base/arquivo_dados.h"
#include "base/texto.h"
#include "layouts/arquivo_sped.h"
#include "layouts/leiautes_sped.h"
#include "verificacao/campos.h"
#include "verificacao/contagem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

namespace tabulon {

namespace {

using Relogio = std::chrono::steady_clock;

// Copies a view into a std::string so it can be joined with "+" to the message text around it.
std::string Texto(std::string_view v) {
    return std::string(v);
}

// "informado 174", "informado vazio", "informado \"abc\"".
std::string Informado(const LinhaTotal& total) {
    // An empty field gets the word "vazio", so the message never ends in a bare "informado ".
    if (total.valor.empty()) {
        return "informado vazio";
    }
    long long n = 0;
    // A value that LeInteiro reads as a non-negative integer is shown as written, e.g. "informado
    // 174"; anything else ("abc", "-3") is shown in quotes, so the message shows the exact text of
    // the field.
    if (LeInteiro(total.valor, n) && n >= 0) {
        return "informado " + total.valor;
    }
    return "informado \"" + total.valor + "\"";
}

// True only when the field reads as a non-negative integer equal to the count. Empty, negative or
// non-numeric fields never match, so each of them is reported.
bool Confere(const LinhaTotal& total, std::size_t esperado) {
    long long n = 0;
    return LeInteiro(total.valor, n) && n >= 0 && static_cast<std::size_t>(n) == esperado;
}

// Keeps the state of the pass over the lines: the open block, whether its X990 was seen, the
// blocks already seen and the highest block order so far. It writes its problems into the
// ResultadoVerificacao it was given.
class Verificador {
public:
    Verificador(const OpcoesVerificacao& opcoes, ResultadoVerificacao& resultado)
        : opcoes_(opcoes), r_(resultado) {}

    // Every call counts in totalProblemas, but only the first maxProblemas are stored. With
    // maxProblemas 2, the second call stores and sets cheia_, and the third only counts. cheia_
    // turns true as soon as the list reaches the limit, not at the first problem left out.
    void Problema_(std::size_t linha, std::string_view registro, int campo,
                   std::string_view nomeCampo, TipoProblema tipo, std::string mensagem) {
        ++r_.totalProblemas;
        if (r_.problemas.size() >= opcoes_.maxProblemas) {
            cheia_ = true;
            return;
        }
        Problema p;
        p.linha = linha;
        p.registro.assign(registro);
        p.campo = campo;
        p.nomeCampo.assign(nomeCampo);
        p.tipo = tipo;
        p.mensagem = std::move(mensagem);
        r_.problemas.push_back(std::move(p));
        cheia_ = r_.problemas.size() >= opcoes_.maxProblemas;
    }
    // Returns a reference, not a copy: VerificaSped hands it to the VerificadorLeiaute, which then
    // sees the list fill as problems arrive.
    const bool& Cheia() const { return cheia_; }
    void Estrutura(std::size_t linha, std::string_view registro, std::string mensagem) {
        Problema_(linha, registro, 0, {}, TipoProblema::Estrutura, std::move(mensagem));
    }

    // The file's type gives the blocks and their order (none known for a type without layouts).
    void DefineTipo(TipoSped tipo) { tipo_ = tipo; }
    // A record `codigo` that spans `linhas` physical lines (an ECD's J800/J801): the counts of
    // lines may count its physical lines.
    void LinhasFisicas(std::string_view codigo, std::size_t linhas) {
        // VerificaSped calls this only when the reader joined more than one line, so linhas - 1
        // does not wrap. A J800 over 5 physical lines adds 4, both to the file's extra count and
        // to its block's, indexed by the code's first letter.
        const std::size_t aMais = linhas - 1;
        fisicasAMais_ += aMais;
        fisicasAMaisNoBloco_[static_cast<unsigned char>(codigo[0])] += aMais;
    }

    // Order of lines and blocks, for every line after the first.
    void Linha(std::string_view linha, std::string_view codigo, std::size_t numero) {
        // An empty code is a line without a record code. It returns before any block state
        // changes, so ultimaLinha_ stays on the last line that had a code.
        if (codigo.empty()) {
            Estrutura(numero, codigo,
                      linha.empty() ? "linha em branco" : "a linha não começa com \"|\"");
            return;
        }
        // There is no return here: a line after 9999 still goes through the block checks below and
        // may report more.
        if (depoisDe9999_) {
            Estrutura(numero, codigo, "linha depois do registro 9999");
        }
        if (Iguais(codigo, "0000")) {
            Estrutura(numero, codigo, "registro 0000 repetido: deve haver um só, na linha 1");
            return;
        }
        // 9999 closes the open block, reporting a missing X990, and marks every later line. It
        // opens no block of its own.
        if (Iguais(codigo, "9999")) {
            FechaBloco();
            depoisDe9999_ = true;
            return;
        }
        const char letra = codigo[0];
        // Opening and closing records are known by their shape: four characters, the block letter,
        // then "001" or "990", as in "C001" and "C990".
        const bool abertura = codigo.size() == 4 && codigo.substr(1) == "001";
        const bool encerramento = codigo.size() == 4 && codigo.substr(1) == "990";
        // A new letter closes the previous block and opens the new one. Within the same block, a
        // line after its X990, or a second X001, is a problem.
        if (letra != blocoAtual_) {
            FechaBloco();
            AbreBloco(letra, codigo, numero, abertura);
        } else if (encerrado_) {
            Estrutura(numero, codigo,
                      "linha do bloco " + std::string(1, letra) + " depois do registro " +
                          std::string(1, letra) + "990");
        } else if (abertura) {
            Estrutura(numero, codigo,
                      "registro " + Texto(codigo) + " fora do início do bloco " +
                          std::string(1, letra));
        }
        // This runs after AbreBloco has reset encerrado_, so a block whose first line is its X990
        // still counts as closed.
        if (encerramento) {
            encerrado_ = true;
        }
        // Kept so that FechaBloco can report a missing X990 at the block's last line.
        ultimaLinha_ = numero;
        ultimoCodigo_.assign(codigo);
    }

    // The end of the data: at the 9999 line, or after the last line when there is none.
    void Fim(std::size_t ultimaLinha, std::string_view ultimoCodigo, bool tem9999) {
        // When there is a 9999, Linha has already closed the last block. Without one, the block is
        // closed here and the missing 9999 is reported at the last line.
        if (!tem9999) {
            FechaBloco();
            Estrutura(ultimaLinha, ultimoCodigo, "o arquivo não termina com o registro 9999");
        }
    }

    // The totals against the counts. `continua` is asked now and then (the lists may hold
    // millions of lines); false stops the check, and then Totais returns false.
    bool Totais(const ContagemSped& contagem, const std::function<bool()>& continua) {
        std::size_t vistos = 0;
        // The callback is only asked every 4096 items: (++vistos & 4095) is zero at 4096, 8192 and
        // so on, and only then is continua() called.
        auto segue = [&] { return (++vistos & 4095) != 0 || continua(); };
        // 9900: one line per record, each with the real count.
        std::unordered_map<std::string_view, std::size_t> primeira; // code, its 9900 line
        primeira.reserve(contagem.Linhas9900().size());
        for (const LinhaTotal& t : contagem.Linhas9900()) {
            if (!segue()) {
                return false;
            }
            const std::size_t linha = t.posicao.numero;
            // try_emplace keeps the first 9900 line of a code. A later one for the same code is
            // reported, naming that first line, and its count is not checked.
            const auto [ja, nova] = primeira.try_emplace(t.codigo, linha);
            if (!nova) {
                Problema_(linha, "9900", 2, "REG_BLC", TipoProblema::Totais,
                          "9900 " + t.codigo + ": repetido; o registro já tem a linha 9900 " +
                              std::to_string(ja->second));
                continue;
            }
            // A count of 0 means the code named by the 9900 line never appeared in the file.
            const std::size_t real = contagem.LinhasDe(t.codigo);
            if (real == 0) {
                Problema_(linha, "9900", 2, "REG_BLC", TipoProblema::Totais,
                          "9900 " + t.codigo + ": o registro não está no arquivo (" + Informado(t) +
                              ")");
            } else if (!Confere(t, real)) {
                Problema_(linha, "9900", 3, "QTD_REG_BLC", TipoProblema::Totais,
                          "9900 " + t.codigo + ": " + Informado(t) + ", encontrado " +
                              std::to_string(real));
            }
        }
        // The other way round: each record the file holds, if it has no 9900 line. Entries with an
        // empty code or no lines are skipped.
        for (const InfoRegistro& reg : contagem.Registros()) {
            if (!segue()) {
                return false;
            }
            if (reg.codigo.empty() || reg.linhas == 0) {
                continue;
            }
            if (!primeira.contains(reg.codigo)) {
                Problema_(reg.primeira, reg.codigo, 0, {}, TipoProblema::Totais,
                          reg.codigo + ": sem linha 9900 (encontrado " +
                              std::to_string(reg.linhas) +
                              (reg.linhas == 1 ? " linha)" : " linhas)"));
            }
        }
        // X990 and 9990: the lines of their block.
        // (where a record spans several lines, the guides do not say whether X990 and 9999
        // count its lines or the record: either count is right)
        for (const LinhaTotal& t : contagem.LinhasX990()) {
            if (!segue()) {
                return false;
            }
            // The block letter comes from the X990 line's own bytes: byte 1 follows the leading
            // "|", so "|C990|..." gives 'C'. A line of one byte or less gives ' '.
            const char letra = t.posicao.tamanho > 1 ? bytesLinha(t)[1] : ' ';
            const std::size_t real = contagem.LinhasDoBloco(letra);
            const std::size_t fisicas =
                real + fisicasAMaisNoBloco_[static_cast<unsigned char>(letra)];
            // Either count passes. Take a block J of 20 records where one J800 spans 5 physical
            // lines: both 20 and 24 are accepted, and the message shows the record count.
            if (!Confere(t, real) && !Confere(t, fisicas)) {
                const std::string codigo = std::string(1, letra) + "990";
                Problema_(t.posicao.numero, codigo, 2, "QTD_LIN_" + std::string(1, letra),
                          TipoProblema::Totais,
                          codigo + ": " + Informado(t) + ", encontrado " + std::to_string(real));
            }
        }
        for (const LinhaTotal& t : contagem.Linhas9999()) {
            if (!segue()) {
                return false;
            }
            // The same two counts are accepted for 9999, with the extra physical lines summed over
            // all blocks.
            if (!Confere(t, contagem.Total()) && !Confere(t, contagem.Total() + fisicasAMais_)) {
                Problema_(t.posicao.numero, "9999", 2, "QTD_LIN", TipoProblema::Totais,
                          "9999: " + Informado(t) + ", encontrado " +
                              std::to_string(contagem.Total()));
            }
        }
        return true;
    }

    void DefineBytes(std::string_view bytes) { bytes_ = bytes; }
    const std::array<std::size_t, 256>& PrimeiraDoBloco() const { return primeiraDoBloco_; }

private:
    // The positions are offsets into the whole file, so DefineBytes must have been called before
    // Totais reads the X990 lines.
    std::string_view bytesLinha(const LinhaTotal& t) const {
        return bytes_.substr(t.posicao.inicio, t.posicao.tamanho);
    }

    // At most one of three is reported: block repeated, block unknown for the type, or block out
    // of order. The last two are checked only when the type has layouts. A missing X001 is
    // reported on its own, beside any of them.
    void AbreBloco(char letra, std::string_view codigo, std::size_t numero, bool abertura) {
        const std::string b(1, letra);
        const bool conhecido = TemLeiautesSped(tipo_);
        const int ordem = OrdemDoBlocoSped(tipo_, letra);
        const std::size_t indice = static_cast<unsigned char>(letra);
        if (vistos_[indice]) {
            Estrutura(numero, codigo,
                      "bloco " + b + " aparece de novo, depois do bloco " +
                          std::string(1, blocoAtual_));
        } else if (conhecido && ordem < 0) {
            Estrutura(numero, codigo,
                      "bloco " + b + " não existe " +
                          (tipo_ == TipoSped::Fiscal ? std::string("no SPED Fiscal")
                                                     : "na " + std::string(NomeDoTipoSped(tipo_))));
        } else if (conhecido && ordem < maiorOrdem_) {
            Estrutura(numero, codigo,
                      "bloco " + b + " fora de ordem: deve vir antes do bloco " +
                          std::string(1, blocoDaMaiorOrdem_));
        }
        if (!abertura) {
            Estrutura(numero, codigo,
                      "bloco " + b + " começa sem o registro " + b + "001 (encontrado " +
                          Texto(codigo) + ")");
        }
        // Only a block's first appearance records its line, so a repeated block keeps its first
        // line for leiaute->Fim.
        if (!vistos_[indice]) {
            primeiraDoBloco_[indice] = numero;
        }
        vistos_[indice] = true;
        // maiorOrdem_ only grows. An out-of-order block does not lower it, and unknown blocks
        // (order -1) never raise it.
        if (ordem > maiorOrdem_) {
            maiorOrdem_ = ordem;
            blocoDaMaiorOrdem_ = letra;
        }
        blocoAtual_ = letra;
        encerrado_ = false;
    }

    void FechaBloco() {
        // '\0' means no block has been opened yet, so there is nothing to report. Setting
        // encerrado_ makes a second call, such as 9999 followed by Fim, silent.
        if (blocoAtual_ != '\0' && !encerrado_) {
            const std::string b(1, blocoAtual_);
            Estrutura(ultimaLinha_, ultimoCodigo_,
                      "bloco " + b + " termina sem o registro " + b + "990");
        }
        encerrado_ = true;
    }

    const OpcoesVerificacao& opcoes_;
    ResultadoVerificacao& r_;
    std::string_view bytes_;
    TipoSped tipo_ = TipoSped::NaoSped;
    std::size_t fisicasAMais_ = 0; // physical lines beyond one of the records that span several
    // Extra physical lines per block, indexed by the block letter as an unsigned char.
    std::array<std::size_t, 256> fisicasAMaisNoBloco_{};
    char blocoAtual_ = '\0';
    bool encerrado_ = true;
    std::array<bool, 256> vistos_{};
    // The line where each block first appeared, by letter; 0 for blocks never seen.
    std::array<std::size_t, 256> primeiraDoBloco_{};
    bool depoisDe9999_ = false;
    bool cheia_ = false;
    int maiorOrdem_ = -1;
    char blocoDaMaiorOrdem_ = '\0';
    std::size_t ultimaLinha_ = 1;
    std::string ultimoCodigo_ = "0000";
};

} // namespace

// Counts only the stored list, so problems past maxProblemas are not included.
std::size_t ResultadoVerificacao::ProblemasDoTipo(TipoProblema tipo) const {
    return static_cast<std::size_t>(std::count_if(
        problemas.begin(), problemas.end(), [&](const Problema& p) { return p.tipo == tipo; }));
}

ResultadoVerificacao VerificaSped(std::string_view bytes, ObservadorVerificacao& observador,
                                  const OpcoesVerificacao& opcoes) {
    ResultadoVerificacao resultado;
    Verificador verificador(opcoes, resultado);
    verificador.DefineBytes(bytes);

    // The data ends where FimDosDadosSped says. The bytes after that are only reported as
    // bytesDepoisDe9999, and only when a 9999 was seen.
    const std::size_t fimDados = FimDosDadosSped(bytes);
    const std::string_view dados = bytes.substr(0, fimDados);
    const IdentificacaoSped id = IdentificaArquivoSped(dados);
    LeitorRegistrosSped leitor(dados, RegistrosEmVariasLinhas(id.tipo));
    std::string_view linha;
    std::size_t inicio = 0;
    // The first line must start with "|0000|". If it does not, one structure problem is recorded,
    // nothing else is checked, and the lines are counted over the whole file.
    if (!leitor.Proxima(linha, inicio) || !linha.starts_with("|0000|")) {
        // A text editor that saved the file as UTF-8 may have put its mark in front of 0000.
        constexpr std::string_view kMarcaUtf8 = "\xEF\xBB\xBF";
        // A file whose only extra bytes before "|0000|" are the three-byte UTF-8 mark gets its own
        // message.
        if (linha.starts_with(kMarcaUtf8) &&
            linha.substr(kMarcaUtf8.size()).starts_with("|0000|")) {
            verificador.Estrutura(
                1, "0000",
                "o arquivo começa pela marca de texto UTF-8 (BOM), que o SPED não "
                "aceita: grave-o sem essa marca");
        } else {
            verificador.Estrutura(1, CodigoSped(linha),
                                  "o arquivo não começa pelo registro 0000: não é um arquivo SPED");
        }
        resultado.linhas = ContaLinhas(bytes);
        return resultado;
    }
    resultado.tipoArquivo = NomeDoTipoSped(id.tipo);
    verificador.DefineTipo(id.tipo);
    std::unique_ptr<VerificadorLeiaute> leiaute;
    std::size_t excedentes = 0; // problems found once the list was full, not yet counted
    // An ECD of an older leiaute than the table's: its fields differ in ways the table does not
    // know, so only its structure and totals are checked.
    const bool ecdAnterior =
        id.tipo == TipoSped::Ecd && id.versaoAproximada && id.codVer > 0 && id.codVer < id.versao;
    if (!TemLeiautesSped(id.tipo)) {
        resultado.avisos.push_back("arquivo " + resultado.tipoArquivo +
                                   ": só a estrutura e os totais foram verificados");
    } else if (ecdAnterior) {
        resultado.avisos.push_back("ECD do leiaute " + NomeDaVersaoSped(id.tipo, id.codVer) +
                                   ", que não está na tabela de leiautes (só o " +
                                   NomeDaVersaoSped(id.tipo, id.versao) +
                                   "): só a estrutura e os totais foram verificados");
    } else if (id.versao > 0) {
        resultado.leiaute = NomeDaVersaoSped(id.tipo, id.versao);
        if (id.tipo == TipoSped::Ecd && id.codVer == 0) {
            resultado.avisos.push_back("a ECD não informa o leiaute (não tem o registro I010 nem "
                                       "as datas do 0000); usado o leiaute " +
                                       resultado.leiaute);
        } else if (id.versaoAproximada) {
            resultado.avisos.push_back(
                std::string(id.tipo == TipoSped::Ecd ? "o leiaute " : "o COD_VER ") +
                NomeDaVersaoSped(id.tipo, id.codVer) +
                " não está na tabela de leiautes; usado o leiaute " + resultado.leiaute);
        }
        // The layout checker reports through the verifier, so its problems share the same limit
        // and count. It also gets the reference from Cheia() and excedentes, to which it adds
        // problems it skipped once the list was full.
        leiaute = std::make_unique<VerificadorLeiaute>(
            id.tipo, id.versao, id.moedaFuncional,
            [&verificador](std::size_t l, std::string_view r, int c, std::string_view n,
                           TipoProblema t,
                           std::string m) { verificador.Problema_(l, r, c, n, t, std::move(m)); },
            verificador.Cheia(), excedentes);
    } else {
        resultado.avisos.push_back(
            "o COD_VER do registro 0000 não é um número: os campos não foram verificados");
    }

    auto contagem = std::make_unique<ContagemSped>();
    std::size_t numero = 1;
    const int slot0000 =
        contagem->Conta(linha, "0000", PosicaoLinha{1, inicio, linha.size(), leitor.Posicao()});
    if (leiaute) {
        leiaute->Linha(linha, "0000", static_cast<std::size_t>(slot0000), 1);
    }
    std::string_view codigo = "0000";
    bool tem9999 = false;
    Relogio::time_point ultimoPulso{};
    while (leitor.Proxima(linha, inicio)) {
        ++numero;
        codigo = CodigoSped(linha);
        const int slot = contagem->Conta(
            linha, codigo, PosicaoLinha{numero, inicio, linha.size(), leitor.Posicao()});
        verificador.Linha(linha, codigo, numero);
        // More than one line means the reader joined a record spread over several physical lines.
        if (leitor.Linhas() > 1) {
            verificador.LinhasFisicas(codigo, leitor.Linhas());
        }
        // Lines without a code go only to the structure check.
        if (leiaute && !codigo.empty()) {
            leiaute->Linha(linha, codigo, static_cast<std::size_t>(slot), numero);
        }
        if (Iguais(codigo, "9999")) {
            tem9999 = true;
        }
        // The clock is read only every 4096 lines, and Pulso is called only when 30 ms have passed
        // since the last one. Because ultimoPulso starts at the clock's epoch, the first check
        // calls it.
        if ((numero & 4095) == 0) {
            const auto agora = Relogio::now();
            if (agora - ultimoPulso >= std::chrono::milliseconds(30)) {
                ultimoPulso = agora;
                // A stop returns at once, with no Fim, no totals and no sort. excedentes is still
                // added, so totalProblemas counts everything found so far.
                if (!observador.Pulso(numero, inicio, bytes.size())) {
                    resultado.totalProblemas += excedentes;
                    resultado.interrompida = true;
                    resultado.linhas = numero;
                    return resultado;
                }
            }
        }
    }
    resultado.linhas = numero;
    resultado.bytesDepoisDe9999 = tem9999 ? bytes.size() - fimDados : 0;
    verificador.Fim(numero, codigo, tem9999);
    if (leiaute) {
        // The structure end comes first. The layout then gets the first line of each block and the
        // last line number.
        leiaute->Fim(verificador.PrimeiraDoBloco(), numero);
    }
    // The totals, with the progress at its end: the observer can still stop them.
    const bool inteira = verificador.Totais(*contagem, [&] {
        const auto agora = Relogio::now();
        if (agora - ultimoPulso < std::chrono::milliseconds(30)) {
            return true;
        }
        ultimoPulso = agora;
        return observador.Pulso(numero, bytes.size(), bytes.size());
    });
    // Totais returns false only when the observer stopped it.
    resultado.interrompida = !inteira;
    resultado.totalProblemas += excedentes;
    // Problems arrive grouped by stage: the lines, then the layout's end, then the totals.
    // stable_sort puts them in line order and keeps the arrival order of problems on the same
    // line.
    std::stable_sort(resultado.problemas.begin(), resultado.problemas.end(),
                     [](const Problema& a, const Problema& b) { return a.linha < b.linha; });
    if (inteira) {
        // The final full pulse is sent only when the check ran to the end.
        observador.Pulso(numero, bytes.size(), bytes.size());
    }
    return resultado;
}

ResultadoVerificacao VerificaArquivoSped(const std::string& caminho,
                                         ObservadorVerificacao& observador,
                                         const OpcoesVerificacao& opcoes) {
    // The file object is kept alive by this const, so the bytes stay valid for the whole check,
    // which only holds views into them.
    const auto arquivo = ArquivoDados::Le(caminho);
    return VerificaSped(arquivo->Bytes(), observador, opcoes);
}

std::string ResumoVerificacao(const ResultadoVerificacao& resultado) {
    std::string texto;
    if (resultado.totalProblemas == 0) {
        texto = "nenhum problema";
    } else {
        // With 3 problems, 2 of totals and 1 of structure, the text is "3 problemas (1 de
        // estrutura, 2 de totais)". The kinds always appear in this loop's order.
        texto = std::to_string(resultado.totalProblemas) +
                (resultado.totalProblemas == 1 ? " problema" : " problemas");
        std::string partes;
        for (TipoProblema tipo :
             {TipoProblema::Estrutura, TipoProblema::Campo, TipoProblema::Totais}) {
            const std::size_t n = resultado.ProblemasDoTipo(tipo);
            if (n > 0) {
                if (!partes.empty()) {
                    partes += ", ";
                }
                partes += std::to_string(n) + " de " + MinusculasAscii(NomeTipo(tipo));
            }
        }
        texto += " (" + partes + ")";
        // With 150 problems found and 100 kept, this adds "; a lista mostra os 100 primeiros".
        if (resultado.problemas.size() < resultado.totalProblemas) {
            texto +=
                "; a lista mostra os " + std::to_string(resultado.problemas.size()) + " primeiros";
        }
    }
    // The line count is always added, also after "nenhum problema", e.g. "nenhum problema em 1
    // linha".
    texto +=
        " em " + std::to_string(resultado.linhas) + (resultado.linhas == 1 ? " linha" : " linhas");
    if (resultado.interrompida) {
        texto += "; verificação interrompida";
    }
    return texto;
}

} // namespace tabulon
