#include "codeanimation/CodeAnimationRenderer.h"
#include "FakeRuntime.h"
#include "codeanimation/RendererFrameSource.h"
#include "model/settings/CodeAnimation.h"
#include "platform/ProcessPriority.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace tesk {
namespace {

const QSize kCanvas(320, 180);

// One rewritten source as the page would report it. `request` is the number the page claims to
// have seen, which the renderer weighs against its last edit or document.
QJsonObject sourceEvent(qint64 request, const QString& source)
{
    return QJsonObject{{QStringLiteral("event"), QStringLiteral("source")}, {QStringLiteral("request"), request},
        {QStringLiteral("source"), source}};
}

// Five calls make three lines. The second and third ask for the same document, canvas, time and
// duration as the first and add nothing, though the third comes by requestFrame with one more
// size; the others change the time, the last one the duration as well.
TEST(CodeAnimationRenderer, SendsTheDocumentOnceAndARepeatedRequestNotAtAll)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    const QJsonObject document = defaultCodeAnimation();
    renderer.request(document, kCanvas, 0, 3000);
    renderer.request(document, kCanvas, 0, 3000);
    renderer.requestFrame(document, kCanvas, 0, 3000, QSize(1920, 1080));
    renderer.request(document, kCanvas, 500, 3000);
    renderer.request(document, kCanvas, 600, 4000);

    const QList<QJsonObject> lines = runtime.waitForLines(3);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("document")).toObject(), document);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("revision")).toInteger(), 1);
    EXPECT_EQ(lines.at(0).value(QStringLiteral("request")).toInteger(), 1);
    // A plain request leaves capture off; waiting for the frame is what turns it on.
    EXPECT_EQ(lines.at(0).value(QStringLiteral("capture")), QJsonValue(false));
    EXPECT_EQ(lines.at(0).value(QStringLiteral("duration")).toInteger(), 3000);
    EXPECT_FALSE(lines.at(1).contains(QStringLiteral("document")));
    EXPECT_EQ(lines.at(1).value(QStringLiteral("request")).toInteger(), 2);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("time")).toInteger(), 500);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("duration")).toInteger(), 3000);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("capture")), QJsonValue(false));
    // Comparing the whole object also proves that neither a document nor a revision slipped in.
    EXPECT_EQ(lines.at(2), (QJsonObject{{"capture", false}, {"duration", 4000}, {"request", 3}, {"time", 600}}))
        << "a new duration in the line of an unchanged document";
    EXPECT_TRUE(renderer.error().isEmpty());
}

// A request that must be turned down and the message it leaves. `name` becomes part of the test's
// name, so it has to be unique and free of spaces.
struct RefusedRequest {
    const char* name;
    QJsonObject document;
    QSize size;
    const char* error;
};

class CodeAnimationRendererRefusal : public ::testing::TestWithParam<RefusedRequest> { };

TEST_P(CodeAnimationRendererRefusal, StartsNoHost)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    QSignalSpy state(&renderer, &CodeAnimationRenderer::stateChanged);
    renderer.request(GetParam().document, GetParam().size, 0, 1000);
    EXPECT_EQ(renderer.error(), QString::fromUtf8(GetParam().error));
    // Counted before any event loop runs, so the refusal is announced within the call itself.
    EXPECT_EQ(state.count(), 1);
    EXPECT_FALSE(renderer.hostRunning());
    // Gives a host started by mistake the time to show itself.
    QTest::qWait(50);
    EXPECT_FALSE(runtime.started());
}

