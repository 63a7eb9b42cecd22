// The editor window in every interface language whose table the program ships. The menu bar
// and the export dialog speak it, no menu text or setting label is cut off, and Arabic mirrors
// the window while the player and the timeline keep time running left to right.
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"
#include "services/ResourceClient.h"

#include <QFile>
#include <QFont>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tesk::UiLanguage;
using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::hasHan;
using tesk::test::LanguageScope;
using tesk::test::waitFor;

namespace {

// One language of each script group (Latin, Japanese, Arabic, Devanagari).
std::vector<std::string> languageGroups()
{
    return tesk::test::languagesWithTables(
        {QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ar"), QStringLiteral("hi")});
}

// Every language with a table: words run to different lengths in each.
std::vector<std::string> shippedLanguages()
{
    return tesk::test::languagesWithTables(tesk::languageCodes());
}

QString shown(const QString& source)
{
    return UiLanguage::instance()->text(source);
}

QObject* popup(QQuickWindow* window, const QString& name)
{
    return window->findChild<QObject*>(name);
}

// The popup `name` of the window, opened; null when there is none or it did not open.
QObject* openedPopup(QQuickWindow* window, const QString& name)
{
    QObject* shownPopup = popup(window, name);
    if (!shownPopup || !QMetaObject::invokeMethod(shownPopup, "open"))
        return nullptr;
    return waitFor([shownPopup] { return shownPopup->property("opened").toBool(); }, 60000) ? shownPopup : nullptr;
}

QList<QQuickItem*> visibleTexts(QQuickItem* root)
{
    QList<QQuickItem*> texts;
    tesk::test::collectItems(
        root, [](QQuickItem* item) { return item->inherits("QQuickText") && item->isVisible(); }, &texts);
    return texts;
}

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

class LanguageWindow : public ::testing::TestWithParam<std::string> {
protected:
    QString code() const { return QString::fromStdString(GetParam()); }
    // Japanese writes many words in Chinese characters, and Traditional Chinese is written in
    // them; every other language has none.
    bool leftInChinese(const QString& text) const
    {
        return code() != QLatin1String("ja") && code() != QLatin1String("zh-TW") && hasHan(text);
    }
};

TEST_P(LanguageWindow, TheMenuBarSpeaksTheLanguageAndNothingIsCutOff)
{
    LanguageScope scope(code());
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);

    const char* const labels[] = {"系统", "编辑", "外观", "帮助"};
    const char* const menus[] = {"editorSystemMenu", "editorEditMenu", "editorAppearanceMenu", "editorHelpMenu"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(labels[i]);
        QQuickItem* button = run.item(QStringLiteral("editorMenuButton-%1").arg(i));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        const QString text = button->property("text").toString();
        EXPECT_TRUE(text.startsWith(shown(QString::fromUtf8(labels[i])))) << text.toStdString();
        EXPECT_FALSE(leftInChinese(text)) << text.toStdString();
        EXPECT_GE(button->width() + 0.5, button->implicitWidth()) << text.toStdString();
        auto* label = button->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(label, nullptr);
        EXPECT_FALSE(label->property("truncated").toBool()) << text.toStdString();

        QObject* menu = popup(window, QString::fromLatin1(menus[i]));
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(button));
        ASSERT_TRUE(waitFor([menu] { return menu->property("opened").toBool(); }, 60000));
        const int count = menu->property("count").toInt();
        EXPECT_GT(count, 0);
        for (int row = 0; row < count; ++row) {
            QQuickItem* entry = nullptr;
            ASSERT_TRUE(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, row)));
            if (!entry || !entry->isVisible() || !entry->inherits("QQuickMenuItem"))
                continue;
            const QString entryText = entry->property("text").toString();
            EXPECT_FALSE(leftInChinese(entryText)) << entryText.toStdString();
            EXPECT_GE(entry->width() + 0.5, entry->implicitWidth()) << entryText.toStdString();
        }
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(waitFor([menu] { return !menu->property("visible").toBool(); }, 60000));
    }

    // The title bar's sign-in button holds its label.
    QQuickItem* signIn = run.item(QStringLiteral("editorLoginButton"));
    ASSERT_NE(signIn, nullptr);
    auto* signInLabel = signIn->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(signInLabel, nullptr);
    EXPECT_LE(signInLabel->implicitWidth(), signIn->width()) << signIn->property("text").toString().toStdString();
}

