#!/usr/bin/env python3
"""Makes the held-out chapter set: about 70 books as readers download them, and their truth.

The set scores the chapter and encoding detectors from outside; it is never tuned to them
and never committed (the texts are fetched, and so is everything made from them). Keep it
outside every repository, e.g. in /work/heldout/.

The truth is taken from the sources' own structure, never from a pattern over the text:
a novel's chapter files and their front-matter titles, a story collection's volume files
and their "## title" sections, a modern collection's one-file-per-piece layout with its
table of contents, and, for the web-style books, the headings this script writes itself.

Sources: two public repositories, each at the commit named (clone github.com/OWNER/NAME and
check that commit out, or use any snapshot of it), with these folders unpacked under SOURCES:
  ifcalm/chinese-classics at f3ac8559ad019e7904a679f50c982ce16f2a2365
      base-data/xiaoshuo/ (novels: one NNN.md per chapter, `title:` in the front matter)
      base-data/mythology/zhiguai/ (聊斋志异, 太平广记, 搜神记: one file per volume)
      base-data/biji/shi-shuo-xin-yu/ (世说新语: one file per part)
  tallusil/luxun-novel-analysis at 432ecfaa721f3f8a08268dabfc0a301ea3ffa50e
      data/raw/ (鲁迅: one .md per piece, a folder per collection, its 目录)
  mkdir -p SOURCES/chinese-classics SOURCES/luxun
  git -C chinese-classics archive f3ac8559 base-data/xiaoshuo base-data/mythology \
      base-data/biji | tar -x -C SOURCES/chinese-classics
  git -C luxun-novel-analysis archive 432ecfaa data/raw | tar -x -C SOURCES/luxun

Usage: make_set.py SOURCES OUT
Writes OUT/books/*.txt, OUT/books.tsv (file, expected encoding, kind, line end, what it is)
and OUT/truth.tsv (file, heading line's first byte, its last byte + 1, the heading in UTF-8).
Needs Python 3 and Debian's opencc (for the traditional and simplified forms).
"""

import os
import random
import re
import subprocess
import sys
import zlib

# ---------------------------------------------------------------------------------------
# Reading the sources


def read_md(path):
    """Front-matter fields and body lines of one markdown file."""
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("\r\n", "\n")
    fields = {}
    body = text
    if text.startswith("---\n"):
        end = text.index("\n---", 4)
        for line in text[4:end].split("\n"):
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip().strip('"')
        body = text[end + 4:]
    return fields, body.split("\n")


def paragraphs_of(lines):
    """Non-blank body lines; a markdown heading line of a chapter file repeats its title."""
    return [l.strip() for l in lines if l.strip() and not l.lstrip().startswith("#")]


def load_novel(folder):
    """[(title, paragraphs)] in the order of the chapter files' weights."""
    chapters = []
    for name in os.listdir(folder):
        if not name.endswith(".md") or name.startswith("_"):
            continue
        fields, lines = read_md(os.path.join(folder, name))
        chapters.append((float(fields.get("weight", 0)), name, fields["title"], paragraphs_of(lines)))
    chapters.sort()
    return [(title, paras) for _, _, title, paras in chapters]


def load_volumes(folder, prefix):
    """A collection kept as one file per volume with "## story" sections:
    [(volume title, [(story title or None, paragraphs)])]."""
    volumes = []
    for root, _, names in os.walk(folder):
        for name in names:
            if not name.endswith(".md") or name.startswith("_"):
                continue
            fields, lines = read_md(os.path.join(root, name))
            stories, title, paras = [], None, []
            for line in lines:
                if line.startswith("## "):
                    if title or paras:
                        stories.append((title, paras))
                    title, paras = line[3:].strip(), []
                elif line.strip():
                    paras.append(line.strip())
            if title or paras:
                stories.append((title, paras))
            volume = fields["title"].replace(prefix, "").strip()
            volumes.append((float(fields.get("weight", 0)), volume, stories))
    volumes.sort()
    return [(v, s) for _, v, s in volumes]


def load_luxun_piece(path, title):
    """One piece of a modern collection as its lines; the heading is its first line that
    starts with the piece's title (the file's name), debris above it stays."""
    with open(path, encoding="utf-8") as f:
        lines = [l.rstrip() for l in f.read().replace("\r\n", "\n").split("\n")]
    lines = [l for l in lines if l.strip() != "```"]
    key = title.rstrip("0123456789")
    heading = next(i for i, l in enumerate(lines) if re.sub(r"\s", "", l).startswith(key))
    out = []
    for i, line in enumerate(lines):
        if line.strip() in ("□注释", "注释：", "【注释】"):
            break
        out.append((line, i == heading))
    while out and not out[0][0].strip():
        out.pop(0)
    while out and not out[-1][0].strip():
        out.pop()
    return out


# ---------------------------------------------------------------------------------------
# Chinese forms of the text


_opencc_cache = {}


def opencc(text, config):
    key = (config, text)
    if key not in _opencc_cache:
        done = subprocess.run(["opencc", "-c", config], input=text.encode("utf-8"),
                              stdout=subprocess.PIPE, check=True)
        _opencc_cache[key] = done.stdout.decode("utf-8")
    return _opencc_cache[key]


