#!/usr/bin/env python3
"""No invokable of the objects the interface calls answers only with a refusal.

An invokable whose whole body returns false, an empty value or nothing stands for a feature that
is not there: the interface would show a control that does nothing. Those still allowed are listed
in resting-members.txt beside this file, one `Class::member` a line; the list is meant to stay
empty. The finder is checked on planted sources first, so it cannot pass by finding nothing."""
import glob
import os
import re
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TABLE = os.path.join(HERE, "resting-members.txt")

# (class, header, folder of its definitions)
OBJECTS = [
    ("EditorController", "editor/EditorController.h", "editor"),
    ("CodeAnimations", "codeanimation/CodeAnimations.h", "codeanimation"),
    ("EditorAgent", "agent/EditorAgent.h", "agent"),
]

REFUSAL = re.compile(
    r"^\s*((Q_UNUSED\(\s*\w+\s*\)|\(void\)\s*\w+)\s*;\s*)*"
    r"(return\s*(false|\{\}|Q\w+\(\s*\)|QStringLiteral\(\"\"\)|-1|nullptr)?\s*;)?\s*$")


def read(path):
    with open(path, encoding="utf-8") as source:
        return source.read()


def without_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def bodies_after(text, pattern):
    """(name, body) of every function whose name `pattern` matches and that has a body."""
    found = []
    for match in re.finditer(pattern, text):
        i = match.end() - 1
        depth = 0
        while i < len(text):
            if text[i] == "(":
                depth += 1
            elif text[i] == ")":
                depth -= 1
                if depth == 0:
                    break
            i += 1
        j = i + 1
        while j < len(text) and text[j] not in "{;":
            j += 1
        if j >= len(text) or text[j] == ";":
            continue
        depth = 0
        k = j
        while k < len(text):
            if text[k] == "{":
                depth += 1
            elif text[k] == "}":
                depth -= 1
                if depth == 0:
                    break
            k += 1
        found.append((match.group(1), text[j + 1:k]))
    return found


def refusing_members(root, objects=OBJECTS):
    """`Class::member` of every invokable all of whose bodies only refuse, sorted."""
    refusing = []
    for name, header, folder in objects:
        declared = without_comments(read(os.path.join(root, header)))
        invokable = r"Q_INVOKABLE[^;{(]*?\b(\w+)\s*\("
        names = set(re.findall(invokable, declared))
        bodies = {}
        for member, body in bodies_after(declared, invokable):
            bodies.setdefault(member, []).append(body)
        for path in glob.glob(os.path.join(root, folder, "**", "*.cpp"), recursive=True):
            text = without_comments(read(path))
            for member, body in bodies_after(text, r"\b" + name + r"::(\w+)\s*\("):
                bodies.setdefault(member, []).append(body)
        for member in names:
            found = bodies.get(member, [])
            if found and all(REFUSAL.match(body) for body in found):
                refusing.append(name + "::" + member)
    return sorted(refusing)


def allowed():
    with open(TABLE, encoding="utf-8") as table:
        return sorted(line.strip() for line in table if line.strip() and not line.startswith("#"))


class RestingMembers(unittest.TestCase):
    def test_the_finder_sees_planted_refusals(self):
        header = """class Thing {
    Q_INVOKABLE bool later(const QString& id) { Q_UNUSED(id); return false; }
    Q_INVOKABLE QVariantList rows() const;
    Q_INVOKABLE void press();
    Q_INVOKABLE bool real(int a) { return a > 0; }
    Q_INVOKABLE QString name() const; // answers {} for now
    Q_INVOKABLE bool both(int a);
    Q_INVOKABLE bool both(const QString& a);
};
"""
        source = """QVariantList Thing::rows() const { return {}; }
void Thing::press() { }
QString Thing::name() const { return m_name; }
bool Thing::both(int) { return false; }
bool Thing::both(const QString& a) { return !a.isEmpty(); }
"""
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "thing"))
            with open(os.path.join(root, "thing", "Thing.h"), "w", encoding="utf-8") as f:
                f.write(header)
            with open(os.path.join(root, "thing", "Thing.cpp"), "w", encoding="utf-8") as f:
                f.write(source)
            self.assertEqual(refusing_members(root, [("Thing", "thing/Thing.h", "thing")]),
                             ["Thing::later", "Thing::press", "Thing::rows"])

    def test_no_member_refuses_beyond_the_table(self):
        self.assertEqual(refusing_members(ROOT), allowed(),
                         "an invokable only refuses: build it, or list it in resting-members.txt with its reason")


if __name__ == "__main__":
    unittest.main()