// 4097 is one past the upper bound and a width of 1 falls below the lower one; both get the same
// message. A source that is a number counts as no document, just like an empty object.
INSTANTIATE_TEST_SUITE_P(Requests, CodeAnimationRendererRefusal,
    ::testing::Values(
        RefusedRequest{"TooWide", defaultCodeAnimation(), QSize(4097, 100), "代码动画实时画布最高支持 4096 像素"},
        RefusedRequest{"TooNarrow", defaultCodeAnimation(), QSize(1, 100), "代码动画实时画布最高支持 4096 像素"},
        RefusedRequest{"EmptyDocument", QJsonObject(), kCanvas, "代码动画必须使用 TESK TSX 文档"},
        RefusedRequest{
            "NoDocument", QJsonObject{{QStringLiteral("source"), 5}}, kCanvas, "代码动画必须使用 TESK TSX 文档"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodeAnimationRenderer, WithoutARuntimeThereIsNoHost)
{
    FakeRuntime runtime({}, false);
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    EXPECT_EQ(renderer.error(), QStringLiteral("未找到代码动画运行环境"));
    EXPECT_FALSE(renderer.hostRunning());
    QTemporaryDir empty;
    // An existing folder with nothing in it is no runtime either.
    qputenv("TESK_CODE_ANIMATION_RUNTIME", empty.path().toUtf8());
    EXPECT_TRUE(CodeAnimationRenderer::runtime().isEmpty());
}

// The canvas is fixed when the host starts. A request of another size is refused with a message,
// but the host stays up and is not sent the refused request.
TEST(CodeAnimationRenderer, ARunningHostKeepsItsCanvas)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    renderer.request(defaultCodeAnimation(), QSize(640, 360), 40, 1000);
    EXPECT_EQ(renderer.error(), QStringLiteral("画布大小已更改，请重新打开工程以重建动画画布"));
    EXPECT_TRUE(renderer.hostRunning());
    EXPECT_EQ(runtime.waitForLines(1).size(), 1);
}

// The wait sends a third line that repeats the number and time of the last request with capture
// switched on, rather than taking a new number. The frame it returns must then answer request 2,
// not 1.
TEST(CodeAnimationRenderer, WaitForFrameCapturesTheLastRequest)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    renderer.request(defaultCodeAnimation(), kCanvas, 250, 1000);
    ASSERT_TRUE(renderer.waitForFrame(10000));
    const QList<QJsonObject> lines = runtime.lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(2),
        (QJsonObject{{QStringLiteral("time"), 250}, {QStringLiteral("duration"), 1000}, {QStringLiteral("request"), 2},
            {QStringLiteral("capture"), true}}));
    EXPECT_EQ(renderer.frameRequest(), 2);
    EXPECT_EQ(renderer.frameTime(), 250);
    EXPECT_EQ(renderer.frame().size(), kCanvas);
    EXPECT_EQ(renderer.frame().format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qBlue(renderer.frame().pixel(10, 10)), 2) << "the pixels of the answering frame";
}

TEST(CodeAnimationRenderer, DropsSourcesOlderThanTheLastEditOrDocument)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    QSignalSpy sources(&renderer, &CodeAnimationRenderer::remotionSourceChanged);
    QJsonObject document = defaultCodeAnimation();
    renderer.request(document, kCanvas, 0, 1000);
    // The edit takes number 2, which makes a source that answers request 1 stale while one for
    // request 2 is still welcome.
    renderer.action(QJsonObject{{QStringLiteral("type"), QStringLiteral("patch")}});
    renderer.action(
        emitting({sourceEvent(1, QStringLiteral("before the edit")), sourceEvent(2, QStringLiteral("new"))}));
    // Events are read as they come: the next document goes after these are in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sources.count() == 1; }, 60000));
    document.insert(QStringLiteral("props"), QJsonObject{{QStringLiteral("title"), QStringLiteral("二")}});
    renderer.request(document, kCanvas, 0, 1000);
    // The tree comes last on purpose. Once its nodes are in the page state, both sources before it
    // have been read, so the count of signals below is final.
    renderer.action(
        emitting({sourceEvent(3, QStringLiteral("before the document")), sourceEvent(4, QStringLiteral("fresh")),
            QJsonObject{{QStringLiteral("event"), QStringLiteral("tree")}, {QStringLiteral("nodes"), QJsonArray{1}}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.pageState().contains(QStringLiteral("nodes")); }, 60000));
    ASSERT_EQ(sources.count(), 2);
    EXPECT_EQ(sources.at(0).at(0).toString(), QStringLiteral("new"));
    EXPECT_EQ(sources.at(1).at(0).toString(), QStringLiteral("fresh"));
    const QList<QJsonObject> lines = runtime.lines();
    // Request, patch, emitting action, second document, emitting action.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(1).value(QStringLiteral("request")).toInteger(), 2);
    // An action goes out with the current time, here that of the request before it.
    EXPECT_EQ(lines.at(1).value(QStringLiteral("time")).toInteger(), 0);
    // The revision follows the running number, not the count of documents: this is the second
    // document but the fourth line, so its revision is 4.
    EXPECT_EQ(lines.at(3).value(QStringLiteral("revision")).toInteger(), 4);
}

