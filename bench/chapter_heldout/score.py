#!/usr/bin/env python3
"""Scores a sablorin binary on a held-out chapter set made by make_set.py.

Usage: score.py SABLORIN SET [--books] [--list]
Runs `SABLORIN --chapters FILE` and `SABLORIN --encoding FILE` on every book of SET/books
(with empty cache and settings folders, so no earlier run's list is reused) and prints
precision, recall, false and missed headings and encodings right, per kind of book, per
form (encoding and byte order mark), per line end and overall. A found heading is right when
its offset lies on a heading line of the truth (from the line's first byte to its end), and
each heading line is counted once. --books adds a line per book; --list adds every missed
and false heading, with its text.
"""

import bisect
import concurrent.futures
import csv
import os
import subprocess
import sys
import tempfile

CODECS = {"GB18030": "gb18030", "Big5": "cp950", "UTF-8": "utf-8", "UTF-16LE": "utf-16-le",
          "UTF-16BE": "utf-16-be"}
TIMEOUT_SECONDS = 300


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def run(binary, option, path, env):
    done = subprocess.run([binary, option, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=TIMEOUT_SECONDS)
    if done.returncode != 0:
        raise RuntimeError(f"{option} exited {done.returncode}: "
                           f"{done.stderr.decode('utf-8', 'replace').strip()[:200]}")
    return done.stdout.decode("utf-8", "replace")


def score_book(binary, folder, book, headings, env):
    """(found offsets, encoding said, error) for one book."""
    path = os.path.join(folder, "books", book["file"])
    try:
        found = [int(line.split("\t", 1)[0])
                 for line in run(binary, "--chapters", path, env).splitlines() if line.strip()]
        encoding = run(binary, "--encoding", path, env).strip()
        return found, encoding, None
    except (RuntimeError, subprocess.TimeoutExpired, ValueError) as error:
        return [], "", str(error)


def match(found, headings):
    """(right, false offsets, missed headings): a found offset is right when it lies on a
    heading line not matched yet."""
    starts = [h[0] for h in headings]
    matched = [False] * len(headings)
    false = []
    for offset in found:
        i = bisect.bisect_right(starts, offset) - 1
        if i >= 0 and offset < max(headings[i][1], headings[i][0] + 1) and not matched[i]:
            matched[i] = True
        else:
            false.append(offset)
    missed = [h for h, m in zip(headings, matched) if not m]
    return sum(matched), false, missed


class Tally:
    def __init__(self):
        self.right = self.false = self.missed = self.books = self.encodings = 0

    def add(self, right, false, missed, encoding_right):
        self.right += right
        self.false += false
        self.missed += missed
        self.books += 1
        self.encodings += encoding_right

    def line(self, name):
        found = self.right + self.false
        truth = self.right + self.missed
        precision = self.right / found if found else 1.0
        recall = self.right / truth if truth else 1.0
        return (f"{name:<16}{self.books:>6}{truth:>9}{precision:>11.3f}{recall:>9.3f}"
                f"{self.false:>8}{self.missed:>8}{self.encodings:>6}/{self.books}")


HEADER = (f"{'':<16}{'books':>6}{'headings':>9}{'precision':>11}{'recall':>9}{'false':>8}"
          f"{'missed':>8}{'encodings':>10}")


def line_text(data, offset, codec):
    """The text of the line at a byte offset, for --list."""
    width = 2 if codec.startswith("utf-16") else 1
    end = offset
    while end < len(data) and end - offset < 400 and data[end:end + width] not in (
            "\n".encode(codec), "\r".encode(codec)):
        end += width
    return data[offset:end].decode(codec, "replace").strip()


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    flags = {a for a in sys.argv[1:] if a.startswith("--")}
    if len(args) != 2 or flags - {"--books", "--list"}:
        sys.exit(__doc__)
    binary, folder = os.path.abspath(args[0]), args[1]
    books = read_tsv(os.path.join(folder, "books.tsv"))
    truth = {}
    for row in read_tsv(os.path.join(folder, "truth.tsv")):
        truth.setdefault(row["file"], []).append((int(row["start"]), int(row["end"]),
                                                  row["heading"]))
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), HOME=home)
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(
                lambda b: score_book(binary, folder, b, truth.get(b["file"], []), env), books))
    tallies = {}
    total = Tally()
    lines = []
    for book, (found, encoding, error) in zip(books, results):
        headings = sorted(truth.get(book["file"], []))
        right, false, missed = match(sorted(found), headings)
        encoding_right = encoding == book["encoding"]
        for key in (("kind", book["kind"]), ("form", book["form"]),
                    ("line end", book["line_end"])):
            tallies.setdefault(key, Tally()).add(right, len(false), len(missed), encoding_right)
        total.add(right, len(false), len(missed), encoding_right)
        if "--books" in flags or "--list" in flags:
            one = Tally()
            one.add(right, len(false), len(missed), encoding_right)
            lines.append(one.line(book["file"][:16]) + (f"  said {encoding}" if not encoding_right
                                                        else "") + (f"  {error}" if error else ""))
        elif error:
            lines.append(f"{book['file']}: {error}")
        if "--list" in flags:
            with open(os.path.join(folder, "books", book["file"]), "rb") as f:
                data = f.read()
            codec = CODECS[book["encoding"]]
            for start, _, text in missed:
                lines.append(f"    missed {start}\t{text}")
            for offset in false:
                lines.append(f"    false  {offset}\t{line_text(data, offset, codec)}")
    print(HEADER)
    for group in ("kind", "form", "line end"):
        for (g, name), tally in sorted(tallies.items()):
            if g == group:
                print(tally.line(name))
        print()
    print(total.line("overall"))
    if lines:
        print()
        print("\n".join(lines))


if __name__ == "__main__":
    main()
