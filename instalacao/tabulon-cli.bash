# SPDX-License-Identifier: GPL-3.0-or-later
# bash completion for tabulon-cli: commands, the options of each command (read from the tool's
# own "--help", so they never go stale) and file names.

# The words of the lines of `tabulon-cli ARGS --help` that name options ("-d,--delimitador").
_tabulon_cli_opcoes() {
    "$1" "${@:2}" --help 2>/dev/null |
        sed -n 's/^  \(-[^ ]*\).*/\1/p' | tr ',' '\n' | sed -n '/^-/p'
}

# The commands listed by `tabulon-cli --help`.
_tabulon_cli_comandos() {
    "$1" --help 2>/dev/null | sed -n '/^Comandos:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

_tabulon_cli() {
    local atual anterior programa comando palavra i
    COMPREPLY=()
    atual=${COMP_WORDS[COMP_CWORD]}
    anterior=${COMP_WORDS[COMP_CWORD - 1]}
    programa=${COMP_WORDS[0]}

    # The command is the first word that is not an option.
    comando=
    for ((i = 1; i < COMP_CWORD; i++)); do
        palavra=${COMP_WORDS[i]}
        if [[ $palavra != -* ]]; then
            comando=$palavra
            break
        fi
    done

    # Options whose value is a fixed choice, a folder or an address.
    case $anterior in
        --formato)
            case $comando in
                verificar | comparar)
                    mapfile -t COMPREPLY < <(compgen -W 'texto csv json' -- "$atual")
                    ;;
                exportar)
                    mapfile -t COMPREPLY < <(compgen -W 'csv xlsx sqlite' -- "$atual")
                    ;;
                *)
                    mapfile -t COMPREPLY < <(compgen -W 'csv xlsx' -- "$atual")
                    ;;
            esac
            return
            ;;
        -o | --pasta)
            mapfile -t COMPREPLY < <(compgen -d -- "$atual")
            return
            ;;
        -r | --regras)
            mapfile -t COMPREPLY < <(compgen -f -X '!*.aud' -- "$atual")
            mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$atual")
            return
            ;;
        -d | --delimitador | -c | --coluna | --registros | --servidor | --layout)
            return
            ;;
    esac

    if [[ -z $comando ]]; then
        if [[ $atual == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(_tabulon_cli_opcoes "$programa")" -- "$atual")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(_tabulon_cli_comandos "$programa")" -- "$atual")
        fi
        return
    fi
    if [[ $atual == -* ]]; then
        # The command's options, and the tool's, which are taken after the command too.
        mapfile -t COMPREPLY < <(compgen -W "$(_tabulon_cli_opcoes "$programa" "$comando")
            $(_tabulon_cli_opcoes "$programa")" -- "$atual")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$atual")
    compopt -o filenames 2>/dev/null
}

complete -F _tabulon_cli tabulon-cli
