#!/usr/bin/env python3
"""Writes an .xlsx as the parts input of fuzz_xlsx: each part after a line
"=== <part name>", document properties left out.

    fuzz/xlsx-to-parts.py book.xlsx > fuzz/corpus/xlsx/book.parts
"""
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        if name.startswith("docProps/"):
            continue
        sys.stdout.buffer.write(b"=== " + name.encode() + b"\n" + z.read(name) + b"\n")
