// The editor window after a switch to English, holding the states whose shown texts are put
// together at run time: a clip label with a mark, an operation's name and its failure with a
// reason inside, a toast whose reason is filled into a sentence, and dialogs of Qt's standard
// buttons that were closed at the switch. Every text the window shows then is English, names
// of the project's own (its clips, files and folders) aside.
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "app/SourceText.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using tesk::SourceText;
using tesk::UiLanguage;
using namespace tesk::test;

namespace {

// Words a Chinese source text in the language set at the time of the call. The states call it
// inside their lambdas, not while the table is built, so what `seen` expects is English once the
// switch is made.
QString shown(const QString& source)
{
    return UiLanguage::instance()->text(source);
}

// Names the project holds, written in Chinese on purpose: they are shown as written in every
// language, and everything else around them must not be Chinese.
const QString kProjectName = QStringLiteral("旅行");
const QString kMissingFile = QStringLiteral("/不存在的文件夹/海边.mp4");
const QString kMissingName = QStringLiteral("海边.mp4");
// The whole path is the name, not its last part: the words 工程列表 also occur in the error sentence
// about saving, and must still count as Chinese there.
const QString kListFolder = QStringLiteral("/tmp/工程列表");

// Strips the project's own names, so that Chinese characters left in the result come from the
// interface.
QString withoutNames(QString text, const QString& videoName)
{
    // The full path goes before the bare file name: removing 海边.mp4 first would break up the path,
    // and its Chinese folder would stay behind.
    for (const QString& name : {kProjectName, kMissingFile, kMissingName, kListFolder, videoName})
        text.remove(name);
    return text;
}

// Texts of the visible text items under `root`, input fields included. Visibility takes hidden
// parents into account, while the opacity tested is the item's own.
QStringList shownTexts(QQuickItem* root)
{
    QList<QQuickItem*> items;
    tesk::test::collectItems(
        root,
        [](QQuickItem* item) {
            return item->isVisible() && item->opacity() > 0
                && (item->inherits("QQuickText") || item->inherits("QQuickTextInput")
                    || item->inherits("QQuickTextEdit"));
        },
        &items);
    QStringList texts;
    for (QQuickItem* item : items)
        texts.append(item->property("text").toString());
    return texts;
}

// What the states share. `work` is declared before `run` and so is destroyed after it: the
// project's folder outlasts the editor that has it open.
struct Window {
    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
    QString videoName;
};

// One state of the project and what it shows: `make` brings it about once the project is open,
// before the switch or, for what is worded once as it shows (a toast), after it; `seen`
// answers whether its composed text shows, worded in the language of the moment.
struct ComposedState {
    const char* name;
    bool afterSwitch;
    std::function<bool(Window&)> make;
    // `texts` is the test's running list. A state that opens a popup adds what it read there, so
    // the final search for Chinese covers the popup even though it is closed by then.
    std::function<bool(Window&, QStringList& texts)> seen;
};

// The index follows the order of the project's clips: 0 is c1, 1 is c2, 2 is c3. Null while the
// timeline has no such label.
QQuickItem* clipLabel(Window& shown, int index)
{
    return shown.run.item(QStringLiteral("videoClipName-%1").arg(index));
}

bool anyContains(const QStringList& texts, const QString& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.contains(part); });
}