TEST_P(LanguageWindow, TheExportDialogSpeaksTheLanguage)
{
    LanguageScope scope(code());
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    QObject* dialog = openedPopup(window, QStringLiteral("timelineExportDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), shown(QStringLiteral("导出")));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QQuickItem* video = tesk::test::findItem(content, QStringLiteral("exportVideoSection"));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->property("title").toString(), shown(QStringLiteral("视频导出")));
    QStringList chinese;
    for (QQuickItem* text : visibleTexts(content)) {
        const QString value = text->property("text").toString();
        if (leftInChinese(value))
            chinese.append(value);
    }
    EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1String(" | ")).toStdString();
    // Every setting's label shows whole beside its field.
    QStringList cut;
    int labels = 0;
    for (QQuickItem* text : visibleTexts(content)) {
        if (text->objectName() != QLatin1String("exportSettingLabel"))
            continue;
        ++labels;
        if (text->property("truncated").toBool())
            cut.append(text->property("text").toString());
    }
    EXPECT_GT(labels, 5);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1String(" | ")).toStdString();
    QMetaObject::invokeMethod(dialog, "close");
}

// Test names take letters and digits only: "zh-TW" is named "zhTW".
INSTANTIATE_TEST_SUITE_P(Languages, LanguageWindow, ::testing::ValuesIn(shippedLanguages()),
    [](const ::testing::TestParamInfo<std::string>& info) {
        std::string name = info.param;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// The window's tab headers in the source language and each group's language.
class HeaderWindow : public ::testing::TestWithParam<std::string> {
protected:
    QString code() const { return QString::fromStdString(GetParam()); }
};

std::vector<std::string> headerLanguages()
{
    std::vector<std::string> codes{"zh"};
    const std::vector<std::string> groups = languageGroups();
    codes.insert(codes.end(), groups.begin(), groups.end());
    return codes;
}

// The label of a header tab: the lowest of its texts, under the icon.
QQuickItem* tabLabel(QQuickItem* tab)
{
    QQuickItem* label = nullptr;
    for (QQuickItem* text : visibleTexts(tab)) {
        if (!label || text->y() > label->y())
            label = text;
    }
    return label;
}

// Every tab of `header` (named `prefix` and its index), labelled `names` in the shown language,
// is reached as a user reaches it: it shows whole inside the header, or the header's arrow on
// its side, shown while the tabs overflow, brings it in. Its label shows whole in a type still
// easy to read, and a press opens it.
void reachEveryTab(QQuickWindow* window, QQuickItem* header, const QString& prefix, const QStringList& names)
{
    QQuickItem* strip = tesk::test::findItem(header, QStringLiteral("headerStrip"));
    QQuickItem* left = tesk::test::findItem(header, QStringLiteral("headerScrollLeft"));
    QQuickItem* right = tesk::test::findItem(header, QStringLiteral("headerScrollRight"));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    ASSERT_TRUE(waitFor([strip] { return strip->width() > 100; }, 60000));
    QCoreApplication::processEvents();
    const bool overflowing = strip->property("contentWidth").toDouble() > strip->width() + 0.5;
    EXPECT_EQ(left->isVisible(), overflowing) << "the arrows show exactly while the tabs overflow";
    EXPECT_EQ(right->isVisible(), overflowing);
    const QRectF shownStrip = sceneRect(strip).adjusted(-0.5, -0.5, 0.5, 0.5);
    const auto inside = [&shownStrip](QQuickItem* item) { return shownStrip.contains(sceneRect(item)); };
    if (overflowing) {
        EXPECT_FALSE(sceneRect(left).intersects(sceneRect(strip))) << "an arrow never covers a tab";
        EXPECT_FALSE(sceneRect(right).intersects(sceneRect(strip)));
    }
    QQuickItem* current = nullptr;
    for (int index = 0; index < names.size() && !current; ++index) {
        QQuickItem* tab = tesk::test::findItem(header, prefix + QString::number(index));
        if (tab && tab->property("current").toBool())
            current = tab;
    }
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(waitFor([&] { return inside(current); }, 60000)) << "the header opens on the current tab";

    int tabs = 0;
    for (int index = 0;; ++index) {
        QQuickItem* tab = tesk::test::findItem(header, prefix + QString::number(index));
        if (!tab)
            break;
        ++tabs;
        QQuickItem* label = tabLabel(tab);
        ASSERT_NE(label, nullptr);
        const std::string name = label->property("text").toString().toStdString();
        SCOPED_TRACE(name);
        if (index < names.size()) {
            EXPECT_EQ(label->property("text").toString(), shown(names.at(index)));
        }
        for (int presses = 0; presses <= names.size() && !inside(tab); ++presses) {
            QQuickItem* arrow = sceneRect(tab).center().x() < shownStrip.center().x() ? left : right;
            ASSERT_TRUE(arrow->isVisible() && arrow->isEnabled()) << "past the header's edge with no arrow towards it";
            const QRectF before = sceneRect(tab);
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(arrow));
            ASSERT_TRUE(waitFor([&] { return sceneRect(tab) != before; }, 60000)) << "the arrow moves the tabs";
        }
        ASSERT_TRUE(inside(tab)) << "still past the header's edge";
        EXPECT_LE(label->property("contentWidth").toDouble(), tab->width() + 0.5);
        EXPECT_FALSE(label->property("truncated").toBool());
        EXPECT_GE(label->property("font").value<QFont>().pixelSize(), 8) << "too small to read";
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(tab));
        ASSERT_TRUE(waitFor([&] { return tab->property("current").toBool(); }, 60000)) << "a press opens it";
        EXPECT_TRUE(inside(tab)) << "the current tab stays in view";
    }
    EXPECT_EQ(tabs, names.size());
}