TEST(CodeAnimationRenderer, ReadsThePagesStateAndItsErrors)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer;
    QSignalSpy rects(&renderer, &CodeAnimationRenderer::rectChanged);
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    // The error is the last of the four events. Waiting for it means the metadata, rect and
    // selection before it have been taken in, so the state can be read without further waits.
    renderer.action(emitting({QJsonObject{{QStringLiteral("event"), QStringLiteral("metadata")},
                                  {QStringLiteral("props"), QJsonObject{{QStringLiteral("a"), 1}}},
                                  {QStringLiteral("component"), QStringLiteral("Title")}},
        QJsonObject{
            {QStringLiteral("event"), QStringLiteral("rect")}, {QStringLiteral("rect"), QJsonArray{1, 2, 3, 4}}},
        QJsonObject{
            {QStringLiteral("event"), QStringLiteral("selected")}, {QStringLiteral("id"), QStringLiteral("n1")}},
        QJsonObject{
            {QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("boom")}}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.error().isEmpty(); }, 60000));
    EXPECT_EQ(renderer.error(), QStringLiteral("boom"));
    EXPECT_EQ(renderer.pageState().value(QStringLiteral("component")).toString(), QStringLiteral("Title"));
    EXPECT_EQ(renderer.pageState().value(QStringLiteral("selected")).toString(), QStringLiteral("n1"));
    EXPECT_EQ(renderer.pageState().value(QStringLiteral("rect")).toArray().size(), 4);
    EXPECT_EQ(rects.count(), 1);

    renderer.action(emitting({QJsonObject{{QStringLiteral("event"), QStringLiteral("valid")}}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.error().isEmpty(); }, 60000)) << "a valid page clears it";
}

// A host whose output runs on without a line end is stopped once the line passes its bound, and
// the renderer says why; the next request starts a host anew.
TEST(CodeAnimationRenderer, AHostWhoseLineNeverEndsIsStopped)
{
    FakeRuntime runtime(QJsonObject{{QStringLiteral("pidFile"), true}});
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    renderer.action(
        QJsonObject{{QStringLiteral("type"), QStringLiteral("flood")}, {QStringLiteral("bytes"), 40 * 1024 * 1024}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.error().isEmpty(); }, 60000));
    EXPECT_EQ(renderer.error(), QStringLiteral("代码动画渲染器输出过大，已停止"));
    QFile pid(QDir(runtime.path()).filePath(QStringLiteral("host.pid")));
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly));
    // Read before the next request, which starts another host with a process id of its own.
    const qint64 first = pid.readAll().trimmed().toLongLong();
    // A failed conversion gives 0, and the check that the process is gone would then say nothing.
    ASSERT_GT(first, 0);
    EXPECT_FALSE(platform::processRunning(first)) << "the host is gone";

    // The record keeps the first host's lines, so only growth past this count shows that a new one
    // was sent something.
    const qsizetype before = runtime.lines().size();
    renderer.request(defaultCodeAnimation(), kCanvas, 40, 1000);
    EXPECT_GT(runtime.waitForLines(before + 1).size(), before);
}

// The host offers a pixel block two pixels wider than the canvas. The renderer must leave it
// alone, so no frame is counted, the picture stays null and the wait runs out its 1500 ms as if
// nothing had been drawn.
TEST(CodeAnimationRenderer, NeverCopiesABlockOfAForeignSize)
{
    FakeRuntime runtime(QJsonObject{{QStringLiteral("blockWidth"), kCanvas.width() + 2}});
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    EXPECT_FALSE(renderer.waitForPixels(1500, nullptr, false));
    EXPECT_EQ(renderer.frames(), 0u);
    EXPECT_TRUE(renderer.frame().isNull());
    EXPECT_EQ(renderer.error(), QStringLiteral("代码动画等待画面超时"));
}

