#!/usr/bin/env python3
"""Writes a GB18030 web novel of about SIZE MiB built from the test set's real prose.

  web_novel_book.py OUT SIZE_MIB

Chapters of about 3,000 characters, as web novels have, each under a heading 第N章 with a
title taken from the set's headings, in volumes of 500 chapters. A 1 GiB book holds some
170,000 chapters: more than any real novel, so the figures err on the heavy side.
"""
import glob
import os
import random
import re
import sys

NUMBERED = re.compile(r"^(【)?(第\S+?[章回节]|Chapter \d+|\d{3})[】 ：:\u3000]*")


def main():
    out, size = sys.argv[1], int(sys.argv[2]) << 20
    if os.path.exists(out) and os.path.getsize(out) >= size:
        return
    here = os.path.dirname(os.path.abspath(__file__))
    truth = os.path.join(here, "..", "tests", "chapter_set", "books", "truth.tsv")
    headings = set()
    titles = []
    for line in open(truth, encoding="utf-8"):
        fields = line.rstrip("\n").split("\t")
        if len(fields) == 4 and fields[1] == "GB18030":
            headings.add(fields[3])
            title = NUMBERED.sub("", fields[3]).strip()
            if title:
                titles.append(title)
    paragraphs = []
    for book in sorted(glob.glob(os.path.join(os.path.dirname(truth), "*.utf8.txt"))):
        for line in open(book, encoding="utf-8"):
            text = line.strip()
            if len(text) > 30 and text not in headings:
                paragraphs.append(text)
    rng = random.Random(20261212)
    written = chapter = 0
    with open(out, "wb") as f:
        while written < size:
            lines = []
            for _ in range(100):
                chapter += 1
                if chapter % 500 == 1:
                    lines += [f"第{chapter // 500 + 1}卷 {rng.choice(titles)}", ""]
                lines += [f"第{chapter}章 {rng.choice(titles)}", ""]
                length = 0
                while length < 3000:
                    p = rng.choice(paragraphs)
                    lines += ["\u3000\u3000" + p, ""]
                    length += len(p)
            data = "\r\n".join(lines + [""]).encode("gb18030", "replace")
            f.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
