#include "codeanimation/CodeAnimationRenderer.h"

#include "codeanimation/CodeHostLauncher.h"
#include "model/settings/CodeAnimation.h"
#include "platform/ProcessPriority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace tesk {

namespace {

constexpr int kPollMs = 8;
constexpr int kWaitStepMs = 3;
// How long asking ahead may wait for a host that is just starting to run.
constexpr int kStartWaitMs = 5000;
constexpr int kRetireKillMs = 2000;
constexpr int kQuitWaitMs = 800;
constexpr int kKillWaitMs = 500;
constexpr int kSmallestCanvas = 2;
constexpr int kLargestCanvas = 4096;
constexpr qint64 kMarkerWindow = 512;
constexpr size_t kPendingRoom = 4096;
const QByteArray kQuitLine = QByteArrayLiteral("{\"quit\":true}\n");

bool canvasFits(QSize size)
{
    return size.width() >= kSmallestCanvas && size.width() <= kLargestCanvas && size.height() >= kSmallestCanvas
        && size.height() <= kLargestCanvas;
}

} // namespace

CodeAnimationRenderer::CodeAnimationRenderer()
    : CodeAnimationRenderer(nullptr, false)
{
}

CodeAnimationRenderer::CodeAnimationRenderer(QObject* parent, bool background)
    : QObject(parent)
    , m_background(background)
{
    m_pollTimer.setParent(this);
    m_pollTimer.setInterval(kPollMs);
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &CodeAnimationRenderer::poll);
}

CodeAnimationRenderer::CodeAnimationRenderer(QObject* parent, CodeHostLauncher& launcher)
    : CodeAnimationRenderer(parent, false)
{
    m_launcher = &launcher;
    // Made now rather than on the step that first asks for a host.
    m_nextMapping = newFrameBlockName();
    // Room for the lines of a turn of the event loop in which many steps ask for frames.
    m_pending.reserve(kPendingRoom);
}

CodeAnimationRenderer::~CodeAnimationRenderer()
{
    m_pollTimer.stop();
    if (m_launcher)
        m_launcher->forget(m_writeAtTurnEnd);
    // A host still starting is waited for and then ends as a running one does; one not yet begun
    // never starts.
    if (m_launch != 0) {
        m_process = m_launcher->claim(std::exchange(m_launch, 0));
        writePending();
        if (m_process && m_quitSent)
            m_process->closeWriteChannel();
    }
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            sendQuit();
            if (!m_process->waitForFinished(kQuitWaitMs)) {
                m_process->kill();
                m_process->waitForFinished(kKillWaitMs);
            }
        }
    }
    // The host removes both names as it ends; a host that was killed cannot.
    if (m_frameHandles)
        m_frameHandles->removeNames();
}

QString CodeAnimationRenderer::runtime()
{
    return codeHostRuntime(QCoreApplication::applicationDirPath());
}

bool CodeAnimationRenderer::supportsThumbnailViewport()
{
    const QString folder = runtime();
    if (folder.isEmpty())
        return false;
    QFile page(folder + QStringLiteral("/host.html"));
    if (!page.open(QIODevice::ReadOnly))
        return false;
    return page.read(kMarkerWindow).contains(QByteArrayLiteral("tesk-thumbnail-viewport-v1"));
}

void CodeAnimationRenderer::request(const QJsonObject& document, QSize size, qint64 time, qint64 duration)
{
    requestFrame(document, size, time, duration, QSize(-1, -1));
}

void CodeAnimationRenderer::requestTime(const QJsonObject& document, qint64 time, qint64 duration)
{
    // A host that is gone, or a document the page no longer has, takes the whole request.
    if (m_retired || !hostRunning() || document != m_document) {
        requestFrame(document, m_canvas, time, duration, QSize(-1, -1));
        return;
    }
    if (time != m_lastTime || duration != m_lastDuration)
        sendFrameLine(time, duration);
}