// At the window's first size, every category of the library.
TEST_P(HeaderWindow, EveryLibraryCategoryIsReachableAndReadable)
{
    LanguageScope scope(code());
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    QQuickItem* header = run.item(QStringLiteral("assetHeader"));
    ASSERT_NE(header, nullptr);
    reachEveryTab(window, header, QStringLiteral("assetCategory"),
        {QStringLiteral("素材"), QStringLiteral("音频"), QStringLiteral("文本"), QStringLiteral("贴纸"),
            QStringLiteral("转场"), QStringLiteral("字幕"), QStringLiteral("滤镜"), QStringLiteral("调整"),
            QStringLiteral("代码动画")});
}

// At the window's first size, every inspector tab of a video clip.
TEST_P(HeaderWindow, EveryInspectorTabOfAClipIsReachableAndReadable)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    LanguageScope scope(code());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("tabs/tabs.tesk"));
    ASSERT_TRUE(tesk::test::saveOneClipProject(path, video));
    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    run.editor.selectClip(0, false);
    QQuickItem* header = nullptr;
    ASSERT_TRUE(waitFor(
        [&] {
            header = run.item(QStringLiteral("clipInspectorTabs"));
            return header && header->isVisible()
                && tesk::test::findItem(header, QStringLiteral("inspectorTab5")) != nullptr;
        },
        60000));
    reachEveryTab(window, header, QStringLiteral("inspectorTab"),
        {QStringLiteral("画面"), QStringLiteral("音频"), QStringLiteral("变速"), QStringLiteral("动画"),
            QStringLiteral("特效"), QStringLiteral("调整")});
}

