#!/usr/bin/env python3
"""Checks a tree of module folders against its modules table.

The table (core_src/modules.txt, varlo/modules.txt, quilda/modules.txt) is
the one declaration that CMake also reads (cmake/TerrantModules.cmake):

    @layers base model ui                  layers, lowest first
    @forbid model Qt5::Widgets,...         libraries a layer (and the layers
            [unless=<target>,...]          below it) must not reach, except
                                           through the named targets
    @import core ../core_src/modules.txt   modules of another tree, linked as
                                           <prefix>_<module> targets
    @doc ../docs/DESIGN.md Module map      the design document's section whose
                                           table lists these modules
    <folder> <layer> uses=<m>,... links=<lib>,...

Fails, naming both sides, on:
  - an #include "<module>/..." of a module that the including module does not
    declare in its uses (the modules of the tree, relative to its root);
  - an #include "<module>/..." of an imported module whose library the
    including module does not link, and an imported library that a module
    links without including any of its headers (or the whole <prefix>
    interface target);
  - a bare #include "<File>.h" of another module's header (cross-module
    includes name their module);
  - an include that climbs out of its folder ("../") into another module;
  - a module that uses a module of a higher layer;
  - a cycle between modules;
  - a source folder that the table does not declare, a declared one that
    does not exist, or a module named like a module of an imported tree
    (both roots are on the include path);
  - a design document whose module table (layer and uses of each module, and
    the imported modules for a tree with imports) differs from the table;
  - with --links: a module target whose link closure (CMake's LINK_LIBRARIES,
    written at configure time) reaches a forbidden library;
  - with --archive or --archive-root, and --forbidden-symbols-from: a module
    library (a static archive, or a shared library where the build makes
    them) that needs a symbol a forbidden shared library defines, or, shared,
    records that library as needed;
  - with --binaries-in: an executable in those folders that needs a
    forbidden shared library, itself or through the shared libraries of the
    build it needs.
Without --root it checks the sources of every tree of the repository
(core_src, varlo, quilda) with their documents.
Exit status 0 when clean, 1 with one line per fault on stderr otherwise.
"""
import argparse
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.def')
INCLUDE_RX = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
TREES = (('core_src', 'core'), ('varlo', 'varlo'), ('quilda', 'quilda'))


class Table:
    def __init__(self, path):
        self.path = path
        self.layers = []
        self.forbid = {}      # layer -> {library: set of targets it may pass through}
        self.modules = {}     # name -> dict(layer, uses, links)
        self.imports = {}     # prefix -> Table
        self.doc = None       # (path, heading)
        self.errors = []
        base = os.path.dirname(os.path.abspath(path))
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
                    self._forbid(fields, where)
                elif fields[0] == '@import':
                    if len(fields) != 3:
                        self.errors.append('%s: @import needs a prefix and a table' % where)
                        continue
                    imported = Table(os.path.join(base, fields[2]))
                    self.errors += imported.errors
                    self.imports[fields[1]] = imported
                elif fields[0] == '@doc':
                    if len(fields) < 3:
                        self.errors.append('%s: @doc needs a document and a section heading' % where)
                        continue
                    self.doc = (os.path.join(base, fields[1]), ' '.join(fields[2:]))
                elif fields[0].startswith('@'):
                    self.errors.append('%s: unknown directive %s' % (where, fields[0]))
                else:
                    self._module(fields, where)
        for name, m in self.modules.items():
            if self.layers and m['layer'] not in self.layers:
                self.errors.append('module %s: unknown layer %s' % (name, m['layer']))
            for dep in m['uses']:
                if dep not in self.modules:
                    self.errors.append('module %s uses %s, which the table does not declare' % (name, dep))
            for prefix, imported in self.imports.items():
                if name in imported.modules:
                    self.errors.append('module %s has the name of a module of %s (%s): both are on the '
                                       'include path, so the folder needs another name'
                                       % (name, prefix, imported.path))

    def _forbid(self, fields, where):
        if len(fields) not in (3, 4) or (len(fields) == 4 and not fields[3].startswith('unless=')):
            self.errors.append('%s: @forbid needs a layer, a library list and optionally unless=<targets>' % where)
            return
        unless = set(x for x in fields[3][len('unless='):].split(',') if x) if len(fields) == 4 else set()
        libs = self.forbid.setdefault(fields[1], {})
        for lib in (x for x in fields[2].split(',') if x):
            libs.setdefault(lib, set()).update(unless)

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
        """Libraries forbidden to the module (those of its layer and above),
        each with the targets through which it may still be reached."""
        out = {}
        for layer, libs in self.forbid.items():
            if layer in self.layers and self.layers.index(layer) >= self.rank(module):
                for lib, unless in libs.items():
                    out.setdefault(lib, set()).update(unless)
        return out

    def imported_module(self, link):
        """(prefix, module) of an imported module's library target, else None."""
        for prefix, imported in self.imports.items():
            if link.startswith(prefix + '_') and link[len(prefix) + 1:] in imported.modules:
                return prefix, link[len(prefix) + 1:]
        return None

    def imported_links(self, name):
        return sorted(x[1] for x in map(self.imported_module, self.modules[name]['links']) if x)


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


