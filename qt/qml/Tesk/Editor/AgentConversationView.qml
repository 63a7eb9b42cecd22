import QtQuick
import QtQuick.Controls
import Tesk
import "AgentConversation.js" as Conversation

// The agent's conversation in turns: the request's bubble, its live steps while it runs, then
// its answer with the steps folded under the time it took. The rows hold no state: which
// sections are open lives in the panel, by detail key, and survives every rebuild.
ListView {
    id: view

    // The agent panel, whose revision and detail functions the rows call.
    property Item panel
    readonly property QtObject agent: editor.agent
    readonly property bool busy: agent.running || agent.connecting
    // The turns of the last sync. Held inside a constant object so that replacing them does not
    // touch every row: a row re-reads its turn only when its stamp changes.
    readonly property var store: ({ groups: [] })

    clip: true
    spacing: 12
    boundsBehavior: Flickable.StopAtBounds
    model: ListModel { id: turns }
    ScrollBar.vertical: ScrollBar { }

    Component.onCompleted: syncMessages()

    Connections {
        target: view.agent
        function onMessagesChanged() { view.syncMessages() }
    }

    // A reader at the end keeps following the conversation; one who scrolled up stays.
    function syncMessages() {
        var follow = count === 0 || atYEnd
        var groups = Conversation.groupMessages(agent.messages)
        store.groups = groups
        for (var i = 0; i < groups.length; ++i) {
            var stamp = JSON.stringify(groups[i])
            if (i >= turns.count)
                turns.append({ stamp: stamp })
            else if (turns.get(i).stamp !== stamp)
                turns.setProperty(i, "stamp", stamp)
        }
        if (turns.count > groups.length)
            turns.remove(groups.length, turns.count - groups.length)
        if (follow)
            Qt.callLater(view.positionViewAtEnd)
    }

    function isOpen(key) {
        return panel !== null && panel.expandedDetails[key] === true
    }

    component StepText: Text {
        property var message: ({})
        readonly property bool markdown: message.role === "assistant"

        width: view.width
        wrapMode: Text.Wrap
        textFormat: markdown ? Text.MarkdownText : Text.PlainText
        text: markdown ? Conversation.safeMarkdown(message.text) : String(message.text || "")
        color: Tone.color("#cdd8e5")
        font.pixelSize: Tone.px(12)
        onLinkActivated: link => {
            if (Conversation.openable(link))
                Qt.openUrlExternally(link)
        }
    }

    component DetailButton: AbstractButton {
        id: detail

        width: view.width
        implicitHeight: label.implicitHeight + 8
        hoverEnabled: true

        contentItem: Text {
            id: label
            text: detail.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: detail.hovered ? Tone.color("#d6dde6") : Tone.color("#98b5a9")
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

        readonly property var group: {
            model.stamp
            return view.store.groups[index] || { user: null, steps: [], liveRows: [], receipt: null, key: index }
        }
        readonly property var user: group.user
        readonly property bool done: Conversation.finished(group)
        readonly property string turnKey: Conversation.turnKey(view.agent.activeSession, group)
        readonly property string elapsedKey: Conversation.elapsedKey(turnKey)
        readonly property bool elapsedOpen: view.isOpen(elapsedKey)

        width: view.width
        spacing: 5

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
            model: turn.done ? [] : turn.group.liveRows

            delegate: Column {
                id: liveRow

                required property var modelData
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
                    ToolTip.text: liveRow.names.join("、")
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
                visible: index === view.count - 1
                text: qsTr("撤回请求")
                onClicked: {
                    if (!view.agent.withdrawLastRequest())
                        view.panel.editorWindowToast()
                }
            }
        }
    }
}