INSTANTIATE_TEST_SUITE_P(Languages, HeaderWindow, ::testing::ValuesIn(headerLanguages()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Where each part of the window sits, in one language.
struct WindowSides {
    QRectF library;
    QRectF player;
    QRectF close;
    QRectF timeline;
    QRectF ruler;
    QRectF playPause;
    QRectF fullscreen;
};

WindowSides sidesIn(const QString& code)
{
    LanguageScope scope(code);
    EditorWindowRun run;
    WindowSides sides;
    QQuickWindow* window = run.newProjectWindow();
    if (!window)
        return sides;
    window->resize(1360, 920);
    waitFor([window] { return window->width() == 1360; }, 60000);
    QCoreApplication::processEvents();
    for (auto [name, rect] : {std::pair{"assetsSlot", &sides.library}, std::pair{"playerSlot", &sides.player},
             std::pair{"closeWindowButton", &sides.close}, std::pair{"timelineRuler", &sides.ruler},
             std::pair{"timelinePanel", &sides.timeline}, std::pair{"playerPlayPauseButton", &sides.playPause},
             std::pair{"playerFullscreenButton", &sides.fullscreen}}) {
        if (QQuickItem* item = run.item(QString::fromLatin1(name)))
            *rect = sceneRect(item);
    }
    return sides;
}

TEST(LanguageWindowMirror, ArabicMirrorsThePanelsWhileThePlayerAndTheRulerKeepTheirDirection)
{
    const WindowSides ltr = sidesIn(QStringLiteral("en"));
    const WindowSides rtl = sidesIn(QStringLiteral("ar"));
    for (const QRectF& rect :
        {ltr.library, ltr.player, ltr.close, ltr.timeline, ltr.ruler, ltr.playPause, ltr.fullscreen}) {
        ASSERT_FALSE(rect.isEmpty());
    }
    // Left to right: the library left of the player, the close button at the right.
    EXPECT_LT(ltr.library.center().x(), ltr.player.center().x());
    EXPECT_GT(ltr.close.center().x(), 680);
    // Right to left: both the other way round.
    EXPECT_GT(rtl.library.center().x(), rtl.player.center().x());
    EXPECT_LT(rtl.close.center().x(), 680);
    // The player's own controls and the timeline's ruler do not turn round.
    EXPECT_LT(rtl.playPause.center().x() - rtl.player.left(), rtl.fullscreen.center().x() - rtl.player.left());
    EXPECT_DOUBLE_EQ(rtl.playPause.center().x() - rtl.player.left(), ltr.playPause.center().x() - ltr.player.left());
    // The ruler sits where it sat in the timeline panel (the panel itself may move with the
    // window's mirrored margins).
    EXPECT_EQ(rtl.ruler.translated(-rtl.timeline.topLeft()), ltr.ruler.translated(-ltr.timeline.topLeft()));
    EXPECT_EQ(rtl.ruler.size(), ltr.ruler.size());
}

// The Latin runs of a right-to-left text that come out in another order than they are written:
// a run such as ".tesk" or "21.2 MB" whose characters, laid out in the text's font, do not
// stand from left to right in the order they are written.
QStringList turnedLatinRuns(const QString& text, const QFont& font)
{
    QStringList turned;
    if (!text.isRightToLeft() || text.contains(QLatin1Char('<')))
        return turned;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    static const QRegularExpression run(QStringLiteral("\\.?[A-Za-z0-9]+(?:[ .:/][A-Za-z0-9]+)*"));
    // A character's leading edge lies left of its trailing edge when it reads left to right.
    // Where two runs meet, the layout gives both edges the same place; such a character tells
    // nothing and is passed over.
    for (auto match = run.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        qreal previous = -1;
        for (qsizetype at = found.capturedStart(); at < found.capturedEnd(); ++at) {
            const qreal leading = line.cursorToX(int(at), QTextLine::Leading);
            const qreal trailing = line.cursorToX(int(at), QTextLine::Trailing);
            if (qFuzzyCompare(leading, trailing))
                continue;
            if (trailing < leading || leading < previous) {
                turned.append(found.captured() + QStringLiteral(" in ") + text);
                break;
            }
            previous = leading;
        }
    }
    return turned;
}

// In Arabic, a file ending, a size with its unit and the like read as written, wherever a
// window shows them inside an Arabic sentence.
TEST(LanguageWindowBidi, ArabicShowsEveryLatinRunInTheOrderItIsWritten)
{
    LanguageScope scope(QStringLiteral("ar"));
    EditorWindowRun run;
    ASSERT_TRUE(run.load());
    QQuickWindow* projects = run.projectWindow();
    ASSERT_NE(projects, nullptr);
    ASSERT_TRUE(waitFor(
        [projects] {
            QQuickItem* card = tesk::test::findItem(projects->contentItem(), QStringLiteral("openProjectCard"));
            return projects->isVisible() && card && card->isVisible() && card->width() > 0;
        },
        60000));
    QStringList turned;
    int checked = 0;
    const auto check = [&](QQuickItem* root) {
        for (QQuickItem* text : visibleTexts(root)) {
            const QString value = text->property("text").toString();
            checked += value.isRightToLeft() ? 1 : 0;
            turned += turnedLatinRuns(value, text->property("font").value<QFont>());
        }
    };
    check(projects->contentItem());
    run.editor.newProject();
    QQuickWindow* editor = run.editorWindow();
    ASSERT_TRUE(waitFor([editor] { return editor && editor->isVisible(); }, 60000));
    check(editor->contentItem());
    QObject* dialog = openedPopup(editor, QStringLiteral("timelineExportDialog"));
    ASSERT_NE(dialog, nullptr);
    check(dialog->property("contentItem").value<QQuickItem*>());
    QMetaObject::invokeMethod(dialog, "close");
    // The global settings' cache page, which tells the space the cache takes.
    QQuickItem* settings = run.shownItem(QStringLiteral("globalSettingsButton"));
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf(settings));
    QQuickItem* cacheTab = run.shownItem(QStringLiteral("globalSettingsTab-2"));
    ASSERT_NE(cacheTab, nullptr);
    QTest::mouseClick(editor, Qt::LeftButton, {}, centreOf(cacheTab));
    ASSERT_TRUE(waitFor([cacheTab] { return cacheTab->property("checked").toBool(); }, 60000));
    check(run.item(QStringLiteral("inspectorPanel")));
    EXPECT_GT(checked, 20);
    EXPECT_TRUE(turned.isEmpty()) << turned.join(QLatin1String(" | ")).toStdString();
}

// A switch renames a transition on the timeline where it stands: the seam's item stays the same
// object (its list was not reset) and shows the transition's label in the new language.
TEST(LanguageWindowSeams, ASwitchRenamesTheSeamItemInPlace)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    UiLanguage::instance()->setLanguage(QStringLiteral("zh"));
    tesk::Project project;
    project.name = QStringLiteral("seams");
    project.assets = {tesk::test::fixtureVideoAsset(video)};
    for (int i = 0; i < 2; ++i) {
        tesk::Clip clip = tesk::makeClip(QStringLiteral("a"), 0, 800);
        clip.id = QStringLiteral("c%1").arg(i + 1);
        clip.startMs = i * 800;
        project.clips.append(clip);
    }
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("seams/seams.tesk"));
    ASSERT_TRUE(tesk::test::saveFixtureProject(path, project));
    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    const QString crossfade = QStringLiteral("transition-crossfade");
    ASSERT_TRUE(run.editor.applyTransitionResource(
        QJsonObject{{QStringLiteral("id"), crossfade}, {QStringLiteral("version"), QStringLiteral("3")},
            {QStringLiteral("kind"), QStringLiteral("transition")},
            {QStringLiteral("name"), QJsonObject{{QStringLiteral("zh"), QStringLiteral("叠化")}}},
            {QStringLiteral("definition"), QJsonObject{{QStringLiteral("type"), QStringLiteral("fx-12")}}}},
        QStringLiteral("c2")));
    const auto seamLabel = [window]() -> QQuickItem* {
        QList<QQuickItem*> found;
        tesk::test::collectItems(
            window->contentItem(),
            [](QQuickItem* item) { return item->objectName().startsWith(QLatin1String("timelineTransition-")); },
            &found);
        if (found.size() != 1)
            return nullptr;
        QList<QQuickItem*> texts;
        tesk::test::collectItems(
            found.first(), [](QQuickItem* item) { return item->inherits("QQuickText"); }, &texts);
        return texts.value(0);
    };
    QPointer<QQuickItem> label;
    ASSERT_TRUE(waitFor([&] { return (label = seamLabel()) != nullptr; }, 30000));
    const QString chinese = run.editor.resourcesObject()->transitionLabel(crossfade);
    ASSERT_FALSE(chinese.isEmpty());
    EXPECT_EQ(label->property("text").toString(), chinese);

    LanguageScope english(QStringLiteral("en"));
    QCoreApplication::processEvents();
    const QString shownName = run.editor.resourcesObject()->transitionLabel(crossfade);
    ASSERT_NE(shownName, chinese);
    ASSERT_FALSE(label.isNull()) << "the seam's item was made again";
    EXPECT_EQ(seamLabel(), label.data());
    EXPECT_EQ(label->property("text").toString(), shownName);
}

} // namespace