def header_owners(root, table):
    """Bare header file name -> the modules whose folder holds it."""
    owners = {}
    for name in table.modules:
        base = os.path.join(root, name)
        for dirpath, _, files in os.walk(base):
            for file in files:
                if file.endswith(('.h', '.hpp')):
                    owners.setdefault(file, set()).add(name)
    return owners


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
        for link in m['links']:
            if link in table.imports:
                errors.append('module %s links the whole %s: link the %s_<module> libraries it includes'
                              % (name, link, link))
            elif table.imported_module(link) is None and any(link.startswith(p + '_') for p in table.imports):
                errors.append('module %s links %s, which is no module of %s'
                              % (name, link, link.split('_', 1)[0]))

    cycle = find_cycle({n: [d for d in m['uses'] if d in table.modules] for n, m in table.modules.items()})
    if cycle:
        errors.append('cycle between modules: %s' % ' -> '.join(cycle))

    owners = header_owners(root, table)
    for name in sorted(table.modules):
        base = os.path.join(root, name)
        if not os.path.isdir(base):
            continue
        allowed = set(table.modules[name]['uses']) | {name}
        imported = {}
        for link in table.modules[name]['links']:
            found = table.imported_module(link)
            if found:
                imported[found[1]] = False       # included yet?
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
                    if '/' not in included:
                        others = owners.get(included, set()) - {name}
                        if others and not os.path.isfile(os.path.join(dirpath, included)):
                            errors.append('%s: module %s includes "%s" without its module: write "%s/%s"'
                                          % (where, name, included, sorted(others)[0], included))
                        continue
                    head = included.split('/')[0]
                    if head in table.modules:
                        if head not in allowed:
                            errors.append('%s: module %s includes %s ("%s"), which it does not declare in its uses'
                                          % (where, name, head, included))
                        continue
                    for prefix, other in table.imports.items():
                        if head in other.modules:
                            if head in imported:
                                imported[head] = True
                            else:
                                errors.append('%s: module %s includes %s ("%s") of %s, whose library %s_%s it '
                                              'does not link' % (where, name, head, included, prefix, prefix, head))
        for module, used in sorted(imported.items()):
            if not used:
                errors.append('module %s links %s of an imported tree but includes none of its headers'
                              % (name, module))
    return errors


def read_links(paths):
    graph = {}
    for path in paths:
        with open(path, encoding='utf-8') as f:
            for raw in f:
                if ':' not in raw:
                    continue
                target, _, deps = raw.partition(':')
                graph.setdefault(target.strip(), []).extend(
                    re.sub(r'^\$<LINK_ONLY:(.*)>$', r'\1', d.strip()) for d in deps.strip().split(';') if d.strip())
    return graph


def closure(graph, start, skip=frozenset()):
    """Everything `start` reaches, not walking through the targets in `skip`."""
    seen, todo = set(), [start]
    while todo:
        node = todo.pop()
        for dep in graph.get(node, []):
            if dep not in seen and dep not in skip:
                seen.add(dep)
                todo.append(dep)
    return seen


def check_links(table, prefix, links_files):
    errors = []
    graph = read_links(links_files)
    for name in sorted(table.modules):
        target = '%s_%s' % (prefix, name)
        if target not in graph:
            errors.append('module target %s is missing from %s' % (target, ', '.join(links_files)))
            continue
        for lib, unless in sorted(table.forbidden_for(name).items()):
            if lib in closure(graph, target, frozenset(unless)):
                through = ' other than through %s' % ', '.join(sorted(unless)) if unless else ''
                errors.append('module %s (%s layer) links %s%s'
                              % (name, table.modules[name]['layer'], lib, through))
    return errors


