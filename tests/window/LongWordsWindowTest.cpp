// The editor window in languages whose words run long (English, German, Russian, French,
// Vietnamese) or whose script sets wider (Japanese, Korean): controls that sit in a place of fixed
// size show their labels whole, the library's search field keeps room to show its hint, and the
// export dialog's labels are not cut, at the window's usual size.
#include "../media/MediaFixtures.h"
#include "EditorWindowRun.h"

#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::LanguageScope;
using tesk::test::waitFor;

namespace {

std::vector<std::string> longWordLanguages()
{
    std::vector<std::string> codes{"zh"};
    for (const std::string& code :
        tesk::test::languagesWithTables({QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("ru"),
            QStringLiteral("fr"), QStringLiteral("vi"), QStringLiteral("ja"), QStringLiteral("ko")}))
        codes.push_back(code);
    return codes;
}

// A button whose label shows whole: as wide as it asks to be, and its label not cut.
void expectWholeLabel(QQuickItem* button)
{
    ASSERT_NE(button, nullptr);
    const std::string text = button->property("text").toString().toStdString();
    EXPECT_GE(button->width() + 0.5, button->implicitWidth()) << text;
    auto* label = button->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(label, nullptr) << text;
    EXPECT_FALSE(label->property("truncated").toBool()) << text;
}

// A text item that shows its text whole.
void expectWholeText(QQuickItem* text, const char* name)
{
    ASSERT_NE(text, nullptr) << name;
    EXPECT_FALSE(text->property("truncated").toBool())
        << name << ": " << text->property("text").toString().toStdString();
}

// A header's tab strip shows no label cut at its edge: every tab drawn lies whole inside the
// strip, before and after its right arrow pages it (where the tabs overflow the header).
void expectWholeTabs(QQuickWindow* window, QQuickItem* header, const QString& prefix)
{
    ASSERT_NE(header, nullptr) << prefix.toStdString();
    QQuickItem* strip = tesk::test::findItem(header, QStringLiteral("headerStrip"));
    ASSERT_NE(strip, nullptr);
    const int count = header->property("count").toInt();
    const auto sceneRect
        = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    const auto check = [&](const char* when) {
        tesk::test::nextFrame(window);
        const QRectF view = sceneRect(strip).adjusted(-0.5, -0.5, 0.5, 0.5);
        int drawn = 0;
        for (int index = 0; index < count; ++index) {
            QQuickItem* tab = tesk::test::findItem(header, prefix + QString::number(index));
            ASSERT_NE(tab, nullptr) << index;
            if (tab->opacity() == 0)
                continue;
            ++drawn;
            EXPECT_TRUE(view.contains(sceneRect(tab)))
                << when << ": " << header->property("labels").toStringList().value(index).toStdString()
                << " is cut at the strip's edge";
        }
        EXPECT_GE(drawn, std::min(count, 3)) << when;
    };
    check("at first");
    QQuickItem* right = tesk::test::findItem(header, QStringLiteral("headerScrollRight"));
    if (right && right->isVisible() && right->isEnabled()) {
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(right));
        check("paged");
    }
}

class LongWordsWindow : public ::testing::TestWithParam<std::string> {
protected:
    QString code() const { return QString::fromStdString(GetParam()); }
    // A new project's editor window at the usual size of a laptop's screen, else null.
    static QQuickWindow* usualWindow(EditorWindowRun& run)
    {
        QQuickWindow* window = run.newProjectWindow();
        if (!window)
            return nullptr;
        window->resize(1360, 920);
        return waitFor([window] { return window->width() == 1360; }, 60000) ? window : nullptr;
    }
};

} // namespace

TEST_P(LongWordsWindow, FixedPlacesHoldTheirLabelsWhole)
{
    LanguageScope scope(code());
    EditorWindowRun run;
    QQuickWindow* window = usualWindow(run);
    ASSERT_NE(window, nullptr);

    // The timeline header's fit button, and the tool row beside it left clear of it.
    QQuickItem* fit = run.shownItem(QStringLiteral("globalTimelineFit"));
    expectWholeLabel(fit);

    // The library's media toolbar: its buttons whole, and the search field wide enough to read.
    for (const char* name : {"importLibraryMedia", "assetSortButton", "assetTypesButton"}) {
        SCOPED_TRACE(name);
        expectWholeLabel(run.shownItem(QString::fromLatin1(name)));
    }
    QQuickItem* search = run.shownItem(QStringLiteral("assetSearch"));
    ASSERT_NE(search, nullptr);
    EXPECT_GE(search->width(), 100) << "the search field keeps room for its hint";
    QQuickItem* toolbar = run.item(QStringLiteral("libraryToolbar"));
    ASSERT_NE(toolbar, nullptr);
    const QRectF bar = toolbar->mapRectToScene(QRectF(0, 0, toolbar->width(), toolbar->height()));
    for (const char* name : {"assetSearch", "importLibraryMedia", "assetSortButton", "assetTypesButton"}) {
        QQuickItem* item = run.item(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(bar.adjusted(-0.5, -0.5, 0.5, 0.5)
                        .contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))))
            << name << " stays inside the toolbar";
    }

    // The subtitle page's recognition tab: the vocabulary's add button.
    QQuickItem* subtitles = run.shownItem(QStringLiteral("assetCategory5"));
    ASSERT_NE(subtitles, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(subtitles));
    QQuickItem* recognition = run.shownItem(QStringLiteral("subtitlePageTab-1"));
    ASSERT_NE(recognition, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(recognition));
    expectWholeLabel(run.shownItem(QStringLiteral("addSubtitleVocabulary")));

    // The global settings' tabs.
    QQuickItem* settings = run.shownItem(QStringLiteral("globalSettingsButton"));
    ASSERT_NE(settings, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(settings));
    for (int index = 0; index < 5; ++index) {
        const std::string name = "settings tab " + std::to_string(index);
        QQuickItem* tab = run.shownItem(QStringLiteral("globalSettingsTab-%1").arg(index));
        ASSERT_NE(tab, nullptr) << name;
        expectWholeText(tab->property("contentItem").value<QQuickItem*>(), name.c_str());
    }
}