def convert_lines(lines, traditional):
    """Converts a book's lines to one script in one opencc call; lines stay lines."""
    joined = "\n".join(text for text, _ in lines)
    converted = opencc(joined, "s2t.json" if traditional else "t2s.json").split("\n")
    assert len(converted) == len(lines)
    return [(c, h) for c, (_, h) in zip(converted, lines)]


DIGITS = "零一二三四五六七八九"
FINANCIAL = "零壹贰叁肆伍陆柒捌玖"


def chinese_number(n, digits=DIGITS, units=("", "十", "百", "千")):
    """1 一, 10 十, 11 十一, 105 一百零五, 10990 一万零九百九十, 11111 一万一千一百一十一."""

    def below_10000(m):
        s, zero = "", False
        for power in (3, 2, 1, 0):
            d = m // 10**power % 10
            if d == 0:
                zero = bool(s)
                continue
            if zero:
                s += digits[0]
                zero = False
            s += digits[d] + units[power]
        return s

    if n == 0:
        return digits[0]
    high, low = divmod(n, 10000)
    s = below_10000(high) + "万" if high else ""
    if low:
        s += (digits[0] if high and low < 1000 else "") + below_10000(low)
    if s.startswith(digits[1] + units[1]):
        s = s[1:]
    return s


def financial_number(n):
    return chinese_number(n, FINANCIAL, ("", "拾", "佰", "仟"))


def digit_by_digit(n):
    return "".join("〇一二三四五六七八九"[int(c)] for c in str(n))


def full_width(n):
    return "".join(chr(0xFF10 + int(c)) for c in str(n))


# ---------------------------------------------------------------------------------------
# Prose for the web-style books


SENTENCE_END = re.compile(r"(?<=[。！？」”])(?![」”』’])")
CLAUSE = re.compile(r"[，。！？；：、「」『』“”‘’（）《》\s—…·]+")
HAN = re.compile(r"^[\u4e00-\u9fff]+$")


def web_paragraphs(paragraphs, rng):
    """Source paragraphs cut into the shorter ones web books have, at sentence ends."""
    out = []
    for p in paragraphs:
        if len(p) < 240:
            out.append(p)
            continue
        piece = ""
        for sentence in SENTENCE_END.split(p):
            piece += sentence
            if len(piece) > rng.randint(80, 260):
                out.append(piece)
                piece = ""
        if piece:
            out.append(piece)
    return out


class Prose:
    """An endless stream of paragraphs from some novels, in order."""

    def __init__(self, novels, rng):
        self.paragraphs = []
        for chapters in novels:
            for _, paras in chapters:
                self.paragraphs.extend(web_paragraphs(paras, rng))
        self.at = rng.randrange(len(self.paragraphs))

    def take(self, chars):
        out, n = [], 0
        while n < chars:
            p = self.paragraphs[self.at % len(self.paragraphs)]
            self.at += 1
            out.append(p)
            n += len(p)
        return out


def clause_title(rng, paragraphs, low=2, high=8):
    """A short title cut from the chapter's own words, as web titles often are."""
    for _ in range(50):
        p = rng.choice(paragraphs)
        clauses = [c for c in CLAUSE.split(p) if low <= len(c) <= high and HAN.match(c)]
        if clauses:
            return rng.choice(clauses)
    return "无题"


def sentence_title(rng, paragraphs):
    """A whole sentence of the chapter as its title, with its end mark."""
    for _ in range(80):
        p = rng.choice(paragraphs)
        sentences = [s.strip("「」“”『』 ") for s in re.split(r"(?<=[。！？])", p)]
        good = [s for s in sentences if 5 <= len(s) <= 22 and s[-1] in "。！？"
                and not re.search(r"[「」“”『』：]", s)]
        if good:
            return rng.choice(good)
    return clause_title(rng, paragraphs) + "。"


# ---------------------------------------------------------------------------------------
# Rendering a book


ENCODINGS = {  # label: (codec, byte order mark, what the detector should say)
    "gbk": ("gbk", b"", "GB18030"),
    "gb18030": ("gb18030", b"", "GB18030"),
    "big5": ("cp950", b"", "Big5"),
    "utf8": ("utf-8", b"", "UTF-8"),
    "utf8bom": ("utf-8", b"\xef\xbb\xbf", "UTF-8"),
    "utf16le": ("utf-16-le", b"\xff\xfe", "UTF-16LE"),
    "utf16be": ("utf-16-be", b"\xfe\xff", "UTF-16BE"),
    "utf16le-nobom": ("utf-16-le", b"", "UTF-16LE"),
    "utf16be-nobom": ("utf-16-be", b"", "UTF-16BE"),
}
EOLS = {"crlf": "\r\n", "lf": "\n", "cr": "\r"}


def render(lines, encoding, eol):
    """The book's bytes and its headings as (first byte, end byte, text)."""
    codec, bom, _ = ENCODINGS[encoding]
    end = EOLS[eol].encode(codec)
    out, headings, at = [bom], [], len(bom)
    for text, is_heading in lines:
        data = text.encode(codec, errors="replace")
        if is_heading:
            headings.append((at, at + len(data), text.strip()))
        out.append(data)
        out.append(end)
        at += len(data) + len(end)
    return b"".join(out), headings


# ---------------------------------------------------------------------------------------
# What downloads look like around the text