def defined_symbols(shared):
    out = subprocess.run(['nm', '-D', '--defined-only', shared], capture_output=True, text=True, check=True)
    return {line.split()[-1].split('@')[0] for line in out.stdout.splitlines() if len(line.split()) >= 3}


def is_shared(path):
    return path.endswith('.so') or '.so.' in os.path.basename(path)


def undefined_symbols(library):
    command = ['nm', '-D', '--undefined-only', library] if is_shared(library) else ['nm', '-u', library]
    out = subprocess.run(command, capture_output=True, text=True, check=True)
    return {line.split()[-1].split('@')[0] for line in out.stdout.splitlines()
            if line.strip() and not line.endswith(':')}


def dynamic_section(path):
    """(needed sonames, run path folders, soname) of an ELF file."""
    out = subprocess.run(['readelf', '-d', path], capture_output=True, text=True, check=True).stdout
    needed = re.findall(r'\(NEEDED\).*\[(.*)\]', out)
    paths = []
    for entry in re.findall(r'\((?:RUNPATH|RPATH)\).*\[(.*)\]', out):
        origin = os.path.dirname(os.path.abspath(path))
        paths += [p.replace('$ORIGIN', origin) for p in entry.split(':') if p]
    soname = re.findall(r'\(SONAME\).*\[(.*)\]', out)
    return needed, paths, (soname[0] if soname else os.path.basename(path))


def needed_closure(path):
    """The sonames `path` needs, directly or through the libraries it finds
    in its run path (the build's own); outside ones are not followed."""
    seen, queue = set(), [path]
    while queue:
        needed, paths, _ = dynamic_section(queue.pop())
        for soname in needed:
            if soname in seen:
                continue
            seen.add(soname)
            for folder in paths:
                candidate = os.path.join(folder, soname)
                if os.path.isfile(candidate):
                    queue.append(candidate)
                    break
    return seen


def split_symbol_source(spec):
    """'Qt5::Widgets=/path/lib.so' -> ('Qt5::Widgets', path); a bare path
    applies to every module that has forbidden libraries (name None)."""
    name, sep, path = spec.partition('=')
    return (name, path) if sep else (None, spec)


def check_archives(archives, sources):
    """`archives`: (path, forbidden library names or None for all)."""
    errors = []
    symbols = [(name, os.path.basename(path), dynamic_section(path)[2], defined_symbols(path))
               for name, path in sources]
    for archive, forbidden in archives:
        needed = undefined_symbols(archive)
        libraries = dynamic_section(archive)[0] if is_shared(archive) else []
        for name, lib, soname, defined in symbols:
            if name is not None and forbidden is not None and name not in forbidden:
                continue
            hits = sorted(needed & defined)
            if hits:
                errors.append('%s needs %d symbols of %s, e.g. %s'
                              % (os.path.basename(archive), len(hits), lib, hits[0]))
            if soname in libraries:
                errors.append('%s needs %s' % (os.path.basename(archive), soname))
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
            for soname in sorted(needed_closure(path)):
                if any(soname.startswith(f) for f in forbidden_sonames):
                    errors.append('%s needs %s' % (os.path.relpath(path), soname))
    if folders and count == 0:
        errors.append('no executables found in %s' % ', '.join(folders))
    return errors


def doc_lines(doc, section):
    """The lines of `doc`, or of its section under the heading `section` up to
    the next heading."""
    with open(doc, encoding='utf-8') as f:
        lines = f.read().splitlines()
    if section is None:
        return lines, True
    out, inside, found = [], False, False
    for line in lines:
        heading = re.match(r'^#+\s+(.*?)\s*$', line)
        if heading:
            inside = heading.group(1) == section
            found = found or inside
            continue
        if inside:
            out.append(line)
    return out, found


