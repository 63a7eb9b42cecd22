// The library's transition and filter cards come from the online resource catalogue. Here the
// catalogue is served by a fake resource service, and the cards are dragged from the real
// library page onto the real timeline as a user drags them: the resource downloads on the drop
// and lands where the pointer let go.
#include "../media/MediaFixtures.h"
#include "../services/ResourceTestSupport.h"
#include "EditorWindowRun.h"
#include "ScopedEnvironment.h"
#include "services/resources/ResourceCache.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlError>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using tesk::test::centreOf;
using tesk::test::EditorWindowRun;
using tesk::test::FakeHttpServer;
using tesk::test::waitFor;

namespace {

constexpr qint64 kClipMs = 800;

// One catalogue resource the fake service lists and delivers: its listing, its manifest and
// its one data file.
QJsonObject serve(FakeHttpServer& server, const QString& id, const QString& kind, const QString& category,
    const QJsonObject& definition)
{
    const QByteArray data = QByteArrayLiteral("{}");
    QJsonObject manifest = tesk::test::manifest(
        id, QStringLiteral("1.0"), kind, QJsonArray{tesk::test::fileEntry(QStringLiteral("data.json"), data)});
    manifest.insert(QStringLiteral("definition"), definition);
    server.on("GET", QStringLiteral("/v1/resources/%1/versions/1.0/manifest").arg(id),
        FakeHttpServer::Reply::json(tesk::test::compactJson(manifest)));
    server.on("GET", tesk::resources::urlPath(id, QStringLiteral("1.0"), QStringLiteral("data.json")),
        FakeHttpServer::Reply::bytes(data));
    QJsonObject listed = tesk::test::item(id, kind);
    listed.insert(QStringLiteral("category"), category);
    listed.insert(QStringLiteral("categoryName"), QJsonObject{{QStringLiteral("zh"), category}});
    listed.insert(QStringLiteral("definition"), definition);
    return listed;
}

// The editor window over two clips end to end on the main lane (one seam between them), with the
// resource service pointed at a fake that lists one transition and one filter.
struct CatalogueWindow {
    CatalogueWindow()
    {
        if (!server.start())
            return;
        serviceUrl
            = std::make_unique<tesk::test::ScopedEnvironment>("TESK_SERVICE_URL", server.url().toString().toUtf8());
        const QJsonArray items{
            serve(server, QStringLiteral("tr-fold"), QStringLiteral("transition"), QStringLiteral("folds"),
                QJsonObject{{QStringLiteral("type"), QStringLiteral("fx-12")}}),
            serve(server, QStringLiteral("flt-contrast"), QStringLiteral("adjustment"), QStringLiteral("looks"),
                QJsonObject{{QStringLiteral("properties"), QJsonObject{{QStringLiteral("gradeContrast"), 15}}}})};
        server.on("GET", QStringLiteral("/v1/resources/catalog"),
            FakeHttpServer::Reply::json(tesk::test::compactJson(
                QJsonObject{{QStringLiteral("revision"), 1}, {QStringLiteral("items"), items}})));

        const QString video = tesk::testing::MediaFixtures::videoWithSound();
        if (video.isEmpty())
            return;
        const QString path = work.filePath(QStringLiteral("catalogue/catalogue.tesk"));
        window = run.shownProjectWindow(path, tesk::test::clipsEndToEnd(QStringLiteral("catalogue"), video, 2, kClipMs),
            QSize(1500, 900), &messages);
    }

    // The item named `name` once it shows with a size, else null.
    QQuickItem* shown(const QString& name, int ms = 60000) const { return run.shownItem(name, ms); }

    // Opens the library category at `index` by a press on its tab, as a user does; when it lies
    // past the header's edge, the header's arrow on its side first.
    bool openCategory(int index)
    {
        return shown(QStringLiteral("assetCategory%1").arg(index))
            && tesk::test::pressLibraryCategory(run, window, index);
    }

    // The card of catalogue resource `id` once the page lists it; its folded section of
    // `category` is opened by a press on its header first when the card does not show.
    QQuickItem* card(const QString& id, const QString& category)
    {
        const QString name = QStringLiteral("resourceCardArea-") + id;
        if (QQuickItem* found = shown(name, 3000))
            return found;
        // A section's header is named after the page's kind and the category.
        QList<QQuickItem*> headers;
        waitFor(
            [&] {
                headers.clear();
                tesk::test::collectItems(
                    window->contentItem(),
                    [&category](QQuickItem* item) {
                        const QString named = item->objectName();
                        return item->isVisible() && named.startsWith(QLatin1String("resourceCategory-"))
                            && named.endsWith(QLatin1Char('-') + category + QLatin1String("Header"));
                    },
                    &headers);
                return headers.size() == 1;
            },
            60000);
        if (headers.size() != 1)
            return nullptr;
        QQuickItem* header = headers.first();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(header));
        return shown(name);
    }

    // A press at `from` and moves in ten steps to `to`, resting there: the card is held over the
    // timeline.
    void hold(QPoint from, QPoint to)
    {
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(window, from + (to - from) * step / 10);
        // Effect drags wait for the pointer to rest before they offer their place.
        QTest::qWait(300);
        QTest::mouseMove(window, to);
    }
    void drag(QPoint from, QPoint to)
    {
        hold(from, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }

    tesk::Project current() const { return run.editor.captureHistory().project; }
    std::string allMessages() const { return messages.join(QLatin1Char('\n')).toStdString(); }

    FakeHttpServer server;
    std::unique_ptr<tesk::test::ScopedEnvironment> serviceUrl;
    QTemporaryDir work;
    EditorWindowRun run;
    QQuickWindow* window = nullptr;
    QStringList messages;
};

// The library category tabs by their place: the transition page and the filter page.
constexpr int kTransitionCategory = 4;
constexpr int kFilterCategory = 6;

} // namespace

