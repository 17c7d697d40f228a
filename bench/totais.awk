# SPDX-License-Identifier: GPL-3.0-or-later
# The SPED totals in two passes, the reference the runner is measured against:
# pass 1 counts lines per record code and per block, pass 2 rewrites 9900, X990 and 9999.
#   mawk -f totais.awk ARQUIVO ARQUIVO > saida
BEGIN { FS = OFS = "|" }
NR == FNR { n[$2]++; b[substr($2, 1, 1)]++; total++; next }
{
    sub(/\r$/, "")
    if ($2 == "9900") $4 = n[$3]
    else if ($2 ~ /^.990$/) $3 = b[substr($2, 1, 1)]
    else if ($2 == "9999") $3 = total
    printf "%s\r\n", $0
}
