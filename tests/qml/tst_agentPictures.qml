import QtQuick
import QtTest
import Tesk

// The agent panel collapsed, with a stored conversation and with its settings open, drawn on its
// own. With `screenshotFolder` set (scripts/screenshot) each picture is saved there for a person
// to look at.
Rectangle {
    id: root
    // Mirrored under a right-to-left language, as the windows are.
    LayoutMirroring.enabled: i18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    width: 460
    height: 860
    color: Tone.color("#1d2228")

    Component {
        id: panelComponent
        AgentPanel {
            x: 20
            y: 20
            width: expanded ? 420 : 26
            height: 820
        }
    }

    TestCase {
        name: "AgentPictures"
        when: windowShown

        function init() {
            editor.reset()
        }

        // Draws `item` and keeps the picture as `name`; the picture is not one flat colour.
        function picture(item, name) {
            wait(50)
            waitForRendering(item)
            var image = grabImage(item)
            compare(image.width, item.width)
            var first = image.pixel(0, 0)
            var varied = false
            for (var y = 0; y < image.height && !varied; y += 5) {
                for (var x = 0; x < image.width && !varied; x += 3)
                    varied = !Qt.colorEqual(image.pixel(x, y), first)
            }
            verify(varied, name + " shows something")
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name + ".png")
        }

        function storedConversation() {
            var agent = editor.agent
            agent.status = "已连接 Codex"
            agent.connected = true
            agent.activeSession = "s1"
            agent.sessions = [{ id: "s1", title: "片头剪辑" }, { id: "s2", title: "字幕与配乐" }]
            agent.references = [{ name: "intro.mp4", path: "/media/intro.mp4" },
                                { kind: "clip", id: "c2", name: "片段 2", token: "@[片段 2]" }]
            agent.remainingUsage = [{ label: "5 小时", value: "82%", resetsAt: 1767225600 },
                                    { label: "每周", value: "64%", resetsAt: 0 }]
            agent.messages = [
                { role: "notice", text: "已载入会话" },
                { role: "user", text: "把片头缩短到 3 秒，并加上淡入", at: 1767200000000, finishedAt: 1767200012000 },
                { role: "tool", text: "tesk_snapshot: {}" },
                { role: "tool", text: "tesk_batch: {\"ops\":2}" },
                { role: "assistant", text: "已完成：\n\n- 片头缩短到 **3 秒**\n- 加入 `0.5 s` 淡入\n\n![示意图](http://127.0.0.1:9/x.png)" },
                { role: "user", text: "再加一段字幕", at: 1767200100000 },
                { role: "tool", text: "tesk_command: addText" },
                { role: "command", text: "ls Media" },
                { role: "assistant", text: "正在添加字幕…" }
            ]
        }

        function test_pictures() {
            var panel = createTemporaryObject(panelComponent, root)
            picture(panel, "agent-panel-collapsed")
            storedConversation()
            panel.expanded = true
            panel.showSessions = true
            picture(panel, "agent-panel-conversation")
            panel.showSessions = false
            panel.settingsOpen = true
            editor.agent.connected = false
            editor.agent.executable = "/usr/local/bin/codex"
            editor.agent.models = [{ model: "gpt-a", displayName: "GPT A" }]
            editor.agent.reasoningEfforts = ["low", "medium", "high"]
            editor.agent.reasoningEffort = "medium"
            picture(panel, "agent-panel-settings")
        }
    }
}
