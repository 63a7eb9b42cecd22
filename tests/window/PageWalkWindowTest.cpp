// A walk through the real editor window with a small project: every inspector page each kind
// of selection offers, and every library page, opened as a user opens them (a press on the
// tab), each showing content of its own. The tabs are found by their names, so the walk follows
// whatever pages the bars offer.
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QJsonObject>
#include <QQmlError>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using tesk::test::centreOf;
using tesk::test::collectItems;
using tesk::test::EditorWindowRun;
using tesk::test::waitFor;

namespace {

// Two video clips end to end on the main lane (a seam between them), a music clip, a text and
// an imported subtitle on text lanes of their own.
tesk::Project walkProject(const QString& video, const QString& sound)
{
    using namespace tesk;
    Project project;
    project.name = QStringLiteral("walk");
    project.positioned = true;
    Asset picture = test::fixtureVideoAsset(video);
    Asset song;
    song.id = QStringLiteral("s");
    song.path = sound;
    song.durationMs = 800;
    song.hasAudio = true;
    song.audioOnly = true;
    song.frameRate = 30;
    project.assets = {picture, song};
    for (int i = 0; i < 2; ++i) {
        Clip clip = makeClip(picture.id, 0, 800);
        clip.id = QStringLiteral("v%1").arg(i + 1);
        clip.startMs = 800 * i;
        project.clips.append(clip);
    }
    MusicClip music;
    music.id = QStringLiteral("m1");
    music.assetId = song.id;
    music.outMs = 800;
    music.volume = 1.0;
    project.music = {music};
    for (int lane = 0; lane < 2; ++lane) {
        TextClip text;
        text.id = lane == 0 ? QStringLiteral("t1") : QStringLiteral("sub1");
        text.text = lane == 0 ? QStringLiteral("Title") : QStringLiteral("A subtitle line");
        text.lane = lane;
        text.durationMs = 1200;
        text.fontSize = 48;
        text.enabled = true;
        if (lane == 1)
            text.subtitle = QJsonObject{{QStringLiteral("imported"), true}};
        project.texts.append(text);
        project.textTracks.append(TrackState{});
    }
    return project;
}

bool underAny(QQuickItem* item, QQuickItem* stop, const std::set<QString>& names)
{
    for (QQuickItem* up = item; up && up != stop; up = up->parentItem()) {
        if (names.count(up->objectName()))
            return true;
    }
    return false;
}

// What a page shows: its visible texts and fields, its shown controls, by text or name, in the
// order of the item tree. Items under `skip` (the tab bars themselves) do not count.
QStringList shownContent(QQuickItem* root, const std::set<QString>& skip)
{
    QList<QQuickItem*> items;
    collectItems(
        root,
        [&](QQuickItem* item) {
            if (!item->isVisible() || item->width() <= 0 || item->height() <= 0 || underAny(item, root, skip))
                return false;
            return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")
                || item->inherits("QQuickAbstractButton") || item->inherits("QQuickSlider")
                || item->inherits("QQuickImage");
        },
        &items);
    QStringList shown;
    for (QQuickItem* item : items) {
        const QString text = item->property("text").toString();
        shown.append(text.isEmpty() ? QString::fromLatin1(item->metaObject()->className()) + item->objectName() : text);
    }
    return shown;
}

QList<QQuickItem*> namedLike(QQuickItem* root, const QRegularExpression& pattern)
{
    QList<QQuickItem*> found;
    collectItems(
        root, [&](QQuickItem* item) { return item->isVisible() && pattern.match(item->objectName()).hasMatch(); },
        &found);
    std::sort(found.begin(), found.end(), [](QQuickItem* a, QQuickItem* b) {
        return a->objectName().size() != b->objectName().size() ? a->objectName().size() < b->objectName().size()
                                                                : a->objectName() < b->objectName();
    });
    return found;
}

// With TESK_WINDOW_SCREENSHOTS set (scripts/screenshot does), each page walked is also saved
// there as a picture for a person to look at.
void savePicture(QQuickWindow* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("TESK_WINDOW_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QString file = name;
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]+")), QStringLiteral("-"));
    EXPECT_TRUE(window->grabWindow().save(folder + QLatin1Char('/') + file + QStringLiteral(".png")))
        << file.toStdString();
}

struct WalkedWindow {
    WalkedWindow()
    {
        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        const QString sound = tesk::testing::MediaFixtures::wav();
        const QString path = work.filePath(QStringLiteral("walk/walk.tesk"));
        const tesk::Project project = walkProject(video, sound);
        EXPECT_TRUE(project.valid());
        if (video.isEmpty() || sound.isEmpty() || !tesk::test::saveFixtureProject(path, project))
            return;
        window = run.openedProjectWindow(path);
        if (!window)
            return;
        QObject::connect(&run.engine, &QQmlEngine::warnings, &run.engine, [this](const QList<QQmlError>& errors) {
            for (const QQmlError& error : errors)
                messages.append(error.toString());
        });
        // Wide enough that every bar shows all its tabs side by side.
        window->resize(1700, 1000);
        waitFor([this] { return window->width() == 1700; }, 60000);
        QCoreApplication::processEvents();
    }

