#!/usr/bin/env python3
"""The bash completion of zorbu-cli and zorbu: commands, options and option values as the
programs' --help lists them, module files for file arguments.

    completion_test.py COMPLETION_SCRIPT ZORBU_CLI [ZORBU]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import help_text

SCRIPT, CLI = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
WINDOW = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None

MODULES = ["a.mod", "B.MOD", "mod.intro", "-dash.mod"]
OTHERS = ["notes.txt", "song.wav", "modern.txt"]


class Completion(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix=f"zorbu-completion-{os.getpid()}-")
        for name in MODULES + OTHERS:
            open(os.path.join(cls.folder, name), "w").close()
        os.mkdir(os.path.join(cls.folder, "sub"))
        # The programs as an install puts them: on the PATH, by their names.
        cls.bin = tempfile.mkdtemp(prefix=f"zorbu-completion-bin-{os.getpid()}-")
        os.symlink(CLI, os.path.join(cls.bin, "zorbu-cli"))
        if WINDOW:
            os.symlink(WINDOW, os.path.join(cls.bin, "zorbu"))
        cls.overview = help_text.run_help(CLI)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)
        shutil.rmtree(cls.bin)

    def offered(self, line):
        """What Tab offers at the end of the command line."""
        words = line.split(" ")
        program = words[0]
        function = "_zorbu_cli" if program == "zorbu-cli" else "_zorbu"
        script = (f'source "{SCRIPT}"\n'
                  'COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()\n'
                  f'{function} "$1" "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD-1]}}"\n'
                  'printf "%s\\n" "${COMPREPLY[@]}"\n')
        env = dict(os.environ, PATH=self.bin + os.pathsep + os.environ.get("PATH", ""))
        done = subprocess.run(["bash", "-c", script, "bash"] + words, capture_output=True, text=True,
                              cwd=self.folder, env=env, timeout=60)
        self.assertEqual(done.stderr, "", f"completing '{line}'")
        return sorted(filter(None, done.stdout.split("\n")))

    def test_fixed_cases(self):
        modules_and_folders = sorted(MODULES + ["sub"])
        cases = [
            ("zorbu-cli r", ["render"]),
            ("zorbu-cli render ", modules_and_folders),
            ("zorbu-cli render a.mod --quality 1", ["1", "10", "11"]),
            ("zorbu-cli play --loop --quality ", sorted(str(n) for n in range(12))),
            ("zorbu-cli render --seconds ", []),
            ("zorbu-cli render -o so", ["song.wav"]),
            ("zorbu-cli info --json ", modules_and_folders),
            ("zorbu-cli info -- -", ["-dash.mod"]),
            ("zorbu-cli info s", ["sub"]),
        ]
        if WINDOW:
            cases += [("zorbu ", modules_and_folders), ("zorbu --v", ["--version"])]
        for line, expected in cases:
            with self.subTest(line=line):
                self.assertEqual(self.offered(line), expected)

    def test_the_first_word_is_a_command_or_a_global_option(self):
        expected = help_text.commands(self.overview) + list(help_text.options(self.overview))
        self.assertEqual(self.offered("zorbu-cli "), sorted(expected))

    def test_every_option_of_every_command_is_offered(self):
        for command in help_text.commands(self.overview):
            with self.subTest(command=command):
                listed = help_text.options(help_text.run_help(CLI, command))
                self.assertEqual(self.offered(f"zorbu-cli {command} -"), sorted(listed))

    def test_the_values_an_option_lists_are_offered_after_it(self):
        for command in help_text.commands(self.overview):
            help = help_text.run_help(CLI, command)
            for option, takes_value in help_text.options(help).items():
                values = help_text.option_values(help, option)
                if takes_value and values:
                    with self.subTest(command=command, option=option):
                        self.assertEqual(self.offered(f"zorbu-cli {command} {option} "), sorted(values))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
