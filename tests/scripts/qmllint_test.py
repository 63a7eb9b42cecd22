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
    ("a clean component passes, reading an id and a script library",
     {"Clean.qml": 'import QtQuick\nimport "Sizes.js" as Sizes\nItem {\n    id: box\n    width: Sizes.wide\n'
                   '    height: box.width\n    Component.onCompleted: Qt.callLater(() => {})\n}\n',
      "Sizes.js": ".pragma library\nvar wide = 20\n"},
     []),
    ("a context property read fails: the program's objects are read through Program",
     {"Context.qml": "import QtQuick\nItem {\n    height: editor.height\n}\n"}, ["Tesk/Context.qml:3"]),
    ("an outer id read from a delegate fails while the file's components are unbound",
     {"Outer.qml": "import QtQuick\nItem {\n    id: outer\n    Repeater {\n        model: 2\n"
                   "        delegate: Item {\n            width: outer.width\n        }\n    }\n}\n"},
     ["Tesk/Outer.qml:7"]),
    ("the same read passes once the file's components are bound to it",
     {"Outer.qml": "pragma ComponentBehavior: Bound\nimport QtQuick\nItem {\n    id: outer\n    Repeater {\n"
                   "        model: 2\n        delegate: Item {\n            width: outer.width\n        }\n    }\n}\n"},
     []),
    ("an outer id read from a Loader's own component fails: Qt 6.4 cannot bind it",
     {"Loaded.qml": "import QtQuick\nItem {\n    id: outer\n    Loader {\n        sourceComponent: Item {\n"
                    "            width: outer.width\n        }\n    }\n}\n"},
     ["Tesk/Loaded.qml:6"]),
    ("the same part passes as a file of its own, handed what it reads through setSource",
     {"Loaded.qml": "import QtQuick\nItem {\n    id: outer\n    Loader {\n        id: part\n    }\n"
                    '    Component.onCompleted: part.setSource(Qt.resolvedUrl("Part.qml"), { host: outer })\n}\n',
      "Part.qml": "pragma ComponentBehavior: Bound\nimport QtQuick\nItem {\n    id: part\n"
                  "    required property Item host\n    width: part.host.width\n}\n"},
     []),
    ("a bound delegate that reads its index from the view's context fails",
     {"Context.qml": "pragma ComponentBehavior: Bound\nimport QtQuick\nItem {\n    Repeater {\n        model: 2\n"
                     "        delegate: Item {\n            width: index\n        }\n    }\n}\n"},
     ["Tesk/Context.qml:7"]),
    ("an id inside a control's contentItem fails: it would build the content at once, not deferred",
     {"Deferred.qml": "import QtQuick\nimport QtQuick.Controls\nPopup {\n    contentItem: Item {\n"
                      "        Rectangle {\n            id: fill\n            width: fill.height\n        }\n    }\n}\n"},
     ["Tesk/Deferred.qml:4"]),
    ("the same content passes as a file of its own, whose ids stay inside it",
     {"Deferred.qml": "import QtQuick\nimport QtQuick.Controls\nPopup {\n    contentItem: Fill {}\n}\n",
      "Fill.qml": "import QtQuick\nItem {\n    Rectangle {\n        id: fill\n        width: fill.height\n    }\n}\n"},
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

    def run_codemod(self, files, option):
        """The planted files after the codemod `option` ran twice, and what the second run printed."""
        with tempfile.TemporaryDirectory() as scratch:
            module = os.path.join(scratch, "Tesk")
            os.mkdir(module)
            for name, text in files.items():
                with open(os.path.join(module, name), "w", encoding="utf-8") as f:
                    f.write(text)
            command = [sys.executable, SCRIPT, "--build", BUILD, "--qmllint", QMLLINT, "--module", module, option]
            subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            again = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            written = {}
            for name in files:
                with open(os.path.join(module, name), encoding="utf-8") as f:
                    written[name] = f.read()
            return written, again.stdout

    def test_program_codemod_moves_reads_of_the_program_objects_onto_program(self):
        source = ('import QtQuick\nItem {\n    property var keys: ({ editor: 1 })\n'
                  '    property bool themed: typeof editor !== "undefined"\n'
                  '    // the editor window\n    objectName: "editor"\n    width: box.editor + editor.width\n'
                  '    height: themed ? i18n.size : editor\n    Item {\n        id: box\n        property int editor: 3\n'
                  '    }\n}\n')
        written, again = self.run_codemod({"Reads.qml": source}, "--program")
        self.assertEqual(written["Reads.qml"], source, "a file that declares a member named editor is left")
        source = source.replace("        property int editor: 3\n", "")
        written, again = self.run_codemod({"Reads.qml": source}, "--program")
        self.assertEqual(written["Reads.qml"], source.replace('typeof editor !== "undefined"', "Program.editor != null")
                         .replace("+ editor.width", "+ Program.editor.width").replace("i18n.size : editor\n",
                                                                                   "i18n.size : Program.editor\n")
                         .replace("themed ? i18n", "themed ? Program.i18n"))
        self.assertIn("0 read(s)", again, "a second run finds nothing left")

    def test_bind_codemod_binds_only_what_qt_can_build_bound(self):
        outer = ("import QtQuick\nItem {\n    id: outer\n    Repeater {\n        model: 2\n        delegate: Item {\n"
                 "            required property int index\n            width: outer.width + index\n        }\n    }\n}\n")
        loaded = "import QtQuick\nItem {\n    id: outer\n    Loader {\n        sourceComponent: Item { width: outer.width }\n    }\n}\n"
        context = ("import QtQuick\nItem {\n    id: outer\n    Repeater {\n        model: 2\n        delegate: Item {\n"
                   "            width: outer.width + index\n        }\n    }\n}\n")
        shared = ("import QtQuick\nItem {\n    id: outer\n    Item {\n        id: lane\n    }\n    Repeater {\n"
                  "        model: 2\n        delegate: Item {\n            property int lane: 1\n"
                  "            width: outer.width + lane\n        }\n    }\n}\n")
        written, again = self.run_codemod({"Outer.qml": outer, "Loaded.qml": loaded, "Context.qml": context,
                                           "Shared.qml": shared}, "--bind")
        self.assertEqual(written["Outer.qml"], "pragma ComponentBehavior: Bound\n" + outer)
        self.assertEqual(written["Loaded.qml"], loaded, "a Loader cannot build a bound component in Qt 6.4")
        self.assertEqual(written["Context.qml"], context, "its delegate reads index from the view's context")
        self.assertEqual(written["Shared.qml"], shared, "bound, `lane` in the delegate would read the id")
        self.assertIn("bound the components of 0 file(s)", again)

    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name):
                run = self.run_gate(files)
                found = sorted({":".join(line.split(":")[:2]) for line in run.stdout.splitlines() if line})
                self.assertEqual(found, sorted(expected), run.stdout + run.stderr)
                self.assertEqual(run.returncode, 1 if expected else 0, run.stdout + run.stderr)


if __name__ == "__main__":
    unittest.main()
