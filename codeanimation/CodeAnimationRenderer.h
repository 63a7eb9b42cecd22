#pragma once

#include "codeanimation/CodeHostLauncher.h"
#include "codeanimation/SharedFrameReader.h"
#include "platform/JsonLineReader.h"

#include <QByteArrayView>
#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>
#include <string>

namespace tesk {

// The editor's handle on one running code host: starts the host on the first frame request,
// writes command lines to its standard input, reads its event lines and picks up the frames it
// writes into its shared frame block. One host renders one document at one canvas size fixed
// while it runs; a renderer that needs another size is retired and replaced.
//
// A renderer belongs to the thread that made it. On the GUI thread the poll timer and the
// output signal deliver frames and events; on a worker thread without an event loop the
// blocking waits (thumbnail, waitForFrame) read both themselves.
//
// A renderer given a launcher has its hosts started on the launcher's thread: the request that
// needs a host only asks for it, and the lines asked for meanwhile leave, in their order, once
// it runs. A blocking wait or flush takes the host from the launcher first. Such a renderer lives
// on a thread with an event loop: the lines asked for during one turn of the loop reach its host
// in one write, at the end of the turn, or at once on a blocking wait, flush or quit; the name of
// its first host's frame block is made with the renderer.
class CodeAnimationRenderer : public QObject {
    Q_OBJECT

public:
    CodeAnimationRenderer();
    // A background renderer's host runs at below-normal priority.
    explicit CodeAnimationRenderer(QObject* parent, bool background = false);
    // Hosts started by `launcher`, which outlives the renderer, at normal priority.
    CodeAnimationRenderer(QObject* parent, CodeHostLauncher& launcher);
    // Asks a running host to quit, and kills it when it does not within 800 ms.
    ~CodeAnimationRenderer() override;

    // The folder holding the host program and its page, found from this program's folder
    // (codeHostRuntime).
    static QString runtime();
    // Whether the runtime's page lays out a full canvas inside a small one (its marker stands in
    // the first 512 bytes of host.html). Read afresh on every call.
    static bool supportsThumbnailViewport();

    // Asks for the picture of `document` at `time` (ms) of an animation `duration` long on a
    // canvas of `size`; nothing is sent when that is what was asked last.
    void request(const QJsonObject& document, QSize size, qint64 time, qint64 duration);
    // The same on the canvas of the last request, which `document` was also sent with: the
    // playhead's step within a clip.
    void requestTime(const QJsonObject& document, qint64 time, qint64 duration);
    // The same with the full canvas `viewport` (both at least 0) laid out inside `size`.
    void requestFrame(const QJsonObject& document, QSize size, qint64 time, qint64 duration, QSize viewport);
    // One picture of the document on `canvas` scaled into `size`, waited for at most `waitMs`
    // (7 s unless told); null on time-out, failure or cancel. The host's canvas is the scaled size.
    QImage thumbnail(const QJsonObject& document, QSize canvas, QSize size, qint64 time, qint64 duration,
        const std::atomic_bool* cancel = nullptr, int waitMs = 7000);
    // Asks the host to capture the last request exactly and waits for that frame.
    bool waitForFrame(int timeoutMs, const std::atomic_bool* cancel = nullptr);
    // The asking alone: the capture line leaves now, with the lines before it, also on a thread
    // without an event loop, so the host draws while the caller does other work;
    // waitForPixels with capture then takes the frame.
    void requestCapture();
    // Reads events and frames until one answering the last request (a capture, or a live
    // paint) is there; false on time-out (the error says so), on an error or on cancel.
    bool waitForPixels(int timeoutMs, const std::atomic_bool* cancel, bool capture);
    // Asks for the exact picture of `document` at `time`, as one of a queue of such pictures:
    // the host draws them one after another in the order asked, each captured exactly, and
    // hands each over only once the one before has been taken, so the caller may ask for the
    // next ones before it waits for this one. Answers the request to wait for with
    // waitForCapture; 0 when nothing was asked (the error says why).
    qint64 requestInOrder(const QJsonObject& document, QSize size, qint64 time, qint64 duration);
    // Reads events and frames until the capture of `request` is there; false on time-out (the
    // error says so), on an error or on cancel.
    bool waitForCapture(qint64 request, int timeoutMs, const std::atomic_bool* cancel = nullptr);
    // Tells a running host to quit without waiting for it; the destruction then waits for the
    // rest of its end. No line reaches it afterwards.
    void quitHost();
    // Forwards an editing command to the page.
    void action(const QJsonObject& command);
    // Ends the renderer: the host is told to quit (killed after 2 s) and the object deletes
    // itself once the host is gone. No request or action is taken afterwards.
    void retire();