def check_doc(table, doc, section=None):
    """The module table of a design document (rows "| `name` | layer | uses |",
    for a tree with imports "| `name` | layer | uses | imported modules |")
    against the modules table."""
    errors = []
    rows = {}
    lines, found = doc_lines(doc, section)
    if not found:
        return ['%s: no section "%s"' % (doc, section)]
    for line in lines:
        m = re.match(r'^\|\s*`([\w-]+)`\s*\|\s*(\w+)\s*\|([^|]*)\|([^|]*)', line)
        if m and (m.group(1) in table.modules or m.group(2) in table.layers):
            uses = sorted(re.findall(r'[\w-]+', m.group(3)))
            imported = sorted(re.findall(r'[\w-]+', m.group(4)))
            rows[m.group(1)] = (m.group(2), uses, imported)
    where = '%s%s' % (doc, ' ("%s")' % section if section else '')
    for name, m in sorted(table.modules.items()):
        if name not in rows:
            errors.append('%s: module %s is missing from the module table' % (where, name))
            continue
        layer, uses, imported = rows[name]
        if layer != m['layer'] or uses != sorted(m['uses']):
            errors.append('%s: module %s reads %s uses=%s, the modules table says %s uses=%s'
                          % (where, name, layer, ','.join(uses) or '-', m['layer'],
                             ','.join(sorted(m['uses'])) or '-'))
        if table.imports and imported != table.imported_links(name):
            errors.append('%s: module %s reads imported modules %s, the modules table links %s'
                          % (where, name, ','.join(imported) or '-', ','.join(table.imported_links(name)) or '-'))
    for name in sorted(set(rows) - set(table.modules)):
        errors.append('%s: module %s is not in the modules table' % (where, name))
    return errors


def check_sources(root, table, doc=None, section=None):
    errors = list(table.errors) + check_tree(root, table)
    if doc is None and table.doc:
        doc, section = table.doc
    if doc:
        errors += check_doc(table, doc, section)
    return errors


def check_repository():
    errors, count = [], 0
    for folder, _ in TREES:
        root = os.path.join(REPO, folder)
        table = Table(os.path.join(root, 'modules.txt'))
        errors += check_sources(root, table)
        count += len(table.modules)
    return errors, '%d modules of %s: includes, layers, cycles and documents clean' % (
        count, ', '.join(f for f, _ in TREES))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', help='folder holding the module folders (default: every tree of the repository)')
    ap.add_argument('--modules', help='the modules table (default: <root>/modules.txt)')
    ap.add_argument('--prefix', default='core', help='target name prefix (<prefix>_<folder>)')
    ap.add_argument('--links', action='append', default=[],
                    help='link graph written by CMake (target: lib;lib;...); repeat for imported trees')
    ap.add_argument('--archive', action='append', default=[], help='module archive to scan with nm')
    ap.add_argument('--archive-root', help='build folder of the tree: the libraries <root>/<folder>/'
                    'lib<prefix>_<folder>.a (or .so) of every module with forbidden libraries are scanned')
    ap.add_argument('--forbidden-symbols-from', action='append', default=[],
                    help='shared library whose symbols the archives must not need; as <library>=<file> '
                    'only for modules that library is forbidden to')
    ap.add_argument('--binaries-in', action='append', default=[],
                    help='folder whose executables must not need a forbidden shared library')
    ap.add_argument('--forbidden-soname', action='append', default=[],
                    help='shared-library name prefix for --binaries-in (e.g. libQt5Widgets.so)')
    ap.add_argument('--doc', help='design document whose module table must match the modules table '
                    '(default: the table\'s @doc)')
    ap.add_argument('--doc-section', help='heading of the section of --doc that holds the table')
    args = ap.parse_args()

    if args.root is None:
        errors, summary = check_repository()
    else:
        table = Table(args.modules or os.path.join(args.root, 'modules.txt'))
        errors = check_sources(args.root, table, args.doc, args.doc_section)
        if args.links:
            errors += check_links(table, args.prefix, args.links)
        archives = [(a, None) for a in args.archive]
        if args.archive_root:
            for name in sorted(table.modules):
                forbidden = table.forbidden_for(name)
                if not forbidden:
                    continue
                stem = os.path.join(args.archive_root, name, 'lib%s_%s' % (args.prefix, name))
                found = [stem + suffix for suffix in ('.a', '.so') if os.path.isfile(stem + suffix)]
                if found:
                    archives.append((found[0], set(forbidden)))
                else:
                    errors.append('library of module %s not found: %s.a or .so' % (name, stem))
        if archives:
            if not args.forbidden_symbols_from:
                errors.append('archives to scan but no --forbidden-symbols-from library')
            errors += check_archives(archives, [split_symbol_source(s) for s in args.forbidden_symbols_from])
        if args.binaries_in:
            errors += check_binaries(args.binaries_in, args.forbidden_soname)
        summary = '%d modules of %s: includes, layers, cycles%s clean' % (
            len(table.modules), args.root, ' and links' if args.links else '')
    for e in errors:
        print(e, file=sys.stderr)
    if not errors:
        print(summary)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