namespace {

QStringList textsUnder(QQuickItem* root)
{
    QStringList texts;
    for (QQuickItem* item : visibleTexts(root))
        texts.append(item->property("text").toString());
    return texts;
}

// The editor window over a project of one video clip, opened in Chinese; `window` is null when
// the fixture or the window could not be made.
struct OneClipWindow {
    explicit OneClipWindow(const QString& name)
    {
        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        UiLanguage::instance()->setLanguage(QStringLiteral("zh"));
        const QString path = work.filePath(name + QLatin1Char('/') + name + QStringLiteral(".tesk"));
        if (!video.isEmpty() && tesk::test::saveOneClipProject(path, video))
            window = run.openedProjectWindow(path);
    }

    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
};

} // namespace

// A page that was hidden while the language changed (the project page, while a clip is
// inspected) is shown in the new language when the user comes back to it.
TEST(LanguageWindowHiddenPages, APageHiddenDuringASwitchShowsTheNewLanguageWhenShown)
{
    if (!QFile::exists(QStringLiteral(":/i18n/en.json")))
        GTEST_SKIP() << "no English table";
    OneClipWindow opened(QStringLiteral("hidden"));
    ASSERT_NE(opened.window, nullptr);
    EditorWindowRun& run = opened.run;
    run.editor.clearClipSelection();
    const QString nameLabel = QStringLiteral("工程名称");
    const auto projectPage = [&run]() -> QQuickItem* {
        QQuickItem* page = run.item(QStringLiteral("projectInspector"));
        return page && page->isVisible() ? page : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return projectPage() && textsUnder(projectPage()).contains(nameLabel); }, 60000));

    run.editor.selectClip(0, false);
    ASSERT_TRUE(waitFor([&] { return projectPage() == nullptr; }, 60000));
    LanguageScope english(QStringLiteral("en"));
    QCoreApplication::processEvents();
    const QString englishName = shown(nameLabel);
    ASSERT_NE(englishName, nameLabel);

    run.editor.clearClipSelection();
    ASSERT_TRUE(waitFor([&] { return projectPage() != nullptr; }, 60000));
    const QStringList texts = textsUnder(projectPage());
    EXPECT_TRUE(texts.contains(englishName)) << texts.join(QLatin1Char('|')).toStdString();
    for (const QString& text : texts)
        EXPECT_FALSE(hasHan(text)) << text.toStdString();
}