// The states live side by side in one project: every `make` has run before the first `seen`, so
// one state must not undo what another shows. The `seen` calls go in table order.
const ComposedState kStates[] = {
    {"the label of a clip whose media is missing carries the mark", false, [](Window&) { return true; },
        [](Window& w, QStringList&) {
            QQuickItem* label = clipLabel(w, 1);
            return label && label->property("text").toString() == shown(QStringLiteral("[媒体丢失] ")) + kMissingName;
        }},
    {"a running separation names itself in the label", false,
        [](Window& w) {
            // Nothing finishes this operation, so c3's label still has to name it after the
            // switch.
            return w.run.editor.beginClipOperation(
                       QStringLiteral("c3"), false, QStringLiteral("lut"), SourceText(QStringLiteral("分离人声")))
                != nullptr;
        },
        [](Window& w, QStringList&) {
            QQuickItem* label = clipLabel(w, 2);
            return label && label->property("text").toString().contains(shown(QStringLiteral("分离人声")));
        }},
    {"a failed operation tells its reason, nested in a sentence, on hover", false,
        [](Window& w) {
            const auto op = w.run.editor.beginClipOperation(
                QStringLiteral("c1"), false, QStringLiteral("lut"), SourceText(QStringLiteral("应用 LUT")));
            if (!op)
                return false;
            // The reason goes in as a SourceText of its own, not as finished text, so that the
            // sentence and the reason inside it can both be worded again after the switch.
            w.run.editor.finishClipOperation(op,
                SourceText(QStringLiteral("替换音轨失败：%1"), {SourceText(QStringLiteral("素材文件不存在"))}), false);
            return true;
        },
        [](Window& w, QStringList& texts) {
            QQuickItem* label = clipLabel(w, 0);
            if (!label)
                return false;
            const QString expected
                = shown(QStringLiteral("替换音轨失败：%1")).arg(shown(QStringLiteral("素材文件不存在")));
            // The timeline may still be laying itself out again after the switch: the pointer
            // follows the label, as a user's does, until the hint shows.
            QPoint hovered;
            return waitFor(
                       [&] {
                           // `hovered` starts at 0,0, so the first pass moves the pointer; later
                           // passes move it only when the label's centre has shifted.
                           if (centreOf(label) != hovered) {
                               hovered = centreOf(label);
                               QTest::mouseMove(w.window, hovered);
                           }
                           return anyContains(shownTexts(w.window->contentItem()), expected);
                       },
                       10000)
                || anyContains(texts, expected);
        }},
    {"the label of a stabilised, motion-blurred clip carries both marks", false, [](Window&) { return true; },
        [](Window& w, QStringList&) {
            // Compares only the end of the label, because the separation begun above names itself
            // in the same label. The marks come in a fixed order, stabilised before
            // motion-blurred, then the file name.
            QQuickItem* label = clipLabel(w, 2);
            return label
                && label->property("text").toString().endsWith(
                    shown(QStringLiteral("[防抖] ")) + shown(QStringLiteral("[运动模糊] ")) + w.videoName);
        }},
    {"a partial import's heading and each of its failures are worded", true,
        [](Window& w) {
            // The signal carries finished Chinese text with the paths already filled in. The
            // window has to word the heading and both failures, each by its own template, and keep
            // the paths and the blank line between them.
            emit w.run.editor.error(QStringLiteral("部分素材导入失败，其余素材已保留：\n%1")
                                        .arg(QStringList{QStringLiteral("读取素材超时：") + kMissingFile,
                                            QStringLiteral("请选择可定位的本地音视频：") + kMissingFile}
                                                 .join(QStringLiteral("\n\n"))));
            return true;
        },
        [](Window&, QStringList& texts) {
            // Searches the texts read before the first `seen` ran, so the time the hover state may
            // take does not matter to the toasts. Both toasts must therefore be showing at that
            // one reading.
            return anyContains(texts,
                shown(QStringLiteral("部分素材导入失败，其余素材已保留：\n%1"))
                    .arg(shown(QStringLiteral("读取素材超时：%1")).arg(kMissingFile) + QStringLiteral("\n\n")
                        + shown(QStringLiteral("请选择可定位的本地音视频：%1")).arg(kMissingFile)));
        }},
    {"a toast's reason filled into a sentence as plain text is worded with it", true,
        [](Window& w) {
            emit w.run.editor.error(QStringLiteral("无法保存工程列表：目标是文件夹：") + kListFolder);
            return true;
        },
        [](Window&, QStringList& texts) {
            // Two templates, one inside the other: the outer %1 is the reason, and the reason's
            // own %1 is the folder.
            return anyContains(texts,
                shown(QStringLiteral("无法保存工程列表：%1"))
                    .arg(shown(QStringLiteral("目标是文件夹：%1")).arg(kListFolder)));
        }},
    {"the menu of a clip, first opened after the switch, speaks the new language", false, [](Window&) { return true; },
        [](Window& w, QStringList& texts) {
            QQuickItem* body = w.run.item(QStringLiteral("videoClipDrag-0"));
            QObject* menu = w.window->findChild<QObject*>(QStringLiteral("clipContextMenu"));
            if (!body || !menu)
                return false;
            QTest::mouseClick(w.window, Qt::RightButton, {}, centreOf(body));
            if (!waitFor([menu] { return menu->property("opened").toBool(); }, 60000))
                return false;
            const QStringList open = shownTexts(w.window->contentItem());
            // Kept before the menu closes, as later readings of the window no longer hold these
            // texts.
            texts += open;
            QMetaObject::invokeMethod(menu, "close");
            // Waits for `visible`, not `opened`, to turn false, so that a menu still fading out is
            // not in the way of the next state.
            waitFor([menu] { return !menu->property("visible").toBool(); }, 60000);
            // An entry has to equal the wording as a whole; the spaces and the shortcut belong to
            // the text that is looked up.
            return open.contains(shown(QStringLiteral("复制    Ctrl+C")));
        }},
    {"a dialog closed at the switch shows its standard buttons in the new language", false,
        [](Window&) { return true; },
        [](Window& w, QStringList& texts) {
            QObject* dialog = w.window->findChild<QObject*>(QStringLiteral("closeEditorDialog"));
            if (!dialog || !QMetaObject::invokeMethod(dialog, "open")
                || !waitFor([dialog] { return dialog->property("opened").toBool(); }, 60000))
                return false;
            const QStringList open = shownTexts(w.window->contentItem());
            texts += open;
            const bool worded
                = texts.contains(shown(QStringLiteral("是"))) && texts.contains(shown(QStringLiteral("否")));
            // Closed only after its texts are read; the final reading of the window follows this
            // state.
            QMetaObject::invokeMethod(dialog, "close");
            return worded;
        }},
};

