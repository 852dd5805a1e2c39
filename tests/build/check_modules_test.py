#!/usr/bin/env python3
"""The build check on small fixture trees (a tree and a program tree that
imports it) and on a copy of Varlo's: clean as checked in, and failing, with
both sides named, on each kind of fault written into a copy."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, '..', '..'))
SCRIPT = os.path.join(REPO, 'scripts', 'check-modules.py')
FIXTURE = os.path.join(HERE, 'fixture')
PROGRAM = os.path.join(HERE, 'program')


class CheckModules(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.root = os.path.join(self.tmp, 'fixture')
        shutil.copytree(FIXTURE, self.root, ignore=shutil.ignore_patterns('links.txt'))
        shutil.copy(os.path.join(FIXTURE, 'links.txt'), os.path.join(self.tmp, 'links.txt'))
        self.program = os.path.join(self.tmp, 'program')
        shutil.copytree(PROGRAM, self.program, ignore=shutil.ignore_patterns('links.txt'))
        shutil.copy(os.path.join(PROGRAM, 'links.txt'), os.path.join(self.tmp, 'program-links.txt'))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, relative, text, root=None):
        path = os.path.join(root or self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def append(self, path, text):
        with open(path, 'a') as f:
            f.write(text)

    def run_check(self, links=False, doc=None, program=False, section=None):
        root, prefix = (self.program, 'pg') if program else (self.root, 'fx')
        cmd = [sys.executable, SCRIPT, '--root', root, '--modules',
               os.path.join(root, 'modules.txt'), '--prefix', prefix]
        if links:
            cmd += ['--links', os.path.join(self.tmp, 'links.txt')]
            if program:
                cmd += ['--links', os.path.join(self.tmp, 'program-links.txt')]
        if doc is not None:
            path = os.path.join(self.tmp, 'DESIGN.md')
            with open(path, 'w') as f:
                f.write(doc)
            cmd += ['--doc', path]
            if section:
                cmd += ['--doc-section', section]
        done = subprocess.run(cmd, capture_output=True, text=True)
        return done.returncode, done.stderr

    def assertFails(self, *needles, **check):
        code, err = self.run_check(**check)
        self.assertEqual(code, 1, err)
        for needle in needles:
            self.assertIn(needle, err)
        return err

    def test_fixture_is_clean(self):
        code, err = self.run_check(links=True)
        self.assertEqual((code, err), (0, ''))

    def test_lower_module_including_a_higher_one(self):
        self.write('a/Up.cpp', '#include "a/A.h"\n#include "b/B.h"\n')
        err = self.assertFails('a/Up.cpp:2: module a includes b ("b/B.h"), which it does not declare')
        self.assertEqual(len(err.strip().splitlines()), 1, err)

    def test_include_of_an_undeclared_module_of_the_same_layer(self):
        self.write('d/D.h', '#pragma once\n')
        with open(os.path.join(self.root, 'modules.txt'), 'a') as f:
            f.write('d  model  uses=a\n')
        self.write('b/UsesD.cpp', '#include "d/D.h"\n')
        self.assertFails('module b includes d ("d/D.h")')

    def test_relative_include_into_another_module(self):
        self.write('a/Sneak.cpp', '#include "../b/B.h"\n')
        self.assertFails('module a includes "../b/B.h" by a relative path into b')

    def test_declared_use_of_a_higher_layer(self):
        self.write('modules.txt', '@layers base model ui\na base uses=b\nb model\nc ui\n')
        self.assertFails('module a (base) uses b of the higher layer model')

    def test_cycle_between_modules(self):
        self.write('modules.txt', '@layers base model ui\na base\nb model uses=a,c\nc model uses=b\n')
        self.assertFails('cycle between modules: b -> c -> b')

    def test_folder_not_in_the_table_and_module_without_folder(self):
        self.write('stray/S.h', '#pragma once\n')
        with open(os.path.join(self.root, 'modules.txt'), 'a') as f:
            f.write('ghost model uses=a\n')
        self.assertFails('folder %s/stray is not declared' % self.root,
                         'module ghost is declared but')

    def test_model_module_reaching_a_forbidden_library(self):
        with open(os.path.join(self.tmp, 'links.txt'), 'a') as f:
            f.write('fx_b: fx_a;fx_c\n')
        self.assertFails('module b (model layer) links Qt5::Widgets', links=True)

    def test_base_module_is_bound_by_the_model_rule(self):
        with open(os.path.join(self.tmp, 'links.txt'), 'a') as f:
            f.write('fx_a: Qt5::Widgets\n')
        self.assertFails('module a (base layer) links Qt5::Widgets', links=True)

    def test_bare_include_of_another_modules_header(self):
        self.write('c/Bare.cpp', '#include "C.h"\n#include "B.h"\n#include "version.h"\n')
        err = self.assertFails('c/Bare.cpp:2: module c includes "B.h" without its module: write "b/B.h"')
        self.assertEqual(len(err.strip().splitlines()), 1, err)

    def test_program_tree_is_clean(self):
        code, err = self.run_check(links=True, program=True)
        self.assertEqual((code, err), (0, ''))

    def test_program_upward_include(self):
        self.write('m/Up.cpp', '#include "v/V.h"\n', root=self.program)
        self.assertFails('m/Up.cpp:1: module m includes v ("v/V.h"), which it does not declare', program=True)

    def test_program_links_exactly_the_imported_modules_it_includes(self):
        # (case, source written into module m, line added to the table, expected fault)
        cases = [
            ('include of an unlinked module', '#include "b/B.h"\n', '',
             'm/X.cpp:1: module m includes b ("b/B.h") of fx, whose library fx_b it does not link'),
            ('link without include', '', 'w model links=fx_a,fx_b\n',
             'module w links b of an imported tree but includes none of its headers'),
            ('the whole tree', '', 'w model links=fx\n', 'module w links the whole fx'),
            ('no such module', '', 'w model links=fx_zz\n', 'module w links fx_zz, which is no module of fx'),
            ('name of an imported module', '', 'a model\n', 'module a has the name of a module of fx'),
        ]
        for what, source, line, needle in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                if source:
                    self.write('m/X.cpp', source, root=self.program)
                if line:
                    folder = line.split()[0]
                    self.write('%s/W.cpp' % folder, '#include "a/A.h"\n', root=self.program)
                    self.append(os.path.join(self.program, 'modules.txt'), line)
                self.assertFails(needle, program=True)

    def test_forbidden_library_only_through_the_allowed_target(self):
        code, err = self.run_check(links=True, program=True)
        self.assertEqual((code, err), (0, ''))
        self.append(os.path.join(self.tmp, 'program-links.txt'), 'pg_v: QScintilla::QScintilla\n')
        self.assertFails('module v (ui layer) links QScintilla::QScintilla other than through fx_c',
                         links=True, program=True)

    def test_program_document_section_with_imported_modules(self):
        doc = ('## Fixture\n| `m` | ui | a |\n'
               '## Program modules\n| module | layer | uses | imported |\n|---|---|---|---|\n'
               '| `m` | model | — | a |\n| `v` | ui | m | %s |\n## Later\n| `v` | model | — | — |\n')
        code, err = self.run_check(doc=doc % 'c', program=True, section='Program modules')
        self.assertEqual((code, err), (0, ''))
        self.assertFails('module v reads imported modules a,c, the modules table links c',
                         doc=doc % 'a, c', program=True, section='Program modules')
        self.assertFails('no section "Varlo modules"', doc=doc % 'c', program=True, section='Varlo modules')

    def test_upward_include_in_a_copy_of_varlo(self):
        repo = os.path.join(self.tmp, 'repo')
        shutil.copytree(os.path.join(REPO, 'varlo'), os.path.join(repo, 'varlo'))
        os.makedirs(os.path.join(repo, 'core_src'))
        os.makedirs(os.path.join(repo, 'docs'))
        shutil.copy(os.path.join(REPO, 'core_src', 'modules.txt'), os.path.join(repo, 'core_src'))
        shutil.copy(os.path.join(REPO, 'docs', 'DESIGN.md'), os.path.join(repo, 'docs'))
        root = os.path.join(repo, 'varlo')
        cmd = [sys.executable, SCRIPT, '--root', root, '--prefix', 'varlo']
        done = subprocess.run(cmd, capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ''))
        self.write('model/Upward.cpp', '#include "view/GraphicView.h"\n#include "ui/messageBox.h"\n', root=root)
        done = subprocess.run(cmd, capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn('model/Upward.cpp:1: module model includes view ("view/GraphicView.h"), '
                      'which it does not declare', done.stderr)
        self.assertIn('model/Upward.cpp:2: module model includes ui ("ui/messageBox.h") of core, '
                      'whose library core_ui it does not link', done.stderr)

    def shared_build(self, b_calls, b_links):
        """A build folder of the fixture with shared module libraries: a
        stand-in of the forbidden library (soname libstandin.so.5), a clean
        module a, and b, which calls the stand-in's function (b_calls) or
        only records it as needed (b_links); a program of each."""
        build = os.path.join(self.tmp, 'build')
        for folder in ('a', 'b', 'outside', 'programs'):
            os.makedirs(os.path.join(build, folder))

        def cc(out, code, *flags):
            source = out + '.c'
            with open(source, 'w') as f:
                f.write(code)
            subprocess.run(['cc', '-fPIC', '-o', out, source] + list(flags), check=True)
        standin = os.path.join(build, 'outside', 'libstandin.so')
        cc(standin, 'int widget_show(void) { return 1; }\n', '-shared', '-Wl,-soname,libstandin.so.5')
        cc(os.path.join(build, 'a', 'libfx_a.so'), 'int a_value(void) { return 2; }\n', '-shared')
        link = ['-Wl,--no-as-needed', standin] if b_links else []
        cc(os.path.join(build, 'b', 'libfx_b.so'),
           'int widget_show(void);\nint b_value(void) { return %s; }\n' % ('widget_show()' if b_calls else '3'),
           '-shared', '-Wl,--allow-shlib-undefined', *link)
        for module in ('a', 'b'):
            folder = os.path.join(build, module)
            cc(os.path.join(build, 'programs', 'uses_' + module), 'int %s_value(void);\n'
               'int main(void) { return %s_value(); }\n' % (module, module),
               '-Wl,--no-as-needed', '-L' + folder, '-lfx_' + module, '-Wl,-rpath,' + folder,
               '-Wl,-rpath-link,' + os.path.dirname(standin), '-Wl,--allow-shlib-undefined')
        return build, standin

    def run_library_check(self, build, standin, programs=False):
        cmd = [sys.executable, SCRIPT, '--root', self.root, '--modules', os.path.join(self.root, 'modules.txt'),
               '--prefix', 'fx', '--archive-root', build, '--forbidden-symbols-from', 'Qt5::Widgets=' + standin]
        if programs:
            cmd += ['--binaries-in', os.path.join(build, 'programs'), '--forbidden-soname', 'libstandin.so']
        done = subprocess.run(cmd, capture_output=True, text=True)
        return done.returncode, done.stderr

    def test_shared_module_libraries_needing_a_forbidden_library(self):
        # A model module's shared library that calls the forbidden
        # library's function, and one that only records it as needed; a
        # program that reaches it through the module's library.
        build, standin = self.shared_build(b_calls=True, b_links=True)
        code, err = self.run_library_check(build, standin, programs=True)
        self.assertEqual(code, 1, err)
        self.assertEqual(sorted(err.strip().splitlines()),
                         sorted(['libfx_b.so needs 1 symbols of libstandin.so, e.g. widget_show',
                                 'libfx_b.so needs libstandin.so.5',
                                 os.path.relpath(os.path.join(build, 'programs', 'uses_b'))
                                 + ' needs libstandin.so.5']))
        shutil.rmtree(build)
        build, standin = self.shared_build(b_calls=False, b_links=True)
        code, err = self.run_library_check(build, standin)
        self.assertEqual((code, err.strip()), (1, 'libfx_b.so needs libstandin.so.5'))
        shutil.rmtree(build)
        build, standin = self.shared_build(b_calls=False, b_links=False)
        self.assertEqual(self.run_library_check(build, standin, programs=True), (0, ''))

    def test_design_document_module_table(self):
        table = ('| module | layer | uses |\n|---|---|---|\n| `a` | base | — |\n'
                 '| `b` | model | a |\n| `c` | ui | %s |\n')
        code, err = self.run_check(doc=table % 'a, b')
        self.assertEqual((code, err), (0, ''))
        self.assertFails('module c reads ui uses=a, the modules table says ui uses=a,b', doc=table % 'a')


if __name__ == '__main__':
    expected = unittest.TestLoader().loadTestsFromTestCase(CheckModules).countTestCases()
    result = unittest.main(exit=False, verbosity=2).result
    sys.exit(0 if result.wasSuccessful() and result.testsRun == expected else 1)
