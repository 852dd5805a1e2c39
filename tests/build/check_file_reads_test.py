#!/usr/bin/env python3
"""The check of file reads (scripts/check-file-reads.py) on a copy of the
program trees: clean as checked in; failing, with the file, the line and the
kind named, on each kind of direct open planted into the copy; an exception
allows one call of its function and kind, one that matches nothing or more
than one call fails too, and no exception lies in a module that reads
users' files."""
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))
SCRIPT = os.path.join(REPO, 'scripts', 'check-file-reads.py')
TREES = ('core_src', 'terrant_src', 'varlo', 'quilda')
SOURCES = ('.h', '.hpp', '.cpp', '.cc', '.c', '.def')

spec = importlib.util.spec_from_file_location('check_file_reads', SCRIPT)
CHECK = importlib.util.module_from_spec(spec)
spec.loader.exec_module(CHECK)

# The modules that read what users give them: those of the programs' model
# layers (HDL, projects, settings, constraints, netlists, chip and pin
# files) and every module that calls the open routine. A read around the
# routine there would take a user's file unchecked: no exception may lie in
# one. Not among them: the routine's own modules, and the programs' frames,
# which may name only a Tcl source command for the guarded interpreter.
READER_LAYERS = {'core_src': {'model'}, 'varlo': {'model'}, 'quilda': {'model', 'flow', 'shell'}}
ROUTINE_CALL = re.compile(r'\b(?:openRegularFile|readRegularFile|evalTclFile|openWholeFile|readTclFile)\s*\(')
ROUTINE_MODULES = {'core_src/foundation', 'quilda/text'}
FRAMES = {'varlo/app': {'tcl'}, 'terrant_src': {'tcl'}}


def module_of(relative):
    parts = relative.split('/')
    return parts[0] if parts[0] == 'terrant_src' else '/'.join(parts[:2])


def reader_modules(root):
    readers = set()
    for tree, layers in READER_LAYERS.items():
        with open(os.path.join(root, tree, 'modules.txt'), encoding='utf-8') as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 2 and not fields[0].startswith(('#', '@')) and fields[1] in layers:
                    readers.add(tree + '/' + fields[0])
    for relative, text in CHECK.sources(root):
        if text is not None and ROUTINE_CALL.search(CHECK.strip_comments(text)):
            readers.add(module_of(relative))
    return readers - ROUTINE_MODULES - set(FRAMES)


# Another read of each kind, planted beside an excepted one.
SECOND_READ = {
    'posix': '    const int planted = ::open(path, O_RDONLY);',
    'qfile': '    QFile planted(path); planted.open(QIODevice::ReadOnly);',
    'tcl': '    const char* planted = "source planted.tcl";',
    'picture': '    QPixmap planted(path);',
}

# (kind, a line that opens a file for reading).
PLANTED = [
    ('qfile', '    QFile source(path); source.open(QIODevice::ReadOnly);'),
    ('qfile', '    if (!file.open(QIODevice::Text | QIODevice::ReadWrite)) return;'),
    ('qfile', '    QFile input(path); input.open(mode);'),
    ('qfile', '    const QIODevice::OpenMode both = QIODevice::ReadWrite; log.open(both);'),
    ('qfile', '    QFile::copy(path, other);'),
    ('qfile', '    QFile numbered(path); numbered.open(QIODevice::OpenMode(1));'),
    ('qfile', '    return QFile::open(QIODevice::OpenMode(1));'),
    ('qfile', '    held.open(QIODevice::OpenMode(flags));'),
    ('stdio', '    FILE* in = std::fopen(path, "rb");'),
    ('stdio', '    FILE* piped = popen(command, "r");'),
    ('stream', '    std::ifstream in(path);'),
    ('stream', '    std::basic_ifstream<char> typed(path);'),
    ('stream', '    std::wifstream wide(path);'),
    ('posix', '    const int fd = ::open(path,\n                          O_RDONLY | O_CLOEXEC);'),
    ('posix', '    const int implied = ::open(path, O_CLOEXEC | O_NONBLOCK);'),
    ('posix', '    const int held = O_RDWR | O_CLOEXEC; const int both = open(path, held);'),
    ('posix', '    const long raw = syscall(SYS_openat, AT_FDCWD, path, O_RDONLY);'),
    ('filesystem', '    std::filesystem::copy_file(path, other);'),
    ('filesystem', '    fs::copy(path, other, fs::copy_options::recursive);'),
    ('tcl', '    Tcl_EvalFile(interp, path);'),
    ('tcl', '    Tcl_Channel c = Tcl_FSOpenFileChannel(interp, name, "r", 0644);'),
    ('tcl', '    Tcl_Obj* word = Tcl_NewStringObj("source", -1);'),
    ('tcl', '    Tcl_Obj* script = Tcl_NewStringObj("source -encoding utf-8 x", -1);'),
    ('tcl', '    console->interpretCommand(QStringLiteral("source {%1}").arg(path), &result);'),
    ('tcl', '    const char* words[] = {"source", native.constData()};'),
    ('settings', '    QSettings settings(path, QSettings::IniFormat);'),
    ('picture', '    const QImage image(group->imagePath);'),
    ('picture', '    QPixmap picture; picture.load(tool.icon, nullptr, Qt::PreferDither);'),
    ('picture', '    pixmap.load(path);'),
    ('picture', '    QImage shown; shown.load(fileName);'),
    ('picture', '    setWindowIcon(QIcon(absolutePath(tool.icon, tool.configDir)));'),
    ('picture', '    QIcon icon(path);'),
    ('picture', '    QImageReader reader(path);'),
]

