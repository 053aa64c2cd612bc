#!/usr/bin/env python3
"""Keeps the program's call trace whole.

Every own function opens a trace scope, so that a failed internal check or a crash is
reported with the code of the function it happened in and the chain of calls that led to it.

  tracescope.py --check        lists the function bodies without a scope of their own and the
                               trace codes that name more than one function (a code opened
                               in two files or twice in one, a file id written as a
                               number); exits 1 when there are any
  tracescope.py --fix          opens a scope first in each of those bodies (numbers continue
                               the file's own numbering; a file without a number gets a free
                               one) and gives each code one function: a file that shares its
                               id with another class's file takes a free id of its own

Only the sources (.cpp) of framework/, music/ (less the browser's module) and app/ are read:
the common library and Setup keep their own scopes, and platform/ is the layer underneath the
trace. A function is each body defined at namespace level or in a class defined in the source
file, constructors and destructors included (a constructor's scope opens first in its body,
once its members are built). Not counted as functions of their own:
  - constexpr and consteval functions: a scope is not a literal type;
  - empty bodies: nothing runs while their scope would be open, so it could never show;
  - lambdas and the members of classes declared inside a function: they run as part of the
    function that holds them and have no name to number;
  - inline functions of headers, nearly all one-line accessors of shared value types, which
    have no file id of their own; a header that opens scopes declares its own kTraceFileId,
    and its codes are checked with the rest.
"""
import argparse
import os
import re
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
FOLDERS = ('framework', 'music', 'app')
# The browser's engine is a module loaded at run time that links none of the program's
# libraries: it cannot reach the trace stack.
SKIP = (os.path.join('music', 'webengine'),)
# Where a layer's new file numbers come from, and the numbers fixed for known classes (the
# numbers their fault reports have always carried).
RANGES = {'framework': (1001, 1115), 'music': (2001, 2240), 'app': (9201, 9228)}
FIXED = {'CKepButton': 1004, 'CKepButtonBar': 1005, 'CKepCheckListBox': 1006, 'CKepCmdUI': 1007,
         'CKepColorDialog': 1008, 'CKepComboBox': 1009, 'CKepCompressFonts': 1010,
         'CKepCtrl': 1013, 'CKepDialog': 1014, 'CKepDialogBar': 1015, 'CKepDisplayElement': 1016,
         'CKepDisplayPage': 1017, 'CKepDoc': 1019, 'CKepDropComboCtrl': 1021, 'CKepDropCtrl': 1022,
         'CKepDropHolder': 1023, 'CKepDropList': 1024, 'CKepDropValueCtrl': 1025,
         'CKepFoldersDlg': 1031, 'CKepForm': 1032, 'CKepFrame': 1034, 'CKepGlyph': 1039,
         'CKepIcon': 1042, 'CKepIconListBox': 1043, 'CKepKnobCtrl': 1046, 'CKepLayoutPage': 1047,
         'CKepLayoutSheet': 1049, 'CKepLevelMeter': 1050, 'CKepLightButton': 1051,
         'CKepListBox': 1052, 'CKepListViewCtrl': 1053, 'CKepMagnifyDC': 1054, 'CKepMenu': 1055,
         'CKepPositionCtrl': 1063, 'CKepPrintDialog': 1066, 'CKepPrintElement': 1067,
         'CKepPropGridCtrl': 1075, 'CKepQuadril': 1076, 'CKepScrollCtrl': 1082,
         'CKepSliderCtrl': 1084, 'CKepSplashScreen': 1089, 'CKepStatusBar': 1090,
         'CKepTextLogDlg': 1092, 'CKepThemeXP': 1093, 'CKepToolBoxCtrl': 1096,
         'CKepToolComboCtrl': 1097, 'CKepTrace': 1105, 'CKepValueComboBox': 1110, 'CKepView': 1112,
         'CKepViewLayout': 1113, 'CKepViewZone': 1114, 'CRynCreditSettings': 2027,
         'CRynDefineBuffer': 2029, 'CRynDefineDevice': 2030, 'CRynDefineManager': 2031,
         'CRynDevToolsDlg': 2035, 'CRynDeviceCalibDlg': 2033, 'CRynDeviceCapsDlg': 2034,
         'CRynImportMap': 2066, 'CRynImportMidiPage': 2067, 'CRynMidiFile': 2092,
         'CRynMidiFileChunk': 2093, 'CRynMidiImporter': 2094, 'CRynMidiThruPage': 2099,
         'CRynPartSetupSheet': 2121, 'CRynSectionImporter': 2160, 'CRynSongCreditPage': 2184,
         'CRynSongPlan': 2186, 'CRynSongSectionPage': 2188, 'CRynSongTypePage': 2191,
         'CRynSoundElement': 2194, 'CRynStyleManager': 2212, 'CRynThruSheet': 2219}
