#!/usr/bin/env python3
"""Checks that the program's libraries use each other in layers, without a cycle.

  layercheck.py NAME=LIBRARY.a=DECLARED,DECLARED... ...

reads which symbols each static library defines and which it uses (nm), draws an edge from
a library to each other library whose symbols it uses, and reports every cycle among them
with the object files and one symbol that make each of its edges. It also reports each cycle
among the libraries each one declares it links (DECLARED: its CMake link libraries), and each
library used that is not declared, directly or through the declared ones. Exits 1 when there
is any.
CMake links static libraries in any order, so a library that calls upward links and runs;
the cycle only shows when a layer is taken out or reused, which is why it is checked here.
"""
import subprocess
import sys

DEFINED = set('TDBRGSu')  # strong definitions; weak ones (W, V) are inline copies every user holds


def read(library):
    """({symbol}, {symbol: object file}) of what the library defines and what it uses."""
    out = subprocess.run(['nm', '-g', library], capture_output=True, text=True, check=True).stdout
    defined, used = set(), {}
    member = ''
    for line in out.splitlines():
        if line.endswith(':') and not line.startswith(' '):
            member = line[:-1]
            continue
        parts = line.split()
        if len(parts) == 2 and parts[0] == 'U':
            used.setdefault(parts[1], member)
        elif len(parts) == 3 and parts[1] in DEFINED:
            defined.add(parts[2])
    return defined, used


def demangle(symbols):
    """The readable names of the symbols, in their order."""
    out = subprocess.run(['c++filt'], input='\n'.join(symbols) + '\n', capture_output=True, text=True).stdout
    return out.splitlines()


def cycles(edges, names):
    """The strongly connected groups of more than one library (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for v in names:
        if v not in index:
            visit(v)
    return groups


def report_cycles(title, edges, names, why):
    groups = cycles(edges, names)
    for group in groups:
        print(f'{title}: ' + ' '.join(group))
        for a in group:
            for b in sorted(edges.get(a, ())):
                if b in group:
                    print(f'  {a} -> {b}' + (f': {why[(a, b)]}' if (a, b) in why else ''))
    return len(groups)


def reachable(edges, start):
    seen, todo = set(), [start]
    while todo:
        for w in edges.get(todo.pop(), ()):
            if w not in seen:
                seen.add(w)
                todo.append(w)
    return seen


def main(args):
    libraries, declared = {}, {}
    for a in args:
        name, path, deps = (a.split('=', 2) + [''])[:3]
        libraries[name] = path
        declared[name] = {d for d in deps.split(',') if d}
    declared = {name: {d for d in deps if d in libraries and d != name} for name, deps in declared.items()}
    owner, used = {}, {}
    for name, path in libraries.items():
        defined, used[name] = read(path)
        for symbol in defined:
            owner.setdefault(symbol, name)
    edges, why = {}, {}
    for name, symbols in used.items():
        for symbol, member in sorted(symbols.items()):
            other = owner.get(symbol)
            if other is None or other == name:
                continue
            edges.setdefault(name, set()).add(other)
            why.setdefault((name, other), (member, symbol))
    names = sorted(libraries)
    keys = sorted(why)
    for key, readable in zip(keys, demangle([why[k][1] for k in keys])):
        why[key] = f'{why[key][0]} uses {readable}'
    problems = report_cycles('libraries that use each other', edges, names, why)
    problems += report_cycles('libraries that declare each other', declared, names, {})
    for name in names:
        undeclared = edges.get(name, set()) - reachable(declared, name)
        for other in sorted(undeclared):
            print(f'{name} uses {other} without declaring it: {why[(name, other)]}')
            problems += 1
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