void CodeAnimationRenderer::requestFrame(
    const QJsonObject& document, QSize size, qint64 time, qint64 duration, QSize viewport)
{
    if (!acceptsRequest(document, size))
        return;
    if (document == m_document && time == m_lastTime && duration == m_lastDuration)
        return;
    const bool inViewport = viewport.width() >= 0 && viewport.height() >= 0;
    // The playhead's steps ask for a new time of the same document.
    if (!inViewport && document == m_document) {
        sendFrameLine(time, duration);
        return;
    }
    // The first frame of a host about to be launched: the launcher's thread makes its command,
    // document and all.
    if (!inViewport && m_launchDue && !m_quitSent) {
        m_error.clear();
        m_documentRequest = ++m_requestCounter;
        m_document = document;
        m_lastTime = time;
        m_lastDuration = duration;
        launchWith(QJsonObject(), FirstFrame{document, time, duration, m_requestCounter});
        return;
    }
    QJsonObject command = frameCommand(document, time, duration, false);
    if (inViewport) {
        command.insert(QStringLiteral("thumbnailViewport"),
            QJsonObject{{QStringLiteral("width"), viewport.width()}, {QStringLiteral("height"), viewport.height()},
                {QStringLiteral("scaleX"), double(size.width()) / std::max(viewport.width(), 1)},
                {QStringLiteral("scaleY"), double(size.height()) / std::max(viewport.height(), 1)}});
    }
    send(command);
}

qint64 CodeAnimationRenderer::requestInOrder(const QJsonObject& document, QSize size, qint64 time, qint64 duration)
{
    if (!acceptsRequest(document, size))
        return 0;
    // One line asks for the frame and its capture, so the host never takes them apart.
    QJsonObject command = frameCommand(document, time, duration, true);
    command.insert(QStringLiteral("inOrder"), true);
    m_inOrder = true;
    send(command);
    flush();
    return m_requestCounter;
}

bool CodeAnimationRenderer::acceptsRequest(const QJsonObject& document, QSize size)
{
    if (m_retired)
        return false;
    // A host the launcher starts for this document checks it on the launcher's thread first.
    const bool checkedByLauncher = m_launcher && !hostRunning();
    if (document.isEmpty() || (document != m_document && !checkedByLauncher && !validCodeAnimation(document))) {
        fail(QStringLiteral("代码动画必须使用 TESK TSX 文档"));
        return false;
    }
    if (!canvasFits(size)) {
        fail(QStringLiteral("代码动画实时画布最高支持 4096 像素"));
        return false;
    }
    if (!hostRunning() && !startHost(size))
        return false;
    if (size != m_canvas) {
        fail(QStringLiteral("画布大小已更改，请重新打开工程以重建动画画布"));
        return false;
    }
    return true;
}

QJsonObject CodeAnimationRenderer::frameCommand(const QJsonObject& document, qint64 time, qint64 duration, bool capture)
{
    QJsonObject command{{QStringLiteral("time"), time}, {QStringLiteral("duration"), duration},
        {QStringLiteral("request"), ++m_requestCounter}, {QStringLiteral("capture"), capture}};
    if (document != m_document) {
        m_error.clear();
        m_documentRequest = m_requestCounter;
        m_document = document;
        command.insert(QStringLiteral("document"), document);
        command.insert(QStringLiteral("revision"), m_requestCounter);
    }
    m_lastTime = time;
    m_lastDuration = duration;
    return command;
}

void CodeAnimationRenderer::sendFrameLine(qint64 time, qint64 duration)
{
    m_lastTime = time;
    m_lastDuration = duration;
    const qint64 request = ++m_requestCounter;
    if (m_quitSent || !hostRunning())
        return;
    if (m_launchDue)
        launchWith(QJsonObject());
    // The line a JSON object of these four would make, written on the stack without allocating
    // and appended once: 49 bytes of keys and braces and three numbers of at most 20 each.
    constexpr std::string_view captureKey = "{\"capture\":false,\"duration\":";
    constexpr std::string_view requestKey = ",\"request\":";
    constexpr std::string_view timeKey = ",\"time\":";
    std::array<char, 112> line;
    char* end = std::copy(captureKey.begin(), captureKey.end(), line.data());
    end = std::to_chars(end, end + 20, duration).ptr;
    end = std::copy(requestKey.begin(), requestKey.end(), end);
    end = std::to_chars(end, end + 20, request).ptr;
    end = std::copy(timeKey.begin(), timeKey.end(), end);
    end = std::to_chars(end, end + 20, time).ptr;
    *end++ = '}';
    *end++ = '\n';
    m_pending.append(line.data(), size_t(end - line.data()));
    writeSoon();
}