// The export dialog at the window's usual size: every setting's label shows whole, on two lines
// where the column is too narrow for one.
TEST_P(LongWordsWindow, TheExportDialogsLabelsShowWhole)
{
    LanguageScope scope(code());
    EditorWindowRun run;
    QQuickWindow* window = usualWindow(run);
    ASSERT_NE(window, nullptr);
    QObject* dialog = window->findChild<QObject*>(QStringLiteral("timelineExportDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "open"));
    ASSERT_TRUE(waitFor([dialog] { return dialog->property("opened").toBool(); }, 60000));
    auto* content = dialog->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    QList<QQuickItem*> labels;
    tesk::test::collectItems(
        content,
        [](QQuickItem* item) { return item->isVisible() && item->objectName() == QLatin1String("exportSettingLabel"); },
        &labels);
    EXPECT_GT(labels.size(), 5);
    for (QQuickItem* label : labels) {
        const std::string text = label->property("text").toString().toStdString();
        EXPECT_FALSE(label->property("truncated").toBool()) << text;
        EXPECT_GT(label->width(), 0) << text;
    }
    QMetaObject::invokeMethod(dialog, "close");
}

// The library's tab strip and root folder, and with a clip selected the inspector's tab strip and
// the audio page's rows: every label shows whole.
TEST_P(LongWordsWindow, TabsAndRowLabelsShowWhole)
{
    const QString video = tesk::testing::MediaFixtures::videoWithSound();
    ASSERT_FALSE(video.isEmpty());
    LanguageScope scope(code());
    QTemporaryDir work;
    const QString path = work.filePath(QStringLiteral("long/long.tesk"));
    ASSERT_TRUE(tesk::test::saveOneClipProject(path, video));
    EditorWindowRun run;
    QQuickWindow* window = run.openedProjectWindow(path);
    ASSERT_NE(window, nullptr);
    window->resize(1360, 920);
    ASSERT_TRUE(waitFor([window] { return window->width() == 1360; }, 60000));

    expectWholeTabs(window, run.shownItem(QStringLiteral("assetHeader")), QStringLiteral("assetCategory"));
    expectWholeText(run.shownItem(QStringLiteral("folderTreeName-")), "root folder");

    run.editor.selectClip(0, false);
    expectWholeTabs(window, run.shownItem(QStringLiteral("clipInspectorTabs")), QStringLiteral("inspectorTab"));
    QQuickItem* audioTab = run.shownItem(QStringLiteral("inspectorTab1"));
    ASSERT_NE(audioTab, nullptr);
    // The strip places its tabs when it is next polished.
    ASSERT_TRUE(waitFor([audioTab] { return audioTab->x() > 0; }, 60000));
    ASSERT_TRUE(tesk::test::pressHeaderTab(window, audioTab));
    QQuickItem* inspector = run.item(QStringLiteral("inspectorPanel"));
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(
        waitFor([inspector] { return inspector->property("pageId").toString() == QLatin1String("audio"); }, 60000))
        << inspector->property("pageId").toString().toStdString();
    // The basic section opens as a user opens it, by a press on its header's title.
    QQuickItem* basic = run.shownItem(QStringLiteral("audio:basicSectionHeader"));
    ASSERT_NE(basic, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, basic->mapToScene(QPointF(24, basic->height() / 2)).toPoint());
    for (const char* name : {"audio-volumeDb", "audio-fadeIn", "audio-fadeOut"}) {
        QQuickItem* row = run.shownItem(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr) << name;
        expectWholeText(tesk::test::findItem(row, QStringLiteral("rowLabel")), name);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, LongWordsWindow, ::testing::ValuesIn(longWordLanguages()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
