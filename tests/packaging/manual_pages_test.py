#!/usr/bin/env python3
"""The manual pages document every command, option and exit status that the programs' --help
lists, and nothing that it does not; every option zorbu-cli's --help lists is one its command
accepts. Whoever adds an option to a program adds it to its page: this test says where.

    manual_pages_test.py MAN_SOURCE_DIR ZORBU_CLI [ZORBU]
"""
import os
import re
import subprocess
import sys
import unittest

import help_text

MAN_DIR, CLI = sys.argv[1], sys.argv[2]
WINDOW = sys.argv[3] if len(sys.argv) > 3 else None
TERM = re.compile(r"^\*-")            # a line that names options, at the start of a definition
OPTION = re.compile(r"\*(-[-\w]+)\*")


class Page:
    """A manual page's scdoc source, by section ("# NAME") and subsection ("## info")."""

    def __init__(self, name):
        self.path = os.path.join(MAN_DIR, name + ".scd")
        self.file = os.path.relpath(self.path, os.path.join(MAN_DIR, ".."))
        self.parts = {}
        section = subsection = None
        with open(self.path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("## "):
                    subsection = line[3:].strip()
                elif line.startswith("# "):
                    section, subsection = line[2:].strip(), None
                elif section:
                    self.parts.setdefault((section, subsection), []).append(line)

    def subsections(self, section):
        return [sub for (sec, sub) in self.parts if sec == section and sub]

    def options(self, section, subsection=None):
        found = set()
        for line in self.parts.get((section, subsection), []):
            if TERM.match(line):
                found.update(OPTION.findall(line))
        return found

    def terms(self, section):
        return {m.group(1) for line in self.parts.get((section, None), [])
                for m in [re.match(r"^\*([^*]+)\*", line)] if m}


def compare(case, documented, listed, where, program):
    problems = []
    missing = sorted(set(listed) - documented)
    extra = sorted(documented - set(listed))
    if missing:
        problems.append(f"{program} --help lists {', '.join(missing)}, which {where} does not "
                        "document: add each one there, as '*--name* _VALUE_' with its meaning on "
                        "the next line, indented by a tab")
    if extra:
        problems.append(f"{where} documents {', '.join(extra)}, which {program} --help does not "
                        "list: take it out of the page, or give the program the option")
    if problems:
        case.fail("\n".join(problems))


class ZorbuCliPage(unittest.TestCase):
    page = Page("zorbu-cli.1")
    overview = help_text.run_help(CLI)

    def test_every_command_has_its_subsection_and_no_other(self):
        listed = help_text.commands(self.overview)
        self.assertTrue(listed, "no commands found in zorbu-cli --help")
        compare_names = set(self.page.subsections("COMMANDS"))
        self.assertEqual(sorted(set(listed) - compare_names), [],
                         f"commands without a '## NAME' subsection under '# COMMANDS' in {self.page.file}")
        self.assertEqual(sorted(compare_names - set(listed)), [],
                         f"subsections of '# COMMANDS' in {self.page.file} that are no command of zorbu-cli")

    def test_the_overview_options_are_the_global_options(self):
        compare(self, self.page.options("GLOBAL OPTIONS"), help_text.options(self.overview),
                f"'# GLOBAL OPTIONS' in {self.page.file}", "zorbu-cli")

    def test_each_command_documents_exactly_the_options_of_its_help(self):
        for command in help_text.commands(self.overview):
            with self.subTest(command=command):
                listed = help_text.options(help_text.run_help(CLI, command))
                compare(self, self.page.options("COMMANDS", command), listed,
                        f"'## {command}' in {self.page.file}", f"zorbu-cli {command}")

    def test_every_value_an_option_lists_is_in_the_page(self):
        text = "\n".join("\n".join(lines) for lines in self.page.parts.values())
        for command in help_text.commands(self.overview):
            help = help_text.run_help(CLI, command)
            for option in help_text.options(help):
                for value in help_text.option_values(help, option):
                    with self.subTest(command=command, option=option, value=value):
                        self.assertRegex(text, r"(?<![\w-])" + re.escape(value) + r"(?![\w-])",
                                         f"zorbu-cli {command} --help lists '{value}' for {option}, which "
                                         f"{self.page.file} does not name: describe it with the option")

    def test_every_option_listed_is_one_the_command_accepts(self):
        for command in help_text.commands(self.overview):
            for option in help_text.options(help_text.run_help(CLI, command)):
                with self.subTest(command=command, option=option):
                    done = subprocess.run([CLI, command, option], capture_output=True, text=True,
                                          timeout=60, stdin=subprocess.DEVNULL)
                    self.assertNotIn("unknown option", done.stderr,
                                     f"zorbu-cli {command} --help lists {option}, which it refuses")

    def test_every_exit_status_is_documented(self):
        listed = help_text.exit_statuses(self.overview)
        self.assertTrue(listed, "no exit statuses found in zorbu-cli --help")
        missing = sorted(set(listed) - self.page.terms("EXIT STATUS"), key=int)
        self.assertFalse(missing, f"exit statuses {missing} of zorbu-cli --help are not under "
                                  f"'# EXIT STATUS' in {self.page.file}")


@unittest.skipUnless(WINDOW, "the window is not built")
class ZorbuPage(unittest.TestCase):
    def test_the_options_are_those_of_the_help(self):
        page = Page("zorbu.1")
        compare(self, page.options("OPTIONS"), help_text.options(help_text.run_help(WINDOW)),
                f"'# OPTIONS' in {page.file}", "zorbu")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