bool CodeAnimationRenderer::startHost(QSize size)
{
    // A launched renderer's first host takes the name made with it.
    const HostLaunch launch{
        m_nextMapping.isEmpty() ? newFrameBlockName() : std::exchange(m_nextMapping, QString()), size, {}};
    if (!m_launcher && !startHere(launch))
        return false;
    // The names of the host that ran before are gone with it.
    if (m_frameHandles)
        m_frameHandles->removeNames();
    m_mappingName = launch.mapping;
    m_canvas = size;
    m_quitSent = false;
    m_document = QJsonObject();
    m_lastTime = -1;
    m_frameHandles = std::make_unique<SharedFrameReader>(m_mappingName, size);
    m_output.clear();
    m_pending.clear();
    // The launch leaves with the first command (launchWith); the timer runs once the host does.
    if (m_launcher)
        m_launchDue = true;
    else
        m_pollTimer.start();
    return true;
}

void CodeAnimationRenderer::launchWith(const QJsonObject& first, const FirstFrame& frame)
{
    m_launchDue = false;
    m_first = first;
    m_firstFrame = frame;
    m_launch = m_launcher->launch(HostLaunch{m_mappingName, m_canvas, first, frame},
        [this](std::unique_ptr<QProcess> process, const QString& error) { hostStarted(std::move(process), error); });
}

bool CodeAnimationRenderer::startHere(const HostLaunch& launch)
{
    auto process = std::make_unique<QProcess>();
    if (m_background)
        platform::applyProcessPriority(*process, platform::ProcessPriority::BelowNormal);
    else
        platform::endWithEditor(*process);
    adopt(std::move(process));
    QString error;
    if (startCodeHost(*m_process, launch, QCoreApplication::applicationDirPath(), error))
        return true;
    m_process.reset();
    fail(error);
    return false;
}

void CodeAnimationRenderer::adopt(std::unique_ptr<QProcess> process)
{
    m_process = std::move(process);
    QProcess* host = m_process.get();
    connect(host, &QProcess::readyReadStandardOutput, this, &CodeAnimationRenderer::readMessages);
    connect(host, &QProcess::errorOccurred, this, [this, host] { fail(host->errorString()); });
    connect(host, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        hostFinished(status == QProcess::NormalExit ? exitCode : 0);
    });
}

void CodeAnimationRenderer::hostStarted(std::unique_ptr<QProcess> process, const QString& error)
{
    m_launch = 0;
    m_first = QJsonObject();
    m_firstFrame = FirstFrame();
    if (process) {
        adopt(std::move(process));
        hostRuns();
        return;
    }
    m_pending.clear();
    m_pollTimer.stop();
    if (m_retired)
        deleteLater();
    else if (!error.isEmpty())
        fail(error);
}

void CodeAnimationRenderer::hostRuns()
{
    if (!m_retired)
        m_pollTimer.start();
    writePending();
    if (m_quitSent)
        m_process->closeWriteChannel();
    if (m_retired)
        connect(m_process.get(), &QProcess::finished, this, &QObject::deleteLater);
}

void CodeAnimationRenderer::settleLaunch(bool startIfWaiting)
{
    if (m_launch == 0)
        return;
    QString error;
    std::unique_ptr<QProcess> process = m_launcher->claim(std::exchange(m_launch, 0), &error);
    // The launcher had not begun it: a caller that needs the host now starts it here, with the
    // first command the launcher would have checked and written.
    if (!process && error.isEmpty() && startIfWaiting) {
        const HostLaunch asked{
            m_mappingName, m_canvas, std::exchange(m_first, QJsonObject()), std::exchange(m_firstFrame, FirstFrame())};
        QString refused;
        const QByteArray line = firstLine(asked, refused);
        if (refused.isEmpty() && startHere(HostLaunch{m_mappingName, m_canvas, {}})) {
            m_process->write(line);
            hostRuns();
        } else {
            hostStarted(nullptr, refused);
        }
        return;
    }
    hostStarted(std::move(process), error);
}

bool CodeAnimationRenderer::hostRunning() const
{
    return m_launchDue || m_launch != 0 || (m_process && m_process->state() != QProcess::NotRunning);
}

