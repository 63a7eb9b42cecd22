#!/usr/bin/env python3
"""The include-layer check on small planted trees: one row per case, the reason in its name."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# (name, {path: text}, expected fault lines or None when the tree must pass)
CASES = [
    ("a folder may include itself and every folder below",
     {"media/Probe.cpp": '#include "media/Probe.h"\n#include "services/Client.h"\n#include "platform/Files.h"\n'},
     None),
    ("services may use the app library below it",
     {"services/Account.cpp": '#include "app/UiLanguage.h"\n'}, None),
    ("an upward include fails with its file and line",
     {"media/Probe.cpp": '#include <QObject>\n#include "editor/EditorController.h"\n'},
     ["media/Probe.cpp:2"]),
    ("the app library may not use services",
     {"app/Preferences.cpp": '#include "services/Account.h"\n'}, ["app/Preferences.cpp:1"]),
    ("the program's files may include every folder",
     {"program/Startup.cpp": '#include "editor/EditorController.h"\n#include "services/StartupUpdater.h"\n',
      "program/main.cpp": '#include "editor/EditorController.h"\n'}, None),
    ("a program file outside program/ is still the library",
     {"app/Startup.cpp": '#include "editor/EditorController.h"\n'}, ["app/Startup.cpp:1"]),
    ("no library includes the program",
     {"editor/Window.cpp": '#include "program/Startup.h"\n'}, ["editor/Window.cpp:1"]),
    ("the code host may include platform only",
     {"codehost/Host.cpp": '#include "platform/SharedMemory.h"\n#include "codehost/Writer.h"\n'}, None),
    ("a planted include of the model in the code host's tests fails",
     {"tests/codehost/HostTest.cpp": '#include "codehost/Writer.h"\n#include "model/Project.h"\n'},
     ["tests/codehost/HostTest.cpp:2"]),
    ("the editor never includes the code host",
     {"codeanimation/Reader.cpp": '#include "codehost/Writer.h"\n'}, ["codeanimation/Reader.cpp:1"]),
    ("tests stand where the folder they test stands",
     {"tests/model/ProjectTest.cpp": '#include "editor/EditorController.h"\n'},
     ["tests/model/ProjectTest.cpp:1"]),
    ("tests of the program may include everything",
     {"tests/program/RunTest.cpp": '#include "editor/EditorController.h"\n'}, None),
    ("benchmarks stand where their folder stands",
     {"bench/model/SaveBench.cpp": '#include "media/TimelineMedia.h"\n'}, ["bench/model/SaveBench.cpp:1"]),
    ("system and local includes are not layers",
     {"platform/Paths.cpp": '#include <editor/x.h>\n#include "Paths.h"\n#include "qt/qml/x.h"\n'}, None),
    ("a commented-out include is no include",
     {"model/Project.cpp": '// #include "app/Preferences.h"\n'}, None),
    ("a library links what its files include below it",
     {"media/CMakeLists.txt": "tesk_library(media DEPENDS tesk_render tesk_platform Qt6::Core)\n",
      "media/Probe.cpp": '#include "render/Paint.h"\n#include "platform/Files.h"\n'}, None),
    ("a link up the layers fails, in the library call or a later link",
     {"app/CMakeLists.txt": "tesk_library(app DEPENDS tesk_model)\ntarget_link_libraries(tesk_app PUBLIC tesk_render)\n",
      "app/Themes.cpp": '#include "model/Project.h"\n'},
     ["app/CMakeLists.txt"]),
    ("a link to a library none of the files include fails",
     {"media/CMakeLists.txt": "tesk_library(media DEPENDS tesk_services tesk_model)\n",
      "media/Probe.cpp": '#include "model/Project.h"\n'},
     ["media/CMakeLists.txt"]),
    ("a link to a target that no CMake file makes fails; one the tree makes passes",
     {"editor/CMakeLists.txt": "tesk_library(editor DEPENDS tesk_model tesk_speech tesk_qmlplugin)\n",
      "qt/CMakeLists.txt": "qt_add_qml_module(tesk_qml URI Tesk PLUGIN_TARGET tesk_qmlplugin)\n",
      "editor/Speech.cpp": '#include "model/Project.h"\n'},
     ["editor/CMakeLists.txt"]),
    ("a commented link is no link",
     {"media/CMakeLists.txt": "# tesk_library(media DEPENDS tesk_editor)\ntesk_library(media DEPENDS tesk_model)\n",
      "media/Probe.cpp": '#include "model/Project.h"\n'}, None),
    ("every top-level folder is in the README's layout list",
     {"README.md": "# T\n\n## Layout\n\n- `model/` records\n\n## Other\n\n- `media/` is named too late\n",
      "model/Project.cpp": "\n", "media/Probe.cpp": "\n"},
     ["README.md"]),
    ("a folder whose subfolders the list names must name each source subfolder",
     {"README.md": "## Layout\n\n- `media/` probing; `media/audio/` the mix\n",
      "media/audio/Mix.cpp": "\n", "media/curve/Plot.cpp": "\n", "media/data/notes.txt": "\n"},
     ["README.md"]),
    ("a drawing file that evaluates a settings document fails, a comment does not",
     {"export/BakeClip.cpp": "// not evaluatedTransform(t)\nauto e = evaluatedTransform(t, 0, 1, 1);\n",
      "media/monitor/Mixer.cpp": "x = evaluatedTransform (t, 0, 1, 1);\n",
      "media/monitor/MonitorLayer.h": "\n\ninline auto e = evaluatedTransform(t, 0, 1, 1);\n",
      "render/Compose.cpp": "auto e = evaluatedTransform(t, 0, 1, 1);\n",
      "export/VisualGraph.cpp": "\nauto e = evaluatedTransform(t, 0, 1, 1);\n"},
     ["export/BakeClip.cpp:2", "export/VisualGraph.cpp:2", "media/monitor/Mixer.cpp:1",
      "media/monitor/MonitorLayer.h:3", "render/Compose.cpp:1"]),
    ("the project queries, the settings shown on request and the other exports may evaluate",
     {"editor/Canvas/Pick.cpp": "e = evaluatedTransform(t, 0, 1, 1);\n",
      "editor/Monitor/MonitorLayers.cpp": "e = evaluatedTransform(t, 0, 1, 1);\n",
      "export/ExportJob.cpp": "e = evaluatedTransform(t, 0, 1, 1);\n"}, None),
]


class CheckLayers(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                full = os.path.join(root, path)
                os.makedirs(os.path.dirname(full), exist_ok=True)
                with open(full, "w", encoding="utf-8") as source:
                    source.write(text)
            return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)

    def test_cases(self):
        for name, files, faults in CASES:
            with self.subTest(name):
                result = self.run_on(files)
                if faults is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertNotEqual(result.returncode, 0, result.stdout)
                    reported = [line for line in result.stdout.splitlines()
                                if line.startswith("layers: ") and "depend one way" not in line]
                    self.assertEqual(len(reported), len(faults), result.stdout)
                    for fault in faults:
                        self.assertIn(fault + ":", result.stdout)

    def test_the_repository_passes(self):
        result = subprocess.run([sys.executable, SCRIPT], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
