import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AgentConversation.js" as Conversation

// The editing agent's dock at the window's right edge: a strip while collapsed; expanded, the
// sessions, the connection and its settings, the remaining usage, the conversation and the
// prompt. It keeps only view state; every action is the agent's.
Rectangle {
    id: panel

    property bool expanded: false
    // The automatic connection was asked for in this project entry or session.
    property bool initialConnectionRequested: false
    property bool showSessions: false
    property real sessionsWidth: 140
    property real promptHeight: 100
    // Open sections of the conversation, by detail key.
    property var expandedDetails: ({})
    // Where the "@" of the mention being typed stands, -1 while none is typed.
    property int mentionStart: -1
    property var mentionMatches: []
    // A request being revised: {index, at, session, previous}, or null.
    property var revision: null
    readonly property QtObject agent: Program.editor.agent

    readonly property bool busy: agent.running || agent.connecting
    readonly property bool stopping: busy
    property bool settingsOpen: false
    property string pendingDeletion: ""
    readonly property Item promptField: body.item ? body.item.prompt : null
    // Expanded once: the dock's body stays made from then on.
    property bool made: false

    objectName: "agentPanel"
    radius: 7
    color: Tone.panelRaised
    border.color: Tone.controlHover

    onExpandedChanged: {
        if (expanded) {
            made = true
            Qt.callLater(panel.ensureConnection)
        }
    }

    Connections {
        target: Program.editor
        function onProjectEntered() {
            panel.initialConnectionRequested = false
            if (panel.expanded)
                Qt.callLater(panel.ensureConnection)
        }
    }

    Connections {
        target: panel.agent
        function onMentionRequested(token) { panel.insertMention(token) }
    }

    function ensureConnection() {
        if (!expanded || !Program.editor.editing || initialConnectionRequested)
            return
        initialConnectionRequested = true
        agent.connectAgent()
    }

    // A new or switched session is a conversation of its own, connected once again.
    function reconnectForSession() {
        initialConnectionRequested = false
        Qt.callLater(panel.ensureConnection)
    }

    function newSession() {
        agent.newSession()
        reconnectForSession()
    }

    function switchSession(id) {
        agent.switchSession(id)
        reconnectForSession()
    }

    function setPrompt(text) {
        promptField.text = text
        promptField.cursorPosition = promptField.length
        promptField.forceActiveFocus()
    }

    function beginRevision(turn) {
        var user = turn.user || {}
        revision = {
            index: turn.messageIndex,
            at: Number(user.at) || 0,
            session: agent.activeSession,
            previous: revision !== null ? revision.previous : promptField.text
        }
        setPrompt(String(user.text || ""))
    }

    function cancelRevision() {
        var previous = revision !== null ? revision.previous : ""
        revision = null
        setPrompt(previous || "")
    }

    function submitRevision(keepEdits) {
        if (revision === null)
            return
        if (agent.activeSession !== revision.session) {
            cancelRevision()
            return
        }
        var result = agent.replaceRequest(revision.index, revision.at, promptField.text, keepEdits)
        if (!result) {
            revision = null
            promptField.text = ""
        } else if (result === "confirm_keep_edits") {
            keepEditsDialog.open()
        } else {
            editorWindowToast()
        }
    }

    function editorWindowToast() {
        var window = Window.window
        if (window && typeof window.showToast === "function")
            window.showToast(qsTr("当前请求无法安全撤回或替换，请检查工程是否已有后续改动。"))
    }

    function refreshMentions() {
        if (!promptField)
            return
        var before = promptField.text.slice(0, promptField.cursorPosition)
        var match = /(?:^|\s)@([^@\n\[\]]{0,80})$/.exec(before)
        if (match) {
            mentionStart = promptField.cursorPosition - match[1].length - 1
            mentionMatches = agent.mentionCandidates(match[1]) || []
        } else {
            mentionStart = -1
            mentionMatches = []
        }
    }

    function insertMention(token) {
        expanded = true
        if (mentionStart >= 0 && mentionStart <= promptField.cursorPosition)
            promptField.remove(mentionStart, promptField.cursorPosition)
        promptField.insert(promptField.cursorPosition, token + " ")
        mentionStart = -1
        mentionMatches = []
        promptField.forceActiveFocus()
    }

    function stamp(ms) {
        var value = Number(ms)
        if (!value)
            return ""
        return new Date(value).toLocaleString(Qt.locale(), Locale.ShortFormat)
    }

    function toggleDetails(key) {
        var details = Object.assign({}, expandedDetails)
        details[key] = !details[key]
        expandedDetails = details
    }

    function effortLabel(name) {
        switch (name) {
        case "none": return qsTr("无")
        case "minimal": return qsTr("最低")
        case "low": return qsTr("低")
        case "medium": return qsTr("中")
        case "high": return qsTr("高")
        case "xhigh": return qsTr("超高")
        case "max": return "Max"
        case "ultra": return "Ultra"
        case "persistent": return "Persistent"
        case "": return qsTr("默认")
        default: return name
        }
    }

    // Send, resend a revision, or stop what runs. The prompt is cleared only once the agent took
    // the request, so a refused one stays to be sent again.
    function pressSend() {
        if (stopping) {
            agent.cancel()
        } else if (revision !== null) {
            submitRevision(false)
        } else {
            agent.send(promptField.text)
            if (agent.running)
                promptField.text = ""
        }
    }

    // Files, or assets dragged from the library, become references of the conversation.
    DropArea {
        id: drops
        anchors.fill: parent
        enabled: panel.expanded && !panel.agent.running
        onEntered: drag => {
            var assets = drag.source && drag.source.assetIndices
            drag.accepted = drag.hasUrls || (assets !== undefined && assets !== null && assets.length > 0)
        }
        onDropped: drop => {
            var added = false
            if (drop.hasUrls) {
                for (var i = 0; i < drop.urls.length; ++i)
                    added = panel.agent.addReference(drop.urls[i]) || added
            } else if (drop.source && drop.source.assetIndices) {
                var indices = drop.source.assetIndices
                for (var j = 0; j < indices.length; ++j) {
                    var asset = Program.editor.assets[indices[j]]
                    if (asset && asset.source)
                        added = panel.agent.addReference(asset.source) || added
                }
            }
            if (added) {
                drop.accept(Qt.CopyAction)
            } else {
                drop.accepted = false
            }
        }
    }

    MouseArea {
        objectName: "agentCollapsedHitArea"
        visible: !panel.expanded
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: panel.expanded = true
    }

    Text {
        visible: !panel.expanded
        anchors.horizontalCenter: parent.horizontalCenter
        y: 46
        text: "AI"
        font.bold: true
        font.pixelSize: Tone.px(9)
        color: Tone.accent
    }

    SidebarToggle {
        objectName: "agentPanelToggle"
        anchors.top: parent.top
        anchors.right: parent.right
        z: 2
        onClicked: panel.expanded = !panel.expanded
    }

    // The expanded dock is made the first time it opens and kept, with what was typed: before
    // that its texts would be laid out again at every language switch.
    Loader {
        id: body

        // The dock, for the conversation view whose own `panel` would hide the id.
        readonly property Item dock: panel

        anchors.fill: parent
        anchors.margins: 10
        active: panel.made || panel.expanded
        visible: panel.expanded
        sourceComponent: ColumnLayout {
            readonly property alias prompt: prompt

            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Layout.rightMargin: 26
                spacing: 6

                SidebarToggle {
                    objectName: "agentSessionsToggle"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("会话列表")
                    onClicked: panel.showSessions = !panel.showSessions
                }

                Text {
                    Layout.fillWidth: true
                    text: qsTr("剪辑助手")
                    elide: Text.ElideRight
                    color: Tone.textSoft
                    font.pixelSize: Tone.px(13)
                    font.bold: true
                }

                AgentButton {
                    id: providerButton
                    objectName: "agentProvider"
                    text: panel.agent.provider + " ▾"
                    onClicked: providerMenu.toggleFrom(providerButton)

                    DarkMenu {
                        id: providerMenu
                        objectName: "agentProviderMenu"
                        width: Math.max(180, providerButton.width)

                        Repeater {
                            model: ["Codex", "WorkBuddy"]
                            delegate: DarkMenuItem {
                                required property string modelData
                                text: modelData
                                checkable: true
                                checked: panel.agent.provider === modelData
                                enabled: !panel.busy
                                onTriggered: {
                                    panel.agent.provider = modelData
                                    panel.agent.connectAgent()
                                }
                            }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 8

                SidebarSurface {
                    objectName: "agentSessionSidebar"
                    visible: panel.showSessions
                    Layout.fillHeight: true
                    Layout.preferredWidth: Math.max(80, Math.min(panel.sessionsWidth, Math.max(80, panel.width - 190)))

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 6
                        spacing: 4

                        AgentButton {
                            objectName: "agentNewSessionInList"
                            Layout.fillWidth: true
                            text: qsTr("＋ 新建会话")
                            enabled: !panel.busy
                            onClicked: panel.newSession()
                        }

                        ListView {
                            id: sessionList
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            spacing: 4
                            model: panel.agent.sessions
                            ScrollBar.vertical: ScrollBar { }

                            delegate: SidebarEntry {
                                id: sessionRow

                                required property var modelData
                                readonly property string sessionId: String(modelData.id || "")

                                width: ListView.view.width
                                selected: sessionId === panel.agent.activeSession
                                hovered: rowArea.containsMouse

                                MouseArea {
                                    id: rowArea
                                    anchors.fill: parent
                                    anchors.rightMargin: 25
                                    hoverEnabled: true
                                    enabled: !panel.busy
                                    onClicked: panel.switchSession(sessionRow.sessionId)
                                    ToolTip.visible: containsMouse
                                    ToolTip.text: Conversation.inert(sessionRow.modelData.title)
                                }

                                Text {
                                    anchors.fill: parent
                                    anchors.leftMargin: 6
                                    anchors.rightMargin: 6 + (deleteButton.visible ? 25 : 0)
                                    verticalAlignment: Text.AlignVCenter
                                    text: String(sessionRow.modelData.title || "")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: Tone.color("#cdd8e5")
                                    font.pixelSize: Tone.px(11)
                                }

                                AbstractButton {
                                    id: deleteButton
                                    objectName: "deleteAgentSession-" + sessionRow.sessionId
                                    visible: panel.agent.sessions.length > 1
                                    enabled: !panel.busy
                                    anchors.right: parent.right
                                    width: 25
                                    height: parent.height
                                    contentItem: Text {
                                        text: "×"
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        color: deleteButton.hovered ? Tone.danger : Tone.muted
                                        font.pixelSize: Tone.px(13)
                                    }
                                    onClicked: {
                                        panel.pendingDeletion = sessionRow.sessionId
                                        deleteDialog.open()
                                    }
                                }
                            }
                        }
                    }
                }

                SidebarDivider {
                    objectName: "agentSessionsResizeHandle"
                    visible: panel.showSessions
                    coordinateItem: panel
                    value: panel.sessionsWidth
                    minimum: 80
                    maximum: Math.max(80, panel.width - 190)
                    onResized: width => panel.sessionsWidth = width
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    spacing: 8

                    Text {
                        objectName: "agentStatus"
                        Layout.fillWidth: true
                        text: panel.agent.status
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Tone.color("#98b5a9")
                        font.pixelSize: Tone.px(11)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        AgentButton {
                            objectName: "agentConnect"
                            text: qsTr("连接")
                            enabled: !panel.busy && !panel.agent.connected
                            onClicked: panel.agent.connectAgent()
                        }

                        AgentButton {
                            objectName: "agentNewSession"
                            text: qsTr("新会话")
                            enabled: !panel.busy
                            onClicked: panel.newSession()
                        }

                        Item { Layout.fillWidth: true }

                        AgentButton {
                            objectName: "agentSettingsToggle"
                            text: "⚙"
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("连接设置")
                            onClicked: panel.settingsOpen = !panel.settingsOpen
                        }
                    }

                    ColumnLayout {
                        objectName: "agentSettings"
                        visible: panel.settingsOpen
                        Layout.fillWidth: true
                        spacing: 6

                        readonly property bool pathEditable: !panel.agent.connected && !panel.busy

                        AgentTextField {
                            objectName: "codexExecutableInput"
                            Layout.fillWidth: true
                            text: panel.agent.executable
                            placeholderText: panel.agent.provider + qsTr(" 可执行文件路径")
                            enabled: parent.pathEditable
                            onEditingFinished: panel.agent.executable = text
                        }

                        AgentButton {
                            objectName: "agentDetectExecutable"
                            Layout.fillWidth: true
                            text: qsTr("自动检测 ") + panel.agent.provider
                            enabled: parent.pathEditable
                            onClicked: panel.agent.detectExecutable()
                        }

                        AgentButton {
                            id: modelButton
                            objectName: "codexModelInput"
                            Layout.fillWidth: true
                            text: panel.agent.model.length > 0 ? panel.agent.model : panel.agent.provider + qsTr(" 默认模型")
                            enabled: !panel.agent.running && panel.agent.models.length > 0
                            onClicked: modelMenu.toggleFrom(modelButton)

                            DarkMenu {
                                id: modelMenu
                                width: modelButton.width

                                DarkMenuItem {
                                    text: qsTr("默认模型")
                                    checkable: true
                                    checked: panel.agent.model === ""
                                    onTriggered: panel.agent.model = ""
                                }

                                Repeater {
                                    model: panel.agent.models
                                    delegate: DarkMenuItem {
                                        required property var modelData
                                        readonly property string modelId: String(modelData.model || "")
                                        text: Conversation.inert(modelData.displayName || modelData.model)
                                        checkable: true
                                        checked: panel.agent.model === modelId
                                        onTriggered: panel.agent.model = modelId
                                    }
                                }
                            }
                        }

                        AgentButton {
                            id: effortButton
                            objectName: "codexEffortInput"
                            Layout.fillWidth: true
                            visible: panel.agent.provider === "Codex" && panel.agent.reasoningEfforts.length > 0
                            enabled: !panel.busy
                            text: qsTr("推理强度") + "    " + panel.effortLabel(panel.agent.reasoningEffort) + " ▾"
                            onClicked: effortMenu.toggleFrom(effortButton)

                            DarkMenu {
                                id: effortMenu
                                width: effortButton.width

                                Repeater {
                                    model: panel.agent.reasoningEfforts
                                    delegate: DarkMenuItem {
                                        required property string modelData
                                        text: Conversation.inert(panel.effortLabel(modelData))
                                        checkable: true
                                        checked: panel.agent.reasoningEffort === modelData
                                        onTriggered: panel.agent.reasoningEffort = modelData
                                    }
                                }
                            }
                        }

                        PanelSwitch {
                            objectName: "agentFastMode"
                            Layout.fillWidth: true
                            visible: panel.agent.provider === "Codex"
                            text: qsTr("1.5 倍速（用量更多）")
                            checked: panel.agent.fastMode
                            enabled: !panel.agent.running
                            onToggled: panel.agent.fastMode = checked
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("使用 Codex Fast 服务，实际速度和可用性取决于模型及账号。")
                        }
                    }

                    ColumnLayout {
                        objectName: "agentRemainingUsage"
                        visible: panel.agent.remainingUsage.length > 0
                        Layout.fillWidth: true
                        spacing: 4

                        Text {
                            text: qsTr("剩余用量")
                            color: Tone.color("#9cb4a9")
                            font.pixelSize: Tone.px(11)
                        }

                        Repeater {
                            model: panel.agent.remainingUsage
                            delegate: Text {
                                required property var modelData
                                Layout.fillWidth: true
                                wrapMode: Text.Wrap
                                textFormat: Text.PlainText
                                text: String(modelData.label || "") + "  " + String(modelData.value || "")
                                    + (Number(modelData.resetsAt) ? " · " + panel.stamp(Number(modelData.resetsAt) * 1000) : "")
                                color: Tone.color("#bfcec5")
                                font.pixelSize: Tone.px(11)
                            }
                        }
                    }

                    Text {
                        objectName: "agentEmptyHint"
                        visible: conversation.count === 0
                        Layout.fillWidth: true
                        text: qsTr("描述剪辑要求，或拖入素材和文件作为参考。")
                        wrapMode: Text.Wrap
                        color: Tone.muted
                        font.pixelSize: Tone.px(12)
                    }

                    AgentConversationView {
                        id: conversation
                        panel: body.dock
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }

                    Flow {
                        objectName: "agentReferences"
                        Layout.fillWidth: true
                        spacing: 4
                        visible: panel.agent.references.length > 0

                        Repeater {
                            model: panel.agent.references
                            delegate: AgentButton {
                                required property var modelData
                                required property int index
                                objectName: "agentReference-" + index
                                text: (modelData.kind ? "@" : "") + String(modelData.name || "") + " ×"
                                ToolTip.visible: hovered && ToolTip.text.length > 0
                                ToolTip.text: Conversation.inert(modelData.path || modelData.id)
                                onClicked: panel.agent.removeReference(index)
                            }
                        }
                    }

                    ListView {
                        objectName: "agentMentionSuggestions"
                        visible: panel.mentionMatches.length > 0
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(110, panel.mentionMatches.length * 25)
                        clip: true
                        model: panel.mentionMatches
                        ScrollBar.vertical: ScrollBar { }

                        delegate: AgentButton {
                            required property var modelData
                            width: ListView.view.width
                            implicitHeight: 25
                            height: 25
                            padding: 3
                            text: String(modelData.name || "") + " · " + String(modelData.kind || "")
                            onClicked: panel.agent.mention(modelData.kind, modelData.id, modelData.name)
                        }
                    }

                    Rectangle {
                        objectName: "agentPromptResizeHandle"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 7
                        radius: 3
                        color: promptResize.containsMouse || promptResize.pressed ? "#678b82" : "transparent"

                        MouseArea {
                            id: promptResize

                            property real pressY: 0
                            property real pressHeight: 0

                            anchors.fill: parent
                            hoverEnabled: true
                            preventStealing: true
                            cursorShape: Qt.SizeVerCursor
                            onPressed: mouse => {
                                pressY = mapToItem(panel, mouse.x, mouse.y).y
                                pressHeight = promptScroll.height
                            }
                            onPositionChanged: mouse => {
                                if (!pressed)
                                    return
                                var y = mapToItem(panel, mouse.x, mouse.y).y
                                panel.promptHeight = Math.max(64, Math.min(panel.height * 0.48, pressHeight + pressY - y))
                            }
                        }
                    }

                    ScrollView {
                        id: promptScroll
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(panel.promptHeight, Math.max(64, panel.height * 0.48))

                        TextArea {
                            id: prompt
                            objectName: "agentPrompt"
                            wrapMode: TextEdit.Wrap
                            selectByMouse: true
                            enabled: !panel.agent.running
                            placeholderText: qsTr("输入剪辑要求，Ctrl+Enter 发送")
                            placeholderTextColor: Tone.muted
                            color: Tone.color("#dce2ea")
                            font.pixelSize: Tone.px(12)
                            onTextChanged: panel.refreshMentions()
                            onCursorPositionChanged: panel.refreshMentions()
                            Keys.onPressed: event => {
                                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                                    && (event.modifiers & Qt.ControlModifier)) {
                                    if (!panel.agent.running && sendButton.enabled)
                                        panel.pressSend()
                                    event.accepted = true
                                }
                            }

                            background: Rectangle {
                                radius: 8
                                color: Tone.base
                                border.color: prompt.activeFocus ? Tone.accent : Tone.line
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6

                        Text {
                            Layout.fillWidth: true
                            text: qsTr("修改可通过 Ctrl+Z 撤销")
                            wrapMode: Text.Wrap
                            color: Tone.muted
                            font.pixelSize: Tone.px(10)
                        }

                        AgentButton {
                            objectName: "agentCancelRevision"
                            visible: panel.revision !== null && !panel.agent.running
                            text: qsTr("取消修改")
                            onClicked: panel.cancelRevision()
                        }

                        AgentButton {
                            id: sendButton
                            objectName: "agentSendButton"
                            implicitWidth: panel.revision !== null ? 94 : 72
                            enabled: panel.busy || prompt.text.trim().length > 0
                            text: panel.stopping ? qsTr("停止") : panel.revision !== null ? qsTr("确认重发") : qsTr("发送")
                            onClicked: panel.pressSend()

                            contentItem: Row {
                                spacing: 4
                                Text {
                                    text: panel.stopping ? "■" : "➤"
                                    color: panel.stopping ? "#ef827f" : "#87edc4"
                                    font.pixelSize: Tone.px(11)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Text {
                                    text: sendButton.text
                                    color: "#e3e7ed"
                                    font.pixelSize: Tone.px(11)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    DarkDialog {
        id: keepEditsDialog
        objectName: "agentKeepEditsDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("替换请求并重新执行")
        standardButtons: Dialog.Ok | Dialog.Cancel
        onAccepted: panel.submitRevision(true)

        Text {
            width: Math.min(360, panel.width + 80)
            wrapMode: Text.Wrap
            text: qsTr("确认后会删除这条请求及其旧执行记录，保留当前工程的编辑结果，并在当前时间线上执行修改后的请求。")
            color: Tone.textSoft
            font.pixelSize: Tone.px(12)
        }
    }

    DarkDialog {
        id: deleteDialog
        objectName: "deleteAgentSessionDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        title: qsTr("删除会话")
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: panel.agent.deleteSession(panel.pendingDeletion)

        background: Rectangle {
            radius: 10
            color: Tone.panel
            border.color: Tone.lineSoft
        }

        Text {
            width: Math.min(360, panel.width + 80)
            wrapMode: Text.Wrap
            text: qsTr("是否删除此会话的内容及所有关联文件？会删除整个会话文件夹，原始参考文件不会被删除。")
            color: Tone.textSoft
            font.pixelSize: Tone.px(12)
        }
    }
}
