#!/usr/bin/env python3
"""Whole-process start-up time of the tovenmark program.

Copies the built program into a scratch folder, lets it create its schema,
then times launches until the main window is shown, first on the empty
database, then on one with 100 000 waybills and 300 000 detail lines. The
program reports "main window shown" through its test hook (see
src/app/gui/TestHook.h) and leaves at once.

    bench/startup_bench.py [--build build-dir] [--runs 5] [--waybills 100000]
"""
import argparse
import os
import random
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time


def launch(folder, aux):
    shown = os.path.join(aux, "shown")
    if os.path.exists(shown):
        os.remove(shown)
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "offscreen",
        "TVM_TEST_PROMPT_LOG": os.path.join(aux, "prompts"),
        "TVM_TEST_SHOWN_FILE": shown,
        "TVM_TEST_QUIT_AFTER_MS": "0",
        "XDG_CONFIG_HOME": aux,
    })
    start = time.time()
    proc = subprocess.run([os.path.join(folder, "tovenmark")], env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=600)
    end = time.time()
    if proc.returncode != 0 or not os.path.exists(shown):
        sys.exit("the program did not reach its main window (exit %d)" % proc.returncode)
    with open(shown) as f:
        shown_ms = int(f.read().split()[1])
    return shown_ms - start * 1000.0, (end - start) * 1000.0


def sample(kind, i):
    kind = (kind or "").upper()
    if "INT" in kind:
        return i % 1000
    if any(k in kind for k in ("NUM", "REAL", "DOUB", "MONEY", "FLOA")):
        return round(random.random() * 500, 2)
    if "DATE" in kind or "TIME" in kind:
        return "2026-%02d-%02d 10:%02d:00" % (1 + i % 12, 1 + i % 28, i % 60)
    return "样例%d号 广州市天河区体育西路%d号" % (i, i % 997)


def fill(db, waybills, lines_per_waybill):
    con = sqlite3.connect(db)
    for table, rows in (("expressList", waybills), ("expressDetail", waybills * lines_per_waybill)):
        cols = [(r[1], r[2]) for r in con.execute("pragma table_info(%s)" % table)
                if r[1].upper() != "ID"]
        names = ",".join('"%s"' % c for c, _ in cols)
        marks = ",".join("?" * len(cols))
        sql = "insert into %s(%s) values(%s)" % (table, names, marks)

        def row(i):
            values = []
            for name, kind in cols:
                if name.upper() == "LISTID":
                    values.append(1 + i // lines_per_waybill)
                elif name.upper() == "FNO":
                    values.append("%012d" % i)
                else:
                    values.append(sample(kind, i))
            return values

        con.executemany(sql, (row(i) for i in range(rows)))
        con.commit()
    con.close()


def measure(label, folder, aux, runs):
    shown, total = [], []
    for _ in range(runs):
        s, t = launch(folder, aux)
        shown.append(s)
        total.append(t)
    print("| %s | %d | %.0f | %.0f | %.0f |" % (label, runs, statistics.median(shown),
                                                min(shown), statistics.median(total)))


def forget_compaction(folder):
    ini = os.path.join(folder, "SysPar.ini")
    if os.path.exists(ini):
        with open(ini, encoding="utf-8") as f:
            kept = [l for l in f if not l.lower().startswith("lastcompactdate=")]
        with open(ini, "w", encoding="utf-8") as f:
            f.writelines(kept)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--waybills", type=int, default=100000)
    ap.add_argument("--lines", type=int, default=3)
    args = ap.parse_args()

    program = os.path.join(args.build, "app", "tovenmark")
    if not os.path.exists(program):
        sys.exit("no program at %s: build the tovenmark target first" % program)
    work = tempfile.mkdtemp(prefix="tvm-startup-")
    try:
        folder = os.path.join(work, "app")
        aux = os.path.join(work, "aux")
        os.makedirs(folder)
        os.makedirs(aux)
        shutil.copy2(program, folder)
        db = os.path.join(folder, "Tovenmark.db")
        open(db, "wb").close()
        launch(folder, aux)  # creates the schema and the week's compaction date

        print("| database | runs | launch → main window shown, median ms | best ms | whole process, median ms |")
        print("|---|---|---|---|---|")
        measure("empty", folder, aux, args.runs)

        fill(db, args.waybills, args.lines)
        size_mb = os.path.getsize(db) / 1e6
        label = "%d waybills, %d lines (%.0f MB)" % (args.waybills, args.waybills * args.lines, size_mb)
        measure(label, folder, aux, args.runs)
        forget_compaction(folder)
        measure(label + ", weekly compaction due", folder, aux, 1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
