# SPDX-License-Identifier: GPL-3.0-or-later
"""C++ source text for the layout generators in this folder."""
import sys


def literal_cpp(texto):
    """A C++ string literal holding the UTF-8 bytes of `texto`; invisible characters escaped."""
    saida = []
    for c in texto:
        if c in '"\\':
            saida.append("\\" + c)
        elif c == "\u00a0":
            saida.append("\\u00A0")
        elif ord(c) < 32:
            sys.exit(f"caractere de controle no texto: {texto!r}")
        else:
            saida.append(c)
    return '"' + "".join(saida) + '"'
