#!/usr/bin/env python3
"""The check of file reads (scripts/check-file-reads.py) on a copy of the
program trees: clean as checked in; failing, with the file, the line and the
kind named, on each kind of direct open planted into the copy; an exception
that covers one kind only, and one that matches nothing, fail too."""
import os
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

# (kind, a line that opens a file for reading).
PLANTED = [
    ('qfile', '    QFile source(path); source.open(QIODevice::ReadOnly);'),
    ('qfile', '    if (!file.open(QIODevice::Text | QIODevice::ReadWrite)) return;'),
    ('qfile', '    QFile input(path); input.open(mode);'),
    ('qfile', '    const QIODevice::OpenMode both = QIODevice::ReadWrite; log.open(both);'),
    ('qfile', '    QFile::copy(path, other);'),
    ('stdio', '    FILE* in = std::fopen(path, "rb");'),
    ('stream', '    std::ifstream in(path);'),
    ('stream', '    std::basic_ifstream<char> typed(path);'),
    ('stream', '    std::wifstream wide(path);'),
    ('posix', '    const int fd = ::open(path,\n                          O_RDONLY | O_CLOEXEC);'),
    ('posix', '    const int implied = ::open(path, O_CLOEXEC | O_NONBLOCK);'),
    ('posix', '    const int held = O_RDWR | O_CLOEXEC; const int both = open(path, held);'),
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
                          'text/fileUtil.h (Quilda), or name the place in EXCEPTIONS of check-file-reads.py'
                          % (first + 3)])

    def test_an_exception_covers_its_own_kinds_only(self):
        # Tcl's channel is excepted in the Tcl file runner; a stdio read is not.
        line = self.append('varlo/commands/TclFileRunner.cpp', 'FILE* planted = fopen("x", "r");\n')
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        self.assertEqual(len(err.strip().splitlines()), 1, err)
        self.assertTrue(err.startswith('varlo/commands/TclFileRunner.cpp:%d: a stdio stream opened (stdio)' % line), err)

    def test_an_exception_that_matches_nothing_fails(self):
        os.remove(os.path.join(self.root, 'core_src', 'foundation', 'RunGuard.cpp'))
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        self.assertEqual(err.strip().splitlines(),
                         ['core_src/foundation/RunGuard.cpp: the exception for posix reads (the run\'s guard: /proc '
                          'and /proc/<pid>/stat of the run\'s processes, /dev/null; no user file) matches nothing: '
                          'remove it from EXCEPTIONS'])


if __name__ == '__main__':
    unittest.main()
