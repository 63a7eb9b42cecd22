import QtQuick
import QtQuick.Controls
import Tesk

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
    readonly property TextArea promptField: body.item ? (body.item as AgentPanelBody).prompt : null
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

    function askToDeleteSession(id) {
        pendingDeletion = id
        deleteDialog.open()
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
        // In the interface language's way, not the system's.
        var language = Program.i18n ? Program.i18n.language : ""
        return new Date(value).toLocaleString(language ? Qt.locale(language) : Qt.locale(), Locale.ShortFormat)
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

    // Send, resend a revision, or stop what runs. The prompt is cleared once the agent took the
    // request, even when it failed at once (it is in the conversation then); a refused one stays
    // to be sent again.
    function pressSend() {
        if (stopping) {
            agent.cancel()
        } else if (revision !== null) {
            submitRevision(false)
        } else {
            if (agent.send(promptField.text))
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

        anchors.fill: parent
        anchors.margins: 10
        active: panel.made || panel.expanded
        visible: panel.expanded
        // Given the dock before its bindings run, the body reads it through a typed property.
        Component.onCompleted: body.setSource(Qt.resolvedUrl("AgentPanelBody.qml"), { panel: panel })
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