TEST(CodeAnimationRenderer, AfterATimeOutTheNextWaitEndsAtItsFirstLook)
{
    FakeRuntime runtime(QJsonObject{{QStringLiteral("silent"), true}});
    CodeAnimationRenderer renderer;
    QSignalSpy state(&renderer, &CodeAnimationRenderer::stateChanged);
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    EXPECT_FALSE(renderer.waitForFrame(300));
    EXPECT_EQ(renderer.error(), QStringLiteral("代码动画等待画面超时"));
    // Whoever waited learns of the failure from the returned false.
    EXPECT_EQ(state.count(), 0) << "a time-out is not announced";
    // The limit is a minute, yet the standing error ends this wait at once.
    EXPECT_FALSE(renderer.waitForPixels(60000, nullptr, true)) << "the error stands until a valid page clears it";

    // A new document clears it; the silent host still draws nothing.
    QJsonObject document = defaultCodeAnimation();
    document.insert(QStringLiteral("props"), QJsonObject{{QStringLiteral("n"), 2}});
    renderer.request(document, kCanvas, 0, 1000);
    EXPECT_TRUE(renderer.error().isEmpty());
    // Already set before the wait begins, so the call returns at its first look instead of after
    // 60 s, and leaves no error behind.
    const std::atomic_bool cancel{true};
    EXPECT_FALSE(renderer.waitForFrame(60000, &cancel));
    EXPECT_TRUE(renderer.error().isEmpty()) << "a cancelled wait is no failure";
}

// The code the host exits with and the message the renderer must then show. An empty message
// stands for an ordinary end.
struct ExitCase {
    const char* name;
    int code;
    const char* error;
};

class CodeAnimationRendererExit : public ::testing::TestWithParam<ExitCase> { };

// The renderer has to notice by itself that its host went away. Code 0 leaves the error empty;
// code 3 is put at the end of the message.
TEST_P(CodeAnimationRendererExit, ReportsOnlyAFailingCode)
{
    FakeRuntime runtime(QJsonObject{{QStringLiteral("exitCode"), GetParam().code}});
    CodeAnimationRenderer renderer;
    renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !renderer.hostRunning(); }, 60000));
    EXPECT_EQ(renderer.error(), QString::fromUtf8(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Codes, CodeAnimationRendererExit,
    ::testing::Values(ExitCase{"Zero", 0, ""}, ExitCase{"Three", 3, "代码动画渲染器退出：3"}),
    [](const auto& info) { return std::string(info.param.name); });

// With no host to wait for, retiring only schedules the deletion. The pointer is therefore still
// set right after the call and turns null once the event loop has run.
TEST(CodeAnimationRenderer, ARetiredRendererWithoutAHostGoesAtOnce)
{
    FakeRuntime runtime;
    QPointer<CodeAnimationRenderer> renderer = new CodeAnimationRenderer;
    renderer->retire();
    EXPECT_FALSE(renderer.isNull()) << "deleted on the next turn of the event loop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.isNull(); }, 60000));
    EXPECT_FALSE(runtime.started());
}

TEST(CodeAnimationRenderer, ARetiredRendererTellsItsHostToQuitAndGoesWithIt)
{
    FakeRuntime runtime;
    QObject owner;
    QPointer<CodeAnimationRenderer> renderer = new CodeAnimationRenderer(&owner);
    renderer->request(defaultCodeAnimation(), kCanvas, 0, 1000);
    // Makes sure the host has read the request, so the quit line can only come second.
    runtime.waitForLines(1);
    int heard = 0;
    QObject::connect(renderer.data(), &CodeAnimationRenderer::frameChanged, &owner, [&] { ++heard; });
    renderer->retire();
    // Emitted by hand: retiring must have cut the connection to the owner, or the counter would
    // rise.
    emit renderer->frameChanged();
    EXPECT_EQ(heard, 0) << "the owner hears nothing more";
    // Both calls come after retiring. Had either been taken, the record would hold more than the
    // first request and the quit line.
    renderer->request(defaultCodeAnimation(), kCanvas, 700, 1000);
    renderer->action(QJsonObject{{QStringLiteral("type"), QStringLiteral("patch")}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.isNull(); }, 60000));
    const QList<QJsonObject> lines = runtime.lines();
    ASSERT_EQ(lines.size(), 2) << "nothing is taken after retiring";
    EXPECT_EQ(lines.at(1), (QJsonObject{{QStringLiteral("quit"), true}}));
}

TEST(CodeAnimationRenderer, DestroyingTheRendererEndsItsHost)
{
    FakeRuntime runtime;
    {
        CodeAnimationRenderer renderer;
        renderer.request(defaultCodeAnimation(), kCanvas, 0, 1000);
        runtime.waitForLines(1);
    }
    // Read without waiting, so the quit line must be on record by the time the destructor returns.
    const QList<QJsonObject> lines = runtime.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1), (QJsonObject{{QStringLiteral("quit"), true}}));
}

