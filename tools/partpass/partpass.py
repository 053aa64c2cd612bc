#!/usr/bin/env python3
"""Reachability pass: which named operations, ids, notices and settings of a
design folder are defined in the source tree and used outside the tests.

Usage: partpass.py DESIGN_DIR SOURCE_ROOT [--out DIR] [--only PREFIX ...]

DESIGN_DIR holds markdown files split into numbered sections ("# <word> N.M: title").
Every section's backticked names and numbered ids are checked against the
source tree (tests/ and build/ are left out of the "used" side). The result is
one tab-separated file per status under --out (default: a temporary folder);
never write it into the source tree.

Statuses: settled (defined and used outside the tests), elsewhere (defined only
in another class under the same name: an override or a namesake), settled-by-ids (not
under that name, but every id and quoted text of the lines naming it is in the
product), partly-by-ids, unused (defined, no caller), declared-only, missing,
resource-only (an id only in a form or string file), no-sender / no-handler
(numbered notices), namesake-only (every use may be another class's operation of that
name), text-differs (the product holds another text under the message or string id).
A class counts as used only outside its own header and source. The rest is for a person
to settle; names that two verdict files settle differently are listed in conflicts.tsv.

A person's verdicts live in tools/partpass/settled/*.tsv, one row per name:
    kind<TAB>name<TAB>verdict<TAB>where<TAB>why
verdict is one of renamed (the behaviour exists under another name), merged
(folded into another operation), built (a gap found and built), kept (a library
operation, built and tested, that no path of the program needs), platform (a
Windows-only mechanism our platform layer replaces), dropped (deliberately not
built; why says what holds instead). where is path:symbol in the source tree;
a row whose path or symbol is gone is reported as hand-stale, so the verdicts
cannot silently rot.
"""
import argparse
import collections
import os
import re
import sys
import tempfile

SECTION = re.compile(r"^# \w+ (\d+)\.(\d+):\s*(.*)$")
TICK = re.compile(r"`([^`\n]+)`")
OPERATION = re.compile(r"^(~?[A-Za-z_]\w*)::(~?[A-Za-z_]\w*)$")
IDENT = re.compile(r"^[A-Za-z_]\w{3,}$")
NOTICE = re.compile(r"\b0x(D[0-9A-Fa-f]{3})\b")
# A numbered id and the word that says what it is.
NUMBERED = re.compile(
    r"\b(string|strings|command|commands|item|items|element|elements|template|control|message|question)s?"
    r"((?:\s+(?:\d{3,5})(?:\s*\([^)]*\))?(?:,| and| or| to)?)+)", re.I)
NUMBER = re.compile(r"\b(\d{3,5})\b")
QUOTED_SETTING = re.compile(r'value "([A-Z][A-Za-z0-9]+)"|"([A-Z][a-z]+(?:[A-Z][a-z0-9]+)+)"')
CODE_EXT = (".cpp", ".h", ".hpp", ".cc")
RES_EXT = (".ui", ".txt", ".qrc", ".json", ".xml")
WORD = re.compile(r"~?\w+")
CONSTANT = re.compile(r"\b(k\w+|[A-Z][A-Z0-9_]{3,})\s*(?:=|\{)\s*(0x[0-9A-Fa-f]+|\d+)\s*[;,}]")