SITES = ["青灯书屋", "墨香小筑", "听雨文学网", "半窗书斋", "云起阅读", "松间小说网"]
URLS = ["www.qingdengsw.net", "www.moxiangxz.org", "www.tingyuwx.cc", "m.banchuang8.com",
        "www.yunqiyd.net", "www.songjian-txt.com"]
NAMES = ["林远", "苏晴", "陈默", "赵一鸣", "周小川", "沈青", "韩冬", "顾北", "唐宁", "许言"]
SUBJECTS = ["语文", "数学", "英语", "物理", "化学", "生物", "历史", "地理", "体育", "美术"]
RULES = ["不得擅自离开营地", "夜间不得点火", "每日卯时集合", "不得私藏兵器", "出入须有腰牌",
         "不得饮酒误事", "遇敌不得后退", "所得财物一律充公"]


def site_header(rng, book, author):
    site = rng.randrange(len(SITES))
    lines = [f"《{book}》", f"作者：{author}", "",
             f"本书由{SITES[site]}（{URLS[site]}）整理，仅供交流试阅，请于下载后24小时内删除。",
             "-" * rng.choice((20, 32, 40)), ""]
    return [(l, False) for l in lines]


def paragraph_lines(paras, style):
    """Body paragraphs as lines, in the book's paragraph style."""
    out = []
    for p in paras:
        if style == "indent":
            out.append(("　　" + p, False))
        elif style == "indent-blank":
            out += [("　　" + p, False), ("", False)]
        elif style == "spaces":
            out.append(("    " + p, False))
        else:  # "blank": no indent, a blank line between paragraphs
            out += [(p, False), ("", False)]
    return out


def heading_block(text, style, blank_around=True):
    line = ("　　" + text) if style == "indent" else text
    block = [(line, True)]
    if blank_around:
        block = [("", False)] + block + [("", False)]
    return block


# ---------------------------------------------------------------------------------------
# Real books from the sources


def split_title(title):
    """'第一回 甲 乙' into ('第一回', '甲 乙'): the front matter puts a space after the number."""
    first, _, rest = title.partition(" ")
    return first, rest


def repeats_title(paragraph, title):
    """Some chapter files open their text with their heading again ('第九卷 …' under '卷九 …');
    the book keeps one heading line per chapter."""
    rest = split_title(title)[1].replace(" ", "")
    if not rest or len(paragraph) > len(rest) + 20:
        return False
    simple = opencc(paragraph, "t2s.json")
    return sum(c in simple for c in rest) >= 0.6 * len(rest)


def classic_book(rng, src, recipe):
    """A classical novel as a download has it: the site's header, maybe the list of its
    chapters, then every chapter file with its title as the heading."""
    chapters = load_novel(os.path.join(src, "chinese-classics/base-data/xiaoshuo", recipe["dir"]))
    lines = site_header(rng, recipe["book"], recipe["author"])
    style = recipe.get("style", "space")
    titles = []
    for title, _ in chapters:
        number, rest = split_title(title)
        if style == "fw":
            titles.append(number + "　" + rest.replace(" ", "　") if rest else number)
        else:
            titles.append(title)
    if recipe.get("toc"):
        lines += [("目录", False), ("", False)]
        lines += [(t, False) for t in titles]
        lines += [("", False), ("正文", False), ("", False)]
    if recipe.get("glued_first"):
        titles[0] = f"《{recipe['book']}》目录 " + titles[0]
    para_style = recipe.get("paras", "indent-blank")
    for (title, paras), text in zip(chapters, titles):
        if paras and repeats_title(paras[0], title):
            paras = paras[1:]
        if style == "split":
            number, rest = split_title(title)
            lines += [("", False), (number, True)]
            if rest:
                lines.append(("　　" + rest.replace(" ", "　"), False))
            lines.append(("", False))
        else:
            lines += heading_block(text, "indent" if style == "indent" else "plain")
        lines += paragraph_lines(paras, para_style)
    return lines


def numbered_volume(title, form):
    """'卷1' or '卷一' in the book's own form of a volume line ('卷第一', '聊斋志异卷一')."""
    m = re.search(r"卷\s*(\S+)", title)
    if not m:
        return title
    number = m.group(1)
    return form.format(chinese_number(int(number)) if number.isdigit() else number)


def volumes_book(rng, src, recipe):
    """A story collection: volume lines, then each story's title alone on a line."""
    volumes = load_volumes(os.path.join(src, "chinese-classics/base-data", recipe["dir"]),
                           recipe["prefix"])
    first, last = recipe["volumes"]
    volumes = volumes[first - 1:last]
    lines = site_header(rng, recipe["book"], recipe["author"])
    for volume, stories in volumes:
        lines += heading_block(numbered_volume(volume, recipe.get("volume_form", "卷{}")), "plain")
        for title, paras in stories:
            if title:
                lines += [("", False), (recipe.get("story_indent", "") + title, True), ("", False)]
            lines += paragraph_lines(paras, recipe.get("paras", "indent"))
    return lines


def parts_book(rng, src, recipe):
    """A book kept as one file per part, each part's title a heading (世说新语)."""
    folder = os.path.join(src, "chinese-classics/base-data", recipe["dir"])
    parts = []
    for name in sorted(os.listdir(folder)):
        if name.endswith(".md") and not name.startswith("_"):
            fields, body = read_md(os.path.join(folder, name))
            parts.append((fields["title"].split("-")[-1], paragraphs_of(body)))
    lines = site_header(rng, recipe["book"], recipe["author"])
    for title, paras in parts:
        lines += heading_block(title, "plain")
        lines += paragraph_lines(paras, "indent")
    return lines


