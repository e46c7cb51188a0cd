#!/usr/bin/env python3
"""Writes a GB18030 web novel of about SIZE MiB built from the test set's real prose.

  web_novel_book.py OUT SIZE_MIB [--chinese] [--chapters N]

Chapters of about 3,000 characters, as web novels have, each under a heading 第N章 with a
title taken from the set's headings, in volumes of 500 chapters. A 1 GiB book holds some
170,000 chapters: more than any real novel, so the figures err on the heavy side. With
--chinese the numbers are written in Chinese (第十七万零四百九十章), numerals of any length;
with --chapters the book ends after chapter N instead. OUT.count receives the number of
headings written.
"""
import glob
import os
import random
import re
import sys

NUMBERED = re.compile(r"^(【)?(第\S+?[章回节]|Chapter \d+|\d{3})[】 ：:\u3000]*")


DIGITS = "零一二三四五六七八九"


def chinese_number(n):
    """十, 十二, 一百零五, 十七万零四百九十: as web novels write them."""
    def below_10000(n, leading):
        out, zero = "", False
        for unit, name in ((1000, "千"), (100, "百"), (10, "十"), (1, "")):
            digit = n // unit % 10
            if digit == 0:
                zero = bool(out) or not leading
                continue
            if zero and out:
                out += "零"
            zero = False
            out += ("" if digit == 1 and unit == 10 and not out and leading else DIGITS[digit]) + name
        return out
    if n == 0:
        return "零"
    high, low = divmod(n, 10000)
    if not high:
        return below_10000(low, True)
    out = below_10000(high, True) + "万"
    if low:
        out += ("零" if low < 1000 else "") + below_10000(low, False)
    return out


def main():
    out, size = sys.argv[1], int(sys.argv[2]) << 20
    chinese = "--chinese" in sys.argv[3:]
    number = chinese_number if chinese else str
    last = int(sys.argv[sys.argv.index("--chapters") + 1]) if "--chapters" in sys.argv else None
    if os.path.exists(out) and os.path.getsize(out) >= size and os.path.exists(out + ".count"):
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
    written = chapter = headings = 0
    with open(out, "wb") as f:
        while (written < size) if last is None else (chapter < last):
            lines = []
            for _ in range(100 if last is None else min(100, last - chapter)):
                chapter += 1
                if chapter % 500 == 1:
                    lines += [f"第{number(chapter // 500 + 1)}卷 {rng.choice(titles)}", ""]
                    headings += 1
                lines += [f"第{number(chapter)}章 {rng.choice(titles)}", ""]
                headings += 1
                length = 0
                while length < 3000:
                    p = rng.choice(paragraphs)
                    lines += ["\u3000\u3000" + p, ""]
                    length += len(p)
            data = "\r\n".join(lines + [""]).encode("gb18030", "replace")
            f.write(data)
            written += len(data)
    with open(out + ".count", "w") as f:
        f.write(f"{headings}\n")


if __name__ == "__main__":
    main()