// The smaller of the two ratios wins: 160 / 1920 = 1/12 against 120 / 1080 = 1/9. So 1080 / 12 =
// 90 rows are used and the picture is 160 x 90, not the 160 x 120 of the box. The host still lays
// out the full canvas and gets the scale beside it.
TEST(CodeAnimationRenderer, AThumbnailLaysTheWholeCanvasIntoTheSmallOne)
{
    FakeRuntime runtime;
    CodeAnimationRenderer renderer(nullptr, true);
    const QImage picture = renderer.thumbnail(defaultCodeAnimation(), QSize(1920, 1080), QSize(160, 120), 100, 1000);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(160, 90));
    const QJsonObject viewport = runtime.lines().value(0).value(QStringLiteral("thumbnailViewport")).toObject();
    EXPECT_EQ(viewport.value(QStringLiteral("width")).toInt(), 1920);
    EXPECT_EQ(viewport.value(QStringLiteral("height")).toInt(), 1080);
    EXPECT_DOUBLE_EQ(viewport.value(QStringLiteral("scaleX")).toDouble(), 160.0 / 1920.0);
    EXPECT_DOUBLE_EQ(viewport.value(QStringLiteral("scaleY")).toDouble(), 90.0 / 1080.0);
}

// A marker a few bytes in is found, one behind 512 spaces is not, since just the start of the page
// counts. The two answers differ within one process, so the page is read anew at each call.
TEST(CodeAnimationRenderer, KnowsAThumbnailViewportPageByItsMarkerUpFront)
{
    FakeRuntime runtime;
    runtime.writePage(QByteArray("<!-- tesk-thumbnail-viewport-v1 -->"));
    EXPECT_TRUE(CodeAnimationRenderer::supportsThumbnailViewport());
    runtime.writePage(QByteArray(512, ' ') + "tesk-thumbnail-viewport-v1");
    EXPECT_FALSE(CodeAnimationRenderer::supportsThumbnailViewport());
}

// Both renderers are opened, used and destroyed inside the worker's function, which never enters
// an event loop. The results are read after the thread has ended, so they need no lock. The box of
// 192 x 116 holds 1920 x 1080 at a tenth, which makes 192 x 108.
TEST(RendererFrameSource, RendersOnAWorkerThreadWithoutAnEventLoop)
{
    FakeRuntime runtime;
    const RendererFrameSource source;
    QImage thumbnail;
    QImage frame;
    QString error;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const std::unique_ptr<CodeAnimationFrames> frames = source.open(true);
        thumbnail = frames->thumbnail(defaultCodeAnimation(), QSize(1920, 1080), QSize(192, 116), 0, 1000, nullptr);
        const std::unique_ptr<CodeAnimationFrames> bake = source.open(false);
        frame = bake->frame(defaultCodeAnimation(), kCanvas, 40, 1000, 10000, nullptr);
        error = bake->error();
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(30000));
    EXPECT_EQ(thumbnail.size(), QSize(192, 108));
    EXPECT_EQ(frame.size(), kCanvas);
    EXPECT_TRUE(error.isEmpty());
}