def luxun_book(rng, src, recipe):
    """Modern collections as their old e-texts are passed round: pieces one after another,
    each with its own title line, optionally under the collections' names."""
    root = os.path.join(src, "luxun/data/raw")
    lines = [(recipe["book"], False), ("", False)]
    for collection, pieces in recipe["collections"]:
        if len(recipe["collections"]) > 1:
            lines += heading_block(collection, "plain")
        for piece in pieces:
            lines += [("", False)] + load_luxun_piece(os.path.join(root, collection, piece + ".md"),
                                                      piece) + [("", False)]
    return lines


def luxun_order(src, collection, skip=()):
    """A collection's pieces in its own table of contents' order when it has one."""
    root = os.path.join(src, "luxun/data/raw", collection)
    names = sorted(n[:-3] for n in os.listdir(root) if n.endswith(".md"))
    listed = []
    for name in names:  # a 目录 file, or a 目录 inside the first piece
        with open(os.path.join(root, name + ".md"), encoding="utf-8") as f:
            lines = [l.strip() for l in f]
        if "目录" in name:
            listed = [l.split(".")[0].strip() for l in lines if "..." in l]
        elif any(l.endswith("目录：") for l in lines):
            at = next(i for i, l in enumerate(lines) if l.endswith("目录："))
            listed = [n for n in lines[at + 1:at + 60] if n in names]
    if listed:
        names = [n for n in ["《" + collection + "》" + n for n in listed[:1]] + listed
                 if n in names] + [n for n in names if n not in listed]
    names = [n for n in names if n not in skip and "目录" not in n and "简介" not in n]
    first = [n for n in names if any(w in n for w in ("题辞", "小引", "自序", "题记", "序言"))]
    last = [n for n in names if n.endswith("后记")]
    return first + [n for n in names if n not in first and n not in last] + last


# ---------------------------------------------------------------------------------------
# Web-style books built from the sources' prose


def web_book(rng, src, recipe):
    """A web novel: its header, maybe a table of contents, volumes, chapters whose headings
    come from `recipe["heading"]`, end notes, lists inside the text, extras at both ends."""
    novels = [load_novel(os.path.join(src, "chinese-classics/base-data/xiaoshuo", d))
              for d in recipe["prose"]]
    prose = Prose(novels, rng)
    n = recipe["chapters"]
    low, high = recipe.get("length", (1500, 3500))
    make_heading = recipe["heading"]
    para_style = recipe.get("paras", "indent-blank")
    volume_every = recipe.get("volume_every")
    chapters = []  # (lines before the heading, heading, body paragraphs)
    number = recipe.get("start", 1)
    volume = 0
    for i in range(n):
        body = prose.take(rng.randint(low, high))
        pre = []
        if volume_every and i % volume_every == 0:
            volume += 1
            vt = clause_title(rng, body, 2, 6)
            pre.append(recipe.get("volume", "第{cn}卷 {t}").format(cn=chinese_number(volume),
                                                               n=volume, t=vt))
            if recipe.get("restart"):
                number = 1
        heading = make_heading(rng, number, body, i)
        chapters.append((pre, heading, body))
        number += 1
        if recipe.get("gaps") and rng.random() < recipe["gaps"]:
            number += rng.randint(1, 3)
        if recipe.get("repeats") and rng.random() < recipe["repeats"]:
            number -= 1
    lines = site_header(rng, recipe["book"], recipe.get("author", rng.choice(NAMES)))
    lines.append(("简介：" + "".join(prose.take(120))[:120], False))
    lines.append(("", False))
    extras_front = recipe.get("front", [])
    extras_back = recipe.get("back", [])
    if recipe.get("toc"):
        lines += [("目录", False), ("", False)]
        toc_gap = recipe.get("toc_blank", False)
        for t in extras_front:
            lines.append((t, False))
        for pre, heading, _ in chapters:
            for p in pre:
                lines.append((p, False))
            lines.append((heading, False))
            if toc_gap:
                lines.append(("", False))
        for t in extras_back:
            lines.append((t, False))
        lines += [("", False), ("正文", False), ("", False)]
    heading_style = recipe.get("heading_style", "plain")
    for t in extras_front:
        lines += heading_block(t, heading_style)
        lines += paragraph_lines(prose.take(rng.randint(low, high)), para_style)
    lists = recipe.get("lists")
    for index, (pre, heading, body) in enumerate(chapters):
        for p in pre:
            lines += heading_block(p, "plain")
        lines += recipe.get("before", lambda r: [])(rng)
        lines += heading_block(heading, heading_style, recipe.get("blank_around", True))
        body_lines = paragraph_lines(body, para_style)
        if lists and rng.random() < lists[1]:
            at = rng.randrange(len(body_lines))
            body_lines[at:at] = list_block(rng, lists[0], para_style)
        lines += body_lines
        lines += recipe.get("after", lambda r: [])(rng)
    for t in extras_back:
        lines += heading_block(t, heading_style)
        lines += paragraph_lines(prose.take(rng.randint(low, high)), para_style)
    return lines


