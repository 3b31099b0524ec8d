#!/usr/bin/env bash
# The layer check must fail on an upward include and on one between the two
# front ends, name each offending file, and pass a tree that only looks down.
set -euo pipefail
CHECK="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh"
TREE=$(mktemp -d)
trap 'rm -rf "$TREE"' EXIT

mkdir -p "$TREE"/{catalogue,transfer,ui,cli}
printf '#include "common/utf8.h"\n#include "catalogue/media_record.h"\n' > "$TREE/transfer/run.cpp"
printf '#include "vocabulary/vocabulary.h"\n#include <QString>\n' > "$TREE/catalogue/record.h"
"$CHECK" "$TREE" || { echo "a tree that only looks down was refused"; exit 1; }

printf '#include "transfer/run.h"\n' >> "$TREE/catalogue/record.h"
printf '  #  include "ui/window.h"  // the window\n' > "$TREE/cli/main.cpp"
if output=$("$CHECK" "$TREE"); then
  echo "upward includes were not found"; exit 1
fi
grep -q '^catalogue/record.h: includes transfer/run.h' <<<"$output" || { echo "missed: $output"; exit 1; }
grep -q '^cli/main.cpp: includes ui/window.h' <<<"$output" || { echo "missed: $output"; exit 1; }

mkdir -p "$TREE/misc" && touch "$TREE/misc/x.h"
output=$("$CHECK" "$TREE") && { echo "a folder outside the order passed"; exit 1; }
grep -q "^misc/x.h: folder 'misc'" <<<"$output" || { echo "missed: $output"; exit 1; }
echo "layer check ok"
