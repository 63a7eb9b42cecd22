pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tesk
import "AgentConversation.js" as Conversation

// The expanded agent dock: the sessions, the connection and its settings, the remaining usage,
// the conversation, the references and the prompt. Its state and its actions are the dock's.
ColumnLayout {
    id: body

    required property AgentPanel panel
    readonly property alias prompt: promptInput

    spacing: 8

    RowLayout {
        Layout.fillWidth: true
        Layout.rightMargin: 26
        spacing: 6

        SidebarToggle {
            objectName: "agentSessionsToggle"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("会话列表")
            onClicked: body.panel.showSessions = !body.panel.showSessions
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
            text: body.panel.agent.provider + " ▾"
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
                        checked: body.panel.agent.provider === modelData
                        enabled: !body.panel.busy
                        onTriggered: {
                            body.panel.agent.provider = modelData
                            body.panel.agent.connectAgent()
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
            visible: body.panel.showSessions
            Layout.fillHeight: true
            Layout.preferredWidth: Math.max(80, Math.min(body.panel.sessionsWidth, Math.max(80, body.panel.width - 190)))

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 6
                spacing: 4

                AgentButton {
                    objectName: "agentNewSessionInList"
                    Layout.fillWidth: true
                    text: qsTr("＋ 新建会话")
                    enabled: !body.panel.busy
                    onClicked: body.panel.newSession()
                }

                ListView {
                    id: sessionList
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 4
                    model: body.panel.agent.sessions
                    ScrollBar.vertical: ScrollBar { }

                    delegate: SidebarEntry {
                        id: sessionRow

                        required property var modelData
                        readonly property string sessionId: String(modelData.id || "")

                        width: ListView.view.width
                        selected: sessionId === body.panel.agent.activeSession
                        hovered: rowArea.containsMouse

                        MouseArea {
                            id: rowArea
                            anchors.fill: parent
                            anchors.rightMargin: 25
                            hoverEnabled: true
                            enabled: !body.panel.busy
                            onClicked: body.panel.switchSession(sessionRow.sessionId)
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
                            color: Tone.agentText
                            font.pixelSize: Tone.px(11)
                        }

                        AbstractButton {
                            id: deleteButton
                            objectName: "deleteAgentSession-" + sessionRow.sessionId
                            visible: body.panel.agent.sessions.length > 1
                            enabled: !body.panel.busy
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
                                body.panel.askToDeleteSession(sessionRow.sessionId)
                            }
                        }
                    }
                }
            }
        }

        SidebarDivider {
            objectName: "agentSessionsResizeHandle"
            visible: body.panel.showSessions
            coordinateItem: body.panel
            value: body.panel.sessionsWidth
            minimum: 80
            maximum: Math.max(80, body.panel.width - 190)
            onResized: width => body.panel.sessionsWidth = width
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            spacing: 8

            Text {
                objectName: "agentStatus"
                Layout.fillWidth: true
                text: body.panel.agent.status
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Tone.agentDetail
                font.pixelSize: Tone.px(11)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 6

                AgentButton {
                    objectName: "agentConnect"
                    text: qsTr("连接")
                    enabled: !body.panel.busy && !body.panel.agent.connected
                    onClicked: body.panel.agent.connectAgent()
                }

                AgentButton {
                    objectName: "agentNewSession"
                    text: qsTr("新会话")
                    enabled: !body.panel.busy
                    onClicked: body.panel.newSession()
                }

                Item { Layout.fillWidth: true }

                AgentButton {
                    id: settingsToggle
                    objectName: "agentSettingsToggle"
                    text: "⚙"
                    onClicked: body.panel.settingsOpen = !body.panel.settingsOpen

                    // Below the button: above it, it would cover the status line.
                    ToolTip {
                        y: settingsToggle.height + 4
                        visible: settingsToggle.hovered
                        text: qsTr("连接设置")
                    }
                }
            }

            ColumnLayout {
                objectName: "agentSettings"
                visible: body.panel.settingsOpen
                Layout.fillWidth: true
                spacing: 6

                readonly property bool pathEditable: !body.panel.agent.connected && !body.panel.busy

                AgentTextField {
                    objectName: "codexExecutableInput"
                    Layout.fillWidth: true
                    text: body.panel.agent.executable
                    placeholderText: qsTr("%1 可执行文件路径").arg(body.panel.agent.provider)
                    enabled: parent.pathEditable
                    onEditingFinished: body.panel.agent.executable = text
                }

                AgentButton {
                    objectName: "agentDetectExecutable"
                    Layout.fillWidth: true
                    text: qsTr("自动检测 %1").arg(body.panel.agent.provider)
                    enabled: parent.pathEditable
                    onClicked: body.panel.agent.detectExecutable()
                }

                AgentButton {
                    id: modelButton
                    objectName: "codexModelInput"
                    Layout.fillWidth: true
                    text: body.panel.agent.model.length > 0 ? body.panel.agent.model : qsTr("%1 默认模型").arg(body.panel.agent.provider)
                    enabled: !body.panel.agent.running && body.panel.agent.models.length > 0
                    onClicked: modelMenu.toggleFrom(modelButton)

                    DarkMenu {
                        id: modelMenu
                        width: modelButton.width

                        DarkMenuItem {
                            text: qsTr("默认模型")
                            checkable: true
                            checked: body.panel.agent.model === ""
                            onTriggered: body.panel.agent.model = ""
                        }

                        Repeater {
                            model: body.panel.agent.models
                            delegate: DarkMenuItem {
                                required property var modelData
                                readonly property string modelId: String(modelData.model || "")
                                text: Conversation.inert(modelData.displayName || modelData.model)
                                checkable: true
                                checked: body.panel.agent.model === modelId
                                onTriggered: body.panel.agent.model = modelId
                            }
                        }
                    }
                }

                AgentButton {
                    id: effortButton
                    objectName: "codexEffortInput"
                    Layout.fillWidth: true
                    visible: body.panel.agent.provider === "Codex" && body.panel.agent.reasoningEfforts.length > 0
                    enabled: !body.panel.busy
                    text: qsTr("推理强度") + "    " + body.panel.effortLabel(body.panel.agent.reasoningEffort) + " ▾"
                    onClicked: effortMenu.toggleFrom(effortButton)

                    DarkMenu {
                        id: effortMenu
                        width: effortButton.width

                        Repeater {
                            model: body.panel.agent.reasoningEfforts
                            delegate: DarkMenuItem {
                                required property string modelData
                                text: Conversation.inert(body.panel.effortLabel(modelData))
                                checkable: true
                                checked: body.panel.agent.reasoningEffort === modelData
                                onTriggered: body.panel.agent.reasoningEffort = modelData
                            }
                        }
                    }
                }

                PanelSwitch {
                    objectName: "agentFastMode"
                    Layout.fillWidth: true
                    visible: body.panel.agent.provider === "Codex"
                    text: qsTr("1.5 倍速（用量更多）")
                    checked: body.panel.agent.fastMode
                    enabled: !body.panel.agent.running
                    onToggled: body.panel.agent.fastMode = checked
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("使用 Codex Fast 服务，实际速度和可用性取决于模型及账号。")
                }
            }

            ColumnLayout {
                objectName: "agentRemainingUsage"
                visible: body.panel.agent.remainingUsage.length > 0
                Layout.fillWidth: true
                spacing: 4

                Text {
                    text: qsTr("剩余用量")
                    color: Tone.color("#9cb4a9")
                    font.pixelSize: Tone.px(11)
                }

                Repeater {
                    model: body.panel.agent.remainingUsage
                    delegate: Text {
                        required property var modelData
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: String(modelData.label || "") + "  " + String(modelData.value || "")
                            + (Number(modelData.resetsAt) ? " · " + body.panel.stamp(Number(modelData.resetsAt) * 1000) : "")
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
                panel: body.panel
                Layout.fillWidth: true
                Layout.fillHeight: true
            }

            Flow {
                objectName: "agentReferences"
                Layout.fillWidth: true
                spacing: 4
                visible: body.panel.agent.references.length > 0

                Repeater {
                    model: body.panel.agent.references
                    delegate: AgentButton {
                        required property var modelData
                        required property int index
                        objectName: "agentReference-" + index
                        text: (modelData.kind ? "@" : "") + String(modelData.name || "") + " ×"
                        ToolTip.visible: hovered && ToolTip.text.length > 0
                        ToolTip.text: Conversation.inert(modelData.path || modelData.id)
                        onClicked: body.panel.agent.removeReference(index)
                    }
                }
            }

            ListView {
                objectName: "agentMentionSuggestions"
                visible: body.panel.mentionMatches.length > 0
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(110, body.panel.mentionMatches.length * 25)
                clip: true
                model: body.panel.mentionMatches
                ScrollBar.vertical: ScrollBar { }

                delegate: AgentButton {
                    required property var modelData
                    width: ListView.view.width
                    implicitHeight: 25
                    height: 25
                    padding: 3
                    text: String(modelData.name || "") + " · " + String(modelData.kind || "")
                    onClicked: body.panel.agent.mention(modelData.kind, modelData.id, modelData.name)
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
                        pressY = mapToItem(body.panel, mouse.x, mouse.y).y
                        pressHeight = promptScroll.height
                    }
                    onPositionChanged: mouse => {
                        if (!pressed)
                            return
                        var y = mapToItem(body.panel, mouse.x, mouse.y).y
                        body.panel.promptHeight = Math.max(64, Math.min(body.panel.height * 0.48, pressHeight + pressY - y))
                    }
                }
            }

            ScrollView {
                id: promptScroll
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(body.panel.promptHeight, Math.max(64, body.panel.height * 0.48))

                TextArea {
                    id: promptInput
                    objectName: "agentPrompt"
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    enabled: !body.panel.agent.running
                    placeholderText: qsTr("输入剪辑要求，Ctrl+Enter 发送")
                    placeholderTextColor: Tone.muted
                    color: Tone.agentField
                    font.pixelSize: Tone.px(12)
                    onTextChanged: body.panel.refreshMentions()
                    onCursorPositionChanged: body.panel.refreshMentions()
                    Keys.onPressed: event => {
                        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                            && (event.modifiers & Qt.ControlModifier)) {
                            if (!body.panel.agent.running && sendButton.enabled)
                                body.panel.pressSend()
                            event.accepted = true
                        }
                    }

                    background: Rectangle {
                        radius: 8
                        color: Tone.base
                        border.color: promptInput.activeFocus ? Tone.accent : Tone.line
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
                    visible: body.panel.revision !== null && !body.panel.agent.running
                    text: qsTr("取消修改")
                    onClicked: body.panel.cancelRevision()
                }

                AgentButton {
                    id: sendButton
                    objectName: "agentSendButton"
                    implicitWidth: body.panel.revision !== null ? 94 : 72
                    enabled: body.panel.busy || promptInput.text.trim().length > 0
                    text: body.panel.stopping ? qsTr("停止") : body.panel.revision !== null ? qsTr("确认重发") : qsTr("发送")
                    onClicked: body.panel.pressSend()

                    contentItem: Row {
                        spacing: 4
                        Text {
                            text: body.panel.stopping ? "■" : "➤"
                            color: body.panel.stopping ? "#ef827f" : "#87edc4"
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
