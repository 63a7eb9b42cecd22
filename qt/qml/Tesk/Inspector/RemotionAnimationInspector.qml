pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import QtQuick.Window
import Tesk
import Tesk.Media

// The editor of the selected code-animation clip: its component's properties, frame rate and 3D
// model, the layers of the rendered page and the TSX source. The page keeps no document of its
// own: it shows the controller's state and sends every change back, the source as a draft
// committed 300 ms after the last keystroke.
Item {
    id: root
    objectName: "codeAnimationInspector"

    readonly property var studio: Program.editor.codeAnimations
    readonly property var info: studio ? studio.state : ({})
    readonly property var doc: info && info.document ? info.document : ({})
    readonly property var nodes: info && info.nodes ? info.nodes : []
    readonly property var node: {
        for (var i = 0; i < nodes.length; ++i) {
            if (nodes[i].id === info.selected)
                return nodes[i]
        }
        return ({})
    }
    readonly property bool nodeSelected: node.id !== undefined
    readonly property var props: info && info.props ? info.props : doc.props ? doc.props : ({})
    readonly property bool locked: info.locked === true
    readonly property real fps: doc.fps > 0 ? doc.fps : 30

    // 0 component properties, 1 layers, 2 source.
    property int page: 0
    // The clip whose source is in the editor; empty while none.
    property string loadedId: ""
    // The page itself replaces the editor's text: no edit to stage.
    property bool loading: false
    property string localError: ""

    // The editor's font: Consolas where it is installed, else the system's monospace family.
    readonly property string monoFamily: Qt.fontFamilies().indexOf("Consolas") >= 0 ? "Consolas" : "monospace"

    implicitHeight: column.implicitHeight

    // The frame under the playhead, counted from the clip's stored start; a clip without one
    // (-1, placed by the main track's order) counts from the timeline's start.
    function frameCounter() {
        var start = Math.max(0, info.start || 0)
        var inPoint = info["in"] || 0
        var duration = info.duration || 0
        var offset = Math.min(Math.max(0, Program.editor.timelinePosition - start), Math.max(0, duration - 1))
        var current = Math.round((inPoint + offset) * fps / 1000)
        var total = Math.ceil((info.sourceDuration || duration || 0) * fps / 1000)
        return current + " / " + total + " f"
    }

    function copyOf(map) {
        return JSON.parse(JSON.stringify(map || {}))
    }

    function reload() {
        loading = true
        loadedId = info.id || ""
        var text = doc.source || ""
        if (sourceEditor.text !== text)
            sourceEditor.text = text
        loading = false
    }

    function edited() {
        if (loading || loadedId === "")
            return
        var draft = copyOf(doc)
        draft.source = sourceEditor.text
        draft.clipId = loadedId
        studio.stageSource(draft)
        pending.restart()
    }

    function apply() {
        if (loading || loadedId === "" || !studio)
            return
        pending.stop()
        studio.flushDraft()
    }

    function sendVisualEditing() {
        if (studio)
            studio.setVisualEditing(visible && page === 1)
    }

    function setProp(key, value, text) {
        var parsed
        if (typeof value === "number") {
            parsed = Number(text)
            if (text.trim() === "" || !isFinite(parsed)) {
                localError = qsTr("参数格式错误")
                return
            }
        } else if (typeof value === "object" && value !== null) {
            try {
                parsed = JSON.parse(text)
            } catch (error) {
                localError = qsTr("参数格式错误")
                return
            }
        } else {
            parsed = text
        }
        var values = {}
        values[key] = parsed
        studio.setProps(values)
        localError = ""
    }

    function patchNode(key, text) {
        if (!nodeSelected)
            return
        var number = Number(text)
        var properties = {}
        properties[key] = text !== "" && isFinite(number) ? number : text
        root.studio.command({ type: "patch", id: root.node.id, properties: properties })
    }

    Timer {
        id: pending
        interval: 300
        onTriggered: root.apply()
    }

    Connections {
        target: root.studio

        function onChanged() {
            var state = root.studio.state
            if ((state.id || "") !== root.loadedId) {
                pending.stop()
                root.reload()
            } else if (!sourceEditor.activeFocus && !pending.running) {
                root.reload()
            }
        }
    }

    onPageChanged: {
        apply()
        sendVisualEditing()
        if (studio)
            studio.finishEdit()
    }
    onVisibleChanged: {
        if (!visible)
            sourceWindow.close()
        sendVisualEditing()
    }
    Component.onCompleted: {
        reload()
        studio.setVisualEditing(false)
    }
    Component.onDestruction: {
        loading = true
        loadedId = ""
        pending.stop()
        // The controller may already be gone when the window closes with the program.
        if (studio)
            studio.finishEdit()
    }

    component Caption: Label {
        font.pixelSize: Tone.px(11)
        color: Tone.color("#a6b7c9")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    component Field: TextField {
        implicitHeight: 30
        selectByMouse: true
        color: Tone.color("#e4ebf5")
        font.pixelSize: Tone.px(12)
        background: Rectangle {
            radius: 5
            color: Tone.color("#17202c")
            border.color: parent.activeFocus ? Tone.color("#4298ff") : Tone.color("#3d4c5e")
        }
    }

    component Section: Rectangle {
        id: section

        property string title
        property bool expanded: true
        default property alias content: body.data

        Layout.fillWidth: true
        implicitHeight: 32 + (expanded ? body.implicitHeight + 20 : 0)
        radius: 7
        color: Tone.color("#202b38")
        border.color: Tone.color("#364355")
        clip: true

        Rectangle {
            id: header
            width: parent.width
            height: 32
            radius: 7
            color: Tone.color("#2b3747")

            Label {
                anchors.fill: parent
                leftPadding: 10
                verticalAlignment: Text.AlignVCenter
                text: (section.expanded ? "⌄  " : "›  ") + section.title
                textFormat: Text.PlainText
                font.pixelSize: Tone.px(12)
                color: Tone.color("#e3ecf6")
            }

            MouseArea {
                anchors.fill: parent
                onClicked: section.expanded = !section.expanded
            }
        }

        ColumnLayout {
            id: body
            visible: section.expanded
            x: 10
            y: 42
            width: parent.width - 20
            spacing: 8
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8

        // Header card.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 59
            radius: 7
            color: Tone.color("#202b3b")
            border.color: Tone.color("#3a5270")

            RowLayout {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 10

                Image {
                    source: "qrc:/brand/tesk.svg"
                    sourceSize.width: 29
                    sourceSize.height: 29
                    Layout.preferredWidth: 29
                    Layout.preferredHeight: 29
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Label {
                        text: "TESK Animation"
                        font.bold: true
                        font.pixelSize: Tone.px(14)
                        color: Tone.color("#e5efff")
                    }

                    Caption {
                        Layout.fillWidth: true
                        text: (root.info.component || "Animation") + "  ·  React / TSX"
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }

                Caption {
                    objectName: "codeAnimationFrameCounter"
                    text: root.frameCounter()
                    wrapMode: Text.NoWrap
                }
            }
        }

        Row {
            id: tabs
            objectName: "codeAnimationTabs"
            Layout.fillWidth: true
            Layout.preferredHeight: 30

            Repeater {
                model: [qsTr("组件参数"), qsTr("图层"), qsTr("TSX 源码")]

                delegate: InspectorTabButton {
                    required property int index
                    required property string modelData

                    objectName: "codeAnimationTab" + index
                    width: tabs.width / 3
                    implicitHeight: 30
                    text: modelData
                    firstTab: index === 0
                    lastTab: index === 2
                    checked: index === root.page
                    focusPolicy: Qt.NoFocus
                    onClicked: root.page = index
                }
            }
        }

        // The host's error comes before the page's own.
        Rectangle {
            objectName: "codeAnimationError"
            Layout.fillWidth: true
            visible: errorText.text !== ""
            implicitHeight: errorText.implicitHeight + 16
            radius: 6
            color: Tone.color("#412d34")

            Label {
                id: errorText
                objectName: "codeAnimationErrorText"
                x: 8
                y: 8
                width: parent.width - 16
                text: root.info.error ? root.info.error : root.localError
                textFormat: Text.PlainText
                color: Tone.color("#ffb3ac")
                font.pixelSize: Tone.px(11)
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
            }
        }

        ScrollView {
            objectName: "codeAnimationPropsPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.page === 0
            enabled: !root.locked
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: parent.width
                spacing: 8

                Section {
                    objectName: "codeAnimationModelSection"
                    title: qsTr("3D 模型")
                    visible: (root.info.modelName || "") !== ""
                             || (root.doc.source || "").indexOf("@tesk/animation/3d") >= 0

                    Label {
                        objectName: "codeAnimationModelName"
                        Layout.fillWidth: true
                        text: root.info.modelName ? root.info.modelName : qsTr("未导入模型")
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        font.pixelSize: Tone.px(12)
                        color: Tone.color("#e3ecf6")
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        InspectorButton {
                            objectName: "importCodeAnimationModel"
                            Layout.fillWidth: true
                            text: qsTr("导入 GLB / glTF")
                            onClicked: {
                                root.apply()
                                modelDialog.open()
                            }
                        }

                        InspectorButton {
                            objectName: "removeCodeAnimationModel"
                            Layout.fillWidth: true
                            text: qsTr("移除模型")
                            enabled: (root.info.modelName || "") !== ""
                            onClicked: {
                                if (root.studio.clearModel3D())
                                    root.localError = ""
                            }
                        }
                    }

                    Caption {
                        Layout.fillWidth: true
                        text: qsTr("模型资源须内嵌，最大 8 MiB。相机、灯光及动画可在组件参数或 TSX 中编辑。")
                    }
                }

                Section {
                    title: qsTr("合成")
                    expanded: false

                    RowLayout {
                        Caption { text: qsTr("分辨率"); Layout.preferredWidth: 60 }
                        Caption { text: Program.editor.canvasWidth + " × " + Program.editor.canvasHeight }
                    }

                    RowLayout {
                        Caption { text: qsTr("帧率"); Layout.preferredWidth: 60 }

                        Field {
                            id: fpsField
                            objectName: "remotionFps"
                            Layout.preferredWidth: 90
                            text: String(root.fps)
                            validator: DoubleValidator { bottom: 1; top: 240 }

                            function restore() {
                                text = Qt.binding(function() { return String(root.fps) })
                            }

                            onEditingFinished: {
                                if (acceptableInput)
                                    root.studio.setFps(Number(text))
                                restore()
                            }
                            // A text the validator refuses finishes no edit in Qt 6.4: leaving
                            // the field shows the current rate again.
                            onActiveFocusChanged: {
                                if (!activeFocus && !acceptableInput)
                                    restore()
                            }
                        }

                        Caption { text: "fps" }
                    }

                    RowLayout {
                        Caption { text: qsTr("时长"); Layout.preferredWidth: 60 }
                        Caption { text: ((root.info.duration || 0) / 1000).toFixed(2) + " s" }
                    }

                    Caption {
                        Layout.fillWidth: true
                        text: qsTr("画布跟随时间线；在轨道上拖动片段边缘可调整时长。")
                    }
                }

                Section {
                    objectName: "remotionPropsSection"
                    title: "Input Props"
                    expanded: false

                    Repeater {
                        model: Object.keys(root.props)

                        delegate: ColumnLayout {
                            id: prop

                            required property string modelData
                            readonly property var value: root.props[modelData]

                            Layout.fillWidth: true
                            spacing: 4

                            RowLayout {
                                spacing: 8

                                Caption { text: prop.modelData }

                                PanelSwitch {
                                    objectName: "remotionPropSwitch-" + prop.modelData
                                    visible: typeof prop.value === "boolean"
                                    checked: prop.value === true
                                    onToggled: {
                                        var values = {}
                                        values[prop.modelData] = checked
                                        root.studio.setProps(values)
                                    }
                                }

                                Rectangle {
                                    objectName: "remotionPropSwatch-" + prop.modelData
                                    visible: typeof prop.value === "string" && /^#[0-9a-fA-F]{3,8}$/.test(prop.value)
                                    width: 20
                                    height: 20
                                    radius: 4
                                    color: visible ? prop.value : "transparent"
                                    border.color: Tone.color("#7f94aa")
                                }
                            }

                            Field {
                                objectName: "remotionProp-" + prop.modelData
                                Layout.fillWidth: true
                                visible: typeof prop.value !== "boolean"
                                text: typeof prop.value === "object" && prop.value !== null
                                      ? JSON.stringify(prop.value) : String(prop.value)
                                onEditingFinished: root.setProp(prop.modelData, prop.value, text)
                            }
                        }
                    }

                    Caption {
                        Layout.fillWidth: true
                        visible: Object.keys(root.props).length === 0
                        text: qsTr("在 TSX 中导出 defaultProps，即可在这里编辑组件参数。")
                    }

                    InspectorButton {
                        objectName: "remotionResetProps"
                        Layout.fillWidth: true
                        text: qsTr("重置参数")
                        enabled: Object.keys(root.doc.props || {}).length > 0
                        onClicked: {
                            var document = root.copyOf(root.doc)
                            document.props = {}
                            document.clipId = root.loadedId
                            root.studio.setSource(document)
                        }
                    }
                }
            }
        }

        ScrollView {
            objectName: "codeAnimationLayersPage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.page === 1
            enabled: !root.locked
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: parent.width
                spacing: 8

                Section {
                    objectName: "codeAnimationLayersSection"
                    title: qsTr("JSX 图层")
                    expanded: false

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        Field {
                            id: tagField
                            objectName: "codeAnimationLayerTag"
                            Layout.fillWidth: true
                            text: "div"
                            placeholderText: qsTr("组件标签")
                        }

                        InspectorButton {
                            objectName: "codeAnimationAddLayer"
                            text: "+"
                            onClicked: root.studio.command({ type: "add", id: root.node.id, tag: tagField.text,
                                                             text: "New layer" })
                        }

                        InspectorButton {
                            objectName: "codeAnimationRemoveLayer"
                            text: "×"
                            enabled: root.nodeSelected && root.node.depth > 0
                            onClicked: root.studio.command({ type: "remove", id: root.node.id })
                        }
                    }

                    Repeater {
                        model: root.nodes

                        delegate: Rectangle {
                            id: row

                            required property var modelData
                            required property int index

                            objectName: "codeAnimationLayer-" + index
                            Layout.fillWidth: true
                            implicitHeight: 30
                            radius: 5
                            color: modelData.id === root.info.selected ? Tone.color("#214c7d") : Tone.color("#172330")

                            Label {
                                anchors.fill: parent
                                leftPadding: 8 + 14 * (row.modelData.depth || 0)
                                verticalAlignment: Text.AlignVCenter
                                text: "‹›  " + (row.modelData.tag || "")
                                      + (row.modelData.text ? "  " + row.modelData.text : "")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: Tone.px(11)
                                color: Tone.color("#d9e7f7")
                            }

                            MouseArea {
                                anchors.fill: parent
                                onClicked: root.studio.command({ type: "select", id: row.modelData.id })
                            }
                        }
                    }
                }

                Section {
                    objectName: "codeAnimationLayerPropertiesSection"
                    title: qsTr("图层属性")
                    expanded: false
                    visible: root.nodeSelected

                    Repeater {
                        model: ["left", "top", "width", "height", "fontSize", "borderRadius", "opacity"]

                        delegate: RowLayout {
                            id: layerProperty

                            required property string modelData

                            spacing: 8

                            Caption {
                                Layout.fillWidth: true
                                text: layerProperty.modelData
                            }

                            Field {
                                objectName: "codeAnimationLayerProperty-" + layerProperty.modelData
                                Layout.preferredWidth: 110
                                placeholderText: qsTr("由源码控制")
                                text: {
                                    var values = root.node.properties || {}
                                    var value = values[layerProperty.modelData]
                                    return value === undefined || value === null ? "" : String(value)
                                }
                                onEditingFinished: root.patchNode(layerProperty.modelData, text)
                            }
                        }
                    }

                    Caption {
                        Layout.fillWidth: true
                        text: qsTr("可在播放器中移动和缩放图层；动态表达式与动画逻辑请在 TSX 中编辑。")
                    }
                }
            }
        }

        ColumnLayout {
            objectName: "codeAnimationSourcePage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.page === 2
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Caption {
                    Layout.fillWidth: true
                    text: "Animation.tsx"
                }

                InspectorButton {
                    objectName: "codeAnimationOpenFullscreen"
                    text: qsTr("全屏")
                    onClicked: {
                        sourceWindow.showFullScreen()
                        sourceEditor.forceActiveFocus()
                    }
                }

                InspectorButton {
                    objectName: "codeAnimationApplySource"
                    text: qsTr("应用源码")
                    enabled: !root.locked
                    onClicked: root.apply()
                }
            }

            Item {
                id: inlineHolder
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 200
            }

            Caption {
                Layout.fillWidth: true
                text: qsTr("使用 useCurrentFrame、Sequence、spring 和 interpolate 编写按帧动画。修改后自动预览。")
            }
        }
    }

    // The one source editor: inline on the source page, in the full-screen window while it shows.
    // A plain flickable rather than a scroll view: the editor's width changes only in steps
    // and its implicit width is never read, since either makes every keystroke lay the whole
    // document out again.
    Flickable {
        id: sourceScroll
        objectName: "codeAnimationSourceScroll"
        parent: sourceWindow.visible ? windowHolder : inlineHolder
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        contentWidth: sourceEditor.width
        contentHeight: sourceEditor.height
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        // Keeps the text cursor in view as it moves.
        function follow(rect) {
            if (rect.x < contentX)
                contentX = rect.x
            else if (rect.x + rect.width > contentX + width)
                contentX = rect.x + rect.width - width
            if (rect.y < contentY)
                contentY = rect.y
            else if (rect.y + rect.height > contentY + height)
                contentY = rect.y + rect.height - height
        }

        TextArea {
            id: sourceEditor
            objectName: "remotionSourceEditor"
            width: Math.max(sourceScroll.width, Math.ceil((contentWidth + leftPadding + rightPadding + 1) / 256) * 256)
            height: Math.max(sourceScroll.height, contentHeight + topPadding + bottomPadding)
            onCursorRectangleChanged: sourceScroll.follow(cursorRectangle)
            readOnly: root.loadedId === "" || root.locked
            selectByMouse: true
            wrapMode: TextEdit.NoWrap
            leftPadding: 10
            topPadding: 10
            font.family: root.monoFamily
            font.pixelSize: Tone.px(12)
            color: Tone.color("#d8e7ef")
            selectionColor: Tone.color("#23558b")
            background: Rectangle {
                radius: 6
                color: Tone.color("#111c28")
                border.color: Tone.color("#3c5068")
            }

            onTextChanged: root.edited()
            onActiveFocusChanged: {
                if (!activeFocus && root.studio) {
                    root.apply()
                    root.studio.finishEdit()
                }
            }
            Keys.onPressed: function(event) {
                if (event.key === Qt.Key_Tab && event.modifiers === Qt.NoModifier && !readOnly) {
                    insert(cursorPosition, "  ")
                    event.accepted = true
                } else if (event.key === Qt.Key_S && (event.modifiers & Qt.ControlModifier)) {
                    root.apply()
                    event.accepted = true
                }
            }
        }
    }

    CodeHighlight {
        document: sourceEditor.textDocument
        language: "tsx"
    }

    DarkFileDialog {
        id: modelDialog
        objectName: "codeAnimationModelDialog"
        title: qsTr("导入 3D 模型")
        fileMode: FileDialog.OpenFile
        // The pattern in parentheses stays the same in every language.
        nameFilters: [qsTr("3D 模型 (*.glb *.gltf)")]
        onAccepted: {
            // Only a local file reaches the controller, which reads at most 8 MiB of it.
            if (selectedFile.toString().indexOf("file:") === 0)
                root.localError = root.studio.importModel3D(selectedFile)
        }
    }

    Window {
        id: sourceWindow
        objectName: "codeAnimationSourceWindow"
        transientParent: root.Window.window
        modality: Qt.WindowModal
        title: qsTr("TSX 源码") + " · Animation.tsx"
        color: Tone.nightSoft
        width: 960
        height: 640

        onVisibleChanged: {
            if (!visible && root.page === 2 && root.visible) {
                root.apply()
                sourceEditor.forceActiveFocus()
            }
        }

        Shortcut {
            sequence: "Escape"
            enabled: sourceWindow.visible
            onActivated: sourceWindow.close()
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Caption {
                    Layout.fillWidth: true
                    text: "Animation.tsx"
                }

                InspectorButton {
                    objectName: "codeAnimationWindowApply"
                    text: qsTr("应用源码")
                    enabled: !root.locked
                    onClicked: root.apply()
                }

                InspectorButton {
                    objectName: "codeAnimationExitFullscreen"
                    text: qsTr("退出全屏")
                    onClicked: sourceWindow.close()
                }
            }

            Item {
                id: windowHolder
                objectName: "codeAnimationWindowHolder"
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
}
