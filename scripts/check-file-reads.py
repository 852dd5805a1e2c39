#!/usr/bin/env python3
"""Fails on a read of a file that goes around the one open routine.

Terrant and Varlo read every file through foundation/RegularFile.h
(openRegularFile, readRegularFile, evalTclFile, or a caller's own
cutFileProblem before Tcl opens it), Quilda through text/fileUtil.h
(openWholeFile, fileIsWhole): they refuse a FIFO, a device or a folder
without waiting on it, and put back a file that a stopped save left cut
(filesafety/InterruptedWrite.h), telling the user, before anything reads it.

The check scans the C and C++ sources of the program trees (comments
removed) for other ways to open a file for reading:

    qfile     a file object opened for reading: .open(QIODevice::ReadOnly
              or ReadWrite ...), QFile::copy
    stdio     fopen, freopen
    stream    std::ifstream, std::fstream, std::filebuf
    posix     open, openat with O_RDONLY, O_RDWR or O_PATH
    tcl       Tcl's own file reads: Tcl_OpenFileChannel,
              Tcl_FSOpenFileChannel, Tcl_EvalFile, Tcl_FSEvalFile(Ex),
              Tcl_Main (it evaluates its script), a "source" command word
    settings  QSettings
    picture   a QPixmap, QImage, QImageReader or QMovie made or loaded from
              a path, a QIcon made from a path

A path that is a Qt resource literal (":/...") is no user file. The few
other places that may do so are named in EXCEPTIONS, each with the kinds
it may use and why; an exception that no longer matches anything fails
too, so the list stays true.

    check-file-reads.py [--root FOLDER]

FOLDER (default: this repository) holds the trees core_src, terrant_src,
varlo and quilda. Exit status 0 when clean, 1 with one line per fault
("<file>:<line>: ...") on stderr otherwise.
"""
import argparse
import os
import re
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
TREES = ('core_src', 'terrant_src', 'varlo', 'quilda')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')

# Path (a folder ends in "/") -> (kinds, why).
EXCEPTIONS = {
    'core_src/filesafety/': (
        {'posix'},
        'the repair itself: it reads the marks, the copies and the files it judges'),
    'core_src/foundation/RegularFile.cpp': (
        {'qfile', 'posix', 'tcl'},
        'the open routine: openRegularFile, readRegularFile, evalTclFile'),
    'quilda/text/fileUtil.cpp': (
        {'posix'},
        "Quilda's open routine, openWholeFile (Quilda links no Qt)"),
    'quilda/shell/QuildaCommands.cpp': (
        {'tcl'},
        'Tcl_EvalFile of library and script files, each after tclFileAccepted, which asks fileIsWhole'),
    'quilda/shell/QuildaShell.cpp': (
        {'tcl'},
        'Tcl_Main evaluates the script named on the command line after tclFileAccepted'),
    'varlo/app/PlacementLoading.cpp': (
        {'tcl'},
        "Tcl's source (or runTclFile) reads a loaded file right after the load asks cutFileProblem"),
    'varlo/commands/TclFileRunner.cpp': (
        {'tcl'},
        "runTclFile's channel: its one caller, PlacementLoading, asks cutFileProblem first"),
    'core_src/foundation/RunGuard.cpp': (
        {'posix'},
        "the run's guard: /proc and /proc/<pid>/stat of the run's processes, /dev/null; no user file"),
    'core_src/sdceditor/ReferenceBook.cpp': (
        {'qfile'},
        "the reference book, a Qt resource (\":RC/referencebook/...\")"),
    'core_src/resources/ProgramIcons.cpp': (
        {'picture'},
        'the program icons of the resource folder iconsDir (":/RC/icons")'),
}

RESOURCE = re.compile(r'\s*(?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|QString\s*\(\s*)?":')
# The first parameter of a declaration ("const QPixmap& pic", "Dir* dir").
DECLARATION = re.compile(r'\s*(?:const\s+)?[A-Za-z_]\w*(?:::\w+)*(?:\s*[*&]+\s*|\s+)(?:\w+::)*\*?\w+\s*(?:[,=]|$)')


def picture_path(args):
    """Whether the arguments of a QPixmap or QImage look like a file's name:
    not a size, a format, another picture or a declaration's parameters."""
    return bool(args.strip()) and not re.match(r'\s*\d', args) \
        and not re.search(r'Format_|\bQSize\b|\bsize\b|\bwidth\b|\bheight\b', args) \
        and not re.match(r'\s*(?:const\s+)?Q(?:Pixmap|Image|Size|ByteArray)\b', args) \
        and not DECLARATION.match(args)