def list_block(rng, kind, para_style):
    """Short numbered lines inside a chapter that are not chapters."""
    indent = "　　" if para_style.startswith("indent") else ""
    count = rng.randint(3, 8)
    if kind == "timetable":
        intro = "课程表就贴在门后，" + rng.choice(NAMES) + "凑过去看了一眼："
        items = [f"第{chinese_number(i + 1)}节：{s}" for i, s in
                 enumerate(rng.sample(SUBJECTS, count))]
    elif kind == "rules":
        intro = "营门口立着一块木牌，上面写着几条规矩："
        items = [f"第{chinese_number(i + 1)}条 {r}。" for i, r in
                 enumerate(rng.sample(RULES, min(count, len(RULES))))]
    elif kind == "ranking":
        intro = "榜单贴了出来，众人挤上前去看："
        items = [f"第{chinese_number(i + 1)}名 {n}" for i, n in
                 enumerate(rng.sample(NAMES, count))]
    elif kind == "rounds":
        intro = "比试的次序排定如下："
        items = [f"第{chinese_number(i + 1)}场 {'对'.join(rng.sample(NAMES, 2))}"
                 for i in range(count)]
    else:  # "days"
        intro = "他翻开那本旧日记，只见前几页写着："
        items = [f"第{chinese_number(i + 1)}天，{w}。" for i, w in
                 enumerate(rng.choices(["晴", "阴", "小雨", "大风", "雪"], k=count))]
    block = [(indent + intro, False)]
    if para_style.endswith("blank") or para_style == "blank":
        block.append(("", False))
    block += [(indent + item, False) for item in items]
    if para_style.endswith("blank") or para_style == "blank":
        block.append(("", False))
    return block


# Heading makers: (rng, number, body, index) -> the heading line


def h(template, title=clause_title, number=chinese_number):
    def make(rng, n, body, i):
        return template.format(cn=number(n), n=n, t=title(rng, body))
    return make


def odd_titles(base, share, odd=("……", "…", "？？？", "无题")):
    """A title that is sometimes only an ellipsis or marks."""
    def make(rng, n, body, i):
        line = base(rng, n, body, i)
        if rng.random() < share:
            number_part = line.split(" ")[0]
            return number_part + " " + rng.choice(odd)
        return line
    return make


def prose_titles(template, share):
    """Titles that read like prose: a sentence with its end mark, now and then."""
    def make(rng, n, body, i):
        t = sentence_title(rng, body) if rng.random() < share else clause_title(rng, body)
        return template.format(cn=chinese_number(n), n=n, t=t)
    return make


def split_parts(template):
    """Long chapters posted in parts: one number, (上) and (下)."""
    state = {}

    def make(rng, n, body, i):
        t = clause_title(rng, body)
        if state.get("part"):
            state["part"] = None
            return template.format(n=state["n"], t=state["t"] + "（下）")
        if rng.random() < 0.04:
            state.update(part=True, n=n, t=t)
            return template.format(n=n, t=t + "（上）")
        return template.format(n=n, t=t)
    return make


def pad3(fmt):
    return lambda rng, n, body, i: fmt.format(n=f"{n:03d}", t=clause_title(rng, body))


def site_line(rng):
    site = rng.randrange(len(SITES))
    return [(f"{SITES[site]} {URLS[site]} 最快更新，无弹窗阅读！", False)]


def end_notes(rng):
    r = rng.random()
    if r < 0.3:
        return [("（本章完）", False), ("", False)]
    if r < 0.4:
        return [("　　PS：求收藏，求推荐票！今天还有一更。", False), ("", False)]
    return []


def banner(rng):
    return [("-" * 24, False)]


# ---------------------------------------------------------------------------------------
# The set

PROSE_LATE = ["lao-can-you-ji", "guan-chang-xian-xing-ji", "er-shi-nian-mu-du-zhi-guai-xian-zhuang"]
PROSE_HEROIC = ["san-xia-wu-yi", "shuo-yue-quan-zhuan", "sui-tang-yan-yi"]
PROSE_SOCIAL = ["ru-lin-wai-shi", "er-nv-ying-xiong-zhuan", "xing-shi-yin-yuan-zhuan"]
PROSE_FANTASY = ["feng-shen-yan-yi", "jing-hua-yuan"]
PROSE_HISTORY = ["dong-zhou-lie-guo-zhi", "yang-jia-jiang-yan-yi"]