void CodeAnimationRenderer::send(const QJsonObject& command)
{
    // The first command of a launched host is checked and written on the launcher's thread.
    if (m_launchDue && !m_quitSent) {
        launchWith(command);
        return;
    }
    sendLine(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

void CodeAnimationRenderer::sendLine(QByteArrayView line)
{
    // A host that is gone, never started or told to quit reads nothing.
    if (m_quitSent || !hostRunning())
        return;
    if (m_launchDue)
        launchWith(QJsonObject());
    m_pending.append(line.data(), size_t(line.size()));
    writeSoon();
}

void CodeAnimationRenderer::writeSoon()
{
    // A host still starting reads them once it runs (hostRuns).
    if (!m_launcher)
        writePending();
    else if (m_launch == 0)
        m_launcher->atTurnEnd(m_writeAtTurnEnd);
}

void CodeAnimationRenderer::writePending()
{
    if (m_launch != 0 || !m_process || m_pending.empty())
        return;
    // Lines for a host that is gone go nowhere.
    if (m_process->state() != QProcess::NotRunning)
        m_process->write(m_pending.data(), qint64(m_pending.size()));
    // The buffer keeps its room for the next turn's lines.
    m_pending.clear();
}

void CodeAnimationRenderer::fail(const QString& message)
{
    m_error = message;
    emit stateChanged();
}

void CodeAnimationRenderer::hostFinished(int exitCode)
{
    m_pollTimer.stop();
    if (m_frameHandles)
        m_frameHandles->removeNames();
    // A crash reports itself as a process error.
    if (exitCode != 0)
        fail(QStringLiteral("代码动画渲染器退出：%1").arg(exitCode));
}

QImage CodeAnimationRenderer::thumbnail(const QJsonObject& document, QSize canvas, QSize size, qint64 time,
    qint64 duration, const std::atomic_bool* cancel, int waitMs)
{
    QSize scaled = canvas.scaled(size, Qt::KeepAspectRatio);
    scaled = QSize(std::max(scaled.width(), kSmallestCanvas), std::max(scaled.height(), kSmallestCanvas));
    requestFrame(document, scaled, time, duration, canvas);
    return waitForPixels(waitMs, cancel, false) ? m_frame.copy() : QImage();
}

bool CodeAnimationRenderer::waitForFrame(int timeoutMs, const std::atomic_bool* cancel)
{
    requestCapture();
    return waitForPixels(timeoutMs, cancel, true);
}

void CodeAnimationRenderer::requestCapture()
{
    send(QJsonObject{{QStringLiteral("time"), m_lastTime}, {QStringLiteral("duration"), m_lastDuration},
        {QStringLiteral("request"), m_requestCounter}, {QStringLiteral("capture"), true}});
    // Written together, the host takes a frame line and this one in one batch and draws the
    // request once.
    flush();
}

void CodeAnimationRenderer::flush()
{
    // Without an event loop the lines would wait for the next blocking wait: they go now, as
    // far as the pipe takes them without waiting.
    settleLaunch(true);
    if (!m_process)
        return;
    writePending();
    if (m_process->state() == QProcess::Starting)
        m_process->waitForStarted(kStartWaitMs);
    while (m_process->state() == QProcess::Running && m_process->bytesToWrite() > 0
        && m_process->waitForBytesWritten(0)) { }
}

bool CodeAnimationRenderer::waitForPixels(int timeoutMs, const std::atomic_bool* cancel, bool capture)
{
    return waitFor(m_requestCounter, capture, false, timeoutMs, cancel);
}

bool CodeAnimationRenderer::waitForCapture(qint64 request, int timeoutMs, const std::atomic_bool* cancel)
{
    return waitFor(request, true, true, timeoutMs, cancel);
}

bool CodeAnimationRenderer::waitFor(
    qint64 wanted, bool capture, bool exactly, int timeoutMs, const std::atomic_bool* cancel)
{
    settleLaunch(true);
    writePending();
    QElapsedTimer clock;
    clock.start();
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    while (clock.elapsed() < timeoutMs && !cancelled()) {
        readMessages();
        poll();
        const bool answers = exactly ? m_frameRequest == wanted : m_frameRequest >= wanted;
        if (answers && m_frameCapture == capture && !m_frame.isNull())
            return true;
        if (!m_error.isEmpty())
            return false;
        // A host that is gone sends nothing more; the wait still ends on its own clock.
        if (!m_process || !m_process->waitForReadyRead(kWaitStepMs))
            QThread::msleep(hostRunning() ? 0 : kWaitStepMs);
    }
    if (!m_error.isEmpty() || cancelled())
        return false;
    m_error = QStringLiteral("代码动画等待画面超时");
    return false;
}

void CodeAnimationRenderer::quitHost()
{
    sendQuit();
    flush();
}

void CodeAnimationRenderer::sendQuit()
{
    if (m_quitSent || !hostRunning())
        return;
    m_quitSent = true;
    // A host not asked for yet is never asked for.
    if (m_launchDue) {
        m_launchDue = false;
        return;
    }
    // A host still starting reads its last lines and the quit as soon as it runs.
    m_pending.append(kQuitLine.constData(), size_t(kQuitLine.size()));
    if (m_launch != 0)
        return;
    writePending();
    m_process->closeWriteChannel();
}

void CodeAnimationRenderer::action(const QJsonObject& command)
{
    if (m_retired)
        return;
    ++m_requestCounter;
    const QString type = command.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("add") || type == QLatin1String("patch") || type == QLatin1String("remove"))
        m_editRequest = m_requestCounter;
    send(QJsonObject{{QStringLiteral("action"), command}, {QStringLiteral("request"), m_requestCounter},
        {QStringLiteral("time"), m_lastTime}, {QStringLiteral("duration"), m_lastDuration}});
}

void CodeAnimationRenderer::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    m_pollTimer.stop();
    if (QObject* owner = parent())
        disconnect(this, nullptr, owner, nullptr);
    // A host the launcher has not begun to start never starts.
    m_launchDue = false;
    if (m_launch != 0 && m_launcher->drop(m_launch)) {
        m_launch = 0;
        m_pending.clear();
    }
    if (!hostRunning()) {
        deleteLater();
        return;
    }
    // A host still starting goes once it runs (hostRuns).
    if (m_process)
        connect(m_process.get(), &QProcess::finished, this, &QObject::deleteLater);
    sendQuit();
    QTimer::singleShot(kRetireKillMs, Qt::CoarseTimer, this, [this] {
        settleLaunch(false);
        if (hostRunning())
            m_process->kill();
        else
            deleteLater();
    });
}

