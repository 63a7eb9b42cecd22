pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tesk
import "AgentConversation.js" as Conversation

// The agent's conversation in turns: the request's bubble, its live steps while it runs, then
// its answer with the steps folded under the time it took. The rows hold no state: which
// sections are open lives in the panel, by detail key, and survives every rebuild.
ListView {
    id: view
    objectName: "agentConversation"

    // The agent panel, whose revision and detail functions the rows call.
    property AgentPanel panel: null
    readonly property QtObject agent: Program.editor.agent
    readonly property bool busy: agent.running || agent.connecting
    // The turns of the last sync. Held inside a constant object so that replacing them does not
    // touch every row: a row re-reads its turn only when its stamp changes.
    readonly property var store: ({ groups: [], messages: [], stamps: [], serial: 0 })

    clip: true
    spacing: 12
    boundsBehavior: Flickable.StopAtBounds
    model: ListModel { id: turns }
    ScrollBar.vertical: ScrollBar { }

    Component.onCompleted: syncMessages(0)

    Connections {
        target: view.agent
        function onMessagesChanged() { view.syncMessages(view.agent.messagesChangedFrom) }
    }

    // Reads the messages from `from` on, the first the agent announced as changed, and keeps the
    // ones before it as the last sync read them: a streamed answer costs its own turn, not the
    // whole conversation. A reader at the end keeps following the conversation; one who
    // scrolled up stays.
    function syncMessages(from) {
        var follow = count === 0 || atYEnd
        var start = Math.max(0, Math.min(Number(from) || 0, store.messages.length))
        var messages = store.messages.slice(0, start).concat(agent.messagesFrom(start))
        // Turns whose messages all come before the first changed one keep their rows.
        var keep = Conversation.unchangedGroups(store.groups, Conversation.firstChange(store.messages, messages, start))
        var groups = Conversation.regroup(store.groups, keep, messages)
        var stamp = String(++store.serial)
        var stamps = groups.map(function(group, i) { return i < keep ? store.stamps[i] : stamp })
        store.groups = groups
        store.messages = messages
        store.stamps = syncRows(turns, store.stamps, stamps)
        if (follow)
            Qt.callLater(view.positionViewAtEnd)
    }

    // Brings a list model of one text role, `value`, from the texts it holds, `previous`, to
    // `values`, touching only the rows that changed, so that the others keep their items and
    // their layout. Answers `values`, the texts it holds now.
    function syncRows(rows, previous, values) {
        for (var i = 0; i < values.length; ++i) {
            if (i >= previous.length)
                rows.append({ value: values[i] })
            else if (previous[i] !== values[i])
                rows.setProperty(i, "value", values[i])
        }
        if (previous.length > values.length)
            rows.remove(values.length, previous.length - values.length)
        return values
    }

    function isOpen(key) {
        return panel !== null && panel.expandedDetails[key] === true
    }

    // A message inside a turn. An answer streams in Markdown blocks: only the block that grows is
    // laid out again.
    component StepText: Column {
        id: step

        property var message: ({})
        readonly property bool markdown: message.role === "assistant"

        width: view.width
        spacing: 4
        onMessageChanged: syncBlocks()
        Component.onCompleted: syncBlocks()

        property var split: null
        property var shown: []

        function syncBlocks() {
            split = markdown ? Conversation.markdownBlocks(message.text, split) : null
            shown = view.syncRows(blocks, shown, split ? split.blocks.map(function(block) { return block.text }) : [])
        }

        ListModel { id: blocks }

        Text {
            visible: !step.markdown
            width: view.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: step.markdown ? "" : String(step.message.text || "")
            color: Tone.agentText
            font.pixelSize: Tone.px(12)
        }

        Repeater {
            model: blocks
            delegate: Text {
                required property var model

                width: view.width
                wrapMode: Text.Wrap
                textFormat: Text.MarkdownText
                text: model.value
                color: Tone.agentText
                font.pixelSize: Tone.px(12)
                onLinkActivated: link => {
                    if (Conversation.openable(link))
                        Qt.openUrlExternally(link)
                }
            }
        }
    }

    component DetailButton: AbstractButton {
        id: detail

        width: view.width
        implicitHeight: implicitContentHeight + 8
        hoverEnabled: true

        contentItem: Text {
            text: detail.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: detail.hovered ? Tone.textSoft : Tone.agentDetail
            font.pixelSize: Tone.px(11)
            verticalAlignment: Text.AlignVCenter
        }
    }

    component Stamp: Text {
        width: view.width
        visible: text.length > 0
        textFormat: Text.PlainText
        color: "#8b98a8"
        font.pixelSize: Tone.px(10)
    }

    delegate: Column {
        id: turn

        required property var model
        required property int index
        readonly property var group: {
            model.value
            return view.store.groups[index] || { user: null, steps: [], liveRows: [], receipt: null, key: index }
        }
        // The live rows of the last sync, read by the rows as the turns are read by the turns.
        readonly property var liveStore: ({ rows: [], values: [] })
        readonly property var user: group.user
        readonly property bool done: Conversation.finished(group)
        readonly property string turnKey: Conversation.turnKey(view.agent.activeSession, group)
        readonly property string elapsedKey: Conversation.elapsedKey(turnKey)
        readonly property bool elapsedOpen: view.isOpen(elapsedKey)

        width: view.width
        spacing: 5
        onGroupChanged: syncLiveRows()
        Component.onCompleted: syncLiveRows()

        function syncLiveRows() {
            liveStore.rows = done ? [] : group.liveRows
            liveStore.values = view.syncRows(liveRows, liveStore.values,
                                             liveStore.rows.map(function(row) { return JSON.stringify(row) }))
        }

        ListModel { id: liveRows }

        Rectangle {
            visible: turn.user !== null
            anchors.right: parent.right
            width: Math.max(1, Math.min(0.87 * view.width, lineMetrics.advanceWidth + 18))
            height: bubbleText.implicitHeight + 14
            radius: 8
            color: Tone.color("#2e353e")

            TextMetrics {
                id: lineMetrics
                font: bubbleText.font
                text: turn.user ? Conversation.longestLine(turn.user.text) : ""
            }

            TextEdit {
                id: bubbleText
                x: 9
                y: 7
                width: parent.width - 18
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                text: turn.user ? String(turn.user.text || "") : ""
                color: "#e3e7ed"
                font.pixelSize: Tone.px(12)
            }
        }

        Stamp {
            horizontalAlignment: Text.AlignRight
            text: turn.user && view.panel ? view.panel.stamp(turn.user.at) : ""
        }

        DetailButton {
            objectName: "agentElapsedDetails"
            visible: turn.done
            text: (turn.elapsedOpen ? "▾ " : "▸ ")
                + qsTr("执行耗时 %1 秒").arg(turn.user ? Conversation.elapsedSeconds(turn.user) : 0)
            onClicked: view.panel.toggleDetails(turn.elapsedKey)
        }

        Repeater {
            model: liveRows

            delegate: Column {
                id: liveRow

                required property var model
                required property int index
                readonly property var modelData: {
                    model.value
                    return turn.liveStore.rows[index] || { index: index, row: {} }
                }
                readonly property bool burst: modelData.calls !== undefined
                readonly property string liveKey: Conversation.liveKey(turn.turnKey, modelData)
                readonly property bool open: burst && view.isOpen(liveKey)
                readonly property var names: burst ? Conversation.callNames(modelData) : []

                width: view.width
                spacing: 5

                DetailButton {
                    objectName: "agentToolGroup"
                    visible: liveRow.burst
                    text: !liveRow.burst ? "" : (liveRow.open ? "▾ " : "▸ ")
                        + (liveRow.modelData.hasTool && liveRow.modelData.hasCommand ? qsTr("调用工具和执行命令")
                           : liveRow.modelData.hasCommand ? qsTr("执行命令") : qsTr("调用工具"))
                        + " (" + liveRow.names.slice(0, 2).join("、")
                        + (liveRow.names.length > 2 ? qsTr(" 等 %1 项").arg(liveRow.names.length) : "") + ")"
                    ToolTip.visible: hovered && liveRow.burst
                    ToolTip.text: Conversation.inert(liveRow.names.join("、"))
                    onClicked: view.panel.toggleDetails(liveRow.liveKey)
                }

                Repeater {
                    model: liveRow.open ? liveRow.modelData.calls : []
                    delegate: StepText {
                        required property var modelData
                        message: modelData
                    }
                }

                StepText {
                    visible: !liveRow.burst
                    message: liveRow.burst ? ({}) : liveRow.modelData.row
                }
            }
        }

        Repeater {
            model: turn.done && turn.elapsedOpen ? turn.group.steps : []
            delegate: StepText {
                required property var modelData
                message: modelData
            }
        }

        TextEdit {
            objectName: "agentReceipt"
            readonly property bool markdown: turn.group.receipt !== null && turn.group.receipt.role === "assistant"

            visible: turn.group.receipt !== null
            width: view.width
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: markdown ? TextEdit.MarkdownText : TextEdit.PlainText
            text: turn.group.receipt === null ? ""
                : markdown ? Conversation.safeMarkdown(turn.group.receipt.text) : String(turn.group.receipt.text || "")
            color: "#e3e7ed"
            font.pixelSize: Tone.px(12)
            onLinkActivated: link => {
                if (Conversation.openable(link))
                    Qt.openUrlExternally(link)
            }
        }

        Stamp {
            text: turn.done && view.panel ? view.panel.stamp(turn.user.finishedAt) : ""
        }

        Row {
            visible: turn.done && !view.busy
            spacing: 4

            AgentButton {
                objectName: "agentReviseRequest"
                text: qsTr("修改并重发")
                onClicked: view.panel.beginRevision(turn.group)
            }

            AgentButton {
                objectName: "agentWithdrawRequest"
                visible: turn.index === view.count - 1
                text: qsTr("撤回请求")
                onClicked: {
                    if (!view.agent.withdrawLastRequest())
                        view.panel.editorWindowToast()
                }
            }
        }
    }
}
