#!/usr/bin/env bash
# Checks that two PDFs of the same print job carry the same pages: the same
# page count, every word at the same place (`pdftotext -bbox`, the file's
# creation date left out) and, on a few sample pages, barcodes that decode
# to the same codes (pdftoppm + zbarimg).
#
#   bench/compare_pdfs.sh BEFORE.pdf AFTER.pdf [SAMPLE_PAGES]
#
# SAMPLE_PAGES lists the pages whose barcodes are decoded (default: the
# first, the middle and the last). Exit status 0 when the files agree.
set -euo pipefail
before="$1"
after="$2"
for tool in pdftotext pdfinfo pdftoppm zbarimg; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian packages poppler-utils, zbar-tools)" >&2; exit 2; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

pages() { pdfinfo "$1" | awk '/^Pages:/ { print $2 }'; }
n_before="$(pages "$before")"
n_after="$(pages "$after")"
if [[ "$n_before" != "$n_after" ]]; then
  echo "page counts differ: $n_before and $n_after" >&2
  exit 1
fi

words() { pdftotext -bbox "$1" - | grep -v '<meta name="CreationDate"'; }
words "$before" >"$work/before.txt"
words "$after" >"$work/after.txt"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "text or positions differ:" >&2
  diff "$work/before.txt" "$work/after.txt" | head -20 >&2
  exit 1
fi

codes() { # PDF PAGE -> decoded barcodes of that page, one a line
  pdftoppm -r 300 -gray -f "$2" -l "$2" -png "$1" "$work/page"
  zbarimg --quiet --raw "$work"/page*.png 2>/dev/null | sort
  rm -f "$work"/page*.png
}
sample="${3:-1 $(((n_before + 1) / 2)) $n_before}"
for p in $sample; do
  a="$(codes "$before" "$p")"
  b="$(codes "$after" "$p")"
  if [[ -z "$a" || "$a" != "$b" ]]; then
    echo "barcodes of page $p differ or do not decode: '$a' and '$b'" >&2
    exit 1
  fi
done
echo "same: $n_before pages, text and positions equal, barcodes of pages $sample decode alike"