SCOPE = 'CVrxTraceScope'
FILE_ID = re.compile(r'constexpr\s+uint16_t\s+kFileId\s*=\s*(\d+)\s*;')
SCOPE_NUMBER = re.compile(r'CVrxTraceScope\s+\w+\s*\(\s*kFileId\s*,\s*(\d+)\s*\)')
# Any file's id, also the one of a header's inline functions, and any scope with its first argument.
ANY_FILE_ID = re.compile(r'(constexpr\s+uint16_t\s+k(?:Trace)?FileId\s*=\s*)(\d+)(\s*;)')
ANY_SCOPE = re.compile(r'(CVrxTraceScope\s+\w+\s*\(\s*)(\w+)(\s*,\s*)(\d+)(\s*\))')
NAMED_NUMBER = re.compile(r'constexpr\s+(?:uint16_t|int)\s+(\w+)\s*=\s*(\d+)\s*;')
OWN_IDS = ('kFileId', 'kTraceFileId')
# A class, struct or union whose body follows (its base list may hold template arguments).
CLASS_BODY = re.compile(r'^\s*(template\s*<.*>\s*)?(class|struct|union)\b[^;()=]*$', re.S)
# What a class body may hold before a member that is no part of it: access labels, Qt's class macros.
ACCESS = re.compile(r'\s*(?:(?:(?:public|protected|private|signals|Q_SIGNALS|(?:public|protected|private)\s+(?:slots|Q_SLOTS))\s*:(?!:)|Q_OBJECT\b|Q_GADGET\b)\s*)+')
# An operator's name, which may hold '=' ("operator==", "operator+=").
OPERATOR = re.compile(r'\boperator\b\s*(?:\(\s*\)|[^\s(]+)')
NOT_FUNCTION = re.compile(r'^\s*(template\s*<.*>\s*)?(class|struct|union|enum|namespace|extern)\b')


