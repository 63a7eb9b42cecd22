// The editor window in languages whose words run long (German, Russian, French, Vietnamese) or
// whose script sets wider (Japanese, Korean): controls that sit in a place of fixed size show
// their labels whole, the library's search field keeps room to show its hint, and the export
// dialog's labels are not cut, at the window's usual size.
#include "EditorWindowRun.h"

#include <QFile>
#include <QQuickItem>
#include <QTest>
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
    for (const std::string& code : tesk::test::languagesWithTables({QStringLiteral("de"), QStringLiteral("ru"),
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

INSTANTIATE_TEST_SUITE_P(Languages, LongWordsWindow, ::testing::ValuesIn(longWordLanguages()),
    [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
