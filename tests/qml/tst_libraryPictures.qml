import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The library's subtitle page, music form and asset browser drawn on their own, as the library
// shows them.
// With `screenshotFolder` set (scripts/screenshot) each picture is saved there for a person to
// look at.
Rectangle {
    id: root
    // Mirrored under a right-to-left language, as the windows are.
    LayoutMirroring.enabled: i18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    width: 480
    height: 900
    color: Tone.color("#1d2228")

    Component {
        id: subtitleComponent
        SubtitlePanel {
            width: 300
            height: 860
        }
    }

    Component {
        id: musicComponent
        MusicGenerationPanel {
            width: 300
            height: 860
        }
    }

    Component {
        id: browserComponent
        AssetBrowser {
            width: 440
            height: 640
            dragLayer: root
        }
    }

    TestCase {
        name: "LibraryPictures"
        when: windowShown

        function init() {
            editor.reset()
            editor.answers = { musicStemOptions: [["vocals", "人声"], ["drums", "鼓"], ["bass", "贝斯"],
                                                   ["guitar", "吉他"]] }
        }

        // Draws `item` and keeps the picture as `name`; the picture has the item's size and is
        // not one flat colour.
        function picture(item, name) {
            waitForRendering(item)
            var image = grabImage(item)
            compare(image.width, item.width)
            compare(image.height, item.height)
            var first = image.pixel(0, 0)
            var varied = false
            for (var y = 0; y < image.height && !varied; y += 7) {
                for (var x = 0; x < image.width && !varied; x += 7)
                    varied = !Qt.colorEqual(image.pixel(x, y), first)
            }
            verify(varied, name + " shows something")
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name + ".png")
        }

        function test_subtitlePages() {
            editor.textClips = [{ id: "t", text: "a" }]
            editor.canRecognizeTimelineSubtitles = true
            editor.subtitleOptions = { sourceLanguage: "auto", targetLanguage: "en", translate: true,
                                       highlight: true, vocabulary: ["Tesk", "剪辑"] }
            editor.subtitleTasks = [
                { token: "r", name: "interview.mp4", active: true, stage: "识别字幕", error: "", progress: 0.42 },
                { token: "a", name: "music.wav", active: false, stage: "已生成 12 条字幕", error: "", progress: 1 },
                { token: "b", name: "intro.mp4", active: false, stage: "失败", error: "网络中断", progress: -1 }
            ]
            var panel = createTemporaryObject(subtitleComponent, root, { x: 20, y: 20, page: 0 })
            picture(panel, "library-subtitle-page-new")
            panel.page = 1
            picture(panel, "library-subtitle-page-recognition")
        }

        function test_musicFormInEachMode() {
            var form = createTemporaryObject(musicComponent, root, { x: 20, y: 20 })
            form.sourceFile = "file:///music/source%20song.wav"
            for (var i = 0; i < form.modes.length; ++i) {
                form.chooseMode(i)
                picture(form, "library-music-" + form.modes[i].id)
            }
            editor.musicGeneration = { active: true, stage: "生成音乐", progress: 0.3 }
            picture(form, "library-music-running")
        }
    
        // The media category with its tree, a few cards and the blank-area menu, in the dark
        // default theme and in a light one.
        function test_assetBrowserInBothThemes() {
            editor.assets = [
                { index: 0, id: "a", name: "海边日落.mp4", folder: "", duration: 12000, added: true },
                { index: 1, id: "b", name: "背景音乐.mp3", folder: "", duration: 184000, audioOnly: true },
                { index: 2, id: "c", name: "封面.png", folder: "", duration: 0, stillImage: true },
                { index: 3, id: "d", name: "采访.mov", folder: "", duration: 4500000, missing: true }
            ]
            editor.libraryFolders = [{ id: "f1", name: "旅行", parent: "" }, { id: "f2", name: "第一天", parent: "f1" },
                                     { id: "f3", name: "素材备份", parent: "" }]
            var themes = ["tesk", "light"]
            for (var i = 0; i < themes.length; ++i) {
                verify(editor.preferences.setValue("theme", themes[i]))
                var browser = createTemporaryObject(browserComponent, root, { x: 20, y: 20 })
                browser.toggleExpanded("f1")
                browser.selectedIndices = [0, 2]
                waitForRendering(browser)
                var area = Find.child(browser, "assetMarqueeArea")
                mouseClick(area, 20, 260, Qt.RightButton)
                var menu = Find.child(browser, "assetBlankContextMenu")
                tryCompare(menu, "opened", true)
                testCursor.moveTo(menu.contentItem.mapToGlobal(10, 10))
                picture(browser, "library-browser-" + themes[i])
                menu.close()
                tryCompare(menu, "visible", false)
                browser.destroy()
            }
            verify(editor.preferences.setValue("theme", "tesk"))
        }
    }
}
