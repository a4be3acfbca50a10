#!/usr/bin/env bash
# Fails when a translation lacks a text of the sources: lupdate into a copy of each .ts must leave nothing
# unfinished.
set -euo pipefail
ROOT="$1"
export LUPDATE="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
status=0
for lang in en zh; do
    COPY="$WORK/qrm460_$lang.ts"
    cp "$ROOT/i18n/qrm460_$lang.ts" "$COPY"
    "$ROOT/scripts/translations" "$COPY"
    if grep -q 'type="unfinished"' "$COPY"; then
        echo "i18n/qrm460_$lang.ts lacks the translation of these texts; run scripts/translations and translate them:" >&2
        grep -B1 'type="unfinished"' "$COPY" | grep '<source>' >&2
        status=1
    fi
done
exit $status
