#!/usr/bin/env python3
"""Fails on a read of a file that goes around the one open routine.

Terrant and Varlo read every file through foundation/RegularFile.h
(openRegularFile, readRegularFile, evalTclFile), Quilda through
text/fileUtil.h (openWholeFile, readTclFile): they refuse a FIFO, a device
or a folder without waiting on it, and put back a file that a stopped save
left cut (filesafety/InterruptedWrite.h), telling the user, before anything
reads it. Tcl files are evaluated from the text read (tcltext/TclSource.h);
the interpreters' `source` reads through the same routine.

The check scans the C and C++ sources of the program trees (comments
removed) for other ways to open a file for reading:

    qfile     a file object opened for reading: .open() (or a base class's
              QFile::open()) with ReadOnly or ReadWrite, a number or cast
              that holds the read bit, or a mode variable that is given one
              or whose value the file does not show (a parameter), or a
              QFile opened with a mode it cannot judge; QFile::copy
    stdio     fopen, freopen; popen (a command's pipe)
    stream    the input file streams of <fstream> (ifstream, fstream,
              wifstream, basic_ifstream, ...) and their filebuf
    posix     open, open64, openat with an access mode that reads: O_RDONLY,
              O_RDWR, O_PATH or none (O_RDONLY is 0), also through a flags
              variable it sees set; openat2; the same through
              syscall(SYS_open...)
    filesystem std::filesystem's copy_file and copy, which read their
              source
    tcl       Tcl's own file reads: Tcl_OpenFileChannel,
              Tcl_FSOpenFileChannel, Tcl_EvalFile, Tcl_FSEvalFile(Ex),
              Tcl_Main (it evaluates its script); a string that holds a
              source command ("source ...", "...; source ..."), and the word
              "source" alone in a file that calls Tcl (not compared with, not
              a key paired with an address: {"source", &field})
    settings  QSettings
    picture   a QPixmap, QImage, QBitmap, QImageReader, QMovie or
              QSvgRenderer made from a path, .load(path) on a picture,
              .setFileName(path) on a picture reader, a QIcon made from a path

It reads C++ as text, no compiler's view: whether an argument is a path, a
receiver a picture or a mode a read is judged by what names are declared as
in the file, its header (the same name, ".h") and the trees' headers (also
through a macro that declares its first parameter, in the lists of
declarations they include, ".def"), and by what a variable is set to in the
file. A name declared nowhere counts by its name ("path", "fileName",
"mode", "pixmap"); one declared a picture somewhere and a string elsewhere
counts as a picture. A read that hides behind another type or a function of
its own is not seen.

A path that is a Qt resource literal (":/...") is no user file. The few
other reads that may go around the routine are named in EXCEPTIONS, each
one call of a kind in a function of a file (found by the braces of its
definition), told by the text of its line, and why; another read in the
same function or file fails, and an exception that matches no read, or
more than one, fails too, so the list stays true. The check's own test
holds that no exception lies in a module that reads users' files.

    check-file-reads.py [--root FOLDER]

FOLDER (default: this repository) holds the trees core_src, terrant_src,
varlo and quilda. Exit status 0 when clean, 1 with one line per fault
("<file>:<line>: ...") on stderr otherwise.
"""
import argparse
import functools
import os
import re
import sys

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
TREES = ('core_src', 'terrant_src', 'varlo', 'quilda')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')
HEADERS = ('.h', '.hpp')
LISTED_SUFFIXES = ('.def',)