def blank_literals(text):
    """The text with comments, strings and character literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            k = text.find('(', i)
            delim = ')' + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                out.append(c)  # a digit separator
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            j = min(j + 1, n)
            out.append(c + ' ' * (j - i - 2) + c if j - i >= 2 else ' ' * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(code, i, open_c, close_c):
    depth = 0
    for j in range(i, len(code)):
        if code[j] == open_c:
            depth += 1
        elif code[j] == close_c:
            depth -= 1
            if depth == 0:
                return j
    return len(code) - 1


def functions(code):
    """(header start, body open, body close, header) of each function defined at namespace level."""
    found = []
    i, n = 0, len(code)
    start = 0
    while i < n:
        c = code[i]
        if c in ';}':
            start = i + 1
            i += 1
            continue
        if c == '#':  # a preprocessor line
            j = code.find('\n', i)
            i = n if j < 0 else j
            start = i
            continue
        if c != '{':
            i += 1
            continue
        access = ACCESS.match(code, start, i)
        if access:
            start = access.end()  # a class's access label belongs to no member
        header = code[start:i]
        if re.search(r'\bnamespace\b[^;]*$', header) or re.search(r'extern\s*"\s*"\s*$', header) \
                or re.match(r'^\s*extern\s+"', code[start:i + 1]):
            start = i + 1  # a namespace: its functions are at namespace level too
            i += 1
            continue
        if CLASS_BODY.match(header):
            start = i + 1  # a class defined in the source file: its members are functions of the file too
            i += 1
            continue
        close = matching(code, i, '{', '}')
        paren = header.find('(')
        if paren < 0 or NOT_FUNCTION.match(header) or '=' in OPERATOR.sub('operator', header[:paren]) \
                or re.search(r'\b(constexpr|consteval)\b', header):
            i = close + 1
            start = i
            continue
        params_end = matching(code, start + paren, '(', ')')
        if re.match(r'\s*(noexcept\s*)?:(?!:)', code[params_end + 1:i]):
            body = body_after_initialisers(code, start, i)
            if body is None:
                i = close + 1
                start = i
                continue
            i = body
            close = matching(code, i, '{', '}')
            header = code[start:i]
        found.append((start, i, close, header))
        i = close + 1
        start = i
    return found


def body_after_initialisers(code, start, brace):
    """The body's brace of a constructor whose initialiser list holds braces, else None."""
    header = code[start:brace]
    paren = header.find('(')
    if paren < 0 or NOT_FUNCTION.match(header) or '=' in OPERATOR.sub('operator', header[:paren]):
        return None
    end = matching(code, start + paren, '(', ')')
    rest = code[end + 1:brace]
    if not re.match(r'\s*(noexcept\s*)?:(?!:)', rest):
        return None
    i = end + 1  # from the parameters on, so that a lambda inside an initialiser is skipped whole
    while i < len(code):
        prev = code[:i].rstrip()
        if code[i] == '{':
            if prev and (prev[-1].isalnum() or prev[-1] in '_>'):
                i = matching(code, i, '{', '}') + 1  # a member's braced initialiser
                continue
            return i
        if code[i] == '(':
            i = matching(code, i, '(', ')') + 1
            continue
        if code[i] == ';':
            return None
        i += 1
    return None


def owner_class(header):
    m = re.search(r'\b(C[A-Z]\w*)(?:<[^>]*>)?::~?\w+\s*\(', header)
    return m.group(1) if m else None


class Source:
    def __init__(self, path):
        self.path = path
        with open(path, encoding='utf-8', errors='surrogateescape') as f:
            self.text = f.read()
        self.code = blank_literals(self.text)
        self.funcs = functions(self.code)
        m = FILE_ID.search(self.code)
        self.file_id = int(m.group(1)) if m else None
        self.numbers = [int(x) for x in SCOPE_NUMBER.findall(self.code)]
        classes = [owner_class(h) for _, _, _, h in self.funcs]
        classes = [c for c in classes if c]
        self.main_class = main_class(path, classes)

    def layer(self):
        return os.path.relpath(self.path, ROOT).split(os.sep)[0]

    def needs(self):
        """The functions without a scope that need one."""
        result = []
        for f in self.funcs:
            body = self.code[f[1] + 1:f[2]]
            if not body.strip() or SCOPE in body:
                continue  # an empty body runs nothing that a scope could show
            result.append(f)
        return result


def sources():
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            if os.path.relpath(base, ROOT).startswith(SKIP):
                continue
            for name in sorted(files):
                if name.endswith('.cpp') and name != 'main.cpp' and not name.startswith('register_'):
                    yield Source(os.path.join(base, name))


