#!/usr/bin/env bash
# Fails when the English translation lacks a text of the sources: lupdate into a copy of the .ts must
# leave nothing unfinished.
set -euo pipefail
ROOT="$1"
export LUPDATE="$2"
COPY="$(mktemp --suffix=.ts)"
trap 'rm -f "$COPY"' EXIT
cp "$ROOT/i18n/qrm460_en.ts" "$COPY"
"$ROOT/scripts/translations" "$COPY"
if grep -q 'type="unfinished"' "$COPY"; then
    echo "i18n/qrm460_en.ts has no English for these texts; run scripts/translations and translate them:" >&2
    grep -B1 'type="unfinished"' "$COPY" | grep '<source>' >&2
    exit 1
fi