// A transition card dragged from the library onto the seam between the two clips: the resource
// is fetched from the service and the seam takes the transition.
TEST(CatalogueCardsWindow, ATransitionCardDroppedOnTheSeamJoinsTheClipsThere)
{
    CatalogueWindow shown;
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    ASSERT_TRUE(editor.seamTransitions().isEmpty());
    ASSERT_TRUE(shown.openCategory(kTransitionCategory));
    QQuickItem* card = shown.card(QStringLiteral("tr-fold"), QStringLiteral("folds"));
    ASSERT_NE(card, nullptr) << "the served transition is listed on the page";
    QQuickItem* second = shown.shown(QStringLiteral("videoClipDrag-1"));
    ASSERT_NE(second, nullptr);
    // Onto the seam: the second clip's leading edge, on the main row.
    const QPoint seam = second->mapToScene(QPointF(1, second->height() / 2)).toPoint();
    shown.drag(centreOf(card), seam);

    ASSERT_TRUE(waitFor([&] { return editor.seamTransitions().size() == 1 && !editor.isBusy(); }, 60000))
        << "requests: " << shown.server.requests().size();
    EXPECT_FALSE(shown.server.requestsTo(QStringLiteral("/v1/resources/tr-fold/versions/1.0/manifest")).isEmpty())
        << "the drop fetched the resource";
    const tesk::Project project = shown.current();
    ASSERT_EQ(project.clips.size(), 2) << "the clips stay, joined";
    EXPECT_EQ(project.clips.at(0).id, QStringLiteral("c1"));
    EXPECT_EQ(project.clips.at(1).id, QStringLiteral("c2"));
    const QVariantMap transition = editor.seamTransitions().first().toMap();
    EXPECT_TRUE(
        shown.run.item(QStringLiteral("timelineTransition-") + transition.value(QStringLiteral("id")).toString())
        != nullptr)
        << "the timeline shows the transition on the seam";
    editor.undo();
    EXPECT_TRUE(editor.seamTransitions().isEmpty()) << "the drop is one undo step";
    EXPECT_EQ(shown.allMessages(), std::string());
}

// A filter card dragged onto the timeline over the first clip: the resource is fetched and a
// filter layer carrying its grade starts where the pointer let go.
TEST(CatalogueCardsWindow, AFilterCardDroppedOnTheTimelineMakesAFilterLayerThere)
{
    CatalogueWindow shown;
    ASSERT_NE(shown.window, nullptr);
    tesk::EditorController& editor = shown.run.editor;
    ASSERT_TRUE(shown.openCategory(kFilterCategory));
    QQuickItem* card = shown.card(QStringLiteral("flt-contrast"), QStringLiteral("looks"));
    ASSERT_NE(card, nullptr) << "the served filter is listed on the page";
    QQuickItem* first = shown.shown(QStringLiteral("videoClipDrag-0"));
    ASSERT_NE(first, nullptr);
    const auto filterIndex = [&shown] {
        const tesk::Project project = shown.current();
        for (int i = 0; i < project.clips.size(); ++i) {
            if (project.clips.at(i).trackKind() == QLatin1String("filter"))
                return i;
        }
        return -1;
    };
    ASSERT_EQ(filterIndex(), -1);
    // Halfway into the first clip, on its row. While the card is held there, the dragged block's
    // leading edge shows where the layer starts.
    const QPoint to = first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint();
    const double msPerPixel = double(kClipMs) / first->width();
    shown.hold(centreOf(card), to);
    QQuickItem* block = shown.shown(QStringLiteral("resourceDragGhost-flt-contrast"), 10000);
    ASSERT_NE(block, nullptr) << "the card is dragged";
    EXPECT_TRUE(block->property("dragging").toBool());
    const double edge = block->mapToScene(QPointF(0, 0)).x() - first->mapToScene(QPointF(0, 0)).x();
    QTest::mouseRelease(shown.window, Qt::LeftButton, {}, to);

    ASSERT_TRUE(waitFor([&] { return filterIndex() >= 0 && !editor.isBusy(); }, 60000))
        << "requests: " << shown.server.requests().size();
    EXPECT_FALSE(shown.server.requestsTo(QStringLiteral("/v1/resources/flt-contrast/versions/1.0/manifest")).isEmpty())
        << "the drop fetched the resource";
    const tesk::Project project = shown.current();
    const int filter = filterIndex();
    EXPECT_EQ(project.clips.at(filter).transform.visual.value(QStringLiteral("gradeContrast")).toInt(), 15)
        << "the layer carries the resource's grade";
    const qint64 start = project.startOf(filter);
    EXPECT_GT(edge, 0) << "the block begins inside the first clip";
    EXPECT_LT(start, kClipMs) << "within the first clip";
    EXPECT_NEAR(double(start), edge * msPerPixel, 2 * msPerPixel + 1) << "where the shown block began";
    EXPECT_EQ(project.startOf(0), 0) << "the clips stay where they were";
    EXPECT_EQ(project.clips.at(0).id, QStringLiteral("c1"));
    editor.undo();
    EXPECT_EQ(filterIndex(), -1) << "the drop is one undo step";
    EXPECT_EQ(shown.allMessages(), std::string());
}
