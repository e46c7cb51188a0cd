#!/usr/bin/env python3
"""Builds the chapter and encoding test set from public-domain Chinese classics.

Usage: make_set.py SOURCES OUT
SOURCES holds hlm.txt, sgyy.txt, shz.txt, xyj.txt and lzzy.txt: the UTF-8 texts of 红楼梦,
三国演义, 水浒传, 西游记 and 聊斋志异 (public domain; lzzy.txt as a download has it: 卷一, then each
story's name between blank lines and its paragraphs indented and wrapped). Big5 books are converted to traditional characters with
opencc (Debian's opencc package). The set is kept in the repository; run this only to remake
it. OUT receives the books and truth.tsv: file, encoding, byte offset of each heading line.
"""
import os
import random
import re
import subprocess
import sys

HEADING_RE = re.compile(r"^第[一二三四五六七八九十百零〇]+回[ \u3000]")
NEGATIVES = [
    "到第六回合时，他已经喘不过气来。",
    "第一封信是写给母亲的，第二封才是写给他的。",
    "第三天一早，众人便动身出发了。",
    "第二节课上，先生讲了一个故事。",
    "第一回合，两人竟不分胜负。",
    "第十章的内容，他早已背得滚瓜烂熟。",
    "第一，不许偷懒；第二，不许多嘴。",
    "第一次见面，他便认出了她。",
    "第五回合",
    "第一名",
    "（本章完）",
    "序幕已经拉开，好戏还在后头。",
    "后记得那天的雨下得很大。",
    "番外什么时候更新？",
    "1、先把水烧开。",
    "2、再把茶叶放进去。",
    "3、等三分钟。",
]
CLOSINGS = ["第一卷 完", "第二卷完", "（第三卷 完）"]

CN_DIGITS = "零一二三四五六七八九"
FINANCIAL = "零壹贰叁肆伍陆柒捌玖"


def chinese_number(n, digits=CN_DIGITS, ten="十", hundred="百", two_hundred="二"):
    if n < 10:
        return digits[n]
    if n < 20:
        return ten + (digits[n % 10] if n % 10 else "")
    if n < 100:
        return digits[n // 10] + ten + (digits[n % 10] if n % 10 else "")
    head = two_hundred if n // 100 == 2 else digits[n // 100]
    rest = n % 100
    if rest == 0:
        return head + hundred
    if rest < 10:
        return head + hundred + digits[0] + digits[rest]
    if rest < 20:
        return head + hundred + digits[1] + ten + (digits[rest % 10] if rest % 10 else "")
    return head + hundred + chinese_number(rest, digits, ten, hundred)


def read_chapters(path):
    """The classic as (heading, paragraphs) pairs."""
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\r\n") for l in f]
    chapters = []
    for line in lines:
        text = line.strip(" \t\u3000")
        if HEADING_RE.match(text):
            chapters.append((text, []))
        elif chapters and text and len(text) > 20:
            chapters[-1][1].append(text)
    return chapters


def prose(chapters, rng, count):
    """Real paragraphs, cut to a readable length, drawn from the classics."""
    pool = [p for _, ps in chapters for p in ps]
    out = []
    for _ in range(count):
        p = rng.choice(pool)
        out.append(p[: rng.randint(60, 240)].rstrip("，、：；") + "。")
    return out


def title_from(paragraph, rng):
    words = re.sub(r"[^\u4e00-\u9fff]", "", paragraph)
    start = rng.randint(0, max(0, len(words) - 8))
    return words[start:start + rng.randint(2, 8)] or "无题"


def read_stories(path):
    """The collection as (volume, [(name, paragraphs)]) pairs, its wrapped lines joined."""
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip("\r\n") for l in f]
    volumes, paragraph = [], None
    for line in lines:
        text = line.strip(" \t\u3000")
        if re.fullmatch(r"卷[一二三四五六七八九十]+", text):
            volumes.append((text, []))
        elif volumes and re.fullmatch(r"[\u4e00-\u9fff]{2,8}", text) and not line.startswith(" "):
            volumes[-1][1].append((text, []))
            paragraph = None
        elif volumes and volumes[-1][1] and text:
            if line.startswith(" ") or paragraph is None:
                paragraph = text
                volumes[-1][1][-1][1].append(paragraph)
            else:
                volumes[-1][1][-1][1][-1] += text
    return volumes


