#!/usr/bin/env python3
"""The QML lint gate on small planted modules, with the settings of qt/qml: one row per case, the
reason in its name. Needs the build tree named by TESK_BUILD_DIR (default build/test)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SCRIPT = os.path.join(ROOT, "scripts", "qmllint")
BUILD = os.environ.get("TESK_BUILD_DIR", os.path.join(ROOT, "build", "test"))
QMLLINT = os.environ.get("TESK_QMLLINT", "/usr/lib/qt6/bin/qmllint")

# (name, {file: text}, expected "file:line" of the faults, or [] when the module must pass)
CASES = [
    ("a clean component passes, reading a context property and a script library",
     {"Clean.qml": 'import QtQuick\nimport "Sizes.js" as Sizes\nItem {\n    width: Sizes.wide\n'
                   '    height: editor.height\n    Component.onCompleted: Qt.callLater(() => {})\n}\n',
      "Sizes.js": ".pragma library\nvar wide = 20\n"},
     []),
    ("a binding to a property the element does not have fails",
     {"Bound.qml": 'import QtQuick\nRectangle {\n    radius: 2\n    colr: "red"\n}\n'}, ["Tesk/Bound.qml:4"]),
    ("a handler of a signal the element does not have fails",
     {"Handler.qml": "import QtQuick\nItem {\n    onClickedd: {}\n}\n"}, ["Tesk/Handler.qml:3"]),
    ("a type that does not resolve fails",
     {"Typed.qml": "import QtQuick\nItem {\n    NoSuchItem {}\n}\n"}, ["Tesk/Typed.qml:3"]),
    ("a media item type of the module resolves, and a binding it lacks fails",
     {"Media.qml": "import QtQuick\nimport Tesk.Media\nItem {\n    PreviewCornerMask {\n        radius: 4\n"
                   "    }\n    SpeedCurvePlot {\n        nodeWidth: 3\n    }\n}\n"},
     ["Tesk/Media.qml:8"]),
]


class QmlLintGate(unittest.TestCase):
    def run_gate(self, files):
        with tempfile.TemporaryDirectory() as scratch:
            shutil.copy(os.path.join(ROOT, "qt", "qml", ".qmllint.ini"), scratch)
            module = os.path.join(scratch, "Tesk")
            os.mkdir(module)
            for name, text in files.items():
                with open(os.path.join(module, name), "w", encoding="utf-8") as f:
                    f.write(text)
            return subprocess.run([sys.executable, SCRIPT, "--build", BUILD, "--qmllint", QMLLINT,
                                   "--module", module], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                run = self.run_gate(files)
                found = sorted({":".join(line.split(":")[:2]) for line in run.stdout.splitlines() if line})
                self.assertEqual(found, sorted(expected), run.stdout + run.stderr)
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
