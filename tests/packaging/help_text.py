"""Reading the programs' --help texts: the commands, the options and the values an option lists.

An option line starts with "-" after two to four spaces; the option's value, if it takes one, is
the capital word after its names ("-o, --output OUT"); the values that may be given are listed
under it, either as the rows of a table indented less than its description ("   7  22050 Hz,
16 bit, stereo") or as words with a colon in its description's column ("    classic: ...").
"""
import re
import subprocess

OPTION_LINE = re.compile(r"^ {2,4}(-[-\w]+(?:, -[-\w]+)*)(?: ([A-Z][A-Z0-9_:]*))?(?:\s|$)")
VALUE_ROW = re.compile(r"^ {1,6}([^\s-]\S*)  +\S")
VALUE_ITEM = re.compile(r"^ {7,}([a-z][\w-]*): \S")
COMMAND_LINE = re.compile(r"^  ([a-z][\w-]*)(?:\s|$)")


def run_help(*args):
    done = subprocess.run(list(args) + ["--help"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} --help exited with {done.returncode}: {done.stderr}")
    return done.stdout


def options(help_text):
    """Every option name listed, mapped to whether it takes a value."""
    found = {}
    for line in help_text.splitlines():
        m = OPTION_LINE.match(line)
        if m:
            for name in m.group(1).split(", "):
                found[name] = m.group(2) is not None
    return found


def option_values(help_text, option):
    """The values in the table under an option's line, in order; empty when it lists none."""
    values, inside = [], False
    for line in help_text.splitlines():
        m = OPTION_LINE.match(line)
        if m:
            inside = option in m.group(1).split(", ")
            continue
        if not inside:
            continue
        row = VALUE_ROW.match(line) or VALUE_ITEM.match(line)
        if row:
            values.append(row.group(1))
        elif not line.startswith(" " * 7):
            inside = False
    return values


def commands(overview):
    """The commands an overview lists under "Commands:"."""
    found, inside = [], False
    for line in overview.splitlines():
        if line == "Commands:":
            inside = True
        elif inside and not line.strip():
            inside = False
        elif inside:
            m = COMMAND_LINE.match(line)
            if m:
                found.append(m.group(1))
    return found


def exit_statuses(overview):
    """The statuses an overview lists under "Exit status:"."""
    found, inside = [], False
    for line in overview.splitlines():
        if line.startswith("Exit status"):
            inside = True
        elif inside and not line.strip():
            inside = False
        elif inside:
            m = re.match(r"^ +(\d+) ", line)
            if m:
                found.append(m.group(1))
    return found
