#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# The layers, bottom up; a folder may include its own headers and those of
# the folders listed before it. ui and cli stand side by side: neither may
# include the other.
set -euo pipefail
SRC=${1:-"$(dirname "$0")/../src"}

declare -A RANK=(
  [common]=0 [vocabulary]=1 [platform]=2 [storage]=3 [catalogue]=4
  [planning]=5 [preview]=6 [transfer]=7 [tools]=8 [settings]=9
  [ui]=10 [cli]=10 [app]=11
)

status=0
while IFS= read -r -d '' file; do
  relative=${file#"$SRC"/}
  own=${relative%%/*}
  if [[ -z ${RANK[$own]+set} ]]; then
    echo "$relative: folder '$own' has no place in the layer order of $0"
    status=1
    continue
  fi
  while IFS= read -r included; do
    layer=${included%%/*}
    [[ $layer == "$own" || -z ${RANK[$layer]+set} ]] && continue
    if (( RANK[$layer] >= RANK[$own] )); then
      echo "$relative: includes $included from layer '$layer', which is not below '$own'"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find "$SRC" -mindepth 2 \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

exit $status