# Lines that read no user file.
HARMLESS = '''
    // file.open(QIODevice::ReadOnly); fopen(path, "r");
    /* std::ifstream in(path);
       Tcl_EvalFile(interp, path); */
    const char* text = "// not a comment";
    QFile resource(QStringLiteral(":/RC/about.json"));
    QPixmap logo(QStringLiteral(":/RC/icons/logo.png"), "PNG");
    QImage blank(16, 16, QImage::Format_ARGB32);
    buffer.open(QIODevice::WriteOnly);
    const QIODevice::OpenMode written = QIODevice::WriteOnly | QIODevice::Truncate;
    QFile out(path); out.open(written);
    QBuffer memory(&bytes); memory.open(QIODevice::ReadOnly);
    QImageReader fromMemory(&memory);
    const int made = ::open(path, O_WRONLY | O_CREAT | O_EXCL, 0600);
    const int appended = O_WRONLY | O_APPEND;
    const int log = ::open(path, appended);
    FILE* stream = fopencookie(this, "w", functions);
    std::ofstream report(path);
    const int n = used.load(std::memory_order_acquire);
    log.open(QIODevice::OpenMode(QIODevice::WriteOnly));
    out.open(QIODevice::OpenMode(2));
    std::copy(words.begin(), words.end(), out);
    const long id = syscall(SYS_gettid);
    project->load(path);
    QPixmap roundPixmap(const QPixmap& pic, int size);
    const QPixmap drawn = pictureFromFile(path);
    button->setIcon(QIcon(drawn));
    const QString note = QStringLiteral("source must be synthesized first");
    const Field fields[] = {{"source", &option->source}};
    if (frame == QLatin1String("source")) return;
'''


def copy_sources(src, dst):
    for tree in TREES:
        shutil.copytree(os.path.join(src, tree), os.path.join(dst, tree),
                        ignore=lambda folder, names: [n for n in names if not n.endswith(SOURCES)
                                                      and not os.path.isdir(os.path.join(folder, n))])