def collection(volumes, name, count, rng):
    """Stories without numbers: the book's name, 卷N, each story's name between blank lines and
    its first paragraphs indented, as collections are downloaded."""
    book = Book(name, indent="\u3000\u3000", blank=True)
    book.plain("聊斋志异")
    book.plain("作者：蒲松龄")
    book.plain("")
    for volume, stories in volumes:
        book.heading(volume)
        for story, paragraphs in stories[:count]:
            book.heading(story)
            book.body([p[: rng.randint(80, 300)] for p in paragraphs[:2]])
    return book


class Book:
    def __init__(self, name, indent="", blank=False, newline="\r\n"):
        self.name, self.indent, self.blank, self.newline = name, indent, blank, newline
        self.lines = []  # (text, is_heading)

    def heading(self, text):
        self.lines.append((text, True))
        if self.blank:
            self.lines.append(("", False))

    def body(self, paragraphs):
        for p in paragraphs:
            self.lines.append((self.indent + p, False))
            if self.blank:
                self.lines.append(("", False))

    def plain(self, text):
        self.lines.append((text, False))


def classic(chapters, name, count, rng, volumes=None, negatives=False):
    book = Book(name, indent="    ")
    book.plain(name)
    book.plain("")
    for i, (heading, paragraphs) in enumerate(chapters[:count]):
        if volumes and i % 10 == 0:
            book.heading(f"第{chinese_number(i // 10 + 1)}卷　{volumes[i // 10]}")
        book.heading(heading)
        book.body(paragraphs[:3])
        if negatives and i % 3 == 1:
            book.body([rng.choice(NEGATIVES)])
    return book


def web_novel(chapters, name, rng, style):
    book = Book(name, indent="\u3000\u3000", blank=style.get("blank", True),
                newline=style.get("newline", "\r\n"))
    book.plain(f"《{name}》")
    book.plain("作者：佚名")
    book.plain("")
    numbers = list(range(style.get("first", 1), style.get("first", 1) + style["count"]))
    titles = [title_from(p, rng) for p in prose(chapters, rng, len(numbers))]
    if style.get("toc"):
        book.plain("目录")
        for n, t in zip(numbers[:8], titles[:8]):
            book.plain(style["format"](n, t))
        book.plain("")
    for special in style.get("openers", []):
        book.heading(special)
        book.body(prose(chapters, rng, rng.randint(3, 6)))
    for k, (n, t) in enumerate(zip(numbers, titles)):
        if style.get("volume_every") and k % style["volume_every"] == 0:
            v = k // style["volume_every"] + 1
            if k:
                book.plain(rng.choice(CLOSINGS).replace("一", chinese_number(v - 1)))
            book.heading(style["volume"](v, title_from(rng.choice(titles), rng)))
        book.heading(style["format"](n, t))
        body = prose(chapters, rng, rng.randint(4, 9))
        if k % 2 == 0:
            body.insert(rng.randint(1, len(body) - 1), rng.choice(NEGATIVES))
        book.body(body)
    for special in style.get("closers", []):
        book.heading(special)
        book.body(prose(chapters, rng, rng.randint(3, 6)))
    return book


ENCODINGS = [
    ("gb18030", "GB18030", "gb18030", False),
    ("big5", "Big5", "big5", False),
    ("utf8", "UTF-8", "utf-8", False),
    ("utf8bom", "UTF-8", "utf-8", True),
    ("utf16le", "UTF-16LE", "utf-16-le", True),
    ("utf16be", "UTF-16BE", "utf-16-be", True),
]
BOMS = {"utf-8": b"\xef\xbb\xbf", "utf-16-le": b"\xff\xfe", "utf-16-be": b"\xfe\xff"}


