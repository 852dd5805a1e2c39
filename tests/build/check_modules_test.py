#!/usr/bin/env python3
"""The build check on a small fixture tree: clean as checked in, and failing,
with both modules named, on each kind of fault written into a copy."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'scripts', 'check-modules.py')
FIXTURE = os.path.join(HERE, 'fixture')


class CheckModules(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.root = os.path.join(self.tmp, 'tree')
        shutil.copytree(FIXTURE, self.root, ignore=shutil.ignore_patterns('links.txt'))
        shutil.copy(os.path.join(FIXTURE, 'links.txt'), os.path.join(self.tmp, 'links.txt'))

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, relative, text):
        path = os.path.join(self.root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(text)

    def run_check(self, links=False, doc=None):
        cmd = [sys.executable, SCRIPT, '--root', self.root, '--modules',
               os.path.join(self.root, 'modules.txt'), '--prefix', 'fx']
        if links:
            cmd += ['--links', os.path.join(self.tmp, 'links.txt')]
        if doc is not None:
            path = os.path.join(self.tmp, 'DESIGN.md')
            with open(path, 'w') as f:
                f.write(doc)
            cmd += ['--doc', path]
        done = subprocess.run(cmd, capture_output=True, text=True)
        return done.returncode, done.stderr

    def assertFails(self, *needles, links=False, doc=None):
        code, err = self.run_check(links, doc)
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