// A dialog open while the language changes relabels its standard buttons from Qt's tables.
TEST(LanguageWindowDialogs, AnOpenDialogsStandardButtonsFollowTheSwitch)
{
    if (!QFile::exists(QStringLiteral(":/i18n/en.json")))
        GTEST_SKIP() << "no English table";
    UiLanguage::instance()->setLanguage(QStringLiteral("zh"));
    EditorWindowRun run;
    QQuickWindow* window = run.newProjectWindow();
    ASSERT_NE(window, nullptr);
    QObject* dialog = openedPopup(window, QStringLiteral("editorHelpDialog"));
    ASSERT_NE(dialog, nullptr);
    const auto buttonTexts = [dialog] {
        QList<QQuickItem*> buttons;
        tesk::test::collectItems(
            dialog->property("footer").value<QQuickItem*>(),
            [](QQuickItem* item) { return item->inherits("QQuickAbstractButton") && item->isVisible(); }, &buttons);
        QStringList texts;
        for (QQuickItem* button : buttons)
            texts.append(button->property("text").toString());
        return texts;
    };
    const QString ok = QStringLiteral("确定");
    ASSERT_EQ(buttonTexts(), QStringList{ok});

    LanguageScope english(QStringLiteral("en"));
    QCoreApplication::processEvents();
    ASSERT_NE(shown(ok), ok);
    EXPECT_EQ(buttonTexts(), QStringList{shown(ok)});
    QMetaObject::invokeMethod(dialog, "close");
}