def read_sections(design_dir):
    sections = []
    for name in sorted(os.listdir(design_dir)):
        if not name.endswith(".md"):
            continue
        current = None
        with open(os.path.join(design_dir, name), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = SECTION.match(line)
                if m:
                    current = {"id": f"{m.group(1)}.{m.group(2)}", "title": m.group(3),
                               "file": name, "line": number, "text": []}
                    sections.append(current)
                elif line.startswith("# "):
                    current = None
                elif current is not None:
                    current["text"].append(line)
    for s in sections:
        s["text"] = "".join(s["text"])
    return sections


def collect_names(section):
    names = collections.OrderedDict()
    text = section["text"]
    for tick in TICK.findall(text):
        tick = tick.strip()
        m = OPERATION.match(tick)
        if m:
            names.setdefault(("operation", tick), None)
        elif IDENT.match(tick):
            names.setdefault(("name", tick), None)
    for hexpart in NOTICE.findall(text):
        names.setdefault(("notice", "0x" + hexpart.upper()), None)
    for word, tail in NUMBERED.findall(text):
        kind = word.lower().rstrip("s")
        for n in NUMBER.findall(tail):
            names.setdefault((kind, n), None)
    for a, b in QUOTED_SETTING.findall(text):
        names.setdefault(("setting", a or b), None)
    return list(names)


class SourceIndex:
    def __init__(self, root):
        self.files = {}  # path -> text
        self.resources = {}
        for base, dirs, files in os.walk(root):
            top = os.path.relpath(base, root) == "."
            dirs[:] = [d for d in dirs if not d.startswith(".") and not (top and d in ("build", "tools"))]
            for fn in files:
                path = os.path.relpath(os.path.join(base, fn), root)
                if fn.endswith(CODE_EXT):
                    target = self.files
                elif fn.endswith(RES_EXT):
                    target = self.resources
                else:
                    continue
                with open(os.path.join(base, fn), encoding="utf-8", errors="replace") as f:
                    target[path] = f.read()
        self.constants = collections.defaultdict(set)
        for path, text in self.files.items():
            if self.is_test(path):
                continue
            for name, value in CONSTANT.findall(text):
                self.constants[int(value, 0)].add(name)
        self.cache = {}
        # token -> lines that hold it, so each look-up reads only those lines
        self.tokens = {False: collections.defaultdict(list), True: collections.defaultdict(list)}
        for resources, pool in ((False, self.files), (True, self.resources)):
            for path, text in pool.items():
                for number, line in enumerate(text.splitlines(), 1):
                    for tok in set(WORD.findall(line)):
                        self.tokens[resources][tok].append((path, number, line.strip()))

    def has_text(self, text):
        if not hasattr(self, "_blob"):
            self._blob = "\n".join(t for p, t in self.files.items() if not self.is_test(p))
            self._blob += "\n".join(self.resources.values())
        return text in self._blob

    @staticmethod
    def is_test(path):
        parts = path.split(os.sep)
        return parts[0] in ("tests", "fuzz", "bench")

    def lines(self, pattern, keys, resources=False):
        """Lines holding one of the tokens in keys that also match pattern."""
        cache_key = (pattern, tuple(keys), resources)
        if cache_key not in self.cache:
            rx = re.compile(pattern)
            hits = []
            for key in keys:
                hits += [h for h in self.tokens[resources].get(key, ()) if rx.search(h[2])]
            self.cache[cache_key] = sorted(set(hits))
        return self.cache[cache_key]


def product(hits):
    return [h for h in hits if not SourceIndex.is_test(h[0])]


KEYWORD_START = re.compile(r"^(return|else|case|if|while|for|co_return|do)\b")


def is_signature(line, op):
    """A declaration or the head of a definition of op, not a call."""
    if KEYWORD_START.match(line):
        return False
    return re.match(r"^(?:[\w:<>,*&~\s]*[\w>*&]\s+[*&]*(?:\w+::)?|\w+::)%s\s*\([^()]*(\([^()]*\)[^()]*)*\)\s*(const\s*)?(noexcept\s*)?"
                    r"(override\s*)?(final\s*)?(=\s*0\s*|=\s*default\s*|=\s*delete\s*)?(;|\{|:|$)" % re.escape(op), line) is not None


def check_operation(index, name):
    cls, op = name.split("::")
    defs = product(index.lines(r"\b%s::%s\s*\(" % (re.escape(cls), re.escape(op)), [op]))
    decl = product(index.lines(r"\b%s\s*\(" % re.escape(op), [op]))
    if not defs:
        # inline in the class header
        defs = [h for h in decl if os.path.basename(h[0]).startswith(cls.lstrip("C") + ".")]
    uses = [h for h in product(index.lines(r"(?<![:\w])%s\s*\(|&\w+::%s\b|\b\w+::%s\b" % (
        re.escape(op), re.escape(op), re.escape(op)), [op]))
        if not is_signature(h[2], op)]
    if not defs and not decl:
        return "missing", [], []
    if not defs:
        # Only another class defines an operation of that name: an override described under
        # its base class, or a namesake that does something else. A person tells which.
        defs = [h for h in product(index.lines(r"^[\w:<>,*&~\s]*\b\w+::%s\s*\(" % re.escape(op), [op]))]
        if not defs:
            return "declared-only", decl[:3], []
        return "elsewhere", defs[:2], []
    if op.startswith("~") or op == cls or op.startswith("On") and False:
        return "settled", defs[:1], []
    if not uses:
        return "unused", defs[:2], []
    namesakes = {re.search(r"\b(\w+)::%s\s*\(" % re.escape(op), h[2]).group(1)
                 for h in product(index.lines(r"\b\w+::%s\s*\(" % re.escape(op), [op]))} - {cls}
    if namesakes:
        # Another class has an operation of that name: count only the uses that can be this one's.
        own_stem = cls[1:] if cls.startswith("C") else cls
        namesake_stems = {n[1:] if n.startswith("C") else n for n in namesakes}

        def ours(h):
            base = os.path.splitext(os.path.basename(h[0]))[0]
            if re.search(r"\b%s::%s\b" % (re.escape(cls), re.escape(op)), h[2]):
                return True
            if any(re.search(r"\b%s::%s\b" % (re.escape(n), re.escape(op)), h[2]) for n in namesakes):
                return False
            if base.startswith(own_stem):
                return True
            return not any(base.startswith(st) for st in namesake_stems) and re.search(
                r"(\.|->)%s\s*\(" % re.escape(op), h[2]) is not None
        mine = [h for h in uses if ours(h)]
        if not mine:
            return "namesake-only", defs[:1], uses[:2]
        uses = mine
    return "settled", defs[:1], uses[:2]


def check_name(index, name):
    defs = product(index.lines(r"\b(class|struct|enum|using|namespace)\s+%s\b|\b%s\s*\(" % (re.escape(name), re.escape(name)), [name]))
    any_use = product(index.lines(r"\b%s\b" % re.escape(name), [name]))
    if not any_use:
        res = index.lines(r"\b%s\b" % re.escape(name), [name], resources=True)
        return ("resource-only", res[:2], []) if res else ("missing", [], [])
    # A forward declaration ("class X;") is a use of the class, not its definition.
    class_defs = [h for h in defs if re.search(r"\b(class|struct)\s+%s\b(?!\s*;)" % re.escape(name), h[2])]
    if class_defs:
        # A class used only by its own header and source is not used: its members name it.
        own = set()
        for h in class_defs:
            stem = os.path.splitext(h[0])[0]
            own |= {stem + ext for ext in CODE_EXT}
        outside = [h for h in any_use if h[0] not in own]
        if not outside:
            return "unused", class_defs[:1], []
        return "settled", class_defs[:1], outside[:1]
    if len({h[0] for h in any_use}) < 2 and len(any_use) < 3:
        return "settled-weak", any_use[:2], []
    return "settled", (defs or any_use)[:1], any_use[:1]


def number_tokens(index, value):
    tokens = {str(value), "0x%X" % value, "0x%x" % value, "0x%04X" % value}
    return sorted(tokens | index.constants.get(value, set()))


def check_number(index, kind, text):
    value = int(text, 0)
    tokens = number_tokens(index, value)
    pattern = r"(?<![\w.])(%s)(?![\w.])" % "|".join(re.escape(t) for t in tokens)
    hits = product(index.lines(pattern, tokens))
    hits = [h for h in hits if not h[2].startswith("//")]
    res = index.lines(r"(?<![\w.])%s(?![\w.])" % re.escape(text), [text], resources=True)
    if kind == "notice":
        handlers = [h for h in hits if re.search(r"\bcase\b|==|!=", h[2])]
        senders = [h for h in hits if h not in handlers and not re.search(r"constexpr|#define|const\s+\w+\s+\w+\s*=", h[2])]
        if not hits:
            return "missing", [], []
        if not handlers:
            return "no-handler", senders[:2], []
        if not senders:
            return "no-sender", handlers[:2], []
        return "settled", handlers[:1], senders[:1]
    if not hits and not res:
        return "missing", [], []
    if not hits:
        return "resource-only", res[:2], []
    return "settled", hits[:1], res[:1]


QUOTED = re.compile(r'"([^"\n]{4,80})"')
IDS = re.compile(r"\b(0x[0-9A-Fa-f]{3,8}|\d{4,5})\b")


def context_of(section_text, name):
    """The lines of a section that mention a name."""
    return [line for line in section_text.splitlines() if "`%s`" % name in line or "`%s " % name in line]


def evidence(index, lines):
    """Ids and quoted texts of the lines, each with whether the product has it."""
    found, lost = [], []
    for line in lines:
        for text in QUOTED.findall(line):
            plain = text.replace("&", "")
            ok = index.has_text(text) or index.has_text(plain)
            (found if ok else lost).append('"%s"' % text)
        for number in IDS.findall(line):
            value = int(number, 0)
            tokens = number_tokens(index, value)
            rx = r"(?<![\w.])(%s)(?![\w.])" % "|".join(re.escape(t) for t in tokens)
            ok = bool(product(index.lines(rx, tokens))) or bool(index.lines(rx, [number], resources=True))
            (found if ok else lost).append(number)
    return sorted(set(found)), sorted(set(lost))


STRING_LINE = re.compile(r"^(\d+)\t(.*)$")


def product_strings(index):
    if not hasattr(index, "_strings"):
        index._strings = collections.defaultdict(list)
        for path, text in index.resources.items():
            if os.sep + "strings" + os.sep in path or path.startswith("setup" + os.sep):
                for line in text.splitlines():
                    m = STRING_LINE.match(line)
                    if m:
                        index._strings[m.group(1)].append(m.group(2))
    return index._strings


def normal_text(text):
    text = re.sub(r"#(\w+)#", r"\1", text.replace("&", "").replace("\\n", " "))
    return re.sub(r"\s+", " ", text).strip().lower()


def text_differs(index, section_text, number):
    """The text a section gives for a message or string id, when the product holds another under it."""
    m = re.search(r"\b%s\s*\(?\s*\"([^\"\n]{4,})\"" % re.escape(number), section_text)
    if not m:
        return None
    given = normal_text(m.group(1))[:40]
    held = product_strings(index).get(number, [])
    if not held or any(given[:25] in normal_text(t) for t in held):
        return None
    return m.group(1)


def check_setting(index, name):
    hits = product(index.lines(r'"%s"' % re.escape(name), [name]))
    if not hits:
        return "missing", [], []
    return "settled", hits[:2], []


VERDICTS = ("renamed", "merged", "built", "kept", "platform", "dropped")


def read_hand(folder, index, root):
    """(kind, name) -> (status, where) from the person's verdict files."""
    hand = {}
    read_hand.conflicts = []
    verdicts = collections.defaultdict(list)
    if not os.path.isdir(folder):
        return hand
    for fn in sorted(os.listdir(folder)):
        if not fn.endswith(".tsv"):
            continue
        with open(os.path.join(folder, fn), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                if not line.strip() or line.startswith("#"):
                    continue
                cols = line.rstrip("\n").split("\t")
                if len(cols) < 4 or cols[2] not in VERDICTS:
                    sys.exit("%s:%d: expected kind, name, verdict (%s), where, why" % (fn, number, "|".join(VERDICTS)))
                kind, name, verdict, where = cols[:4]
                verdicts[(kind, name)].append((verdict, fn, number))
                status = "hand-" + verdict
                if where and where != "-":
                    path, _, symbol = where.partition(":")
                    full = os.path.join(root, path)
                    if not os.path.exists(full):
                        status = "hand-stale"
                    elif symbol and os.path.isfile(full):
                        with open(full, encoding="utf-8", errors="replace") as src:
                            if symbol not in src.read():
                                status = "hand-stale"
                # Two people may settle one name from two places: a gap found and built wins.
                if (kind, name) in hand and hand[(kind, name)][0] == "hand-built" and status != "hand-stale":
                    continue
                hand[(kind, name)] = (status, [(fn, number, "")], [(where, 0, "")])
    # One name, two verdicts: the built one is used, but a person must settle which holds.
    for (kind, name), given in sorted(verdicts.items()):
        if len({v for v, _, _ in given}) > 1:
            read_hand.conflicts.append((kind, name, "; ".join("%s %s:%d" % g for g in given)))
    return hand


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("design_dir")
    ap.add_argument("source_root")
    ap.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "partpass"))
    ap.add_argument("--settled", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "settled"),
                    help="folder of a person's verdict files")
    ap.add_argument("--only", nargs="*", default=[], help="section id prefixes, e.g. 8. 15.102")
    args = ap.parse_args()

    sections = read_sections(args.design_dir)
    if args.only:
        sections = [s for s in sections if any(s["id"] == p or s["id"].startswith(p.rstrip(".") + ".")
                                               for p in args.only)]
    index = SourceIndex(args.source_root)
    hand = read_hand(args.settled, index, args.source_root)
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith(".tsv") or old == "summary.txt":
            os.remove(os.path.join(args.out, old))
    seen = {}
    rows = []
    counts_by_ids = {}
    for s in sections:
        for kind, name in collect_names(s):
            key = (kind, name)
            if key not in seen:
                if kind == "operation":
                    seen[key] = check_operation(index, name)
                elif kind == "name":
                    seen[key] = check_name(index, name)
                elif kind == "setting":
                    seen[key] = check_setting(index, name)
                else:
                    seen[key] = check_number(index, kind, name)
            status, where, used = seen[key]
            if status in ("missing", "declared-only", "elsewhere") and kind in ("operation", "name"):
                found, lost = evidence(index, context_of(s["text"], name))
                if found and not lost:
                    status = "settled-by-ids"
                elif found:
                    status = "partly-by-ids"
                where = [("found: " + " ".join(found), 0, "")] if found else []
                used = [("not found: " + " ".join(lost), 0, "")] if lost else []
                counts_by_ids[(kind, name)] = status
            if kind in ("message", "string") and status == "settled":
                given = text_differs(index, s["text"], name)
                if given is not None:
                    status = "text-differs"
                    used = [('given "%s"' % given[:60], 0, "")]
                    counts_by_ids[key] = status
            if key in hand and status not in ("settled",):
                status, where, used = hand[key]
                counts_by_ids[key] = status
            rows.append((s["id"], kind, name, status,
                         "; ".join("%s:%d" % (p, n) if n else p for p, n, _ in where),
                         "; ".join("%s:%d" % (p, n) if n else p for p, n, _ in used)))
    counts = collections.Counter()
    by_status = collections.defaultdict(list)
    for row in rows:
        by_status[row[3]].append(row)
    for key, (status, _, _) in seen.items():
        counts[(key[0], counts_by_ids.get(key, status))] += 1
    for status, items in by_status.items():
        with open(os.path.join(args.out, status + ".tsv"), "w", encoding="utf-8") as f:
            for row in items:
                f.write("\t".join(row) + "\n")
    with open(os.path.join(args.out, "conflicts.tsv"), "w", encoding="utf-8") as f:
        for row in read_hand.conflicts:
            f.write("\t".join(row) + "\n")
    with open(os.path.join(args.out, "summary.txt"), "w", encoding="utf-8") as f:
        f.write("sections %d, distinct names %d\n" % (len(sections), len(seen)))
        f.write("names with conflicting verdicts %d (conflicts.tsv)\n" % len(read_hand.conflicts))
        for (kind, status), n in sorted(counts.items()):
            f.write("%-12s %-14s %d\n" % (kind, status, n))
    sys.stdout.write(open(os.path.join(args.out, "summary.txt"), encoding="utf-8").read())


if __name__ == "__main__":
    main()
