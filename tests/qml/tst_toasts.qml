import QtQuick
import QtTest
import Tesk
import "Find.js" as Find

Item {
    id: root
    width: 800
    height: 600

    ToastStack {
        id: stack
        y: 52
        width: 620
        anchors.horizontalCenter: parent.horizontalCenter
    }

    TaskProgressBar {
        id: bar
        y: 500
        width: 400
    }

    TextMetrics {
        id: metrics
        font.pixelSize: 12
    }

    TestCase {
        name: "Toasts"
        when: windowShown

        function init() {
            editor.reset()
            while (stack.notices.count > 0)
                stack.dismiss(stack.notices.get(0).key)
            stack.serial = 0
        }

        function keys() {
            var list = []
            for (var i = 0; i < stack.notices.count; ++i)
                list.push(stack.notices.get(i).key)
            return list
        }

        function toasts() {
            var found = Find.children(stack, function(object) { return object.objectName === "topToast" })
            found.sort(function(a, b) { return a.y - b.y })
            return found
        }

        // A message in its source form is worded while it shows: a switch rewords a toast
        // already shown, and words given in any language stay as they are.
        function test_aShownToastFollowsAChangeOfLanguage() {
            stack.show("工程已打开")
            stack.show("clip-01.mp4")
            var shown = toasts()
            compare(shown.length, 2)
            var texts = shown.map(function(toast) {
                return Find.children(toast, function(object) { return object.objectName === "topToastText" })[0]
            })
            compare(texts[0].text, "工程已打开")
            i18n.language = "en"
            compare(texts[0].text, i18n.text("工程已打开"))
            verify(texts[0].text !== "工程已打开")
            compare(texts[1].text, "clip-01.mp4")
            i18n.language = "zh"
            compare(texts[0].text, "工程已打开")
        }

        function test_blankMessagesShowNothing_data() {
            return [
                { tag: "empty", message: "" },
                { tag: "spaces", message: "    " },
                { tag: "line breaks and tabs", message: "\n\t " },
                { tag: "missing", message: undefined },
            ]
        }

        function test_blankMessagesShowNothing(data) {
            stack.show(data.message)
            compare(stack.notices.count, 0)
            compare(stack.serial, 0)
        }

        function test_keysAndOrder() {
            stack.show("第一条")
            stack.show("第二条", true)
            stack.show("第一条")
            compare(keys(), [1, 2, 3])
            compare(stack.notices.get(0).message, "第一条")
            compare(stack.notices.get(2).message, "第一条")
            compare(stack.notices.get(0).success, false)
            compare(stack.notices.get(1).success, true)
            compare(stack.serial, 3)
            stack.dismiss(2)
            compare(keys(), [1, 3])
            stack.dismiss(42)
            compare(keys(), [1, 3])
        }

        function test_messageIsKeptAsGiven() {
            stack.show("  留白  ")
            compare(stack.notices.get(0).message, "  留白  ")
            stack.show(17)
            compare(stack.notices.get(1).message, "17")
        }

        function test_widthFromTheFirstLine() {
            var first = "短的一行"
            var second = "第二行很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长"
            stack.show(first + "\n" + second)
            stack.show(second)
            var shown = toasts()
            compare(shown.length, 2)
            metrics.text = first
            compare(shown[0].width, Math.max(160, metrics.advanceWidth + 28))
            verify(shown[0].width < shown[1].width)
            // The second line wraps inside the narrow toast.
            verify(shown[0].height > shown[1].height)
            metrics.text = second
            compare(shown[1].width, Math.min(stack.width, Math.max(160, metrics.advanceWidth + 28)))
        }

        function test_colours_data() {
            return [
                { tag: "success", success: true, fill: "#176251", border: "#70d6b5" },
                { tag: "ordinary", success: false, fill: "#2c4b77", border: "#8cb4ea" },
            ]
        }

        function test_colours(data) {
            stack.show("消息", data.success)
            var toast = toasts()[0]
            verify(Qt.colorEqual(toast.color, data.fill))
            verify(Qt.colorEqual(toast.border.color, data.border))
        }

        function test_toastsLeaveInTheirOwnOrder() {
            // Each leave is read as it happens: a busy machine may end both timers between two looks.
            var left = []
            var leaving = function(parent, first, last) {
                for (var i = first; i <= last; ++i)
                    left.push(stack.notices.get(i).key)
            }
            stack.notices.rowsAboutToBeRemoved.connect(leaving)
            stack.show("一")
            wait(300)
            stack.show("二")
            tryCompare(stack.notices, "count", 0, 60000)
            stack.notices.rowsAboutToBeRemoved.disconnect(leaving)
            compare(left, [1, 2])
        }

        function test_progressBar_data() {
            return [
                { tag: "inactive hides whatever the progress", active: false, progress: 0.5, visible: false, indeterminate: false, fill: 0.5 },
                { tag: "exactly 0 is an empty determinate bar", active: true, progress: 0, visible: true, indeterminate: false, fill: 0 },
                { tag: "half", active: true, progress: 0.5, visible: true, indeterminate: false, fill: 0.5 },
                { tag: "above 1 is full", active: true, progress: 3, visible: true, indeterminate: false, fill: 1 },
                { tag: "negative is the moving stripe", active: true, progress: -1, visible: true, indeterminate: true, fill: 0.24 },
            ]
        }

        function test_progressBar(data) {
            editor.taskActive = data.active
            editor.taskProgress = data.progress
            compare(bar.visible, data.visible)
            compare(bar.indeterminate, data.indeterminate)
            compare(bar.height, 3)
            var fill = Find.child(bar, "taskProgressFill")
            compare(fill.width, bar.width * data.fill)
            if (!data.indeterminate)
                compare(fill.x, 0)
        }

        function test_stripeReturnsWhenProgressArrives() {
            editor.taskActive = true
            editor.taskProgress = -1
            var fill = Find.child(bar, "taskProgressFill")
            tryVerify(function() { return fill.x !== 0 })
            editor.taskProgress = 0.25
            compare(fill.x, 0)
            compare(fill.width, bar.width * 0.25)
        }
    }
}