# (file, function, kind, call, why): one read that may go around the
# routine, in the function by its name as defined ("Class::member", a member
# defined in its class's body too), of the kind, on the line that holds
# `call` (as written there, blanks and all). Each allows that one call: a
# second read of the function, of the same kind too, is not excepted, and
# an exception that matches no read or more than one fails.
EXCEPTIONS = [
    ('core_src/filesafety/FileReplacer.cpp', 'currentUmask', 'posix', '::open("/proc/self/status", O_RDONLY',
     "the process's umask, read from /proc/self/status: no user file"),
    ('core_src/filesafety/FileReplacer.cpp', 'FileReplacer::open', 'posix', '::open(folder.c_str(), O_TMPFILE',
     'the save: its unnamed new file in the folder (O_TMPFILE), written, never read before'),
    ('core_src/filesafety/FileReplacer.cpp', 'FileReplacer::replaceInPlace', 'posix',
     '::open(target.c_str(), O_RDWR | O_NOFOLLOW',
     'the save in place: the file it writes, opened without following a link, its mark set before'),
    ('core_src/filesafety/InterruptedWrite.cpp', 'openFile', 'posix', '::open(path.c_str(), flags | O_NOFOLLOW',
     'the repair: the marks, the copies and the files it judges, opened without following a link'),
    ('core_src/filesafety/WriteMark.cpp', 'smallText', 'posix', '::open(path.c_str(), O_RDONLY | O_NOFOLLOW',
     "the record of this user's writes in place, where files keep no marks: the program's own, opened without following a link"),
    ('core_src/filesafety/WriteMark.cpp', 'markWriteInPlace', 'posix', '::open(oldCopy.c_str(), O_RDONLY | O_NOFOLLOW',
     'the save in place: the copy of the old content it made, opened without following a link to name the file it was made for'),
    ('core_src/filesafety/LockFile.cpp', 'LockFile::placeRecord', 'posix', '::open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL',
     'the lock beside a shared file: made new (O_EXCL)'),
    ('core_src/filesafety/LockFile.cpp', 'LockFile::judge', 'posix', '::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK',
     "the lock beside a shared file: its holder's record, opened without following a link or waiting"),
    ('core_src/filesafety/LockFile.cpp', 'LockFile::judge', 'posix', '::open(lockPath.c_str(), O_PATH | O_NOFOLLOW',
     "the lock beside a shared file: where its record cannot be read, the file itself (O_PATH), to judge its owner"),
    ('core_src/filesafety/OwnFiles.cpp', 'createOwnFile', 'posix', '::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL',
     "a file of the program's own beside the user's, made new (O_EXCL)"),
    ('core_src/filesafety/OwnFiles.cpp', 'syncFolder', 'posix', '::open(folder.c_str(), O_RDONLY | O_DIRECTORY',
     'a folder opened to sync it (O_DIRECTORY): no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'enter', 'posix', '::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW',
     'the removal of owned entries: a folder entered (O_DIRECTORY, O_NOFOLLOW), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'OpenFolder::open', 'posix', '::open("/", O_RDONLY | O_DIRECTORY',
     'the removal of owned entries: the root folder, where it works in "/" (O_DIRECTORY), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'OpenFolder::open', 'posix', '::open(above.c_str(), O_PATH | O_DIRECTORY',
     'the removal of owned entries: the folder above the one it works in (O_PATH, O_DIRECTORY), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'OpenFolder::open', 'posix',
     '::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW',
     'the removal of owned entries: the folder it works in (O_DIRECTORY, O_NOFOLLOW), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'listEntries', 'posix', '::open(folder.c_str(), O_RDONLY | O_DIRECTORY',
     'the removal of owned entries: the folder it lists (O_DIRECTORY), no file read'),
    ('core_src/filesafety/ProcessOwner.cpp', 'smallFile', 'posix', '::open(path.c_str(), O_RDONLY | O_CLOEXEC)',
     'the owner of a process: /proc files and the boot id, no user file'),
    ('core_src/foundation/RegularFile.cpp', 'openFile', 'posix', '::open(name.constData(), O_RDONLY | O_NONBLOCK',
     'the open routine: the descriptor that openRegularFile and readRegularFile read'),
    ('core_src/foundation/RegularFile.cpp', 'openRegularFile', 'qfile', 'file.open(mode)',
     'the open routine: a QFile over the checked descriptor, or a Qt resource'),
    ('core_src/foundation/RegularFile.cpp', 'readRegularFile', 'qfile', 'file.open(QIODevice::ReadOnly)',
     'the open routine: a Qt resource read whole'),
    ('quilda/text/fileUtil.cpp', 'openRegular', 'posix', '::open(path, O_RDONLY | O_NONBLOCK',
     "Quilda's open routine under openWholeFile and readTclFile (Quilda links no Qt)"),
    ('varlo/app/PlacementLoading.cpp', 'Placement_GUI::sourceTclFileOnly', 'tcl', 'mergeTclList({QStringLiteral("source")',
     "the console's echo of the guarded interpreter's source (tcltext/TclGuard.h), which reads through the open routine"),
    ('varlo/app/PlacementLoading.cpp', 'Placement_GUI::sourceTclFileOnly', 'tcl', 'Tcl_NewStringObj("source", -1)',
     "the guarded interpreter's source (tcltext/TclGuard.h), which reads through the open routine"),
    ('terrant_src/ZK_GUIProject.cpp', 'sourceCommand', 'tcl', '{"source", native.constData()}',
     "the console's source of a new cell's script: the guarded source, which reads through the open routine"),
    ('core_src/foundation/MadeFiles.cpp', 'MadeFiles::readRecord', 'posix', '::open(QFile::encodeName(recordPath())',
     "the program's own record of what it made, opened without following a link and judged by its owner and mode"),
    ('core_src/foundation/MadeFiles.cpp', 'MadeFiles::readRecord', 'qfile', 'file.open(fd, QIODevice::ReadOnly',
     "the program's own record of what it made: a QFile over the descriptor judged before"),
    ('core_src/foundation/RunGuard.cpp', 'readStat', 'posix', 'openat(proc, path, O_RDONLY',
     "the run's guard: /proc/<pid>/stat of a run's process, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'openProc', 'posix', 'open(path, O_RDONLY | O_DIRECTORY',
     "the run's guard and its launcher: /proc, to find a run's processes, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'forEachChildOf', 'posix', 'openat(proc, path, O_RDONLY',
     "the run's guard and its launcher: /proc/<pid>/task/<tid>/children, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'closeAllBut', 'posix', 'open("/dev/null", O_RDWR)',
     "the run's guard: /dev/null in place of what a child must not hold"),
    ('core_src/sdceditor/ReferenceBook.cpp', 'ReferenceBook::sections', 'qfile', 'file.open(QIODevice::ReadOnly | QIODevice::Text)',
     "the reference book, a Qt resource (\":RC/referencebook/...\")"),
    ('core_src/resources/ProgramIcons.cpp', 'loadProgramIcons', 'picture', 'QPixmap(prefix + f.image + ".png"',
     'the program icons of the resource folder iconsDir (":/RC/icons")'),
]

RESOURCE = re.compile(r'\s*(?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|QString\s*\(\s*)?":')
# The first parameter of a declaration ("const QPixmap& pic", "Dir* dir").
DECLARATION = re.compile(r'\s*(?:const\s+)?[A-Za-z_]\w*(?:::\w+)*(?:\s*[*&]+\s*|\s+)(?:\w+::)*\*?\w+\s*(?:[,=]|$)')

# What the rules ask of a name's declared type.
STRINGS = {'QString'}
PICTURES = {'QPixmap', 'QImage', 'QBitmap', 'QPicture', 'QIcon'}
LOADABLE = {'QPixmap', 'QImage', 'QBitmap', 'QPicture', 'QSvgRenderer'}
READERS = {'QImageReader', 'QMovie', 'QSvgRenderer'}
FILES = {'QFile', 'QFileDevice', 'QIODevice', 'QTemporaryFile', 'QSaveFile'}
NOT_FILES = {'QBuffer', 'QProcess', 'QTcpSocket', 'QUdpSocket', 'QSslSocket', 'QLocalSocket', 'QNetworkReply'}
MODES = {'OpenMode'}
KNOWN = STRINGS | PICTURES | LOADABLE | READERS | FILES | NOT_FILES | MODES
# A declaration: its type (a Q class, or a Qt flag type) and the name it
# declares ("const QPixmap& pic", "QPixmap ProgramIcons::*member",
# "QString Tool::path(", "QIODevice::OpenMode mode =").
DECLARED = re.compile(r'(?<![\w.:>])((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*(?:\s*<[^;{}()<>]*>)?)'
                      r'(?:\s+const)?(?:\s*[*&]+\s*|\s+)(?:const\s+)?(?:[A-Za-z_]\w*::\s*\*?\s*)*'
                      r'([A-Za-z_]\w*)\s*(?=[;,=(){}\[]|$)', re.M)


def type_of(declared):
    """The type a rule knows a declared type by ("QIODevice::OpenMode" and
    "QFlags<QIODevice::OpenModeFlag>": OpenMode); None for others."""
    if re.search(r'\bOpenMode(?:Flag)?\b', declared):
        return 'OpenMode'
    base = re.sub(r'\s*<.*', '', declared).split('::')[-1]
    return base if base in KNOWN else None


# A macro that declares its first parameter ("#define ICON(member, image)
# QPixmap member;"), and a use of one.
DECLARING_MACRO = re.compile(r'#define\s+(\w+)\s*\(\s*(\w+)\s*(?:,[^)]*)?\)\s*((?:\w+::)*\w+)\s+\2\s*;')
MACRO_USE = re.compile(r'\b([A-Z_][A-Z0-9_]*)\s*\(\s*(\w+)')


def declaring_macros(code):
    """Macro name -> the known type of what it declares."""
    return {m.group(1): type_of(m.group(3)) for m in DECLARING_MACRO.finditer(code) if type_of(m.group(3))}


def declarations(code, macros=None):
    """Name -> the known types it is declared with in `code` (variables,
    parameters, members, functions by what they return, and what `macros`
    declare)."""
    names = {}
    for m in DECLARED.finditer(code):
        kind = type_of(m.group(1))
        if kind:
            names.setdefault(m.group(2), set()).add(kind)
    for m in MACRO_USE.finditer(code) if macros else ():
        if m.group(1) in macros:
            names.setdefault(m.group(2), set()).add(macros[m.group(1)])
    return names


class Names:
    """The types of names as a source sees them: declared in the file or its
    header, else in the trees' headers. A member ("a->m", "a.m") is looked up
    in the headers only: a variable of the file is another name."""

    def __init__(self, own, header, trees):
        self.own, self.header, self.trees = own, header, trees

    def types(self, name, member=False):
        return (not member and self.own.get(name)) or self.header.get(name) or self.trees.get(name) or set()


def split_arguments(args):
    """The arguments of a call, split at its top-level commas."""
    parts, depth, current, i, n = [], 0, '', 0, len(args)
    while i < n:
        c = args[i]
        if c in '"\'':
            j = i + 1
            while j < n and args[j] != c:
                j += 2 if args[j] == '\\' else 1
            current += args[i:j + 1]
            i = j + 1
            continue
        if c in '([{<' and not (c == '<' and args[i:i + 2] == '<<'):
            depth += 1 if c != '<' or re.match(r'<\s*[A-Za-z_:]', args[i:]) else 0
        elif c in ')]}>' and depth > 0 and not (c == '>' and args[i - 1:i] == '-'):
            depth -= 1
        elif c == ',' and depth == 0:
            parts.append(current.strip())
            current = ''
            i += 1
            continue
        current += c
        i += 1
    if current.strip():
        parts.append(current.strip())
    return parts


def value_name(expr):
    """The name that gives an expression its value: a call's function
    ("absolutePath(a, b)": absolutePath), else its last member
    ("icons->*image", "tool.icon"), and whether it is a member reached
    through "." or "->"; (None, False) for a literal."""
    e = expr.strip()
    if e.endswith(')'):
        depth = 0
        for i in range(len(e) - 1, -1, -1):
            depth += {')': 1, '(': -1}.get(e[i], 0)
            if depth == 0:
                e = e[:i].rstrip()
                break
    m = re.search(r'(\.|->)?\s*([A-Za-z_]\w*)\s*$', e)
    return (m.group(2), bool(m.group(1))) if m else (None, False)


def kind_of(expr, names):
    """'string', 'picture', 'other' (a known type that is neither) or
    'unknown' for the value of an expression."""
    e = expr.strip()
    if re.match(r'(?:u8|u|U|L)?"|(?:QStringLiteral|QLatin1String|QString|tr|QObject::tr)\s*\(', e) \
            or re.search(r'\.\s*arg\s*\([^()]*\)\s*$', e) or ('+' in e and '"' in e):
        return 'string'
    name, member = value_name(e.lstrip('*&'))
    types = names.types(name, member) if name else set()
    # A name declared both ways (a member of one record, a variable of
    # another) counts as a picture: the check cannot tell.
    if types & PICTURES:
        return 'picture'
    if types & STRINGS:
        return 'string'
    if types:
        return 'other'
    return 'string' if name and re.search(r'(?:[Pp]ath|[Ff]ile(?:[Nn]ame)?)$', name) else 'unknown'


def picture_path(args, names):
    """Whether the arguments of a QPixmap or QImage look like a file's name:
    not a size, a format, another picture or a declaration's parameters."""
    return bool(args.strip()) and not re.match(r'\s*\d', args) \
        and not re.search(r'Format_|\bQSize\b|\bsize\b|\bwidth\b|\bheight\b', args) \
        and not re.match(r'\s*(?:const\s+)?Q(?:Pixmap|Image|Size|ByteArray)\b', args) \
        and not DECLARATION.match(args) \
        and kind_of(split_arguments(args)[0], names) not in ('picture', 'other')


def icon_path(args, names):
    """Whether a QIcon is made from a file's name (not from a picture, an
    engine or another icon)."""
    parts = split_arguments(args)
    return bool(parts) and not DECLARATION.match(args) and kind_of(parts[0], names) == 'string'


def reader_path(args, names):
    """Whether a QImageReader or QMovie reads a file by name, not a device."""
    parts = split_arguments(args)
    return bool(parts) and not parts[0].startswith('&') \
        and not names.types(*value_name(parts[0])) & (FILES | NOT_FILES) and not DECLARATION.match(args)


def receiver(code, start):
    """The name of the object a member call at `start` (its "." or "->") is
    made on; None when it is no name ("f().load(")."""
    m = re.search(r'([A-Za-z_]\w*)\s*(?:\[[^\]\n]*\]\s*)?\Z', code[max(0, start - 200):start])
    return m.group(1) if m else None


def values(name, code):
    """What `code` sets the variable `name` to (initialised, assigned, or'ed
    into); None when it is a parameter or nothing is seen."""
    seen = []
    for m in re.finditer(r'\b%s\s*(?:\|?=(?!=)\s*([^;]*)|\{([^;{}]*)\}|\(([^;()]*(?:\([^;()]*\)[^;()]*)*)\)\s*;)'
                         % re.escape(name), code):
        seen.append(next(g for g in m.groups() if g is not None))
    # A parameter: its value comes from the callers.
    if re.search(r'[(,]\s*(?:const\s+)?[A-Za-z_][\w:<>]*\s+%s\s*(?:=[^,)]*)?[,)]' % re.escape(name), code):
        return None
    return seen or None


OPEN_FLAGS = re.compile(r'\b(?:QIODevice|QFile|QFileDevice)::(\w+)')
MODE_TYPES = {'OpenMode', 'OpenModeFlag'}
# A mode given as a number (ReadOnly is 1, ReadWrite 3), or cast from a
# value the file does not show.
NUMBER = re.compile(r'(?<![\w.])(0[xX][0-9a-fA-F]+|\d+)[uUlL]*\b')
CAST = re.compile(r'\bOpenMode(?:Flag)?\s*[({]\s*([^(){}]*?)\s*[)}]|static_cast\s*<[^<>]*OpenMode[^<>]*>\s*\(([^()]*)\)')


def qfile_read(args, code, names, on):
    """Whether .open(args) on the object `on` opens a file for reading: with
    ReadOnly or ReadWrite, a number or cast that holds the read bit, or a
    mode held by a variable that is given one or whose value is not seen, or
    on a file with a mode not judged."""
    if on and names.types(on) & NOT_FILES:
        return False
    modes = [m for m in OPEN_FLAGS.findall(args) if m not in MODE_TYPES]
    numbers = NUMBER.findall(args)
    if any(int(n, 0) & 1 for n in numbers):
        return True
    for cast in CAST.finditer(args):
        value = (cast.group(1) or cast.group(2) or '').strip()
        if value and not NUMBER.fullmatch(value) and not OPEN_FLAGS.search(value):
            return True
    if modes or numbers:
        return bool({'ReadOnly', 'ReadWrite'} & set(modes))
    for name in re.findall(r'(?<![\w.>:])[A-Za-z_]\w*', args):
        if names.types(name) & MODES or (not names.types(name) and re.search(r'(?i)mode$', name)):
            held = values(name, code)
            return held is None or any(re.search(r'\b(?:ReadOnly|ReadWrite)\b', v) for v in held)
    return bool(args.strip()) and bool(on and names.types(on) & FILES)


def posix_read(name, args, code):
    """Whether a call of open/openat opens for reading: an access mode of
    O_RDONLY, O_RDWR or O_PATH, or none (O_RDONLY is 0), also through a flags
    variable; openat2 always (its flags are in a structure). Through
    syscall(), the call's number comes first."""
    if name == 'syscall':
        number, _, args = args.partition(',')
        name = re.search(r'open\w*', number).group(0)
    if name == 'openat2':
        return True
    parts = split_arguments(args)
    at = 2 if name.startswith('openat') else 1
    if len(parts) <= at or DECLARATION.match(args):
        return False
    # The flags with what each variable among them is set to; one whose
    # value is not seen adds nothing, so only an O_WRONLY seen makes no read.
    flags = parts[at]
    for word in re.findall(r'(?<![\w.>:])[A-Za-z_]\w*', parts[at]):
        if not word.startswith('O_'):
            flags += ' ' + ' '.join(values(word, code) or [])
    if re.search(r'\bO_(?:RDONLY|RDWR|PATH)\b', flags):
        return True
    return not re.search(r'\bO_WRONLY\b', flags)


# A word "source" at the start of a Tcl command in a string's text, with an
# argument after it, or the end of the string ("source " + path).
SOURCE_COMMAND = re.compile(r'(?:^|[;\[]|\\n)\s*source(?:(?:\s|\\t)+(?:$|[-{%$\["/~.]|\\"|[\w-]*[./])|\s*$)', re.M)
TCL_CALL = re.compile(r'\bTcl_\w+\s*\(|\b(?:interpretCommand|execCommand)\s*\(')
WRAPPED = re.compile(r'(?:QStringLiteral|QLatin1String|QString|QByteArray)\s*\(\s*\Z')


def source_commands(code):
    """Lines of the strings in `code` that are, or start, a Tcl source
    command: "source ..." (in any file), or the word alone as a command's
    first word in a file that calls Tcl (not compared with, not a key paired
    with an address: {"source", &field})."""
    tokens = [m for m in TOKENS.finditer(code) if m.group(0)[:1] != '\'' and m.group(0)[:1] != '/']
    blanked = TOKENS.sub(lambda m: ' ' * len(m.group(0)) if m.group(0)[:1] in '"R' else m.group(0), code)
    calls_tcl = bool(TCL_CALL.search(blanked))
    found = []
    for m in tokens:
        token = m.group(0)
        body = token[token.index('(') + 1:token.rindex(')')] if token.startswith('R') else token[1:-1]
        if not SOURCE_COMMAND.search(body):
            continue
        if re.fullmatch(r'\s*source', body):
            if not calls_tcl:
                continue
            before = WRAPPED.sub('', code[max(0, m.start() - 80):m.start()]).rstrip()
            after = re.sub(r'^\s*\)', '', code[m.end():m.end() + 80]).lstrip()
            if re.search(r'[=!]=\Z', before) or re.match(r'[=!]=|,\s*&', after):
                continue
        found.append(m.start())
    return found


# (kind, what, the call up to its "(" or the word alone, accepts the call's
# arguments, the code and the names' types; None: any). Only files that hold
# a word of the call's name are searched (NEEDLES).
PATTERNS = [
    ('qfile', 'a file opened for reading by name', r'(?:\.|->)\s*open\s*\('
     r'|\b(?:QFile|QFileDevice|QIODevice|QSaveFile|QTemporaryFile)::open\s*\(', None),
    ('qfile', 'QFile::copy, which reads its source', r'\bQFile::copy\s*\(', None),
    ('stdio', 'a stdio stream opened', r'\bf(?:re)?open(?:64)?\s*\(', None),
    ('stdio', "a command's pipe opened (popen)", r'\bpopen\s*\(', None),
    ('stream', 'a file stream', r'(?<![\w])(?:std::)?(?:basic_)?w?i?fstream\b|(?<![\w])(?:std::)?(?:basic_)?w?filebuf\b',
     None),
    ('posix', 'a descriptor opened for reading', r'\bopen(?:64|at|at2)?\s*\(', None),
    ('posix', 'a descriptor opened for reading', r'\bsyscall\s*\((?=\s*(?:SYS_|__NR_)open(?:64|at|at2)?\b)', None),
    ('filesystem', "std::filesystem's copy, which reads its source",
     r'\b(?:std::)?(?:filesystem|fs)::copy(?:_file)?\s*\(|(?<![\w:.>])copy_file\s*\(', None),
    ('tcl', "Tcl's own read of a file", r'\bTcl_(?:FS)?OpenFileChannel\s*\(|\bTcl_(?:FS)?EvalFile(?:Ex)?\s*\('
     r'|\bTcl_Main\s*\(', None),
    ('settings', 'QSettings, which reads its file itself', r'\bQSettings\b', None),
    ('picture', 'a picture made from a file', r'\bQ(?:Pixmap|Image|Bitmap)\s+\w+\s*[({]|\bQ(?:Pixmap|Image|Bitmap)\s*[({]',
     lambda args, code, names: picture_path(args, names)),
    ('picture', 'a picture read from a file', r'\bQ(?:ImageReader|Movie|SvgRenderer)\s*(?:\w+\s*)?[({]',
     lambda args, code, names: reader_path(args, names)),
    ('picture', 'an icon made from a file', r'\bQIcon\s*(?:\w+\s*)?[({]', lambda args, code, names: icon_path(args, names)),
]
NEEDLES = {'qfile': ('open', 'copy'), 'stdio': ('open',), 'stream': ('fstream', 'filebuf'), 'posix': ('open',),
           'filesystem': ('copy',),
           'tcl': ('Tcl_',), 'settings': ('QSettings',), 'picture': ('QPixmap', 'QImage', 'QBitmap', 'QMovie',
                                                                     'QIcon', 'QSvgRenderer')}
PATTERNS = [(kind, what, re.compile(rx), accept) for kind, what, rx, accept in PATTERNS]
# A member call that reads a picture: .load(path) on a picture, or a picture
# reader given its file's name.
MEMBER_READ = re.compile(r'(?:\.|->)\s*(load|setFileName)\s*\(')
# A call of a member ("file.open(", "QFile::open(") ends here, not one of the
# C library ("::open(", "std::fopen(").
MEMBER = re.compile(r'(?:\.|->|\b(?!std::)\w+::)\s*\Z')


def picture_member_read(call, on, args, names):
    """Whether .load(args) or .setFileName(args) on the object `on` reads a
    picture's file: `on` is declared a picture (or, not declared, is named
    like one), or the load names a format."""
    parts = split_arguments(args)
    if not parts or re.search(r'\bstd::memory_order', args):
        return False
    types = names.types(on) if on else set()
    if call == 'setFileName':
        return bool(types & READERS)
    if types & LOADABLE:
        return True
    if not types and on and re.search(r'(?i)(?:pixmap|image|picture|bitmap|pic|img|svg)$', on):
        return True
    return bool(re.search(r',\s*(?:nullptr|0|"[A-Za-z]+")\s*(?:,|$)', args))


def arguments(code, start):
    """The text between the "(" or "{" before `start` and its closing mark
    (strings and nested brackets skipped); empty when the match ends in
    neither."""
    if start == 0 or code[start - 1] not in '({':
        return ''
    opening = code[start - 1]
    closing = ')' if opening == '(' else '}'
    depth, i, n = 1, start, len(code)
    while i < n:
        c = code[i]
        if c in '"\'':
            j = i + 1
            while j < n and code[j] != c and code[j] != '\n':
                j += 2 if code[j] == '\\' else 1
            i = j + 1
            continue
        if c == opening:
            depth += 1
        elif c == closing:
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


def exceptions_of(relative):
    """The exceptions of a file."""
    return [e for e in EXCEPTIONS if e[0] == relative]


def excepted_by(exceptions, function, kind, line_text):
    """The exceptions of a file that allow a read of `kind` in `function`
    on a line of that text."""
    return [e for e in exceptions if e[1] == function and e[2] == kind and e[3] in line_text]


# Words that open a block, not a function, before their parenthesis.
CONTROL = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof', 'decltype', 'alignof', 'alignas',
           'static_assert', 'defined', 'noexcept'}
# A function's head before its body: the name, its parameters, what may
# follow them, and a constructor's initialisers.
SIGNATURE = re.compile(r'(?P<name>(?:[A-Za-z_]\w*\s*(?:<[^;{}]*?>)?\s*::\s*)*~?[A-Za-z_]\w*'
                       r'|operator\s*(?:\(\s*\)|[^\s(]+))\s*\((?P<params>.*)\)'
                       r'\s*(?:const|noexcept(?:\s*\([^()]*\))?|override|final|volatile|mutable|&&?|->[^{;]*|\s)*'
                       r'(?::(?P<init>.*))?$', re.S)
# A member's brace initialiser in a constructor's list ("a{1}").
INIT_BRACE = re.compile(r'\)[^;{}()]*:\s*(?:(?:[\w:<>]+\s*(?:\([^()]*\)|\{[^{}]*\})\s*,\s*)*)[\w:<>]+\s*$', re.S)
CLASS = re.compile(r'\b(?:class|struct|union)\s+(?:\w+\s+)*?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^{]*)?$')
SCOPE = re.compile(r'(?:^|\s)(?:namespace\b[^;{}]*|extern\s*"[^"]*"\s*|(?:template\s*<[^;{}]*>\s*)?'
                   r'(?:class|struct|union)\b[^;{}()=]*)$', re.S)


def functions(code):
    """(start, end, name) of the body of each function defined in `code`
    (comments removed): a member by "Class::name", also when defined in its
    class's body; what a function holds (blocks, lambdas, local classes) is
    the function's."""
    found, stack = [], []  # stack: (kind, name, start), kind 'scope', 'class', 'function' or 'block'
    head, i, n = 0, 0, len(code)

    def in_function():
        return any(kind == 'function' for kind, _, _ in stack)

    while i < n:
        c = code[i]
        if c in '"\'' or (c == 'R' and code.startswith('R"', i) and (i == 0 or not (code[i - 1].isalnum()
                                                                               or code[i - 1] == '_'))):
            m = TOKENS.match(code, i)
            if m and m.end() > i and m.group(0)[:1] in '"\'R':
                i = m.end()
                continue
        if c == '#' and (i == 0 or code[i - 1] == '\n'):
            j = code.find('\n', i)
            while j > 0 and code[j - 1] == '\\':
                j = code.find('\n', j + 1)
            i = n if j < 0 else j
            if not in_function():
                head = i
            continue
        if c == '{':
            if in_function():
                stack.append(('block', None, i))
            else:
                flat = re.sub(r'\s+', ' ', code[head:i]).strip()
                if INIT_BRACE.search(flat):
                    depth, j = 1, i + 1
                    while j < n and depth:
                        depth += {'{': 1, '}': -1}.get(code[j], 0)
                        j += 1
                    i = j
                    continue
                m = SIGNATURE.search(flat)
                name = None
                if m and m.group('name').split('::')[-1].strip() not in CONTROL \
                        and '=' not in re.sub(r'\([^()]*\)', '', flat.split('(')[0]):
                    name = re.sub(r'\s+', '', m.group('name'))
                if name:
                    classes = [nm for kind, nm, _ in stack if kind == 'class' and nm]
                    if '::' not in name and classes:
                        name = '::'.join(classes) + '::' + name
                    stack.append(('function', name, i))
                elif SCOPE.search(flat):
                    cm = CLASS.search(flat)
                    stack.append(('class', cm.group(1), i) if cm else ('scope', None, i))
                else:
                    stack.append(('block', None, i))
            head = i + 1
        elif c == '}':
            if stack:
                kind, name, start = stack.pop()
                if kind == 'function':
                    found.append((start, i, name))
            if not in_function():
                head = i + 1
        elif c == ';' and not in_function():
            head = i + 1
        i += 1
    return found


def function_at(found, at):
    """The function whose body holds the offset `at`; None outside them."""
    for start, end, name in found:
        if start <= at <= end:
            return name
    return None


@functools.lru_cache(maxsize=None)
def header_declarations(header):
    """declarations() of a header's text, read once for all the sources
    that include it."""
    return declarations(strip_comments(header))


def scan(text, header='', trees=None):
    """(line, kind, what, function) of each read in the source text (the
    function it is in, None outside functions); `header` is the text of its
    header, `trees` the types of names declared in the trees."""
    code = strip_comments(text)
    names = Names(declarations(code), header_declarations(header), trees or {})
    found = set()
    bodies = []

    def add(at, kind, what):
        if not bodies:
            bodies.append(functions(code))
        found.add((code.count('\n', 0, at) + 1, kind, what, function_at(bodies[0], at)))

    for kind, what, rx, accept in PATTERNS:
        if not any(needle in code for needle in NEEDLES[kind]):
            continue
        for m in rx.finditer(code):
            if kind in ('stdio', 'posix') and MEMBER.search(code[max(0, m.start() - 64):m.start()]):
                continue
            args = arguments(code, m.end())
            if RESOURCE.match(args):
                continue
            if kind == 'qfile' and 'open' in m.group(0) and not qfile_read(args, code, names, receiver(code, m.start())):
                continue
            if kind == 'posix' and not posix_read(re.match(r'\w+', m.group(0)).group(0), args, code):
                continue
            if accept and not accept(args, code, names):
                continue
            add(m.start(), kind, what)
    if 'load' in code or 'setFileName' in code:
        for m in MEMBER_READ.finditer(code):
            args = arguments(code, m.end())
            if not RESOURCE.match(args) and picture_member_read(m.group(1), receiver(code, m.start()), args, names):
                add(m.start(), 'picture', 'a picture loaded from a file')
    if 'source' in code:
        for at in source_commands(code):
            add(at, 'tcl', "Tcl's source command")
    return sorted(found, key=lambda f: (f[0], f[1], f[2], f[3] or ''))


def _texts(root, suffixes, tell_missing):
    """(relative path, text) of each file of the trees whose name ends in
    `suffixes`, in order; a missing tree gives (its folder, None) when
    `tell_missing`."""
    for tree in TREES:
        base = os.path.join(root, tree)
        if not os.path.isdir(base):
            if tell_missing:
                yield base, None
            continue
        for dirpath, dirs, names in os.walk(base):
            dirs[:] = sorted(d for d in dirs if not d.startswith('.'))
            for name in sorted(names):
                if name.endswith(suffixes):
                    path = os.path.join(dirpath, name)
                    with open(path, encoding='utf-8', errors='replace') as f:
                        yield os.path.relpath(path, root).replace(os.sep, '/'), f.read()


def listed_declarations(root):
    """(relative path, text) of the lists of declarations that headers
    include (".def")."""
    return _texts(root, LISTED_SUFFIXES, False)


def sources(root):
    """(relative path, text) of each C or C++ source of the trees, in order;
    a missing tree gives (its folder, None)."""
    return _texts(root, SOURCE_SUFFIXES, True)


def check(root):
    errors, used = [], set()
    texts = {}
    for relative, text in sources(root):
        if text is None:
            errors.append('%s: no such tree' % relative)
        else:
            texts[relative] = text
    # The types of what headers declare: the members and functions that a
    # source uses but another declares (also through a macro, in the
    # headers and the lists they include).
    headers = {relative: strip_comments(text) for relative, text in texts.items() if relative.endswith(HEADERS)}
    macros = {}
    for code in headers.values():
        macros.update(declaring_macros(code))
    for relative, text in listed_declarations(root):
        headers[relative] = strip_comments(text)
    trees = {}
    for code in headers.values():
        for name, types in declarations(code, macros).items():
            trees.setdefault(name, set()).update(types)
    matched = {}
    for relative, text in texts.items():
        header = texts.get(os.path.splitext(relative)[0] + '.h', '') if not relative.endswith('.h') else ''
        exceptions = exceptions_of(relative)
        lines = text.split('\n')
        for line, kind, what, function in scan(text, header, trees):
            allowing = excepted_by(exceptions, function, kind, lines[line - 1]) if exceptions else []
            for exception in allowing:
                matched.setdefault(exception, []).append(line)
            if allowing:
                continue
            errors.append('%s:%d: %s (%s) that is not the open routine: read through '
                          'foundation/RegularFile.h (Terrant, Varlo) or text/fileUtil.h (Quilda), '
                          'or name the call in EXCEPTIONS of %s'
                          % (relative, line, what, kind, os.path.basename(__file__)))
    for exception in EXCEPTIONS:
        if len(exception) != 5 or not exception[3]:
            errors.append('%s: an exception names one call: (file, function, kind, call, why), not %r'
                          % (exception[0], exception[1:]))
            continue
        path, function, kind, call, why = exception
        lines = matched.get(exception, [])
        if not lines:
            errors.append('%s: the exception for the %s read `%s` in %s (%s) matches nothing: remove it from EXCEPTIONS'
                          % (path, kind, call, function, why))
        elif len(lines) > 1:
            errors.append('%s: the exception for the %s read `%s` in %s allows one call, and matches %d (lines %s): '
                          'name each in an exception of its own'
                          % (path, kind, call, function, len(lines), ', '.join(str(n) for n in sorted(lines))))
    return errors, len(texts)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--root', default=REPO, help='folder holding the program trees (default: this repository)')
    args = ap.parse_args()
    errors, files = check(args.root)
    for e in errors:
        print(e, file=sys.stderr)
    if not errors:
        print('%d sources of %s: every file read goes through the open routine, %d calls excepted'
              % (files, ', '.join(TREES), len(EXCEPTIONS)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