def traditional(texts):
    joined = "\n".join(texts)
    out = subprocess.run(["opencc", "-c", "s2t.json"], input=joined.encode(), capture_output=True,
                         check=True).stdout.decode()
    # Big5 has no 叄: traditional books write the financial three 參.
    return out.replace("叄", "參").split("\n")


def write(book, out_dir, truth):
    texts = [t for t, _ in book.lines]
    trad = traditional(texts)
    for suffix, name, codec, bom in ENCODINGS:
        lines = trad if codec == "big5" else texts
        data = bytearray(BOMS[codec] if bom else b"")
        file_name = f"{book.name}.{suffix}.txt"
        for text, (_, is_heading) in zip(lines, book.lines):
            if is_heading:
                truth.append(f"{file_name}\t{name}\t{len(data)}\t{text}")
            data += (text + book.newline).encode(codec, errors="replace")
        with open(os.path.join(out_dir, file_name), "wb") as f:
            f.write(data)


def main():
    sources, out_dir = sys.argv[1], sys.argv[2]
    rng = random.Random(20261212)
    hlm, sgyy, shz, xyj = (read_chapters(os.path.join(sources, n))
                           for n in ("hlm.txt", "sgyy.txt", "shz.txt", "xyj.txt"))
    modern = hlm + xyj
    books = [
        classic(hlm, "honglou", 30, rng),
        classic(sgyy, "sanguo", 30, rng, volumes=["桃园结义", "群雄逐鹿", "官渡之战"]),
        classic(shz, "shuihu", 30, rng, negatives=True),
        classic(xyj, "xiyou", 24, rng, negatives=True),
        web_novel(modern, "chinese-numerals", rng, {
            "count": 24, "first": 195, "toc": True,
            "format": lambda n, t: f"第{chinese_number(n, two_hundred='两')}章 {t}",
            "volume_every": 8, "volume": lambda v, t: f"第{chinese_number(v)}卷 {t}",
            "openers": ["序章", "楔子 风起"], "closers": ["番外一 旧事", "尾声", "后记", "完本感言"]}),
        web_novel(modern, "arabic-numerals", rng, {
            "count": 30, "newline": "\n",
            "format": lambda n, t: [f"第{n}章 {t}", f"第{n}章：{t}",
                                    "正文 第%d章 %s" % (n, t)][n % 3]}),
        web_novel(modern, "full-width", rng, {
            "count": 26, "blank": False,
            "format": lambda n, t: "第" + "".join(chr(0xFF10 + int(d)) for d in f"{n:02d}")
                                   + f"章　{t}",
            "volume_every": 13, "volume": lambda v, t: f"卷{chinese_number(v)} {t}"}),
        web_novel(modern, "financial", rng, {
            "count": 22,
            "format": lambda n, t: f"第{chinese_number(n, FINANCIAL, '拾', '佰', '贰')}章 {t}",
            "openers": ["引子"]}),
        web_novel(modern, "hui-web", rng, {
            "count": 25, "format": lambda n, t: f"【第{chinese_number(n)}回】{t}"}),
        web_novel(modern, "numbered-titles", rng, {
            "count": 28, "format": lambda n, t: f"{n:03d} {t}"}),
        web_novel(modern, "english", rng, {
            "count": 15, "format": lambda n, t: f"Chapter {n} {t}",
            "volume_every": 5, "volume": lambda v, t: f"Part {v}"}),
    ]
    # Added later, with a generator of its own so that the books above stay as they were.
    books.append(collection(read_stories(os.path.join(sources, "lzzy.txt")), "liaozhai", 20,
                            random.Random(20261213)))
    os.makedirs(out_dir, exist_ok=True)
    truth = ["# file\tencoding\toffset\theading (as written; Big5 books in traditional form)"]
    for book in books:
        write(book, out_dir, truth)
    with open(os.path.join(out_dir, "truth.tsv"), "w", encoding="utf-8") as f:
        f.write("\n".join(truth) + "\n")


if __name__ == "__main__":
    main()
