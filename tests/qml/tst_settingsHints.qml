import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Tesk
import "Find.js" as Find
import "qrc:/qt/qml/Tesk/Inspector/HintScan.js" as HintScan

// The help hints: the type names of the real controls as the walk reads them, one hint per
// labelled row or column control, the keys they take, and the pages they leave alone.
Item {
    id: root
    width: 500
    height: 700

    component GlobalSettingsPanel: ColumnLayout { }

    Component {
        id: pageComponent

        ColumnLayout {
            id: page

            property alias hints: walker
            width: 400

            RowLayout {
                objectName: "brightnessRow"
                Label { text: "亮度" }
                NumberControl { objectName: "gradeBrightness" }
            }

            RowLayout {
                objectName: "hintedRow"
                Label { text: "对比度" }
                Slider { }
                HelpHint { helpKey: "own" }
            }

            RowLayout {
                objectName: "closeRow"
                Label { text: "×" }
                Switch { }
            }

            RowLayout {
                objectName: "plainTextRow"
                Text { text: "说明" }
                Slider { }
            }

            RowLayout {
                objectName: "aliasedRow"
                Label { text: "帧率" }
                ComboBox { objectName: "timelineFrameRate" }
            }

            Label { objectName: "nameLabel"; text: "名称" }
            TextField { objectName: "projectName" }

            PanelSwitch { objectName: "autoSave"; text: "自动保存" }

            Item {
                property string group: "transform"

                ColumnLayout {
                    width: 300

                    RowLayout {
                        Label { text: "位置" }
                        SpinBox { }
                    }
                }
            }

            RowLayout {
                objectName: "hiddenRow"
                visible: false
                Label { text: "隐藏" }
                Slider { }
            }

            // Where a section makes its rows once it unfolds, below the page's own children.
            ColumnLayout {
                ColumnLayout {
                    objectName: "laterSection"
                }
            }

            GlobalSettingsPanel {
                RowLayout {
                    objectName: "globalRow"
                    Label { text: "语言" }
                    ComboBox { }
                }
            }

            SettingsHints {
                id: walker
                targetItem: page
            }
        }
    }

    Component {
        id: controlsComponent

        Item {
            property list<QtObject> controls: [
                Label { }, Switch { }, TextField { }, Slider { }, ComboBox { }, SpinBox { }, TextArea { },
                RoundButton { }, RowLayout { }, ColumnLayout { }, NumberControl { }, HelpHint { }, PanelSwitch { },
                InspectorTabButton { objectName: "SwitchLabelSlider" }
            ]
        }
    }

    // A section's rows as a page makes them when it opens and lets them go when it is made anew:
    // a labelled row, and a label over a field in a column.
    Component {
        id: sectionRowsComponent

        ColumnLayout {
            RowLayout {
                objectName: "madeRow"
                Label { text: "缩放" }
                Slider { }
            }

            Label { objectName: "madeLabel"; text: "名称" }
            TextField { objectName: "madeField" }

            PanelSwitch { objectName: "madeSwitch"; text: "自动保存" }
        }
    }

    Component {
        id: hintComponent

        HelpHint { }
    }

    SignalSpy {
        id: passes
        signalName: "scanningChanged"
    }

    TestCase {
        name: "SettingsHints"
        when: windowShown

        function init() {
            editor.reset()
        }

        function hintsIn(item) {
            var found = []
            for (var i = 0; i < item.children.length; ++i) {
                if (HintScan.typeName(item.children[i]).indexOf("HelpHint") >= 0)
                    found.push(item.children[i])
            }
            return found
        }

        function scanned() {
            var page = createTemporaryObject(pageComponent, root)
            verify(page !== null)
            tryVerify(function() { return page.hints.decorated.length > 0 && !page.hints.scanning })
            return page
        }

        // The names are read from the printed item, without the object name in it.
        function test_typeNamesOfTheRealControls() {
            var holder = createTemporaryObject(controlsComponent, root)
            var expected = ["Label", "Switch", "TextField", "Slider", "ComboBox", "SpinBox", "TextArea", "RoundButton",
                            "RowLayout", "ColumnLayout", "NumberControl", "HelpHint", "PanelSwitch", "InspectorTabButton"]
            for (var i = 0; i < expected.length; ++i) {
                var name = HintScan.typeName(holder.controls[i])
                verify(name.indexOf(expected[i]) >= 0, name)
                verify(name.indexOf("(") < 0 && name.indexOf("_QML") < 0, name)
            }
            verify(!HintScan.typeContains(holder.controls[13], ["Switch", "Label", "Slider"]),
                   "an object name never counts as a type")
        }

        function test_labelledRowsGetOneHint() {
            var page = scanned()
            var brightness = Find.child(page, "brightnessRow")
            var hints = hintsIn(brightness)
            compare(hints.length, 1)
            compare(hints[0].label, "亮度")
            compare(hints[0].helpKey, "brightnessRow", "the row's own name wins over the control's")
            compare(hints[0].objectName, "help-brightnessRow")
            compare(hintsIn(Find.child(page, "hintedRow")).length, 1, "a hinted row gets no second hint")
            compare(hintsIn(Find.child(page, "closeRow")).length, 0, "a close mark is no label")
            compare(hintsIn(Find.child(page, "plainTextRow")).length, 0, "a plain text is no label")
            compare(hintsIn(Find.child(page, "aliasedRow"))[0].helpKey, "aliasedRow")

            // Another pass decorates nothing twice.
            var count = page.hints.decorated.length
            passes.target = page.hints
            passes.clear()
            page.hints.trigger = "1:2:0:0"
            tryCompare(passes, "count", 2)
            compare(hintsIn(brightness).length, 1)
            compare(page.hints.decorated.length, count)
        }

        function test_columnControlsGetAnEdgeHint() {
            var page = scanned()
            var label = Find.child(page, "nameLabel")
            var labelHints = hintsIn(label)
            compare(labelHints.length, 1)
            compare(labelHints[0].helpKey, "projectName")
            compare(labelHints[0].label, "名称")
            compare(label.rightPadding, 22)
            var toggle = Find.child(page, "autoSave")
            var switchHints = hintsIn(toggle)
            compare(switchHints.length, 1)
            compare(switchHints[0].helpKey, "autoSave")
            compare(switchHints[0].label, "自动保存")
            compare(toggle.rightPadding, 24)
            verify(toggle.Layout.fillWidth)
        }

        function test_keysFromNamesGroupsAndAliases() {
            var page = scanned()
            var grouped = Find.children(page, function(item) {
                return HintScan.typeName(item).indexOf("HelpHint") >= 0 && item.label === "位置"
            })
            compare(grouped.length, 1)
            compare(grouped[0].helpKey, "transform", "a near section's group names the key")
            compare(HintScan.keyFor({ objectName: "projectProxyEnabled" }, "x"), "proxy")
            compare(HintScan.keyFor({ objectName: "", propertyKey: "opacity", field: "alpha" }, "x"), "opacity")
            compare(HintScan.keyFor({ objectName: "", field: "alpha" }, "x"), "alpha")
            compare(HintScan.keyFor({ objectName: "", parent: null }, "fallback"), "fallback")
        }

        // Rows a section makes deep in the page after the first pass are decorated by the next
        // one, and once they go the walker holds none of them: sections made again and again
        // leave no trace.
        function test_rowsThatGoLeaveTheList() {
            var page = scanned()
            var before = page.hints.decorated.slice()
            for (var round = 0; round < 3; ++round) {
                var rows = sectionRowsComponent.createObject(Find.child(page, "laterSection"))
                verify(rows !== null)
                var row = Find.child(rows, "madeRow")
                var field = Find.child(rows, "madeField")
                var label = Find.child(rows, "madeLabel")
                var toggle = Find.child(rows, "madeSwitch")
                tryVerify(function() { return page.hints.decorated.indexOf(row) >= 0 && !page.hints.scanning },
                          5000, "round " + round)
                compare(hintsIn(row).length, 1)
                compare(hintsIn(label).length, 1)
                compare(hintsIn(toggle).length, 1)
                for (var item of [row, field, label, toggle])
                    verify(page.hints.decorated.indexOf(item) >= 0, item.objectName)
                compare(page.hints.decorated.length, before.length + 4)
                rows.destroy()
                tryVerify(function() { return page.hints.decorated.length === before.length },
                          5000, "the rows that went are still listed")
                for (var i = 0; i < before.length; ++i)
                    verify(page.hints.decorated[i] === before[i], "the page's own rows stay decorated")
                // The page lays itself out without them before the section makes them again.
                waitForRendering(page)
            }
        }

        function test_hiddenItemsAndTheGlobalPageStayBare() {
            var page = scanned()
            compare(hintsIn(Find.child(page, "hiddenRow")).length, 0)
            compare(hintsIn(Find.child(page, "globalRow")).length, 0)
        }

        function test_theHintSpeaksItsKey() {
            var hint = createTemporaryObject(hintComponent, root, { helpKey: "opacity", label: "不透明度" })
            verify(hint !== null)
            // Looked up once the pointer rests on the hint, not before.
            compare(hint.description, "")
            mouseMove(hint, hint.width / 2, hint.height / 2)
            tryVerify(function() { return hint.hovered })
            compare(hint.description, editor.preferences.help("opacity", "不透明度"))
            verify(hint.description !== "")
            compare(hint.Accessible.name, "不透明度说明")
        }
    }
}
