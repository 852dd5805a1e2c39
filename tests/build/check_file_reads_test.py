#!/usr/bin/env python3
"""The check of file reads (scripts/check-file-reads.py) on a copy of the
program trees: clean as checked in; failing, with the file, the line and the
kind named, on each kind of direct open planted into the copy; an exception
covers one function and its kinds only, one that matches nothing fails too,
and the check's list of exceptions is the one kept here, reason by reason."""
import importlib.util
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

spec = importlib.util.spec_from_file_location('check_file_reads', SCRIPT)
CHECK = importlib.util.module_from_spec(spec)
spec.loader.exec_module(CHECK)

# Every place allowed to read otherwise, and why: a new exception is made
# here as well, where a review sees it.
EXCEPTIONS = [
    ('core_src/filesafety/FileReplacer.cpp', 'currentUmask', {'posix'},
     "the process's umask, read from /proc/self/status: no user file"),
    ('core_src/filesafety/FileReplacer.cpp', 'FileReplacer::open', {'posix'},
     'the save: its unnamed new file in the folder (O_TMPFILE), written, never read before'),
    ('core_src/filesafety/FileReplacer.cpp', 'FileReplacer::replaceInPlace', {'posix'},
     'the save in place: the file it writes, opened without following a link, its mark set before'),
    ('core_src/filesafety/InterruptedWrite.cpp', 'openFile', {'posix'},
     'the repair: the marks, the copies and the files it judges, opened without following a link'),
    ('core_src/filesafety/WriteMark.cpp', 'smallText', {'posix'},
     "the record of this user's writes in place, where files keep no marks: the program's own, opened without following a link"),
    ('core_src/filesafety/WriteMark.cpp', 'markWriteInPlace', {'posix'},
     'the save in place: the copy of the old content it made, opened without following a link to name the file it was made for'),
    ('core_src/filesafety/LockFile.cpp', 'LockFile::placeRecord', {'posix'},
     'the lock beside a shared file: made new (O_EXCL)'),
    ('core_src/filesafety/LockFile.cpp', 'LockFile::judge', {'posix'},
     "the lock beside a shared file: its holder's record, opened without following a link or waiting"),
    ('core_src/filesafety/OwnFiles.cpp', 'createOwnFile', {'posix'},
     "a file of the program's own beside the user's, made new (O_EXCL)"),
    ('core_src/filesafety/OwnFiles.cpp', 'syncFolder', {'posix'},
     'a folder opened to sync it (O_DIRECTORY): no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'enter', {'posix'},
     'the removal of owned entries: a folder entered (O_DIRECTORY, O_NOFOLLOW), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'OpenFolder::open', {'posix'},
     'the removal of owned entries: the folder it works in (O_DIRECTORY), no file read'),
    ('core_src/filesafety/OwnedRemoval.cpp', 'listEntries', {'posix'},
     'the removal of owned entries: the folder it lists (O_DIRECTORY), no file read'),
    ('core_src/filesafety/ProcessOwner.cpp', 'smallFile', {'posix'},
     'the owner of a process: /proc files and the boot id, no user file'),
    ('core_src/foundation/RegularFile.cpp', 'openFile', {'posix'},
     'the open routine: the descriptor that openRegularFile and readRegularFile read'),
    ('core_src/foundation/RegularFile.cpp', 'openRegularFile', {'qfile'},
     'the open routine: a QFile over the checked descriptor, or a Qt resource'),
    ('core_src/foundation/RegularFile.cpp', 'readRegularFile', {'qfile'},
     'the open routine: a Qt resource read whole'),
    ('quilda/text/fileUtil.cpp', 'openRegular', {'posix'},
     "Quilda's open routine under openWholeFile and readTclFile (Quilda links no Qt)"),
    ('varlo/app/PlacementLoading.cpp', 'Placement_GUI::sourceTclFileOnly', {'tcl'},
     "the guarded interpreter's source (tcltext/TclGuard.h), which reads through the open routine"),
    ('terrant_src/ZK_GUIProject.cpp', 'sourceCommand', {'tcl'},
     "the console's source of a new cell's script: the guarded source, which reads through the open routine"),
    ('core_src/foundation/MadeFiles.cpp', 'MadeFiles::readRecord', {'posix', 'qfile'},
     "the program's own record of what it made, opened without following a link and judged by its owner and mode"),
    ('core_src/foundation/RunGuard.cpp', 'readStat', {'posix'},
     "the run's guard: /proc/<pid>/stat of a run's process, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'openProc', {'posix'},
     "the run's guard and its launcher: /proc, to find a run's processes, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'forEachChildOf', {'posix'},
     "the run's guard and its launcher: /proc/<pid>/task/<tid>/children, no user file"),
    ('core_src/foundation/RunGuard.cpp', 'closeAllBut', {'posix'},
     "the run's guard: /proc/self/fd, to close what a child must not hold"),
    ('core_src/sdceditor/ReferenceBook.cpp', 'ReferenceBook::sections', {'qfile'},
     "the reference book, a Qt resource (\":RC/referencebook/...\")"),
    ('core_src/resources/ProgramIcons.cpp', 'loadProgramIcons', {'picture'},
     'the program icons of the resource folder iconsDir (":/RC/icons")'),
]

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
                          'text/fileUtil.h (Quilda), or name the place in EXCEPTIONS of check-file-reads.py'
                          % (first + 3)])

    def test_the_exceptions_are_the_ones_kept_here(self):
        self.assertEqual(CHECK.EXCEPTIONS, EXCEPTIONS)

    def test_a_new_exception_is_seen_here(self):
        # The fault this list guards against: a direct read in the pin
        # planner's inout files with an exception made for it in the check.
        line = self.append('varlo/pinplanner/InoutFiles.cpp',
                           'QByteArray plainInout(const QString& path)\n{\n    QFile in(path);\n'
                           '    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();\n}\n')
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        self.assertTrue(err.startswith('varlo/pinplanner/InoutFiles.cpp:%d: a file opened for reading by name (qfile)'
                                       % (line + 3)), err)
        widened = CHECK.EXCEPTIONS + [('varlo/pinplanner/InoutFiles.cpp', 'plainInout', {'qfile'}, 'planted')]
        self.assertNotEqual(widened, EXCEPTIONS)

    def test_an_exception_covers_its_own_function_and_kinds_only(self):
        # The open routine's function may open a QFile, not a stdio stream;
        # a function beside it may do neither.
        line = self.append('core_src/foundation/RegularFile.cpp',
                           'bool openRegularFile(QFile& file, int)\n{\n    FILE* planted = fopen("x", "r");\n'
                           '    return file.open(QIODevice::ReadOnly);\n}\n'
                           'bool besideTheRoutine(QFile& file)\n{\n    return file.open(QIODevice::ReadOnly);\n}\n')
        code, _, err = self.run_check()
        self.assertEqual(code, 1, err)
        lines = err.strip().splitlines()
        self.assertEqual(len(lines), 2, err)
        self.assertTrue(lines[0].startswith('core_src/foundation/RegularFile.cpp:%d: a stdio stream opened (stdio)'
                                            % (line + 2)), err)
        self.assertTrue(lines[1].startswith('core_src/foundation/RegularFile.cpp:%d: a file opened for reading by '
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
                         ['core_src/sdceditor/ReferenceBook.cpp: the exception for qfile reads in '
                          'ReferenceBook::sections (the reference book, a Qt resource (":RC/referencebook/...")) '
                          'matches nothing: remove it from EXCEPTIONS'])


if __name__ == '__main__':
    unittest.main()