    const QImage& frame() const { return m_frame; }
    const QString& error() const { return m_error; }
    const QJsonObject& pageState() const { return m_pageState; }
    quint64 frames() const { return m_frames; }
    qint64 frameTime() const { return m_frameTime; }
    qint64 frameRequest() const { return m_frameRequest; }
    // Also while its launcher starts the host.
    bool hostRunning() const;
    // The canvas its host draws at; -1 x -1 until a host started.
    QSize canvas() const { return m_canvas; }

signals:
    void frameChanged();
    void stateChanged();
    void rectChanged();
    void remotionSourceChanged(const QString& source);

private:
    // Steps of every frame request: the document and size are ones a host can draw, and a host
    // of that size runs (started if need be). Otherwise the error says why.
    bool acceptsRequest(const QJsonObject& document, QSize size);
    QJsonObject frameCommand(const QJsonObject& document, qint64 time, qint64 duration, bool capture);
    bool waitFor(qint64 request, bool capture, bool exactly, int timeoutMs, const std::atomic_bool* cancel);
    // Lines written without an event loop leave now, as far as the pipe takes them.
    void flush();
    void sendQuit();
    void send(const QJsonObject& command);
    void sendLine(QByteArrayView line);
    void fail(const QString& message);
    bool startHost(QSize size);
    // Starts the host on this thread; false, the error reported, when it cannot.
    bool startHere(const HostLaunch& launch);
    // Takes the host process and its signals.
    void adopt(std::unique_ptr<QProcess> process);
    // The launcher's answer: the running host, or none and why.
    void hostStarted(std::unique_ptr<QProcess> process, const QString& error);
    // The host runs: what was asked while it started reaches it now.
    void hostRuns();
    // Takes the host from the launcher now, waiting for a start under way; one the launcher had
    // not begun starts here when `startIfWaiting`, else never.
    void settleLaunch(bool startIfWaiting);
    // Asks the launcher for the host due, with `first` (or `frame`'s command) as the first line
    // it reads.
    void launchWith(const QJsonObject& first, const FirstFrame& frame = {});
    // The lines kept in m_pending leave: now without a launcher, else at the end of this turn of
    // the event loop, together with the others asked for during it.
    void writeSoon();
    // Hands the kept lines to the running host.
    void writePending();
    // A frame line of an unchanged document, written from its fixed part without JSON.
    void sendFrameLine(qint64 time, qint64 duration);
    void readMessages();
    void poll();
    void hostFinished(int exitCode);

    // The frame block of the running host; a fresh reader for every host, none before the first.
    std::unique_ptr<SharedFrameReader> m_frameHandles;
    // The running host; none before the first start and while the launcher starts it.
    std::unique_ptr<QProcess> m_process;
    CodeHostLauncher* m_launcher = nullptr;
    // The launcher's ticket of the host it is starting; 0 when none is starting.
    quint64 m_launch = 0;
    // Lines written while the launcher starts the host, or during this turn of the event loop.
    // A plain string: appending a playhead step's line is a copy into room it keeps.
    std::string m_pending;
    // Writes m_pending at the end of the turn of the event loop in which lines were kept; the
    // launcher ends the turn for all its renderers at once.
    TurnEndWork m_writeAtTurnEnd{[this] { writePending(); }};
    // The first command handed to the launcher, until the host runs.
    QJsonObject m_first;
    FirstFrame m_firstFrame;
    // The frame block name of the next host, made ahead with a launched renderer.
    QString m_nextMapping;
    // A host is to be launched with the next command sent.
    bool m_launchDue = false;
    QTimer m_pollTimer;
    QJsonObject m_document;
    QJsonObject m_pageState;
    QSize m_canvas{-1, -1};
    QImage m_frame;
    // The host's events, one JSON object a line. A line may carry the whole document's source,
    // which the project's own cap bounds well below this.
    platform::JsonLineReader m_output{32 * 1024 * 1024};
    QString m_error;
    QString m_mappingName;
    qint64 m_requestCounter = 0;
    qint64 m_documentRequest = 0;
    qint64 m_editRequest = 0;
    qint64 m_frameRequest = 0;
    qint64 m_frameTime = -1;
    qint64 m_lastTime = -1;
    qint64 m_lastDuration = 0;
    quint64 m_frames = 0;
    bool m_frameCapture = false;
    bool m_retired = false;
    bool m_background = false;
    // Pictures were asked for in a queue: every capture taken is acknowledged to the host.
    bool m_inOrder = false;
    // The running host was told to quit and its input closed.
    bool m_quitSent = false;
};

} // namespace tesk