    // A tab past its header's edge is scrolled into view first, as a user scrolls it.
    void press(QQuickItem* tab) { tesk::test::pressHeaderTab(window, tab); }

    // Every QML message from the moment the project is open, one per line; taking them empties
    // the list.
    std::string takeMessages() { return std::exchange(messages, {}).join(QLatin1Char('\n')).toStdString(); }

    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
    QStringList messages;
};

const std::set<QString> kInspectorBars = {QStringLiteral("clipInspectorTabs"), QStringLiteral("pictureInspectorTabs"),
    QStringLiteral("audioInspectorTabs"), QStringLiteral("textInspectorSubTabs"),
    QStringLiteral("projectInspectorHeader"), QStringLiteral("inspectorHints"), QStringLiteral("colorInspectorTabs"),
    QStringLiteral("globalSettingsTabs")};

struct Selection {
    const char* name;
    std::function<void(tesk::EditorController&)> select;
    // The least number of main tabs the selection shows (none for several clips or a seam).
    int leastTabs;
};

// Opens every main tab, and in each every sub-tab, of what the inspector shows now: each page
// shows content, and no two pages of one bar show the same.
void walkInspector(WalkedWindow& walked, const char* selection, int leastTabs)
{
    QQuickItem* inspector = walked.run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    const QRegularExpression mainTab(QStringLiteral("^inspectorTab\\d+$"));
    const QRegularExpression subTab(QStringLiteral(
        "^(pictureInspectorTabs|audioInspectorTabs|textInspectorSubTabs)-\\d+$|^colorInspectorTab-\\d+$"));
    QList<QQuickItem*> tabs = namedLike(inspector, mainTab);
    EXPECT_GE(tabs.size(), leastTabs);
    // A selection without tabs is one page.
    if (tabs.isEmpty())
        tabs.append(nullptr);
    QStringList mainPages;
    for (int t = 0; t < tabs.size(); ++t) {
        const QString tabName = tabs[t] ? tabs[t]->objectName() : QStringLiteral("single page");
        SCOPED_TRACE(tabName.toStdString());
        if (tabs[t]) {
            // The bar may be rebuilt when a page opens; find the tab again by its name.
            QQuickItem* tab = tesk::test::findItem(inspector, tabName);
            ASSERT_NE(tab, nullptr);
            walked.press(tab);
            ASSERT_TRUE(
                waitFor([&] { return tesk::test::findItem(inspector, tabName)->property("current").toBool(); }, 60000));
        }
        const QList<QQuickItem*> subs = namedLike(inspector, subTab);
        QStringList subPages;
        for (int s = 0; s < std::max<qsizetype>(1, subs.size()); ++s) {
            const QString subName = subs.isEmpty() ? QString() : subs[s]->objectName();
            SCOPED_TRACE(subName.toStdString());
            if (!subs.isEmpty()) {
                walked.press(tesk::test::findItem(inspector, subName));
                ASSERT_TRUE(waitFor(
                    [&] {
                        QQuickItem* sub = tesk::test::findItem(inspector, subName);
                        return sub && sub->property("checked").toBool();
                    },
                    60000));
            }
            QStringList content;
            waitFor(
                [&] {
                    content = shownContent(inspector, kInspectorBars);
                    return content.size() >= 2;
                },
                60000);
            EXPECT_GE(content.size(), 2) << selection << ": " << content.join(QLatin1String(" | ")).toStdString();
            const QString page = content.join(QLatin1Char('\n'));
            EXPECT_FALSE(subPages.contains(page)) << selection << ": the same content as another sub-tab";
            subPages.append(page);
            savePicture(
                walked.window, QStringLiteral("inspector-%1-%2%3").arg(QString::fromUtf8(selection), tabName, subName));
            EXPECT_EQ(walked.takeMessages(), std::string()) << selection;
        }
        const QString page = subPages.join(QLatin1String("\n--\n"));
        EXPECT_FALSE(mainPages.contains(page)) << selection << ": the same content as another tab";
        mainPages.append(page);
    }
}

TEST(PageWalk, EveryInspectorPageOfEverySelectionShowsItsContent)
{
    WalkedWindow walked;
    ASSERT_NE(walked.window, nullptr);
    tesk::EditorController& editor = walked.run.editor;
    ASSERT_EQ(editor.clips().size(), 2);
    ASSERT_EQ(editor.musicClips().size(), 1);
    const QJsonObject dissolve{{QStringLiteral("id"), QStringLiteral("tr-walk")},
        {QStringLiteral("version"), QStringLiteral("1")}, {QStringLiteral("kind"), QStringLiteral("transition")},
        {QStringLiteral("name"), QJsonObject{{QStringLiteral("zh"), QStringLiteral("叠化")}}},
        {QStringLiteral("definition"), QJsonObject{{QStringLiteral("type"), QStringLiteral("fx-12")}}}};

    const Selection selections[] = {
        {"a video clip", [](tesk::EditorController& e) { e.selectClip(0, false); }, 5},
        {"a music clip", [](tesk::EditorController& e) { e.selectMusic(0, false); }, 2},
        {"a text clip", [](tesk::EditorController& e) { e.selectTextClip(QStringLiteral("t1")); }, 3},
        {"a subtitle", [](tesk::EditorController& e) { e.selectTextClip(QStringLiteral("sub1")); }, 4},
        {"several clips",
            [](tesk::EditorController& e) {
                e.selectClip(0, false);
                e.selectClip(1, true);
            },
            0},
        {"a seam",
            [&dissolve, &walked](tesk::EditorController& e) {
                e.clearClipSelection();
                EXPECT_TRUE(e.applyTransitionResource(dissolve, QStringLiteral("v2")));
                const QVariantList seams = e.seamTransitions();
                ASSERT_EQ(seams.size(), 1);
                // The window takes in the new seam first; then a press on it selects it.
                const QString id = seams.first().toMap().value(QStringLiteral("id")).toString();
                ASSERT_TRUE(waitFor(
                    [&] { return walked.run.item(QStringLiteral("timelineTransition-") + id) != nullptr; }, 60000));
                e.selectTransition(id);
            },
            0},
    };
    // Nothing selected: the project page and the global settings, from the header's two buttons.
    editor.clearClipSelection();
    QStringList projectPages;
    for (const char* button : {"globalSettingsButton", "projectSettingsButton"}) {
        SCOPED_TRACE(button);
        QQuickItem* press = nullptr;
        ASSERT_TRUE(waitFor(
            [&] {
                press = walked.run.item(QString::fromLatin1(button));
                return press && press->isVisible();
            },
            60000));
        walked.press(press);
        ASSERT_TRUE(waitFor([&] { return press->property("current").toBool(); }, 60000));
        QStringList content;
        waitFor(
            [&] {
                content = shownContent(walked.run.item(QStringLiteral("inspectorPanel")), kInspectorBars);
                return content.size() >= 2;
            },
            60000);
        EXPECT_GE(content.size(), 2) << content.join(QLatin1String(" | ")).toStdString();
        EXPECT_FALSE(projectPages.contains(content.join(QLatin1Char('\n'))));
        projectPages.append(content.join(QLatin1Char('\n')));
        savePicture(walked.window, QStringLiteral("inspector-nothing-selected-%1").arg(QLatin1String(button)));
    }
    // The global settings' own tabs.
    walked.press(walked.run.item(QStringLiteral("globalSettingsButton")));
    QQuickItem* inspector = walked.run.item(QStringLiteral("inspectorPanel"));
    const QList<QQuickItem*> settingsTabs
        = namedLike(inspector, QRegularExpression(QStringLiteral("^globalSettingsTab-\\d+$")));
    EXPECT_GE(settingsTabs.size(), 2);
    QStringList settingsPages;
    for (QQuickItem* tab : settingsTabs) {
        SCOPED_TRACE(tab->objectName().toStdString());
        walked.press(tab);
        ASSERT_TRUE(waitFor([&] { return tab->property("checked").toBool(); }, 60000));
        const QStringList content = shownContent(inspector, kInspectorBars);
        EXPECT_GE(content.size(), 2) << content.join(QLatin1String(" | ")).toStdString();
        EXPECT_FALSE(settingsPages.contains(content.join(QLatin1Char('\n'))));
        settingsPages.append(content.join(QLatin1Char('\n')));
        savePicture(walked.window, QStringLiteral("inspector-global-settings-%1").arg(tab->objectName()));
    }

    for (const Selection& selection : selections) {
        SCOPED_TRACE(selection.name);
        selection.select(editor);
        QCoreApplication::processEvents();
        if (std::string(selection.name) == "a seam") {
            ASSERT_TRUE(waitFor(
                [&] {
                    QQuickItem* seam = walked.run.item(QStringLiteral("seamInspector"));
                    return seam && seam->isVisible();
                },
                60000))
                << "selected transition: "
                << editor.selectedTransition().value(QStringLiteral("id")).toString().toStdString()
                << ", seams: " << editor.seamTransitions().size();
            QStringList content = shownContent(walked.run.item(QStringLiteral("seamInspector")), {});
            EXPECT_GE(content.size(), 2) << content.join(QLatin1String(" | ")).toStdString();
            EXPECT_FALSE(walked.run.item(QStringLiteral("inspectorFrame"))->isVisible());
            savePicture(walked.window, QStringLiteral("inspector-a-seam"));
            EXPECT_EQ(walked.takeMessages(), std::string()) << "on selecting a seam";
            continue;
        }
        EXPECT_EQ(walked.takeMessages(), std::string()) << "on selecting " << selection.name;
        walkInspector(walked, selection.name, selection.leastTabs);
    }
}

TEST(PageWalk, EveryLibraryPageShowsItsContent)
{
    WalkedWindow walked;
    ASSERT_NE(walked.window, nullptr);
    QQuickItem* browser = walked.run.item(QStringLiteral("assetBrowser"));
    QQuickItem* pages = walked.run.item(QStringLiteral("assetPages"));
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(pages, nullptr);
    const QList<QQuickItem*> categories = namedLike(browser, QRegularExpression(QStringLiteral("^assetCategory\\d+$")));
    ASSERT_GE(categories.size(), 7) << "素材, audio, text, sticker, transition, subtitle, filter, adjustment, code";

    // The media page first: import, the folder tree and the project's cards.
    walked.press(categories.first());
    walked.press(walked.run.item(QStringLiteral("materialTab-0")));
    for (const char* name : {"importLibraryMedia", "assetSearch", "assetGrid", "assetCard-0", "assetCard-1"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(waitFor(
            [&] {
                QQuickItem* item = walked.run.item(QString::fromLatin1(name));
                return item && item->isVisible() && item->width() > 0;
            },
            60000));
    }
    // The folder tree opens and closes from its toggle; it is left open.
    QQuickItem* tree = walked.run.item(QStringLiteral("assetFolderTree"));
    QQuickItem* toggle = walked.run.item(QStringLiteral("toggleAssetTree"));
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(toggle, nullptr);
    for (int press = 0; press < 2; ++press) {
        const bool before = tree->isVisible();
        walked.press(toggle);
        ASSERT_TRUE(waitFor([&] { return tree->isVisible() != before; }, 60000));
        if (tree->isVisible())
            break;
    }
    ASSERT_TRUE(waitFor([&] { return tree->isVisible() && tree->width() > 0; }, 60000));
    EXPECT_FALSE(shownContent(tree, {}).isEmpty());
    savePicture(walked.window, QStringLiteral("library-media-folders"));

    // Then every category as the header offers it, and both tabs of those that have two.
    QStringList seen;
    for (QQuickItem* category : categories) {
        const QString name = category->objectName();
        SCOPED_TRACE(name.toStdString());
        walked.press(category);
        ASSERT_TRUE(waitFor([&] { return category->property("current").toBool(); }, 60000));
        // A page's own tabs appear once it has loaded.
        waitFor([&] { return shownContent(pages, {}).size() >= 2; }, 60000);
        QList<QQuickItem*> tabs = namedLike(browser,
            QRegularExpression(
                QStringLiteral("^((materialTab|audioLibraryTab|subtitlePageTab)-\\d|libraryTab-\\w+-\\d+)$")));
        if (tabs.isEmpty())
            tabs.append(nullptr);
        for (QQuickItem* tab : tabs) {
            SCOPED_TRACE(tab ? tab->objectName().toStdString() : std::string());
            if (tab)
                walked.press(tab);
            QStringList content;
            waitFor(
                [&] {
                    content = shownContent(pages, {});
                    return content.size() >= 2;
                },
                60000);
            EXPECT_GE(content.size(), 2) << content.join(QLatin1String(" | ")).toStdString();
            const QString page = content.join(QLatin1Char('\n'));
            EXPECT_FALSE(seen.contains(page)) << "the same content as another page";
            seen.append(page);
            savePicture(walked.window, QStringLiteral("library-%1%2").arg(name, tab ? tab->objectName() : QString()));
            EXPECT_EQ(walked.takeMessages(), std::string());
        }
    }
}

} // namespace
