#!/usr/bin/env python3
"""Checks a tree of module folders against its modules table.

The table (e.g. core_src/modules.txt) is the one declaration that CMake also
reads (cmake/TerrantModules.cmake):

    @layers base model ui                  layers, lowest first
    @forbid model Qt5::Widgets,...         libraries a layer (and the layers
                                           below it) must not reach
    <folder> <layer> uses=<m>,... links=<lib>,...

Fails, naming both sides, on:
  - an #include "<module>/..." of a module that the including module does not
    declare in its uses (the modules of the tree, relative to its root);
  - an include that climbs out of its folder ("../") into another module;
  - a module that uses a module of a higher layer;
  - a cycle between modules;
  - a source folder that the table does not declare, or a declared one that
    does not exist;
  - with --links: a module target whose link closure (CMake's LINK_LIBRARIES,
    written at configure time) reaches a forbidden library;
  - with --archive or --archive-root, and --forbidden-symbols-from: a module
    archive that needs a symbol a forbidden shared library defines;
  - with --doc: a design document whose module table (layer and uses of
    each module) differs from the modules table;
  - with --binaries-in: an executable in those folders that records a
    forbidden shared library as needed.
Exit status 0 when clean, 1 with one line per fault on stderr otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.def')
INCLUDE_RX = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


class Table:
    def __init__(self, path):
        self.layers = []
        self.forbid = {}      # layer -> set of libraries
        self.modules = {}     # name -> dict(layer, uses, links)
        self.errors = []
        with open(path, encoding='utf-8') as f:
            for number, raw in enumerate(f, 1):
                line = raw.split('#', 1)[0].strip()
                if not line:
                    continue
                fields = line.split()
                where = '%s:%d' % (path, number)
                if fields[0] == '@layers':
                    self.layers = fields[1:]
                elif fields[0] == '@forbid':
                    if len(fields) != 3:
                        self.errors.append('%s: @forbid needs a layer and a library list' % where)
                        continue
                    self.forbid.setdefault(fields[1], set()).update(x for x in fields[2].split(',') if x)
                else:
                    self._module(fields, where)
        for name, m in self.modules.items():
            if self.layers and m['layer'] not in self.layers:
                self.errors.append('module %s: unknown layer %s' % (name, m['layer']))
            for dep in m['uses']:
                if dep not in self.modules:
                    self.errors.append('module %s uses %s, which the table does not declare' % (name, dep))

    def _module(self, fields, where):
        if len(fields) < 2:
            self.errors.append('%s: a module line needs a folder and a layer' % where)
            return
        name, layer = fields[0], fields[1]
        uses, links = [], []
        for field in fields[2:]:
            key, _, value = field.partition('=')
            items = [x for x in value.split(',') if x]
            if key == 'uses':
                uses = items
            elif key == 'links':
                links = items
            else:
                self.errors.append('%s: unknown field %s' % (where, field))
        if name in self.modules:
            self.errors.append('%s: module %s declared twice' % (where, name))
        self.modules[name] = {'layer': layer, 'uses': uses, 'links': links}

    def rank(self, module):
        layer = self.modules[module]['layer']
        return self.layers.index(layer) if layer in self.layers else 0

    def forbidden_for(self, module):
        """Libraries forbidden to the module: those of its layer and above."""
        out = set()
        for layer, libs in self.forbid.items():
            if layer in self.layers and self.layers.index(layer) >= self.rank(module):
                out |= libs
        return out


def find_cycle(graph):
    """One cycle of `graph` (name -> list of names) as a list, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = 1
        stack.append(node)
        for nxt in graph.get(node, []):
            if state.get(nxt) == 1:
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def check_tree(root, table):
    errors = []
    folders = sorted(d for d in os.listdir(root)
                     if os.path.isdir(os.path.join(root, d)) and not d.startswith('.'))
    for folder in folders:
        if folder not in table.modules:
            errors.append('folder %s/%s is not declared in the modules table' % (root, folder))
    for name in table.modules:
        if name not in folders:
            errors.append('module %s is declared but %s/%s does not exist' % (name, root, name))

    for name, m in sorted(table.modules.items()):
        for dep in m['uses']:
            if dep in table.modules and table.rank(dep) > table.rank(name):
                errors.append('module %s (%s) uses %s of the higher layer %s'
                              % (name, m['layer'], dep, table.modules[dep]['layer']))

    cycle = find_cycle({n: [d for d in m['uses'] if d in table.modules] for n, m in table.modules.items()})
    if cycle:
        errors.append('cycle between modules: %s' % ' -> '.join(cycle))

    for name in sorted(table.modules):
        base = os.path.join(root, name)
        if not os.path.isdir(base):
            continue
        allowed = set(table.modules[name]['uses']) | {name}
        for dirpath, _, files in os.walk(base):
            for file in sorted(files):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, file)
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                for match in INCLUDE_RX.finditer(text):
                    included = match.group(1)
                    line = text.count('\n', 0, match.start()) + 1
                    where = '%s:%d' % (os.path.relpath(path, root), line)
                    if '..' in included.split('/'):
                        target = os.path.relpath(os.path.normpath(os.path.join(dirpath, included)), root)
                        head = target.split(os.sep)[0]
                        if head != name:
                            errors.append('%s: module %s includes "%s" by a relative path into %s'
                                          % (where, name, included, head))
                        continue
                    head = included.split('/')[0] if '/' in included else None
                    if head in table.modules and head not in allowed:
                        errors.append('%s: module %s includes %s ("%s"), which it does not declare in its uses'
                                      % (where, name, head, included))
    return errors


