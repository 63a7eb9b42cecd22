import QtQuick
import QtQuick.Controls
import QtTest
import Tesk
import "Find.js" as Find

// The library's resource pages drawn on their own in both themes, with a small catalogue: the
// text, sticker, shape, transition, code-animation, video and audio pages, a page of sections,
// the bubble styles and the voice reference form. With `screenshotFolder` set
// (scripts/screenshot) each picture is saved there for a person to look at.
Rectangle {
    id: root
    // Mirrored under a right-to-left language, as the windows are.
    LayoutMirroring.enabled: i18n.rightToLeft
    LayoutMirroring.childrenInherit: true
    width: 360
    height: 760
    color: Tone.color("#1d2228")

    Component {
        id: resourceComponent
        ResourceLibraryPanel {
            x: 10
            y: 10
            width: 340
            height: 740
        }
    }

    Component {
        id: mediaComponent
        MediaLibraryPanel {
            x: 10
            y: 10
            width: 340
            height: 740
        }
    }

    Component {
        id: codeComponent
        CodeAnimationLibrary {
            x: 10
            y: 10
            width: 340
            height: 140
        }
    }

    Component {
        id: stylesComponent
        Flickable {
            x: 10
            y: 10
            width: 340
            height: 740
            contentHeight: styles.implicitHeight
            property alias styles: styles
            ResourceStylePanel {
                id: styles
                width: parent.width
            }
        }
    }

    Component {
        id: referenceComponent
        VoiceReference {
            x: 10
            y: 10
            width: 340
        }
    }

    function rows(kind, categories, count, extra) {
        var list = []
        categories.forEach(function(category, c) {
            for (var i = 0; i < count; ++i) {
                var row = { kind: kind, id: kind + "-" + c + "-" + i, title: category[1] + " " + (i + 1),
                            category: category[0], categoryName: category[1], favorite: i === 0 }
                list.push(Object.assign(row, extra || {}))
            }
        })
        return list
    }

    TestCase {
        name: "ResourcePictures"
        when: windowShown

        readonly property var themes: ["tesk", "light"]

        function init() {
            editor.reset()
            var catalogue = rows("sticker", [["cute", "可爱"], ["travel", "旅行"]], 5)
                .concat(rows("transition", [["basic", "基础"], ["light", "光效"]], 4))
                .concat(rows("textpreset", [["title", "标题"]], 3))
                .concat(rows("bubble", [["round", "圆角"], ["cloud", "云朵"]], 4))
                .concat(rows("video", [["nature", "自然"], ["city", "城市"]], 4))
            catalogue = catalogue.map(function(row, i) {
                if (row.kind === "transition")
                    row.id = "transition-fx-00" + (i % 10)
                return row
            })
            catalogue.push({ kind: "audio", subtype: "music", id: "song-1", title: "晨光", styles: ["warm"] })
            catalogue.push({ kind: "audio", subtype: "music", id: "song-2", title: "夜行", styles: ["calm"] })
            catalogue.push({ kind: "audio", subtype: "sfx", id: "click-1", title: "按键", styles: ["ui"] })
            editor.resourceCatalogue = catalogue
            editor.resourceImports = [{ id: "i1", kind: "video", name: "假期.mp4", path: "/v/holiday.mp4" }]
            editor.answer("localTextPresets", [{ id: "p1", name: "我的标题" }, { id: "p2", name: "字幕黄" }])
            editor.selectedTextIds = ["t1"]
            editor.textStyle = { available: true, textBubbleType: 11 }
            editor.resourceStates = { "studio-bubble-001": { category: "round" } }
        }

        function cleanup() {
            editor.preferences.setValue("theme", "tesk")
        }

        // Draws `item` over the root and keeps the picture as `name` plus the theme; the picture
        // is not one flat colour.
        function picture(item, name, theme) {
            waitForRendering(root)
            wait(60)
            waitForRendering(root)
            var image = grabImage(root)
            var first = image.pixel(0, 0)
            var varied = false
            for (var y = 0; y < image.height && !varied; y += 7) {
                for (var x = 0; x < image.width && !varied; x += 7)
                    varied = !Qt.colorEqual(image.pixel(x, y), first)
            }
            verify(varied, name + " shows something")
            if (screenshotFolder !== "")
                image.save(screenshotFolder + "/" + name + "-" + (theme === "tesk" ? "dark" : "light") + ".png")
        }

        function test_resourcePages() {
            themes.forEach(function(theme) {
                verify(editor.preferences.setValue("theme", theme))
                var text = createTemporaryObject(resourceComponent, root, { mode: "text" })
                picture(text, "library-text-new", theme)
                text.page = 1
                text.expand(true)
                picture(text, "library-text-mine", theme)
                text.destroy()
                var sticker = createTemporaryObject(resourceComponent, root, { mode: "sticker" })
                sticker.opened = { favorites: true }
                sticker.onlineLibrary.setOpen("cute", true)
                picture(sticker, "library-sticker", theme)
                sticker.page = 1
                picture(sticker, "library-shapes", theme)
                sticker.destroy()
                var transition = createTemporaryObject(resourceComponent, root, { mode: "transition" })
                transition.onlineLibrary.setOpen("basic", true)
                picture(transition, "library-transitions", theme)
                transition.destroy()
                var code = createTemporaryObject(codeComponent, root)
                picture(code, "library-code-animation", theme)
                code.destroy()
            })
        }

        function test_mediaPages() {
            themes.forEach(function(theme) {
                verify(editor.preferences.setValue("theme", theme))
                var video = createTemporaryObject(mediaComponent, root, { kind: "video" })
                video.opened = { imports: true, nature: true }
                picture(video, "library-media-video", theme)
                video.destroy()
                var audio = createTemporaryObject(mediaComponent, root, { kind: "audio" })
                audio.opened = { music: true, "music:warm": true, sfx: true }
                picture(audio, "library-media-audio", theme)
                audio.destroy()
            })
        }

        function test_stylesAndVoiceReference() {
            themes.forEach(function(theme) {
                verify(editor.preferences.setValue("theme", theme))
                var view = createTemporaryObject(stylesComponent, root)
                view.styles.kind = "bubble"
                view.styles.setOpen("round", true)
                editor.resources.notice = "资源目录暂不可用，已保留本地缓存"
                picture(view, "inspector-bubble-styles", theme)
                view.destroy()
                editor.resources.notice = ""
                var form = createTemporaryObject(referenceComponent, root, { audioMode: true })
                form.choose("file:///voices/%E6%88%91%E7%9A%84%E5%A3%B0%E9%9F%B3.wav")
                form.consent = true
                picture(form, "library-voice-reference", theme)
                form.destroy()
            })
        }
    }
}