def plan(all_sources):
    """For each source to change: (its file id, the functions to open a scope in)."""
    by_id, class_id = {}, dict(FIXED)
    for s in all_sources:
        if s.file_id is not None:
            by_id.setdefault(s.file_id, []).append(s)
            if s.main_class and s.numbers:
                class_id.setdefault(s.main_class, s.file_id)
    used = set(by_id) | set(FIXED.values())
    work = []
    for s in all_sources:
        todo = s.needs()
        if not todo:
            continue
        file_id = s.file_id
        if file_id is None:
            file_id = class_id.get(s.main_class) if s.main_class else None
        if file_id is None:
            lo, hi = RANGES[s.layer()]
            # Past the layer's range, numbers go on upward inside the layer's thousand.
            file_id = next(i for i in range(lo, lo // 1000 * 1000 + 1000) if i not in used)
            used.add(file_id)
            if s.main_class:
                class_id[s.main_class] = file_id
        by_id.setdefault(file_id, [])
        if s not in by_id[file_id]:
            by_id[file_id].append(s)
        work.append((s, file_id, todo))
    return work, by_id


def scope_name(header, body):
    return 'traceScope' if re.search(r'\btrace\b', header + body) else 'trace'


def apply(work, by_id):
    next_number = {i: max([n for s in ss for n in s.numbers] + [0]) + 1 for i, ss in by_id.items()}
    for s, file_id, todo in work:
        text = s.text
        inserts = []
        for start, open_at, close, header in todo:
            number = next_number[file_id]
            next_number[file_id] += 1
            body = s.code[open_at + 1:close]
            line = f'CVrxTraceScope {scope_name(header, body)}(kFileId, {number});'
            first = start + len(s.code[start:open_at]) - len(s.code[start:open_at].lstrip())
            inserts.append((open_at, close, line, first))
        for open_at, close, line, first in reversed(inserts):
            # The body is indented from the line the function's name starts on, not from a
            # constructor's initialiser line.
            line_start = text.rfind('\n', 0, first) + 1
            indent = re.match(r'[ \t]*', text[line_start:]).group(0)
            inner = indent + '    '
            if '\n' in text[open_at:close]:
                text = text[:open_at + 1] + '\n' + inner + line + text[open_at + 1:]
            else:  # a body on one line becomes a block
                body = text[open_at + 1:close].strip()
                text = text[:open_at + 1] + '\n' + inner + line + '\n' + inner + body + '\n' + indent + text[close:]
        if s.file_id is None:
            text = add_file_id(text, file_id)
        if 'common/VrxTraceScope.h' not in text:
            text = add_include(text)
        with open(s.path, 'w', encoding='utf-8', errors='surrogateescape') as f:
            f.write(text)


def add_include(text):
    lines = text.split('\n')
    last = max((i for i, l in enumerate(lines) if l.startswith('#include "')), default=None)
    if last is None:
        last = max((i for i, l in enumerate(lines) if l.startswith('#include')), default=-1)
    lines.insert(last + 1, '#include "common/VrxTraceScope.h"')
    return '\n'.join(lines)


def add_file_id(text, file_id):
    lines = text.split('\n')
    last = max((i for i, l in enumerate(lines) if l.startswith('#include')), default=-1)
    block = ['', 'namespace {', f'constexpr uint16_t kFileId = {file_id};', '}  // namespace']
    lines[last + 1:last + 1] = block
    return '\n'.join(lines)


def main_class(path, classes):
    """The class a file is named after when it defines it, else the one with most functions."""
    named = 'C' + os.path.splitext(os.path.basename(path))[0]
    if named in classes:
        return named
    return max(sorted(set(classes)), key=classes.count) if classes else None


class ScopeFile:
    """A source or header with trace scopes: its file id and the scopes it opens."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding='utf-8', errors='surrogateescape') as f:
            self.text = f.read()
        self.code = blank_literals(self.text)
        m = ANY_FILE_ID.search(self.code)
        self.file_id = int(m.group(2)) if m else None
        # (offset, first argument, number) of each scope
        self.scopes = [(m.start(), m.group(2), int(m.group(4))) for m in ANY_SCOPE.finditer(self.code)]
        self.numbers = {m.group(1): int(m.group(2)) for m in NAMED_NUMBER.finditer(self.code)}
        classes = [owner_class(h) for _, _, _, h in functions(self.code)] if path.endswith('.cpp') else []
        classes = [c for c in classes if c]
        self.main_class = main_class(path, classes)

    def rel(self):
        return os.path.relpath(self.path, ROOT)

    def layer(self):
        return self.rel().split(os.sep)[0]

    def line(self, offset):
        return self.text.count('\n', 0, offset) + 1

    def own(self, first):
        return first in OWN_IDS

    def own_codes(self):
        """(code, offset) of the scopes that name the file's own id."""
        if self.file_id is None:
            return []
        return [(self.file_id * 1000 + number, offset) for offset, first, number in self.scopes if self.own(first)]

    def codes(self):
        """(code, offset) of every scope whose file id is known."""
        found = []
        for offset, first, number in self.scopes:
            file_id = int(first) if first.isdigit() else self.numbers.get(first)
            if file_id is not None:
                found.append((file_id * 1000 + number, offset))
        return found


def scope_files():
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(ROOT, folder)):
            if os.path.relpath(base, ROOT).startswith(SKIP):
                continue
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    f = ScopeFile(os.path.join(base, name))
                    if f.scopes or f.file_id is not None:
                        yield f


def code_problems(files):
    """What makes a trace code name another function than the one it is opened in."""
    problems = []
    seen = {}
    owners = {number: name for name, number in FIXED.items()}
    present = {f.main_class for f in files}
    for f in files:
        want = FIXED.get(f.main_class)
        if want is not None and f.file_id is not None and f.file_id != want:
            problems.append((f, 0, f'{f.main_class} carries file id {f.file_id}, not its own {want}'))
        owner = owners.get(f.file_id)
        if owner is not None and owner in present and f.main_class != owner:
            problems.append((f, 0, f'file id {f.file_id} belongs to {owner}, not to {f.main_class or f.rel()}'))
        for offset, first, number in f.scopes:
            if not f.own(first):
                problems.append((f, offset, f'trace scope names another file id ({first}), not the file\'s own'))
        for code, offset in f.codes():
            if code in seen:
                other, other_offset = seen[code]
                problems.append((f, offset, f'trace code {code:07d} also opened at {other.rel()}:{other.line(other_offset)}'))
            else:
                seen[code] = (f, offset)
    return problems


def give_codes_one_function(files):
    """Moves files off shared ids, and scopes off literal ids and repeated numbers."""
    used = {f.file_id for f in files if f.file_id is not None} | set(FIXED.values())
    for f in files:
        used.update(int(first) if first.isdigit() else f.numbers.get(first, 0) for _, first, _ in f.scopes)
    changed = set()

    def free_id(layer):
        lo, _ = RANGES[layer]
        new = next(i for i in range(lo, lo // 1000 * 1000 + 1000) if i not in used)
        used.add(new)
        return new

    def set_file_id(f, new):
        m = ANY_FILE_ID.search(f.code)
        f.text = f.text[:m.start(2)] + str(new) + f.text[m.end(2):]
        f.code = f.code[:m.start(2)] + str(new) + f.code[m.end(2):]
        f.file_id = new
        changed.add(f)

    # A class whose number is fixed takes it; a file of another class that holds it moves off.
    for f in files:
        want = FIXED.get(f.main_class)
        if want is None or f.file_id is None or f.file_id == want:
            continue
        moved = {}
        for g in files:
            if g.file_id == want and g.main_class != f.main_class:
                # Every file of the class that moves off keeps sharing one number.
                key = g.main_class or g.path
                moved.setdefault(key, free_id(g.layer()))
                set_file_id(g, moved[key])
        set_file_id(f, want)
    # A fixed number belongs to its class alone: a file of another class that holds it moves off.
    owners = {number: name for name, number in FIXED.items()}
    present = {f.main_class for f in files}
    moved = {}
    for g in files:
        owner = owners.get(g.file_id)
        if owner is not None and owner in present and g.main_class != owner:
            key = g.main_class or g.path
            moved.setdefault(key, free_id(g.layer()))
            set_file_id(g, moved[key])
    # Files that share codes with another file: the class that holds most of the id keeps it.
    while True:
        holders = {}
        clash = None
        for f in files:
            for code, _ in f.own_codes():
                other = holders.setdefault(code, f)
                if other is not f and clash is None:
                    clash = code // 1000
        if clash is None:
            break
        group = [f for f in files if f.file_id == clash]
        weight = {}
        for f in group:
            weight[f.main_class or f.path] = weight.get(f.main_class or f.path, 0) + len(f.own_codes())
        fixed = [f for f in group if f.main_class and FIXED.get(f.main_class) == clash]
        keep_class = (fixed[0].main_class if fixed else max(sorted(weight), key=lambda k: weight[k]))
        others = [f for f in group if (f.main_class or f.path) != keep_class]
        if not others and fixed:
            # One class with a fixed number over several files: the smaller file's repeated
            # numbers go on after the highest of the class.
            codes = [{c for c, _ in f.own_codes()} for f in group]
            later = min((f for i, f in enumerate(group) if any(codes[i] & codes[j] for j in range(len(group)) if j != i)),
                        key=lambda f: len(f.own_codes()))
            clashing = {c for f in group if f is not later for c, _ in f.own_codes()}
            top = max(n for f in group for _, first, n in f.scopes if f.own(first))
            moved = [m for m in ANY_SCOPE.finditer(later.code)
                     if later.own(m.group(2)) and later.file_id * 1000 + int(m.group(4)) in clashing]
            for i, m in reversed(list(enumerate(moved))):
                later.text = later.text[:m.start(4)] + str(top + 1 + i) + later.text[m.end(4):]
            later.code = blank_literals(later.text)
            later.scopes = [(m.start(), m.group(2), int(m.group(4))) for m in ANY_SCOPE.finditer(later.code)]
            changed.add(later)
            continue
        if not others:
            # One class over several files that repeat each other's numbers: the smaller file moves.
            clashing = {code for code, _ in group[0].own_codes()}
            others = [min((f for f in group[1:] if clashing & {c for c, _ in f.own_codes()}),
                          key=lambda f: len(f.own_codes()), default=group[-1])]
        for f in others:
            set_file_id(f, free_id(f.layer()))
    # Numbers written twice in one file, and scopes with a literal id, take the file's next numbers.
    for f in files:
        if f.file_id is None:
            continue
        numbers = [n for _, first, n in f.scopes if f.own(first)]
        next_number = max(numbers + [0]) + 1
        seen = set()
        edits = []
        for m in ANY_SCOPE.finditer(f.code):
            first, number = m.group(2), int(m.group(4))
            if not f.own(first) or number in seen:
                edits.append((m, next_number))
                next_number += 1
            else:
                seen.add(number)
        for m, number in reversed(edits):
            name = 'kTraceFileId' if 'kTraceFileId' in f.code[:m.start()] and 'kFileId' not in f.code else 'kFileId'
            f.text = f.text[:m.start(2)] + name + m.group(3) + str(number) + f.text[m.end(4):]
            changed.add(f)
        if edits:
            f.code = blank_literals(f.text)
    for f in changed:
        with open(f.path, 'w', encoding='utf-8', errors='surrogateescape') as out:
            out.write(f.text)
    return len(changed)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--check', action='store_true')
    parser.add_argument('--fix', action='store_true')
    args = parser.parse_args()
    all_sources = list(sources())
    work, by_id = plan(all_sources)
    if args.fix:
        apply(work, by_id)
        print(f'{sum(len(t) for _, _, t in work)} scopes opened in {len(work)} files')
        print(f'{give_codes_one_function(list(scope_files()))} files renumbered so that each code names one function')
        return 0
    for s, file_id, todo in work:
        rel = os.path.relpath(s.path, ROOT)
        for start, open_at, close, header in todo:
            line = s.text.count('\n', 0, open_at) + 1
            name = re.sub(r'\s+', ' ', header.strip())[:90]
            print(f'{rel}:{line}: no trace scope: {name}')
    problems = code_problems(list(scope_files()))
    for f, offset, text in problems:
        print(f'{f.rel()}:{f.line(offset)}: {text}')
    return 1 if work or problems else 0


if __name__ == '__main__':
    sys.exit(main())