def read_links(path):
    graph = {}
    with open(path, encoding='utf-8') as f:
        for raw in f:
            if ':' not in raw:
                continue
            target, _, deps = raw.partition(':')
            graph[target.strip()] = [d.strip() for d in deps.strip().split(';') if d.strip()]
    return graph


def closure(graph, start):
    seen, todo = set(), [start]
    while todo:
        node = todo.pop()
        for dep in graph.get(node, []):
            dep = re.sub(r'^\$<LINK_ONLY:(.*)>$', r'\1', dep)
            if dep not in seen:
                seen.add(dep)
                todo.append(dep)
    return seen


def check_links(table, prefix, links_file):
    errors = []
    graph = read_links(links_file)
    for name in sorted(table.modules):
        target = '%s_%s' % (prefix, name)
        if target not in graph:
            errors.append('module target %s is missing from %s' % (target, links_file))
            continue
        reached = closure(graph, target)
        for lib in sorted(table.forbidden_for(name) & reached):
            errors.append('module %s (%s layer) links %s' % (name, table.modules[name]['layer'], lib))
    return errors


def defined_symbols(shared):
    out = subprocess.run(['nm', '-D', '--defined-only', shared], capture_output=True, text=True, check=True)
    return {line.split()[-1].split('@')[0] for line in out.stdout.splitlines() if len(line.split()) >= 3}


def undefined_symbols(archive):
    out = subprocess.run(['nm', '-u', archive], capture_output=True, text=True, check=True)
    return {line.split()[-1] for line in out.stdout.splitlines() if line.strip() and not line.endswith(':')}


def check_archives(archives, shared_libs):
    errors = []
    forbidden = {}
    for lib in shared_libs:
        for sym in defined_symbols(lib):
            forbidden.setdefault(sym, os.path.basename(lib))
    for archive in archives:
        needed = sorted(s for s in undefined_symbols(archive) if s in forbidden)
        if needed:
            errors.append('%s needs %d symbols of %s, e.g. %s'
                          % (os.path.basename(archive), len(needed), forbidden[needed[0]], needed[0]))
    return errors


def is_elf_executable(path):
    if not os.path.isfile(path) or not os.access(path, os.X_OK):
        return False
    with open(path, 'rb') as f:
        return f.read(4) == b'\x7fELF'