// A bake asks for the next frame ahead: its line reaches the host while the worker, which has
// no event loop, does other work; the frame call then only waits for that capture.
TEST(RendererFrameSource, APreparedFrameIsAskedForAtOnceAndTakenWithoutAskingAgain)
{
    FakeRuntime runtime;
    const RendererFrameSource source;
    // Two semaphores fix the order. The worker stops after preparing, the test looks at what has
    // reached the host, and only then may the worker ask for the frame. A line seen in between can
    // thus come from the preparation alone.
    QSemaphore prepared;
    QSemaphore carryOn;
    QImage ahead;
    QImage unprepared;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const std::unique_ptr<CodeAnimationFrames> bake = source.open(false);
        bake->prepare(defaultCodeAnimation(), kCanvas, 40, 1000);
        prepared.release();
        carryOn.acquire();
        ahead = bake->frame(defaultCodeAnimation(), kCanvas, 40, 1000, 10000, nullptr);
        unprepared = bake->frame(defaultCodeAnimation(), kCanvas, 80, 1000, 10000, nullptr);
    }));
    worker->start();
    ASSERT_TRUE(prepared.tryAcquire(1, 30000));
    const QList<QJsonObject> asked = runtime.waitForLines(1);
    // Released before the checks on the lines, so a failed assertion there doesn't leave the
    // worker blocked.
    carryOn.release();
    ASSERT_TRUE(worker->wait(30000));
    ASSERT_GE(asked.size(), 1);
    // The document is taken out and compared by itself, which lets the short rest be compared as a
    // whole.
    QJsonObject first = asked.at(0);
    EXPECT_EQ(first.take(QStringLiteral("document")).toObject(), defaultCodeAnimation());
    EXPECT_EQ(first,
        (QJsonObject{{QStringLiteral("time"), 40}, {QStringLiteral("duration"), 1000}, {QStringLiteral("request"), 1},
            {QStringLiteral("capture"), true}, {QStringLiteral("inOrder"), true}, {QStringLiteral("revision"), 1}}))
        << "one line asks for the frame and its capture";
    QList<QJsonObject> lines = runtime.lines();
    // The worker destroys its renderer at the end, and the quit line this sends is no part of the
    // exchange under test.
    lines.removeIf([](const QJsonObject& line) { return line.contains(QStringLiteral("quit")); });
    ASSERT_EQ(lines.size(), 4) << "the prepared frame is not asked for again";
    // Tells the host that frame 1 has been used, which lets it hand over the next.
    EXPECT_EQ(lines.at(1), (QJsonObject{{QStringLiteral("taken"), 1}}));
    // The time of 80 ms was not prepared, so the frame call itself sends request 2 with capture
    // on, then reports it as taken.
    EXPECT_EQ(lines.at(2).value(QStringLiteral("request")).toInt(), 2);
    EXPECT_TRUE(lines.at(2).value(QStringLiteral("capture")).toBool());
    EXPECT_FALSE(lines.at(2).contains(QStringLiteral("document")));
    EXPECT_EQ(lines.at(3), (QJsonObject{{QStringLiteral("taken"), 2}}));
    ASSERT_FALSE(ahead.isNull());
    ASSERT_FALSE(unprepared.isNull());
    EXPECT_EQ(qBlue(ahead.pixel(10, 10)), 1);
    EXPECT_EQ(qBlue(unprepared.pixel(10, 10)), 2);
}

// Several frames asked for ahead: the host hands each over once the one before is taken, and
// each frame call gets exactly its own picture.
TEST(RendererFrameSource, FramesAskedForAheadComeInTheirOrderEachWithItsOwnPicture)
{
    FakeRuntime runtime;
    const RendererFrameSource source;
    QList<int> pictures;
    QList<qint64> times;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const std::unique_ptr<CodeAnimationFrames> bake = source.open(false);
        // The starts of the first three frames at 30 a second, rounded to whole ms. All three
        // requests are sent before the first picture is fetched.
        for (qint64 time : {0, 33, 67})
            bake->prepare(defaultCodeAnimation(), kCanvas, time, 1000);
        for (qint64 time : {0, 33, 67}) {
            const QImage picture = bake->frame(defaultCodeAnimation(), kCanvas, time, 1000, 60000, nullptr);
            // A null picture has no pixel to read; -1 keeps its place in the list and shows which
            // frame was missing.
            pictures << (picture.isNull() ? -1 : qBlue(picture.pixel(1, 1)));
        }
    }));
    worker->start();
    ASSERT_TRUE(worker->wait(120000));
    EXPECT_EQ(pictures, (QList<int>{1, 2, 3}));
    QList<QJsonObject> lines = runtime.lines();
    lines.removeIf([](const QJsonObject& line) { return line.contains(QStringLiteral("quit")); });
    ASSERT_EQ(lines.size(), 6);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(lines.at(n).value(QStringLiteral("request")).toInt(), n + 1) << "all three asked for at once";
        EXPECT_EQ(lines.at(n).value(QStringLiteral("inOrder")), QJsonValue(true));
        times << lines.at(n).value(QStringLiteral("time")).toInteger();
        EXPECT_EQ(lines.at(3 + n), (QJsonObject{{QStringLiteral("taken"), n + 1}})) << "then taken one by one";
    }
    EXPECT_EQ(times, (QList<qint64>{0, 33, 67}));
}

} // namespace
} // namespace tesk
