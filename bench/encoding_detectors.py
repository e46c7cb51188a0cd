#!/usr/bin/env python3
"""Our encoding detection against Debian's uchardet, on the test set and on harder books.

  encoding_detectors.py SABLORIN

For every book: the right answer (truth.tsv), what `SABLORIN --encoding` says and what
`uchardet` says (its "UTF-16" is told apart by the byte order mark). Prints the books either
got wrong, each one's score, and the median time per book of each, run in turns.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SET = os.path.join(HERE, "..", "tests", "chapter_set", "books")
UCHARDET = {"GB18030": "GB18030", "GB2312": "GB18030", "GBK": "GB18030", "BIG5": "Big5",
            "UTF-8": "UTF-8", "ASCII": "UTF-8"}


def uchardet_name(path, answer):
    name = answer.strip().upper()
    if name == "UTF-16":
        with open(path, "rb") as f:
            return "UTF-16BE" if f.read(2) == b"\xfe\xff" else "UTF-16LE"
    return UCHARDET.get(name, name)


def harder_books(folder):
    """Books whose first bytes mislead: ASCII banners before GB and Big5 text, a short UTF-8
    book, GB in traditional characters, a GB book whose first 4 KB are English, and Chinese
    UTF-16 in either byte order without its byte order mark."""
    prose = open(os.path.join(SET, "honglou.utf8.txt"), encoding="utf-8").read()
    trad = open(os.path.join(SET, "honglou.big5.txt"), "rb").read().decode("big5", "replace")
    books = {
        "banner.gb18030.txt": ("=" * 70 + "\r\n") * 200 + prose,
        "english-first.gb18030.txt": "Project notes. " * 400 + "\r\n" + prose,
        "traditional.gb18030.txt": trad,
        "short.utf8.txt": prose[:300],
    }
    truth = {}
    big5 = open(os.path.join(SET, "honglou.big5.txt"), "rb").read()
    with open(os.path.join(folder, "banner.big5.txt"), "wb") as f:
        f.write(b"Downloaded from www.example.com\r\n" * 3000 + big5)
    truth[os.path.join(folder, "banner.big5.txt")] = "Big5"
    for name, text in books.items():
        codec = "utf-8" if "utf8" in name else "gb18030"
        with open(os.path.join(folder, name), "wb") as f:
            f.write(text.encode(codec, "replace"))
        truth[os.path.join(folder, name)] = "UTF-8" if codec == "utf-8" else "GB18030"
    for book in ("honglou", "sanguo"):
        for order in ("le", "be"):
            name = f"{book}-unmarked.utf16{order}.txt"
            with open(os.path.join(SET, f"{book}.utf16{order}.txt"), "rb") as marked:
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(marked.read()[2:])
            truth[os.path.join(folder, name)] = f"UTF-16{order.upper()}"
    return truth


def main():
    sablorin = sys.argv[1]
    truth = {}
    for line in open(os.path.join(SET, "truth.tsv"), encoding="utf-8"):
        if not line.startswith("#"):
            name, encoding = line.split("\t")[:2]
            truth[os.path.join(SET, name)] = encoding
    with tempfile.TemporaryDirectory() as folder:
        truth.update(harder_books(folder))
        tools = ["sablorin"] + (["uchardet"] if shutil.which("uchardet") else [])
        right = {tool: 0 for tool in tools}
        times = {tool: [] for tool in tools}
        for path, answer in sorted(truth.items()):
            for tool, argv in (("sablorin", [sablorin, "--encoding", path]), ("uchardet", ["uchardet", path])):
                if tool not in tools:
                    continue
                start = time.perf_counter()
                said = subprocess.run(argv, capture_output=True, text=True).stdout
                times[tool].append(time.perf_counter() - start)
                said = said.strip() if tool == "sablorin" else uchardet_name(path, said)
                if said == answer:
                    right[tool] += 1
                else:
                    print(f"{tool} wrong on {os.path.basename(path)}: {said} for {answer}")
        for tool in right:
            print(f"{tool}: {right[tool]} of {len(truth)} right, median "
                  f"{statistics.median(times[tool]) * 1000:.1f} ms per book")


if __name__ == "__main__":
    main()