def check_binaries(folders, forbidden_sonames):
    errors = []
    count = 0
    for folder in folders:
        for file in sorted(os.listdir(folder)):
            path = os.path.join(folder, file)
            if not is_elf_executable(path):
                continue
            count += 1
            out = subprocess.run(['readelf', '-d', path], capture_output=True, text=True, check=True).stdout
            needed = re.findall(r'\(NEEDED\).*\[(.*)\]', out)
            for soname in needed:
                if any(soname.startswith(f) for f in forbidden_sonames):
                    errors.append('%s needs %s' % (os.path.relpath(path), soname))
    if folders and count == 0:
        errors.append('no executables found in %s' % ', '.join(folders))
    return errors


def check_doc(table, doc):
    """The module table of a design document (rows "| `name` | layer | uses |")
    against the modules table."""
    errors = []
    rows = {}
    with open(doc, encoding='utf-8') as f:
        for line in f:
            m = re.match(r'^\|\s*`([\w-]+)`\s*\|\s*(\w+)\s*\|([^|]*)\|', line)
            if m and m.group(1) in table.modules or (m and m.group(2) in table.layers):
                uses = sorted(re.findall(r'[\w-]+', m.group(3)))
                rows[m.group(1)] = (m.group(2), uses)
    for name, m in sorted(table.modules.items()):
        if name not in rows:
            errors.append('%s: module %s is missing from the module table' % (doc, name))
            continue
        layer, uses = rows[name]
        if layer != m['layer'] or uses != sorted(m['uses']):
            errors.append('%s: module %s reads %s uses=%s, the modules table says %s uses=%s'
                          % (doc, name, layer, ','.join(uses) or '-', m['layer'],
                             ','.join(sorted(m['uses'])) or '-'))
    for name in sorted(set(rows) - set(table.modules)):
        errors.append('%s: module %s is not in the modules table' % (doc, name))
    return errors


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', required=True, help='folder holding the module folders')
    ap.add_argument('--modules', required=True, help='the modules table')
    ap.add_argument('--prefix', default='core', help='target name prefix (<prefix>_<folder>)')
    ap.add_argument('--links', help='link graph written by CMake (target: lib;lib;...)')
    ap.add_argument('--archive', action='append', default=[], help='module archive to scan with nm')
    ap.add_argument('--archive-root', help='build folder of the tree: the archives <root>/<folder>/'
                    'lib<prefix>_<folder>.a of every module with forbidden libraries are scanned')
    ap.add_argument('--forbidden-symbols-from', action='append', default=[],
                    help='shared library whose symbols the archives must not need')
    ap.add_argument('--binaries-in', action='append', default=[],
                    help='folder whose executables must not need a forbidden shared library')
    ap.add_argument('--forbidden-soname', action='append', default=[],
                    help='shared-library name prefix for --binaries-in (e.g. libQt5Widgets.so)')
    ap.add_argument('--doc', help='design document whose module table must match the modules table')
    args = ap.parse_args()

    table = Table(args.modules)
    errors = list(table.errors)
    errors += check_tree(args.root, table)
    if args.links:
        errors += check_links(table, args.prefix, args.links)
    if args.doc:
        errors += check_doc(table, args.doc)
    archives = list(args.archive)
    if args.archive_root:
        for name in sorted(table.modules):
            if not table.forbidden_for(name):
                continue
            path = os.path.join(args.archive_root, name, 'lib%s_%s.a' % (args.prefix, name))
            if os.path.isfile(path):
                archives.append(path)
            else:
                errors.append('archive of module %s not found: %s' % (name, path))
    if archives:
        if not args.forbidden_symbols_from:
            errors.append('archives to scan but no --forbidden-symbols-from library')
        errors += check_archives(archives, args.forbidden_symbols_from)
    if args.binaries_in:
        errors += check_binaries(args.binaries_in, args.forbidden_soname)
    for e in errors:
        print(e, file=sys.stderr)
    if not errors:
        print('%d modules of %s: includes, layers, cycles%s clean'
              % (len(table.modules), args.root, ' and links' if args.links else ''))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
