#!/usr/bin/env python3
"""Every section and key the window writes to its settings file is described under SETTINGS in
zorbu(1). The window is run as a user would (offscreen, playing the demo song on SDL's disk
driver, in a scratch home) and closed; then its settings file is read.

    settings_keys_test.py MAN_SOURCE_DIR ZORBU
"""
import configparser
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

MAN_DIR, WINDOW = sys.argv[1], sys.argv[2]
PAGE = os.path.join(MAN_DIR, "zorbu.1.scd")


def documented_settings():
    """{section: names} from '## [Section]' and '*Key*' definitions under '# SETTINGS'."""
    found, section, inside = {}, None, False
    with open(PAGE, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# "):
                inside = line.strip() == "# SETTINGS"
            elif inside and line.startswith("## ["):
                section = line.strip()[4:-1]
                found[section] = set()
            elif inside and section and line.startswith("*"):
                found[section].update(re.findall(r"\*([A-Za-z][\w ]*)\*", line))
    return found


def without_number(key):
    return re.sub(r"\d+$", "", key)


class SettingsKeys(unittest.TestCase):
    def test_every_key_the_window_writes_is_documented(self):
        home = tempfile.mkdtemp(prefix=f"zorbu-settings-{os.getpid()}-")
        try:
            os.mkdir(os.path.join(home, "run"), 0o700)
            raw = os.path.join(home, "audio.raw")
            env = {"PATH": os.environ.get("PATH", ""), "HOME": home, "QT_QPA_PLATFORM": "offscreen",
                   "XDG_RUNTIME_DIR": os.path.join(home, "run"),
                   "XDG_CONFIG_HOME": os.path.join(home, "config"),
                   "XDG_DATA_HOME": os.path.join(home, "data"),
                   "SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": raw}
            window = subprocess.Popen([WINDOW, "--demo"], env=env, stdout=subprocess.PIPE,
                                      stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
            # Once the driver writes, the song plays and the window takes a close request.
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and not (os.path.exists(raw) and os.path.getsize(raw)):
                time.sleep(0.05)
            window.send_signal(signal.SIGTERM)
            log = window.communicate(timeout=60)[0].decode(errors="replace")
            self.assertEqual(window.returncode, 0, log)

            written = configparser.ConfigParser(interpolation=None, strict=False)
            written.optionxform = str
            written.read(os.path.join(home, "config", "zorbu", "zorbu.INI"), encoding="utf-8")
            self.assertTrue(written.sections(), "the window wrote no settings:\n" + log)
            documented = documented_settings()
            for section in written.sections():
                names = documented.get(section)
                self.assertIsNotNone(names, f"zorbu writes the section [{section}], which '# SETTINGS' in "
                                            f"man/zorbu.1.scd does not describe: add '## [{section}]' there")
                stems = {without_number(n) for n in names}
                for key in written[section]:
                    with self.subTest(section=section, key=key):
                        self.assertTrue(key in names or without_number(key) in stems,
                                        f"zorbu writes [{section}] {key}, which '## [{section}]' in "
                                        f"man/zorbu.1.scd does not describe: add '*{key}*' there")
        finally:
            shutil.rmtree(home)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
