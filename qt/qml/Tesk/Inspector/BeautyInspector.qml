pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk

// The beauty page of one clip: face and body retouching with their presets, the catalogue's
// retouch values of the picked people, make-up styles per category and the manual brushes the
// monitor's beauty overlay paints with.
ColumnLayout {
    id: page

    required property InspectorHost host
    readonly property var values: host.clipValues
    readonly property var picked: host.currentBeautyValues || ({})
    readonly property var catalog: Program.editor.beautyCatalog()
    property string makeupCategory: "kit"
    property int featureTab: 0
    readonly property var makeupCategories: [
        ["kit", qsTr("套装")], ["lipstick", qsTr("口红")], ["blush", qsTr("腮红")], ["contour", qsTr("修容")],
        ["aegyo", qsTr("卧蚕")], ["brow", qsTr("眉毛")], ["lash", qsTr("睫毛")], ["liner", qsTr("眼线")],
        ["shadow", qsTr("眼影")], ["lens", qsTr("美瞳")], ["highlight", qsTr("高光")], ["freckle", qsTr("雀斑")]
    ]
    readonly property var featureTabs: [["eyes", qsTr("眼睛")], ["nose", qsTr("鼻子")], ["mouth", qsTr("嘴巴")],
                                        ["brows", qsTr("眉毛")]]
    readonly property var makeupStyles: Program.editor.makeupStyles(makeupCategory)
    readonly property var chosenMakeup: picked["makeup:" + makeupCategory]
    readonly property var makeupAmount: picked["makeupAmount:" + makeupCategory]

    spacing: 10

    // The fields of one catalogue group, empty for a group the catalogue does not have.
    function beautyFields(category) {
        var groups = catalog || []
        for (var i = 0; i < groups.length; ++i) {
            if (groups[i] && groups[i].id === category)
                return groups[i].fields || []
        }
        return []
    }

    function pickedValue(key, fallback) {
        var stored = Number(picked[key])
        return picked[key] === undefined || picked[key] === null || !isFinite(stored) ? fallback : stored
    }

    Text {
        objectName: "beautyHint"
        Layout.fillWidth: true
        text: qsTr("开启后自动识别当前时间轴位置；单击选取，Ctrl 多选，空白取消")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: page.host.muted
        font.pixelSize: Tone.px(10)
    }

    FoldSection {
        objectName: "beautySection"
        host: page.host
        title: qsTr("美颜")
        group: "beauty"
        showKeys: false
        controlsAvailable: page.host.hasFaceSelection
        sectionEnabled: page.values.beautyEnabled === true
        onToggled: value => {
            page.host.beautyBodyMode = false
            Program.editor.enableBeauty("beauty", value)
        }
        onResetRequested: Program.editor.resetBeauty("beauty")

        BeautyPresetCards {
            kind: "beauty"
        }

        FoldSection {
            host: page.host
            title: qsTr("皮肤")
            group: "beautySkin"
            showSwitch: false
            showActions: false

            BeautyFields {
                category: "skin"
            }
        }

        FoldSection {
            host: page.host
            title: qsTr("脸型")
            group: "beautyFace"
            showSwitch: false
            showActions: false

            BeautyFields {
                category: "face"
            }
        }

        FoldSection {
            host: page.host
            title: qsTr("五官精修")
            group: "beautyFeatures"
            showSwitch: false
            showActions: false

            Row {
                objectName: "beautyFeatureTabs"
                Layout.fillWidth: true

                Repeater {
                    model: page.featureTabs

                    delegate: InspectorTab {
                        required property int index
                        required property var modelData

                        objectName: "beautyFeatureTab-" + modelData[0]
                        width: parent.width / page.featureTabs.length
                        text: modelData[1]
                        firstTab: index === 0
                        lastTab: index === page.featureTabs.length - 1
                        checked: page.featureTab === index
                        onClicked: page.featureTab = index
                    }
                }
            }

            BeautyFields {
                category: page.featureTabs[page.featureTab][0]
            }
        }

        FoldSection {
            host: page.host
            title: qsTr("美妆")
            group: "makeup"
            showSwitch: false
            showActions: false

            Flow {
                objectName: "makeupCategories"
                Layout.fillWidth: true
                spacing: 4

                Repeater {
                    model: page.makeupCategories

                    delegate: ChoiceToggle {
                        required property var modelData

                        objectName: "makeupCategory-" + modelData[0]
                        implicitHeight: 26
                        text: modelData[1]
                        chosen: page.makeupCategory === modelData[0]
                        onClicked: page.makeupCategory = modelData[0]
                    }
                }
            }

            GridLayout {
                objectName: "makeupStyles"
                Layout.fillWidth: true
                columns: 4
                columnSpacing: 4
                rowSpacing: 4

                Repeater {
                    model: page.makeupStyles

                    delegate: Rectangle {
                        id: cell

                        required property var modelData
                        readonly property bool chosen: page.chosenMakeup !== undefined && page.chosenMakeup !== null
                                                       && Number(page.chosenMakeup) === Number(modelData.id)

                        objectName: "makeupStyle-" + modelData.id
                        Layout.fillWidth: true
                        Layout.preferredWidth: 52
                        Layout.preferredHeight: 76
                        radius: 6
                        color: cellArea.containsMouse ? Tone.controlRaised : Tone.control
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? Tone.accent : Tone.line

                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 4
                            width: 52
                            height: 52
                            sourceSize.width: 52
                            sourceSize.height: 52
                            asynchronous: true
                            source: String(cell.modelData.image || "")
                        }

                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: 58
                            width: parent.width - 4
                            horizontalAlignment: Text.AlignHCenter
                            text: qsTr(String(cell.modelData.name || ""))
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Tone.textSoft
                            font.pixelSize: Tone.px(10)
                        }

                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: Program.editor.setBeautyValue("makeup:" + page.makeupCategory, Number(cell.modelData.id))
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                RowLabel {
                    text: qsTr("强度")
                }

                NumberControl {
                    objectName: "makeupAmount"
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    inputValue: Math.round(page.pickedValue("makeupAmount:" + page.makeupCategory, 60))
                    onValueModified: Program.editor.setBeautyValue("makeupAmount:" + page.makeupCategory, value)
                }
            }

            InspectorButton {
                objectName: "clearMakeup"
                Layout.fillWidth: true
                text: qsTr("清除当前妆容")
                onClicked: Program.editor.setBeautyValue("makeup:" + page.makeupCategory, 0)
            }
        }

        FoldSection {
            host: page.host
            title: qsTr("手动精修")
            group: "beautyManual"
            showSwitch: false
            showActions: false

            BeautyManual {
                bodyMode: false
            }
        }
    }

    FoldSection {
        objectName: "bodySection"
        host: page.host
        title: qsTr("美体")
        group: "body"
        showKeys: false
        controlsAvailable: page.host.hasBodySelection
        sectionEnabled: page.values.bodyEnabled === true
        onToggled: value => {
            page.host.beautyBodyMode = true
            Program.editor.enableBeauty("body", value)
        }
        onResetRequested: Program.editor.resetBeauty("body")

        BeautyPresetCards {
            kind: "body"
        }

        FoldSection {
            host: page.host
            title: qsTr("智能美体")
            group: "bodySmart"
            showSwitch: false
            showActions: false

            BeautyFields {
                category: "body"
            }
        }

        FoldSection {
            host: page.host
            title: qsTr("手动美体")
            group: "bodyManual"
            showSwitch: false
            showActions: false

            BeautyManual {
                bodyMode: true
            }
        }
    }

    // One row per retouch field of a catalogue group: its label and the picked people's value.
    component BeautyFields: ColumnLayout {
        id: fields

        property string category: ""

        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: page.beautyFields(fields.category)

            delegate: RowLayout {
                id: fieldRow

                required property var modelData

                Layout.fillWidth: true
                spacing: 6

                Text {
                    Layout.preferredWidth: 76
                    Layout.maximumWidth: 76
                    text: qsTr(String(fieldRow.modelData.label || ""))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: page.host.muted
                    font.pixelSize: Tone.px(11)
                }

                NumberControl {
                    objectName: "beautyField-" + fieldRow.modelData.id
                    Layout.fillWidth: true
                    from: Math.round(Number(fieldRow.modelData.min || 0))
                    to: 100
                    inputValue: Math.round(page.pickedValue(String(fieldRow.modelData.id), 0))
                    onValueModified: Program.editor.setBeautyValue(String(fieldRow.modelData.id), value)
                }
            }
        }
    }

    // The saved presets of a kind as square cards, then the card that saves a new one.
    component BeautyPresetCards: Flow {
        id: cards

        property string kind: "beauty"
        readonly property real side: Math.min(68, width)
        readonly property var names: kind === "body" ? Program.editor.bodyPresets : Program.editor.beautyPresets

        objectName: kind + "PresetCards"
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: cards.names

            delegate: Rectangle {
                id: card

                required property string modelData
                readonly property bool hovered: cardArea.containsMouse || deleteButton.hovered

                objectName: cards.kind + "Preset-" + modelData
                width: cards.side
                height: cards.side
                radius: 6
                color: hovered ? Tone.controlRaised : Tone.control
                border.color: Tone.line

                ToolTip.visible: cardArea.containsMouse
                ToolTip.delay: 500
                ToolTip.text: modelData

                Column {
                    anchors.centerIn: parent
                    width: parent.width - 8
                    spacing: 2

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: cards.kind === "body" ? "♙" : "◉"
                        color: Tone.textSoft
                        font.pixelSize: Tone.px(16)
                    }

                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: card.modelData
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        color: Tone.textSoft
                        font.pixelSize: Tone.px(10)
                    }
                }

                MouseArea {
                    id: cardArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: Program.editor.manageBeautyPreset(card.modelData, "apply", cards.kind)
                }

                ToolButton {
                    id: deleteButton
                    objectName: cards.kind + "PresetDelete-" + card.modelData
                    visible: card.hovered
                    width: 19
                    height: 19
                    x: card.width - width - 2
                    y: 2
                    padding: 0
                    hoverEnabled: true
                    focusPolicy: Qt.NoFocus
                    text: "×"
                    font.pixelSize: Tone.px(12)
                    contentItem: Text {
                        text: deleteButton.text
                        font: deleteButton.font
                        color: Tone.white
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 9
                        color: deleteButton.hovered ? Tone.removeButtonHover : Tone.removeButton
                    }
                    onClicked: Program.editor.manageBeautyPreset(card.modelData, "remove", cards.kind)
                }
            }
        }

        Rectangle {
            objectName: cards.kind + "Preset-add"
            width: cards.side
            height: cards.side
            radius: 6
            color: addArea.containsMouse ? Tone.controlRaised : Tone.control
            border.color: Tone.line

            Column {
                anchors.centerIn: parent
                width: parent.width - 8
                spacing: 2

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "＋"
                    color: Tone.textSoft
                    font.pixelSize: Tone.px(16)
                }

                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("添加预设")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Tone.textSoft
                    font.pixelSize: Tone.px(10)
                }
            }

            MouseArea {
                id: addArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Program.editor.manageBeautyPreset("", "add", cards.kind)
            }
        }
    }

    // The manual brushes of a mode; the panel keeps the tool and its settings, which the
    // monitor's beauty overlay sends with every stroke.
    component BeautyManual: ColumnLayout {
        id: manual

        property bool bodyMode: false
        readonly property string mode: bodyMode ? "body" : "face"
        readonly property var tools: bodyMode
            ? [["stretch", qsTr("拉长")], ["bodySlim", qsTr("瘦身瘦腿")], ["scale", qsTr("放大缩小")]]
            : [["slim", qsTr("瘦脸")], ["smooth", qsTr("磨皮")], ["blemish", qsTr("祛斑祛痘")]]

        Layout.fillWidth: true
        spacing: 8

        Flow {
            Layout.fillWidth: true
            spacing: 4

            Repeater {
                model: manual.tools

                delegate: ChoiceToggle {
                    required property var modelData

                    objectName: "beautyTool-" + modelData[0]
                    implicitHeight: 26
                    text: modelData[1]
                    chosen: page.host.beautyTool === modelData[0]
                    onClicked: {
                        page.host.beautyTool = chosen ? "" : modelData[0]
                        page.host.beautyBodyMode = manual.bodyMode
                    }
                }
            }
        }

        InspectorButton {
            objectName: manual.mode + "BrushTool"
            Layout.fillWidth: true
            text: page.host.beautyTool === "" ? qsTr("画笔工具") : qsTr("画笔工具 · 已开启")
            onClicked: {
                page.host.beautyBodyMode = manual.bodyMode
                page.host.beautyTool = page.host.beautyTool === "" ? (manual.bodyMode ? "bodySlim" : "slim") : ""
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("画笔大小")
            }

            NumberControl {
                objectName: manual.mode + "BrushSize"
                Layout.fillWidth: true
                from: 1
                to: 100
                inputValue: Math.round(page.host.beautyBrushSize)
                onValueModified: page.host.beautyBrushSize = value
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLabel {
                text: qsTr("强度")
            }

            NumberControl {
                objectName: manual.mode + "BrushStrength"
                Layout.fillWidth: true
                from: 0
                to: 100
                inputValue: Math.round(page.host.beautyStrength)
                onValueModified: page.host.beautyStrength = value
            }
        }

        OptionCheck {
            objectName: "faceProtect"
            visible: !manual.bodyMode
            text: qsTr("五官保护")
            checked: page.host.beautyProtect
            onClicked: {
                page.host.beautyProtect = checked
                checked = Qt.binding(function() { return page.host.beautyProtect })
            }
        }
    }
}