TEST(ComposedTextsWindow, AfterASwitchToEnglishNoShownTextIsLeftInChinese)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    Window w;
    w.videoName = QFileInfo(video).fileName();
    tesk::Project project;
    project.name = kProjectName;
    project.positioned = true;
    // c1 and c2 both start at 0, so they need a lane each.
    project.videoLaneCount = 2;
    tesk::Asset missing = tesk::test::fixtureVideoAsset(kMissingFile);
    // A separate id keeps the two assets apart: "a" stands for the real video in the library entry
    // and in clips c1 and c3.
    missing.id = QStringLiteral("gone");
    project.assets = {tesk::test::fixtureVideoAsset(video), missing};
    // These flags on the asset are the source of the two marks expected in c3's label.
    project.library.insert(QStringLiteral("a"),
        QJsonObject{{QStringLiteral("effectReady"), true}, {QStringLiteral("effectStabilized"), true},
            {QStringLiteral("effectMotion"), true}});
    const struct {
        const char* id;
        const char* asset;
        qint64 startMs;
        int lane;
    } clips[] = {{"c1", "a", 0, 0}, {"c2", "gone", 0, 1}, {"c3", "a", 1000, 0}};
    for (const auto& c : clips) {
        tesk::Clip clip = tesk::makeClip(QString::fromLatin1(c.asset), 0, 800);
        clip.id = QString::fromLatin1(c.id);
        clip.startMs = c.startMs;
        clip.lane = c.lane;
        project.clips.append(clip);
    }
    const QString path = w.work.filePath(kProjectName + QStringLiteral("/") + kProjectName + QStringLiteral(".tesk"));
    ASSERT_TRUE(tesk::test::saveFixtureProject(path, project));
    w.window = w.run.openedProjectWindow(path);
    ASSERT_NE(w.window, nullptr);
    // c3 is the last clip; its label shows that the timeline has been filled before the states act
    // on it.
    ASSERT_TRUE(waitFor([&] { return clipLabel(w, 2) != nullptr; }, 60000));

    // The states come about in Chinese; the switch follows, as a user makes it.
    for (const ComposedState& state : kStates) {
        if (!state.afterSwitch) {
            ASSERT_TRUE(state.make(w)) << state.name;
        }
    }
    // Lets the window take up the Chinese states first, so that the switch has shown texts to
    // change.
    QCoreApplication::processEvents();
    // A local of the test body, so it lives through all the checks below.
    LanguageScope english(QStringLiteral("en"));
    for (const ComposedState& state : kStates) {
        if (state.afterSwitch) {
            ASSERT_TRUE(state.make(w)) << state.name;
        }
    }
    ASSERT_TRUE(waitFor([&] { return !shownTexts(w.window->contentItem()).isEmpty(); }, 60000));

    QStringList texts = shownTexts(w.window->contentItem());
    for (const ComposedState& state : kStates) {
        const bool seen = state.seen(w, texts);
        // Expected rather than asserted: one state that fails does not keep the others, or the
        // search for Chinese, from running.
        EXPECT_TRUE(seen) << state.name;
    }
    // A second reading picks up what appeared during the checks. Texts read twice do no harm,
    // since each is only searched for Chinese.
    texts += shownTexts(w.window->contentItem());
    QStringList chinese;
    for (const QString& text : std::as_const(texts)) {
        // The names are removed only for the test; the failure message lists the text as shown. A
        // title of just 旅行 becomes empty and passes.
        if (hasHan(withoutNames(text, w.videoName)))
            chinese.append(text);
    }
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1String(" | ")).toStdString();
}

} // namespace