void CodeAnimationRenderer::readMessages()
{
    if (!m_process)
        return;
    // The events are gathered first: what their signals set off may read the host again.
    QList<QJsonObject> events;
    if (!m_output.read(
            m_process->readAllStandardOutput(), [&events](const QJsonObject& event) { events.append(event); })) {
        // A host whose line runs on without end is stopped rather than held in memory, and its
        // end says so rather than the crash the kill would report.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(kRetireKillMs);
        hostFinished(0);
        fail(QStringLiteral("代码动画渲染器输出过大，已停止"));
        return;
    }
    for (const QJsonObject& event : std::as_const(events)) {
        const QString kind = event.value(QStringLiteral("event")).toString();
        if (kind == QLatin1String("error")) {
            fail(event.value(QStringLiteral("message")).toString());
        } else if (kind == QLatin1String("valid")) {
            m_error.clear();
            emit stateChanged();
        } else if (kind == QLatin1String("source")) {
            const qint64 request = event.value(QStringLiteral("request")).toInteger(0);
            if (request >= m_editRequest && request >= m_documentRequest && event.contains(QStringLiteral("source"))) {
                const QJsonValue source = event.value(QStringLiteral("source"));
                m_document.insert(QStringLiteral("source"), source);
                emit remotionSourceChanged(source.toString());
            }
        } else if (kind == QLatin1String("metadata")) {
            m_pageState.insert(QStringLiteral("props"), event.value(QStringLiteral("props")));
            m_pageState.insert(QStringLiteral("component"), event.value(QStringLiteral("component")));
            emit stateChanged();
        } else if (kind == QLatin1String("rect")) {
            m_pageState.insert(QStringLiteral("rect"), event.value(QStringLiteral("rect")));
            emit rectChanged();
        } else if (kind == QLatin1String("tree")) {
            m_pageState.insert(QStringLiteral("nodes"), event.value(QStringLiteral("nodes")));
            emit stateChanged();
        } else if (kind == QLatin1String("selected")) {
            m_pageState.insert(QStringLiteral("selected"), event.value(QStringLiteral("id")));
            emit stateChanged();
        }
    }
}

void CodeAnimationRenderer::poll()
{
    if (!m_frameHandles)
        return;
    std::optional<SharedFrameCopy> copy = m_frameHandles->poll();
    if (!copy)
        return;
    m_frame = std::move(copy->image);
    m_frameRequest = copy->request;
    m_frameTime = copy->time;
    m_frameCapture = copy->capture;
    ++m_frames;
    // The host keeps the next picture of a queue out of the block until this one is taken.
    if (m_inOrder && m_frameCapture) {
        send(QJsonObject{{QStringLiteral("taken"), m_frameRequest}});
        flush();
    }
    emit frameChanged();
}

} // namespace tesk