# (kind, what, the call up to its "(" or the word alone, accepts the call's
# arguments; None: any). Only files that hold a word of the call's name are
# searched (NEEDLES).
PATTERNS = [
    ('qfile', 'a file opened for reading by name', r'(?:\.|->)\s*open\s*\(',
     lambda args: re.search(r'\b(?:QIODevice|QFile|QFileDevice)::(?:ReadOnly|ReadWrite)\b', args)),
    ('qfile', 'QFile::copy, which reads its source', r'\bQFile::copy\s*\(', None),
    ('stdio', 'a stdio stream opened', r'\bf(?:re)?open(?:64)?\s*\(', None),
    ('stream', 'a file stream', r'\bstd::(?:i|)fstream\b|\bstd::(?:basic_)?filebuf\b|(?<![\w:])(?:ifstream|fstream)\b',
     None),
    ('posix', 'a descriptor opened for reading', r'\bopen(?:64|at|at2)?\s*\(',
     lambda args: re.search(r'\bO_(?:RDONLY|RDWR|PATH)\b', args)),
    ('tcl', "Tcl's own read of a file", r'\bTcl_(?:FS)?OpenFileChannel\s*\(|\bTcl_(?:FS)?EvalFile(?:Ex)?\s*\('
     r'|\bTcl_Main\s*\(', None),
    ('tcl', "Tcl's source command", r'\bTcl_NewStringObj\s*\(', lambda args: re.match(r'\s*"source"', args)),
    ('tcl', "Tcl's source command", r'\bTcl_(?:Eval|EvalEx|GlobalEval|VarEval)\s*\(',
     lambda args: re.search(r'"\s*source\s', args)),
    ('settings', 'QSettings, which reads its file itself', r'\bQSettings\b', None),
    ('picture', 'a picture made from a file', r'\bQ(?:Pixmap|Image|Bitmap)\s+\w+\s*\(|\bQ(?:Pixmap|Image|Bitmap)\s*\(',
     picture_path),
    ('picture', 'a picture read from a file', r'\bQ(?:ImageReader|Movie)\s*(?:\w+\s*)?\(', lambda args: args.strip()),
    ('picture', 'a picture loaded from a file', r'(?:\.|->)\s*load\s*\(',
     lambda args: re.search(r',\s*(?:nullptr|0|"[A-Za-z]+")\s*(?:,|$)', args)),
    ('picture', 'an icon made from a file', r'\bQIcon\s*\(',
     lambda args: re.match(r'\s*(?:absolutePath|QStringLiteral|QLatin1String|QString\b|"|\w*[Pp]ath\b)', args)),
]
NEEDLES = {'qfile': ('open', 'copy'), 'stdio': ('open',), 'stream': ('fstream', 'filebuf'), 'posix': ('open',),
           'tcl': ('Tcl_',), 'settings': ('QSettings',), 'picture': ('QPixmap', 'QImage', 'QBitmap', 'QMovie',
                                                                     'QIcon', 'load')}
PATTERNS = [(kind, what, re.compile(rx), accept) for kind, what, rx, accept in PATTERNS]
# A call of a member ("file.open(", "QFile::open(") ends here, not one of the
# C library ("::open(", "std::fopen(").
MEMBER = re.compile(r'(?:\.|->|\b(?!std::)\w+::)\s*\Z')


def arguments(code, start):
    """The text between the "(" before `start` and its ")" (strings and
    nested parentheses skipped); empty when the match ends in no "("."""
    if start == 0 or code[start - 1] != '(':
        return ''
    depth, i, n = 1, start, len(code)
    while i < n:
        c = code[i]
        if c in '"\'':
            j = i + 1
            while j < n and code[j] != c and code[j] != '\n':
                j += 2 if code[j] == '\\' else 1
            i = j + 1
            continue
        if c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
            if depth == 0:
                return code[start:i]
        elif c == ';' and depth > 0:
            break
        i += 1
    return code[start:i]


TOKENS = re.compile(r'//[^\n]*|/\*.*?(?:\*/|\Z)|(?<![\w])R"([^(\s"]*)\(.*?\)\1"'
                    r'|"(?:\\.|[^"\\\n])*"?|\'(?:\\.|[^\'\\\n])*\'?', re.S)


def strip_comments(text):
    """`text` with its comments blanked (line breaks kept); string and
    character literals, raw strings too, stay as written."""
    def blank(m):
        token = m.group(0)
        return re.sub(r'[^\n]', ' ', token) if token.startswith('/') else token
    return TOKENS.sub(blank, text)


def exception_for(relative):
    for path, (kinds, _) in EXCEPTIONS.items():
        if relative == path or (path.endswith('/') and relative.startswith(path)):
            return path, kinds
    return None, set()


def scan(text):
    """(line, kind, what) of each read in the source text."""
    code = strip_comments(text)
    found = set()
    for kind, what, rx, accept in PATTERNS:
        if not any(needle in code for needle in NEEDLES[kind]):
            continue
        for m in rx.finditer(code):
            if kind in ("stdio", "posix") and MEMBER.search(code[max(0, m.start() - 64):m.start()]):
                continue
            args = arguments(code, m.end())
            if RESOURCE.match(args) or (accept and not accept(args)):
                continue
            found.add((code.count('\n', 0, m.start()) + 1, kind, what))
    return sorted(found)


def check(root):
    errors, used = [], set()
    files = 0
    for tree in TREES:
        base = os.path.join(root, tree)
        if not os.path.isdir(base):
            errors.append('%s: no such tree' % base)
            continue
        for dirpath, dirs, names in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                relative = os.path.relpath(path, root).replace(os.sep, '/')
                with open(path, encoding='utf-8', errors='replace') as f:
                    text = f.read()
                files += 1
                excepted, kinds = exception_for(relative)
                for line, kind, what in scan(text):
                    if kind in kinds:
                        used.add((excepted, kind))
                        continue
                    errors.append('%s:%d: %s (%s) that is not the open routine: read through '
                                  'foundation/RegularFile.h (Terrant, Varlo) or text/fileUtil.h (Quilda), '
                                  'or name the place in EXCEPTIONS of %s'
                                  % (relative, line, what, kind, os.path.basename(__file__)))
    for path, (kinds, why) in sorted(EXCEPTIONS.items()):
        for kind in sorted(kinds):
            if (path, kind) not in used:
                errors.append('%s: the exception for %s reads (%s) matches nothing: remove it from EXCEPTIONS'
                              % (path, kind, why))
    return errors, files


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=REPO, help='folder holding the program trees (default: this repository)')
    args = ap.parse_args()
    errors, files = check(args.root)
    for e in errors:
        print(e, file=sys.stderr)
    if not errors:
        print('%d sources of %s: every file read goes through the open routine, %d exceptions named'
              % (files, ', '.join(TREES), len(EXCEPTIONS)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