def recipes(src):
    """Every book of the set: name, kind, encoding, line end, script, maker and its recipe."""
    b = []

    def add(name, kind, encoding, eol, maker, trad=False, **recipe):
        b.append(dict(name=name, kind=kind, encoding=encoding, eol=eol, maker=maker,
                      trad=trad or encoding == "big5", recipe=recipe))

    # Classical novels as downloaded: chapter files and their titles.
    add("儒林外史", "classic", "gbk", "crlf", classic_book, dir="ru-lin-wai-shi",
        book="儒林外史", author="吴敬梓", style="fw")
    add("封神演义", "classic", "utf8", "lf", classic_book, dir="feng-shen-yan-yi",
        book="封神演义", author="许仲琳", style="space", paras="indent")
    add("鏡花緣", "classic", "big5", "crlf", classic_book, dir="jing-hua-yuan",
        book="镜花缘", author="李汝珍", style="split")
    add("老残游记", "classic", "gb18030", "crlf", classic_book, dir="lao-can-you-ji",
        book="老残游记", author="刘鹗", style="indent", paras="indent")
    add("东周列国志", "classic", "utf16le", "crlf", classic_book, dir="dong-zhou-lie-guo-zhi",
        book="东周列国志", author="冯梦龙", style="space")
    add("官场现形记", "classic", "utf8bom", "crlf", classic_book, dir="guan-chang-xian-xing-ji",
        book="官场现形记", author="李宝嘉", style="fw", paras="blank")
    add("儿女英雄传", "classic", "gbk", "lf", classic_book, dir="er-nv-ying-xiong-zhuan",
        book="儿女英雄传", author="文康", style="split", paras="indent")
    add("說岳全傳", "classic", "big5", "crlf", classic_book, dir="shuo-yue-quan-zhuan",
        book="说岳全传", author="钱彩", style="fw")
    add("隋唐演义", "classic", "gbk", "crlf", classic_book, dir="sui-tang-yan-yi",
        book="隋唐演义", author="褚人获", style="space")
    add("杨家将演义", "classic", "utf16be", "lf", classic_book, dir="yang-jia-jiang-yan-yi",
        book="杨家将演义", author="熊大木", style="space", paras="indent")
    add("醒世姻缘传", "classic", "gbk", "cr", classic_book, dir="xing-shi-yin-yuan-zhuan",
        book="醒世姻缘传", author="西周生", style="fw", paras="indent")
    add("二十年目睹之怪现状", "classic", "utf8", "crlf", classic_book,
        dir="er-shi-nian-mu-du-zhi-guai-xian-zhuang", book="二十年目睹之怪现状", author="吴趼人",
        style="space")
    add("警世通言", "classic", "gbk", "crlf", classic_book,
        dir="san-yan-er-pai/jing-shi-tong-yan", book="警世通言", author="冯梦龙", style="fw")
    add("三侠五义", "classic", "utf16le-nobom", "crlf", classic_book, dir="san-xia-wu-yi",
        book="三侠五义", author="石玉昆", style="space", paras="indent")

    # Story collections: volumes, then titled stories with no numbers.
    add("聊斋志异一", "collection", "gbk", "crlf", volumes_book,
        dir="mythology/zhiguai/liao-zhai-zhi-yi", prefix="聊斋志异", volumes=(1, 4),
        book="聊斋志异", author="蒲松龄")
    add("聊齋誌異二", "collection", "big5", "crlf", volumes_book,
        dir="mythology/zhiguai/liao-zhai-zhi-yi", prefix="聊斋志异", volumes=(5, 8),
        book="聊斋志异", author="蒲松龄", story_indent="　　")
    add("聊斋志异三", "collection", "utf8", "lf", volumes_book,
        dir="mythology/zhiguai/liao-zhai-zhi-yi", prefix="聊斋志异", volumes=(9, 12),
        book="聊斋志异", author="蒲松龄", volume_form="聊斋志异卷{}", paras="indent-blank")
    add("太平广记神仙", "collection", "gb18030", "crlf", volumes_book,
        dir="mythology/zhiguai/tai-ping-guang-ji/001-030", prefix="太平广记", volumes=(1, 25),
        book="太平广记", author="李昉", volume_form="卷第{}")
    add("搜神记", "collection", "utf8", "crlf", volumes_book,
        dir="mythology/zhiguai/sou-shen-ji", prefix="搜神记", volumes=(1, 21),
        book="搜神记", author="干宝")
    add("世说新语", "collection", "utf8bom", "crlf", parts_book,
        dir="biji/shi-shuo-xin-yu", book="世说新语", author="刘义庆")
    add("鲁迅小说集", "collection", "utf8bom", "crlf", luxun_book, book="鲁迅小说集",
        collections=[("呐喊", luxun_order(src, "呐喊", ("狂人日记", "药", "阿Ｑ正传"))),
                     ("彷徨", luxun_order(src, "彷徨", ("孤独者",)))])
    add("朝花夕拾", "collection", "gbk", "crlf", luxun_book, book="朝花夕拾",
        collections=[("朝花夕拾", luxun_order(src, "朝花夕拾"))])
    add("野草", "collection", "utf16be-nobom", "lf", luxun_book, book="野草",
        collections=[("野草", luxun_order(src, "野草"))])
    add("华盖集", "collection", "gbk", "lf", luxun_book, book="华盖集",
        collections=[("华盖集", luxun_order(src, "华盖集"))])

    # Plain web novels: numbered chapters, the commonest download.
    add("长夜行", "web", "gbk", "crlf", web_book, prose=PROSE_LATE, book="长夜行",
        chapters=400, volume_every=100, heading=h("第{cn}章 {t}"), after=end_notes)
    add("北望", "web", "utf8", "lf", web_book, prose=PROSE_HEROIC, book="北望",
        chapters=250, heading=h("第{n}章 {t}"))
    add("江湖远", "web", "gb18030", "crlf", web_book, prose=PROSE_SOCIAL, book="江湖远",
        chapters=300, heading=h("第{cn}章　{t}"), paras="blank")
    add("青衫", "web", "utf8bom", "crlf", web_book, prose=PROSE_FANTASY, book="青衫",
        chapters=200, heading=lambda r, n, b, i: f"第{n:03d}章 {clause_title(r, b)}")
    add("大隋風雲", "web", "big5", "crlf", web_book, prose=PROSE_HEROIC, book="大隋风云",
        chapters=180, heading=h("第{cn}章：{t}"))
    add("山河故人", "web", "gbk", "crlf", web_book, prose=PROSE_LATE, book="山河故人",
        chapters=220, heading=h("第{n}节 {t}"))
    add("剑来风雪", "web", "utf16le", "crlf", web_book, prose=PROSE_FANTASY, book="剑来风雪",
        chapters=150, heading=h("第{cn}章 {t}"), front=["楔子"], back=["番外 旧事", "后记"])
    add("万里归途", "web", "gbk", "lf", web_book, prose=PROSE_HISTORY, book="万里归途",
        chapters=260, heading=h("第{n}章 {t}"), front=["序章 雪夜"], back=["尾声", "完本感言"],
        after=end_notes)
    add("九州卷", "web", "gbk", "crlf", web_book, prose=PROSE_HISTORY, book="九州卷",
        chapters=300, volume_every=60, restart=True, heading=h("第{cn}章 {t}"),
        volume="第{cn}卷　{t}")
    add("市井人家", "web", "gb18030", "crlf", web_book, prose=PROSE_SOCIAL, book="市井人家",
        chapters=200, heading=h("第{cn}章 {t}"), heading_style="indent", paras="indent")
    add("渡口", "web", "utf16le-nobom", "crlf", web_book, prose=PROSE_LATE, book="渡口",
        chapters=150, heading=h("第{n}章 {t}"))
    add("旧京", "web", "gbk", "cr", web_book, prose=PROSE_SOCIAL, book="旧京",
        chapters=120, heading=h("第{cn}章 {t}"), paras="indent")

    # Numbered-title series: gaps, repeats, odd titles, restarts.
    add("归来", "series", "gbk", "crlf", web_book, prose=PROSE_LATE, book="归来",
        chapters=300, heading=odd_titles(pad3("{n} {t}"), 0.01), gaps=0.02, repeats=0.01)
    add("小镇旧事", "series", "utf8", "lf", web_book, prose=PROSE_SOCIAL, book="小镇旧事",
        chapters=200, heading=h("{n}、{t}"), gaps=0.03)
    add("长安外传", "series", "gb18030", "crlf", web_book, prose=PROSE_HISTORY,
        book="长安外传", chapters=240, volume_every=80, restart=True, volume="卷{cn} {t}",
        heading=odd_titles(pad3("{n} {t}"), 0.02))
    add("風起", "series", "big5", "crlf", web_book, prose=PROSE_HEROIC, book="风起",
        chapters=200, heading=h("第{n}章{t}"), gaps=0.03, repeats=0.02)
    add("星河笔记", "series", "utf8bom", "crlf", web_book, prose=PROSE_FANTASY, book="星河笔记",
        chapters=150, heading=h("{n}. {t}"), gaps=0.02)
    add("同人杂记", "series", "gbk", "crlf", web_book, prose=PROSE_FANTASY, book="同人杂记",
        chapters=160, heading=pad3("第{n}话 {t}"), gaps=0.02)
    add("落雪时节", "series", "utf8", "crlf", web_book, prose=PROSE_SOCIAL, book="落雪时节",
        chapters=220, heading=split_parts("{n:03d} {t}"))

    # Debris around and before the headings.
    add("星河", "debris", "gbk", "crlf", web_book, prose=PROSE_FANTASY, book="星河",
        chapters=200, heading=h("☆、第{n}章 {t}"), back=["☆、番外"], paras="indent")
    add("雨夜", "debris", "utf8", "lf", web_book, prose=PROSE_LATE, book="雨夜",
        chapters=150, heading=h("==== 第{n}章 {t} ===="))
    add("铁血", "debris", "gbk", "crlf", web_book, prose=PROSE_HEROIC, book="铁血",
        chapters=180, heading=h("【第{cn}章 {t}】"))
    add("问道", "debris", "utf8bom", "crlf", web_book, prose=PROSE_FANTASY, book="问道",
        chapters=200, heading=h("正文 第{cn}章 {t}"), before=site_line)
    add("初刻拍案惊奇", "debris", "gb18030", "crlf", classic_book,
        dir="san-yan-er-pai/chu-ke-pai-an-jing-qi", book="初刻拍案惊奇", author="凌濛初",
        style="fw", glued_first=True)
    add("商海", "debris", "gbk", "crlf", web_book, prose=PROSE_LATE, book="商海",
        chapters=220, heading=h("《商海》正文 第{cn}章 {t}"), before=site_line, after=end_notes)
    add("边城旧梦", "debris", "utf16le", "crlf", web_book, prose=PROSE_SOCIAL, book="边城旧梦",
        chapters=160, heading=h("[第{n}章] {t}"), before=banner)

    # Titles that read like prose.
    add("他终于回来了", "prose", "gbk", "crlf", web_book, prose=PROSE_SOCIAL, book="归人",
        chapters=200, heading=prose_titles("第{cn}章 {t}", 1.0))
    add("余生", "prose", "utf8", "lf", web_book, prose=PROSE_LATE, book="余生",
        chapters=220, heading=odd_titles(prose_titles("第{n}章 {t}", 0.15), 0.06))
    add("問心", "prose", "big5", "crlf", web_book, prose=PROSE_FANTASY, book="问心",
        chapters=160, heading=prose_titles("第{cn}章 {t}", 0.4))
    add("半生", "prose", "gbk", "crlf", web_book, prose=PROSE_HISTORY, book="半生",
        chapters=200, start=150, heading=odd_titles(h("第{cn}章 {t}"), 0.05))
    add("人间烟火", "prose", "utf8bom", "crlf", web_book, prose=PROSE_SOCIAL, book="人间烟火",
        chapters=180, heading=prose_titles("第{n}章 {t}", 0.7))
    add("远山", "prose", "utf16be-nobom", "lf", web_book, prose=PROSE_LATE, book="远山",
        chapters=140, heading=odd_titles(prose_titles("第{cn}章 {t}", 0.3), 0.05))

    # Other ways of writing the number.
    add("万古长青", "numeral", "gbk", "crlf", web_book, prose=PROSE_HEROIC + PROSE_HISTORY,
        book="万古长青", chapters=3000, length=(300, 900), volume_every=500,
        heading=h("第{cn}章 {t}"))
    add("续命", "numeral", "utf8", "lf", web_book, prose=PROSE_LATE, book="续命",
        chapters=320, start=10990, length=(600, 1500), heading=h("第{cn}章 {t}"))
    add("回声", "numeral", "gbk", "crlf", web_book, prose=PROSE_FANTASY, book="回声",
        chapters=280, start=820, heading=h("chapter.{n} {t}"))
    add("远航", "numeral", "utf8", "lf", web_book, prose=PROSE_LATE, book="远航",
        chapters=120, heading=h("Chapter {n} {t}"), front=["Prologue"], back=["Epilogue"])
    add("归途", "numeral", "gbk", "crlf", web_book, prose=PROSE_SOCIAL, book="归途",
        chapters=200, heading=h("第{cn}章 {t}", number=full_width))
    add("金陵旧事", "numeral", "gb18030", "crlf", web_book, prose=PROSE_SOCIAL, book="金陵旧事",
        chapters=150, heading=h("第{cn}章 {t}", number=financial_number))
    add("长河", "numeral", "utf16le", "crlf", web_book, prose=PROSE_HISTORY, book="长河",
        chapters=200, start=100, heading=h("第{cn}章 {t}", number=digit_by_digit))

    # Lists inside the text, and tables of contents at the front.
    add("少年游", "list", "gbk", "crlf", web_book, prose=PROSE_SOCIAL, book="少年游",
        chapters=200, heading=h("第{cn}章 {t}"), toc=True)
    add("喻世明言", "list", "utf8", "crlf", classic_book, dir="san-yan-er-pai/yu-shi-ming-yan",
        book="喻世明言", author="冯梦龙", style="space", toc=True)
    add("同窗", "list", "gbk", "crlf", web_book, prose=PROSE_SOCIAL, book="同窗",
        chapters=220, heading=h("第{cn}章 {t}"), lists=("timetable", 0.08))
    add("军令", "list", "utf8", "lf", web_book, prose=PROSE_HEROIC, book="军令",
        chapters=200, heading=h("第{n}章 {t}"), lists=("rules", 0.08))
    add("放榜", "list", "gb18030", "crlf", web_book, prose=PROSE_LATE, book="放榜",
        chapters=200, heading=h("第{cn}章 {t}"), lists=("ranking", 0.06), toc=True)
    add("群俠", "list", "big5", "crlf", web_book, prose=PROSE_HEROIC, book="群侠",
        chapters=240, volume_every=80, heading=h("第{cn}章 {t}"), toc=True)
    add("旧信", "list", "utf16le-nobom", "crlf", web_book, prose=PROSE_LATE, book="旧信",
        chapters=150, heading=h("第{cn}章 {t}"), toc=True, toc_blank=True,
        lists=("days", 0.06))
    add("擂台", "list", "gbk", "cr", web_book, prose=PROSE_HEROIC, book="擂台",
        chapters=180, heading=h("第{cn}章 {t}"), lists=("rounds", 0.08))
    return b


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    src, out = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.join(out, "books"), exist_ok=True)
    books = recipes(src)
    with open(os.path.join(out, "books.tsv"), "w", encoding="utf-8") as books_tsv, \
            open(os.path.join(out, "truth.tsv"), "w", encoding="utf-8") as truth_tsv:
        books_tsv.write("file\tencoding\tkind\tline_end\tform\n")
        truth_tsv.write("file\tstart\tend\theading\n")
        for index, book in enumerate(books, 1):
            rng = random.Random(zlib.crc32(book["name"].encode("utf-8")))
            lines = book["maker"](rng, src, book["recipe"])
            lines = convert_lines(lines, book["trad"])
            data, headings = render(lines, book["encoding"], book["eol"])
            name = f"{index:02d}-{book['name']}.txt"
            with open(os.path.join(out, "books", name), "wb") as f:
                f.write(data)
            expected = ENCODINGS[book["encoding"]][2]
            books_tsv.write(f"{name}\t{expected}\t{book['kind']}\t{book['eol']}\t"
                            f"{book['encoding']}\n")
            for start, end, text in headings:
                truth_tsv.write(f"{name}\t{start}\t{end}\t{text}\n")
            print(f"{name}: {book['kind']}, {book['encoding']}, {book['eol']}, "
                  f"{len(headings)} headings, {len(data)} bytes")


if __name__ == "__main__":
    main()