class CheckFileReads(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pristine = tempfile.mkdtemp()
        copy_sources(REPO, cls.pristine)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.pristine)

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.root = os.path.join(self.tmp, 'tree')
        shutil.copytree(self.pristine, self.root)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def run_check(self):
        done = subprocess.run([sys.executable, SCRIPT, '--root', self.root], capture_output=True, text=True)
        return done.returncode, done.stdout, done.stderr

    def append(self, relative, text):
        """Appends `text` to a file of the copy; the line it starts on."""
        path = os.path.join(self.root, relative)
        before = ''
        if os.path.exists(path):
            with open(path, encoding='utf-8') as f:
                before = f.read()
        if before and not before.endswith('\n'):
            before += '\n'
        with open(path, 'w', encoding='utf-8') as f:
            f.write(before + text)
        return before.count('\n') + 1

    def test_the_tree_is_clean(self):
        code, out, err = self.run_check()
        self.assertEqual((code, err), (0, ''))
        self.assertIn('every file read goes through the open routine', out)

    def test_each_kind_of_direct_open_is_named_by_file_line_and_kind(self):
        body = 'void planted()\n{\n'
        expected = []
        for kind, line in PLANTED:
            expected.append('core_src/hdlnetlist/Planted.cpp:%d: ' % (body.count('\n') + 1))
            expected[-1] += '(%s)' % kind
            body += line + '\n'
        body += HARMLESS + '}\n'
        self.append('core_src/hdlnetlist/Planted.cpp', body)
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        lines = err.strip().splitlines()
        self.assertEqual(len(lines), len(PLANTED), err)
        for wanted, line in zip(expected, lines):
            where, kind = wanted.split(' ')
            self.assertTrue(line.startswith(where), (wanted, line))
            self.assertIn(kind + ' that is not the open routine', line)

    def test_the_pin_planners_read_of_a_source_opened_directly(self):
        # The reader of HDL sources going back to a QFile of its own.
        first = self.append('core_src/hdlnetlist/NetlistText.cpp',
                            'QByteArray plainRead(const QString& path)\n{\n    QFile source(path);\n'
                            '    return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();\n}\n')
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        self.assertEqual(err.strip().splitlines(),
                         ['core_src/hdlnetlist/NetlistText.cpp:%d: a file opened for reading by name (qfile) that is '
                          'not the open routine: read through foundation/RegularFile.h (Terrant, Varlo) or '
                          'text/fileUtil.h (Quilda), or name the call in EXCEPTIONS of check-file-reads.py'
                          % (first + 3)])

    def test_no_exception_lies_in_a_reader_of_user_files(self):
        readers = reader_modules(REPO)
        self.assertLessEqual({'varlo/pinplanner', 'varlo/tclfiles', 'core_src/project', 'core_src/editor',
                              'quilda/reader'}, readers)
        for path, function, kind, _, why in CHECK.EXCEPTIONS:
            module = module_of(path)
            self.assertNotIn(module, readers, 'the exception for %s in %s (%s)' % (function, path, why))
            if module in FRAMES:
                self.assertIn(kind, FRAMES[module], 'the exception for %s in %s (%s)' % (function, path, why))

    def test_an_exception_allows_its_one_call_only(self):
        # Another read of the same kind at the start of every excepted
        # function, and a copy of one excepted call's line below it.
        planted = {}
        for path, function, kind, _, _ in CHECK.EXCEPTIONS:
            planted.setdefault(path, {}).setdefault(function, set()).add(kind)
        umask = '::open("/proc/self/status", O_RDONLY'
        expected = set()
        for path, kinds_of in planted.items():
            full = os.path.join(self.root, path)
            with open(full, encoding='utf-8') as f:
                text = f.read()
            if path == 'core_src/filesafety/FileReplacer.cpp':
                line = next(line for line in text.split('\n') if umask in line)
                text = text.replace(line, line + '\n' + line)
            bodies = sorted(CHECK.functions(CHECK.strip_comments(text)))
            inserts = []
            for function, kinds in kinds_of.items():
                start = next(start for start, _, name in bodies if name == function)
                inserts.append((start + 1, ''.join('\n' + SECOND_READ[kind] for kind in sorted(kinds))))
            for at, lines in sorted(inserts, reverse=True):
                text = text[:at] + lines + text[at:]
            with open(full, 'w', encoding='utf-8') as f:
                f.write(text)
            for number, line in enumerate(text.split('\n'), 1):
                for kind, second in SECOND_READ.items():
                    if line == second:
                        expected.add('%s:%d: (%s)' % (path, number, kind))
                if umask in line:
                    duplicated = number - 1
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        found = set()
        others = []
        for line in err.strip().splitlines():
            m = re.match(r'(\S+:\d+): .* \((\w+)\) that is not the open routine', line)
            if m:
                found.add('%s: (%s)' % (m.group(1), m.group(2)))
            else:
                others.append(line)
        self.assertEqual(found, expected)
        self.assertEqual(others,
                         ['core_src/filesafety/FileReplacer.cpp: the exception for the posix read `%s` in '
                          'currentUmask allows one call, and matches 2 (lines %d, %d): name each in an exception '
                          'of its own' % (umask, duplicated, duplicated + 1)])

    def test_an_exception_covers_its_own_call_function_and_kind_only(self):
        # The open routine's function may open its QFile as it does, not
        # another QFile nor a stdio stream; a function beside it may do
        # neither.
        line = self.append('core_src/foundation/RegularFile.cpp',
                           'bool openRegularFile(QFile& file, int)\n{\n    FILE* planted = fopen("x", "r");\n'
                           '    return file.open(QIODevice::ReadOnly | QIODevice::Text);\n}\n'
                           'bool besideTheRoutine(QFile& file)\n{\n    return file.open(mode);\n}\n')
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        lines = err.strip().splitlines()
        self.assertEqual(len(lines), 3, err)
        self.assertTrue(lines[0].startswith('core_src/foundation/RegularFile.cpp:%d: a stdio stream opened (stdio)'
                                            % (line + 2)), err)
        self.assertTrue(lines[1].startswith('core_src/foundation/RegularFile.cpp:%d: a file opened for reading by '
                                            'name (qfile)' % (line + 3)), err)
        self.assertTrue(lines[2].startswith('core_src/foundation/RegularFile.cpp:%d: a file opened for reading by '
                                            'name (qfile)' % (line + 7)), err)

    def test_functions_are_told_by_their_definitions(self):
        code = CHECK.strip_comments(
            'namespace a {\nstruct S {\n    int f() const { return 1; }\n    S() : x{1}, y(2) { g(); }\n};\n}\n'
            'void S::h(int v)\n{\n    if (v) {\n        auto l = [] { return 0; };\n    }\n}\n'
            'static const int table[] = {1, 2};\ntemplate <class T> T k(T t) noexcept { return t; }\n'
            'extern "C" {\nint m(void) { const char* s = "{"; return s[0]; }\n}\n')
        names = [name for _, _, name in sorted(CHECK.functions(code))]
        self.assertEqual(names, ['S::f', 'S::S', 'S::h', 'k', 'm'])

    def test_an_exception_that_matches_nothing_fails(self):
        os.remove(os.path.join(self.root, 'core_src', 'sdceditor', 'ReferenceBook.cpp'))
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        self.assertEqual(err.strip().splitlines(),
                         ['core_src/sdceditor/ReferenceBook.cpp: the exception for the qfile read '
                          '`file.open(QIODevice::ReadOnly | QIODevice::Text)` in ReferenceBook::sections (the '
                          'reference book, a Qt resource (":RC/referencebook/...")) matches nothing: remove it from '
                          'EXCEPTIONS'])


if __name__ == '__main__':
    unittest.main()
