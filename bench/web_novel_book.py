#!/usr/bin/env python3
"""Writes a GB18030 book of web-novel chapters of about SIZE MiB from the test set's books.

  web_novel_book.py OUT SIZE_MIB

The chapters are those of tests/chapter_set (real prose under every heading style), one
after another and again, numbered on: a book of thousands of chapters, as readers have.
"""
import glob
import os
import re
import sys

HEADING = re.compile(r"^第([0-9]+)章 ")


def main():
    out, size = sys.argv[1], int(sys.argv[2]) << 20
    if os.path.exists(out) and os.path.getsize(out) >= size:
        return
    here = os.path.dirname(os.path.abspath(__file__))
    books = sorted(glob.glob(os.path.join(here, "..", "tests", "chapter_set", "books", "*.gb18030.txt")))
    text = b"".join(open(b, "rb").read() for b in books).decode("gb18030").splitlines()
    chapter = 0
    written = 0
    with open(out, "wb") as f:
        while written < size:
            chunk = []
            for line in text:
                chapter += 1 if line.startswith("第") else 0
                chunk.append(HEADING.sub(f"第{chapter}章 ", line))
            data = ("\r\n".join(chunk) + "\r\n").encode("gb18030")
            f.write(data)
            written += len(data)


if __name__ == "__main__":
    main()