// What was made folded or closed during a switch speaks the new language once the user looks:
// a section of the clip's picture page unfolded after the switch, and a title-bar menu that
// stayed closed through it and is opened afterwards, its rows measured whole.
TEST(LanguageWindowLater, ASectionUnfoldedAndAMenuOpenedAfterASwitchSpeakTheNewLanguage)
{
    if (!QFile::exists(QStringLiteral(":/i18n/en.json")))
        GTEST_SKIP() << "no English table";
    OneClipWindow opened(QStringLiteral("later"));
    ASSERT_NE(opened.window, nullptr);
    EditorWindowRun& run = opened.run;
    QQuickWindow* window = opened.window;
    run.editor.selectClip(0, false);
    const auto shownItem = [&run](const char* name) -> QQuickItem* {
        QQuickItem* item = run.item(QString::fromLatin1(name));
        return item && item->isVisible() ? item : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return shownItem("blendSectionHeader") != nullptr; }, 60000));
    ASSERT_EQ(shownItem("clipBlendMode"), nullptr) << "the section starts folded";

    LanguageScope english(QStringLiteral("en"));
    QCoreApplication::processEvents();
    const QString blendMode = QStringLiteral("混合模式");
    const QString opacity = QStringLiteral("不透明度");
    ASSERT_NE(shown(blendMode), blendMode);

    QQuickItem* header = shownItem("blendSectionHeader");
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(header));
    ASSERT_TRUE(waitFor([&] { return shownItem("clipBlendMode") != nullptr; }, 60000));
    QQuickItem* section = shownItem("blendSection");
    ASSERT_NE(section, nullptr);
    const QStringList sectionTexts = textsUnder(section);
    EXPECT_TRUE(sectionTexts.contains(shown(blendMode))) << sectionTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(sectionTexts.contains(shown(opacity))) << sectionTexts.join(QLatin1Char('|')).toStdString();
    for (const QString& text : sectionTexts)
        EXPECT_FALSE(hasHan(text)) << text.toStdString();

    QObject* menu = openedPopup(window, QStringLiteral("editorEditMenu"));
    ASSERT_NE(menu, nullptr);
    const QString undo = QStringLiteral("撤销    Ctrl+Z");
    ASSERT_NE(shown(undo), undo);
    QStringList rows;
    const int count = menu->property("count").toInt();
    for (int row = 0; row < count; ++row) {
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, row)));
        if (!entry || !entry->isVisible() || !entry->inherits("QQuickMenuItem"))
            continue;
        // What the row draws, not only the text it was given.
        const QStringList drawn = textsUnder(entry->property("contentItem").value<QQuickItem*>());
        ASSERT_FALSE(drawn.isEmpty());
        const QString label = drawn.join(QString());
        EXPECT_EQ(label, entry->property("text").toString());
        EXPECT_FALSE(hasHan(label)) << label.toStdString();
        EXPECT_GE(entry->width() + 0.5, entry->implicitWidth()) << label.toStdString();
        rows.append(label);
    }
    EXPECT_TRUE(rows.contains(shown(undo))) << rows.join(QLatin1Char('|')).toStdString();
    QMetaObject::invokeMethod(menu, "close");
    ASSERT_TRUE(waitFor([menu] { return !menu->property("visible").toBool(); }, 60000));
}
