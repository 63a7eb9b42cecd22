/*
 * Runs the provider's command-line program as a child process and ties it to the active session's
 * conversation. connectAgent chooses the provider, launch starts the process, and its signals lead
 * on to handshake, readOutput and processFinished, which reconnects, keeps a failure or returns to
 * the unconnected state. m_request tracks connection and request, and a filled m_threadId means a
 * session is open. Messages go into m_store, are saved, and are then announced through
 * messagesChanged.
 */
#include "agent/EditorAgent.h"

#include "agent/EditorAgentParts.h"

#include "agent/AgentNotices.h"
#include "agent/AgentReferences.h"
#include "agent/AgentSessions.h"
#include "agent/AgentTools.h"
#include "agent/AgentUsage.h"
#include "agent/CodexExecutable.h"
#include "agent/CodexProtocol.h"
#include "agent/McpRequest.h"
#include "agent/ProviderModels.h"
#include "agent/SessionFiles.h"
#include "agent/WorkBuddyProtocol.h"
#include "app/UiLanguage.h"
#include "app/UserLibraries.h"
#include "model/Project.h"
#include "platform/AtomicFile.h"
#include "platform/PathIdentity.h"
#include "platform/ProcessPriority.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace tesk {

Q_LOGGING_CATEGORY(agentparts::agentTrace, "tesk.agent")

namespace {

// Milliseconds since the epoch, used for both "at" and "finishedAt", so the two can be subtracted.
qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

EditorAgent::EditorAgent(AgentHost& host, QObject* parent)
    : QObject(parent)
    , m_mcpServer({[this] { return tools(); }, [this](const QJsonObject& params) { return callMcpTool(params); },
          [this] {
              // The call's line in the conversation, and the session's save with it, come once its
              // answer is on its way: the CLI waits for no disk.
              if (!m_toolLine.first.isEmpty())
                  appendNotice(
                      std::exchange(m_toolLine.first, QString()), std::exchange(m_toolLine.second, SourceText()));
          }})
    , m_controller(host)
    , m_tools(host, m_uiItems, *this, m_applyingAgentEdit)
    , m_history(host, m_applyingAgentEdit)
    , m_tracing(qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
    , m_request({[this] { connectTimedOut(); },
          [this] {
              // fail comes before the kill, so the failure is already recorded when the process
              // reports its end.
              fail(QStringLiteral("外部助手未响应停止请求，连接已关闭"));
              m_process.kill();
          },
          [this] { pollRateLimits(); }})
{
    if (UiLanguage* language = UiLanguage::instance()) {
        // Of what the agent shows, the status and the usage rows are worded in the interface
        // language; each is announced again only when it reads differently, so a switch leaves
        // the panel's lists, settings and the conversation unannounced.
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            if (m_usage.reword())
                emit usageChanged();
            if (language->readsDifferently(m_statusText))
                emit changed();
            // The program's own lines of the conversation are announced from the first one that
            // reads differently; the model's and the user's words never change.
            const qsizetype reworded = agentnotices::firstReworded(m_store.conversation().messages(), *language);
            if (reworded < m_store.conversation().size()) {
                // Set before the signal, because the first slot of messagesChanged consumes it.
                m_rewordedFrom = reworded;
                emit messagesChanged();
            }
        });
    }

    const UserLibraries libraries;
    m_codexEfforts = libraries.agentEfforts();
    // Only the stored name "WorkBuddy" changes the provider; any other value leaves the initial
    // one. The Codex path and model read below are replaced further down when WorkBuddy is chosen.
    if (libraries.agentProvider() == QLatin1String("WorkBuddy"))
        m_provider = QStringLiteral("WorkBuddy");
    m_executable = locateCodexExecutable(libraries.agentPath(QStringLiteral("Codex")));
    m_model = libraries.agentModel(QStringLiteral("Codex"));
    m_statusText = QStringLiteral("未连接");
    if (m_provider == QLatin1String("WorkBuddy")) {
        m_executable = locateWorkBuddy(libraries.agentPath(m_provider));
        m_model = libraries.agentModel(m_provider);
    }

    // Connected before any reader: every announcement, whichever change made it, first notes
    // where the messages changed since the one before.
    connect(this, &EditorAgent::messagesChanged, this, [this] {
        // Takes the lower of the two starting points: messages changed from 12 and reworded from 4
        // give 4. The exchange puts back the maximum, which stands for nothing reworded. Slots run
        // in the order they were connected, so later ones find m_changedFrom up to date.
        m_changedFrom = int(std::min(m_store.conversation().takeChangedFrom(),
            std::exchange(m_rewordedFrom, std::numeric_limits<qsizetype>::max())));
    });
    m_messagesTimer.setSingleShot(true);
    setTimings(m_timings);
    connect(&m_messagesTimer, &QTimer::timeout, this, &EditorAgent::messagesChanged);
    // Error output is read and dropped so that it does not pile up in the process's buffer.
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EditorAgent::readOutput);
    // A program that never started emits no finished signal, so this is the only place to report
    // it. A crash does emit finished and is handled there.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("无法启动 Codex，请检查可执行文件路径"));
    });
    connect(&m_process, &QProcess::started, this, [this] {
        // Remembered here because processId() is 0 once the process has ended, when the finished
        // handler still needs the group.
        m_cliGroup = m_process.processId();
        handshake();
    });
    connect(&m_process, &QProcess::finished, this, [this] {
        // What the CLI started goes with it, however it ended.
        platform::endProcessGroup(std::exchange(m_cliGroup, 0));
        // The configuration goes before processFinished, which may queue a new connection.
        removeMcpConfig();
        processFinished();
    });
}

EditorAgent::~EditorAgent()
{
    // The session has to be loaded before it is saved. The signals are then cut, so that the
    // process's end cannot call back into an object being destroyed, and the wait for that end is
    // limited to one second.
    ensureSessionLoaded();
    saveSession();
    m_process.disconnect(this);
    killProcess(1000);
}

void EditorAgent::setTimings(const AgentTimings& timings)
{
    m_timings = timings;
    m_request.setTimings(timings.connectMs, timings.stopWatchdogMs, timings.rateLimitMs);
    m_messagesTimer.setInterval(timings.messagesMs);
    m_mcpServer.setTimings({timings.mcpConnectionMs, timings.mcpTokenMs});
}

QString EditorAgent::status() const
{
    // m_statusText holds the source wording and is translated on each read, so a language switch
    // needs no new status. The provider's name is swapped after translation, which lets both
    // providers share the texts that say "Codex".
    UiLanguage* language = UiLanguage::instance();
    QString text = language ? language->text(m_statusText) : m_statusText;
    if (m_provider == QLatin1String("WorkBuddy"))
        text.replace(QLatin1String("Codex"), QLatin1String("WorkBuddy"));
    return text;
}

void EditorAgent::setFastMode(bool on)
{
    if (m_request.running())
        return;
    m_fastMode = on;
    emit changed();
}

void EditorAgent::killProcess(int waitMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The group is ended while the process id is still valid, which also reaches programs the CLI
    // started. A positive waitMs blocks the caller until the end or the time limit; otherwise
    // finished arrives later through the event loop.
    platform::endProcessGroup(m_process.processId());
    m_process.kill();
    if (waitMs > 0)
        m_process.waitForFinished(waitMs);
}

QVariantList EditorAgent::messagesFrom(int index) const
{
    // An index of zero or less gives the whole list without slicing; one at or past the end gives
    // an empty list. With five messages, 3 returns the last two.
    const QVariantList& messages = m_store.conversation().messages();
    return agentnotices::shown(index <= 0 ? messages : messages.mid(index));
}

QVariantList EditorAgent::messageList() const
{
    return agentnotices::shown(m_store.conversation().messages());
}

void EditorAgent::append(const QString& role, const QString& text, const QString& id)
{
    // The session's stored messages must be in place before a new one goes behind them.
    ensureSessionLoaded();
    m_store.conversation().append(QVariantMap{
        {QStringLiteral("role"), role},
        {QStringLiteral("text"), text},
        {QStringLiteral("id"), id},
        {QStringLiteral("at"), nowMs()},
    });
    // A request names its session: the list shows its title as soon as it is sent.
    if (role == QLatin1String("user"))
        saveSession();
    else
        saveSessionSoon();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::appendNotice(const QString& role, const SourceText& text)
{
    ensureSessionLoaded();
    QVariantMap message{
        {QStringLiteral("role"), role}, {QStringLiteral("id"), QString()}, {QStringLiteral("at"), nowMs()}};
    // Worded first, since the duplicate check below compares the finished message. A duplicate
    // returns before anything is saved or announced.
    agentnotices::word(message, text);
    // A provider's notice comes again with every connection (each provider switch, each request
    // that reconnects): the conversation shows it once.
    if (role == QLatin1String("notice") && agentnotices::holdsNotice(m_store.conversation().messages(), message))
        return;
    m_store.conversation().append(message);
    saveSessionSoon();
    emit messagesChanged();
    emit changed();
}

// Shared end for failures of connection, program and request. The request state is marked failed
// before the error line is added, and finishRequest comes last, so its save includes that line.
void EditorAgent::fail(const SourceText& text)
{
    if (qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
        qCInfo(agentparts::agentTrace).noquote() << "Agent failure" << m_provider << text.source();
    clearUsage();
    m_request.fail();
    m_statusText = text.source();
    appendNotice(QStringLiteral("error"), text);
    finishRequest();
    emit changed();
}

void EditorAgent::finishRequest()
{
    // A move of the sessions asked while the request ran is made once it has ended, whichever
    // provider ran it and however it ended.
    if (!m_pendingSessionsRoot.isEmpty()) {
        // The field is emptied first so that the move is queued once, and the zero timer runs it
        // after the current call has returned, behind the save below.
        const QString folder = std::exchange(m_pendingSessionsRoot, QString());
        QTimer::singleShot(0, this, [this, folder] { relocateSessions(folder); });
    }
    // Several paths can end the same request, such as a cancel followed by the program's exit. A
    // request already stamped stops here, so the history is closed and the session saved once.
    if (!m_store.conversation().finishLastRequest(nowMs()))
        return;
    // A finished request can be taken back while nothing else changed the project since.
    m_history.finished();
    saveSession();
    emit messagesChanged();
}

void EditorAgent::clearUsage()
{
    // Polling stops before the figures are cleared.
    m_request.stopRateLimits();
    m_usage.clear();
    emit usageChanged();
}

void EditorAgent::updateUsage(const QJsonObject& update, bool merge)
{
    m_usage.update(update, merge);
    emit usageChanged();
}

QVariantList EditorAgent::usageRows(const QJsonObject& usage)
{
    return usageRowsOf(usage);
}

void EditorAgent::setProvider(const QString& name)
{
    if (name == m_provider || m_request.busy())
        return;
    // Names other than the two known ones are ignored, so the provider tests elsewhere can treat
    // the choice as one or the other.
    if (name != QLatin1String("Codex") && name != QLatin1String("WorkBuddy"))
        return;
    clearUsage();
    saveSession();
    // Announced before the kill, so the end counts as expected. The wait can deliver finished
    // inside killProcess, and processFinished then still sees the old provider, which is why
    // m_provider changes only further down.
    m_request.expectExit();
    killProcess(1500);
    m_mcpServer.close();
    removeMcpConfig();
    // Thread, turn and model list belonged to the program just ended.
    m_threadId.clear();
    m_request.clearTurn();
    m_models.clear();
    // The next program has not seen the earlier messages, so a conversation that has any is marked
    // for its context to be given again.
    if (!m_store.conversation().isEmpty())
        m_restartContext = true;
    m_provider = name;
    UserLibraries libraries;
    libraries.saveAgentProvider(m_provider);
    // Path and model are stored per provider, so switching back restores that provider's own
    // choices.
    if (m_provider == QLatin1String("WorkBuddy"))
        m_executable = locateWorkBuddy(libraries.agentPath(m_provider));
    else
        m_executable = locateCodexExecutable(libraries.agentPath(m_provider));
    m_model = libraries.agentModel(m_provider);
    m_statusText = QStringLiteral("未连接");
    emit changed();
}

void EditorAgent::setExecutable(const QString& value)
{
    // Stricter than setModel: an idle but running program also blocks the change, as the path
    // matters only at a start.
    if (m_request.busy() || m_process.state() != QProcess::NotRunning)
        return;
    m_executable = value.trimmed();
    UserLibraries().saveAgentPath(m_provider, m_executable);
    emit changed();
}

void EditorAgent::setModel(const QString& value)
{
    if (m_request.busy())
        return;
    // Empty is a valid value and means no explicit choice.
    m_model = value.trimmed();
    UserLibraries().saveAgentModel(m_provider, m_model);
    // An open WorkBuddy session takes the choice at once; an empty one returns it to the
    // model the session started with.
    if (m_provider == QLatin1String("WorkBuddy") && !m_threadId.isEmpty())
        requestWorkBuddyModel(m_model.isEmpty() ? m_workBuddyDefaultModel : m_model);
    emit changed();
}

QVariantMap EditorAgent::codexModelInfo() const
{
    // The effort functions below all build on this map, which stays empty for WorkBuddy.
    if (m_provider != QLatin1String("Codex"))
        return {};
    return providermodels::modelInfo(m_models, m_model);
}

QStringList EditorAgent::reasoningEfforts() const
{
    return providermodels::effortLevels(codexModelInfo());
}

QString EditorAgent::reasoningEffort() const
{
    return providermodels::effortInUse(codexModelInfo(), m_codexEfforts);
}

void EditorAgent::setReasoningEffort(const QString& value)
{
    // Accepts only levels the current model offers.
    if (m_request.busy() || !reasoningEfforts().contains(value))
        return;
    // The id comes from the model's entry instead of m_model, which may be empty. Efforts are kept
    // by id, so a new level for one model leaves the others' levels alone.
    const QString id = codexModelInfo().value(QStringLiteral("model")).toString();
    if (id.isEmpty())
        return;
    m_codexEfforts.insert(id, value);
    UserLibraries().saveAgentEfforts(m_codexEfforts);
    emit changed();
}

void EditorAgent::detectExecutable()
{
    if (m_request.busy() || isConnected())
        return;
    const bool workBuddy = m_provider == QLatin1String("WorkBuddy");
    // An empty configured path makes the search pass over the saved one and look in the other
    // places.
    const QString found = workBuddy ? locateWorkBuddy(QString()) : locateCodexExecutable(QString());
    if (found.isEmpty()) {
        fail(QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
        return;
    }
    m_executable = found;
    UserLibraries().saveAgentPath(m_provider, found);
    m_statusText = QStringLiteral("已检测到 %1").arg(found);
    emit changed();
}

// Gives up the open thread so that the next one starts with the conversation's context. With a
// running program the restart goes through its exit: reconnectAfterExit is set before the kill,
// and processFinished then calls connectAgent.
void EditorAgent::restartConversationContext()
{
    m_restartContext = true;
    m_threadId.clear();
    if (m_process.state() != QProcess::NotRunning) {
        m_request.reconnectAfterExit();
        m_process.kill();
    }
}

// Acts by state: an open thread needs nothing; without a process one is started; a process still
// connecting is left to finish; one that runs without a thread is killed and started again by
// processFinished.
void EditorAgent::connectAgent()
{
    if (!m_controller.agentEditing()) {
        fail(QStringLiteral("请先打开工程"));
        return;
    }
    if (!m_threadId.isEmpty())
        return;
    if (m_process.state() == QProcess::NotRunning) {
        if (m_store.activeId().isEmpty()) {
            // Copied out before the sessions load and handed back afterwards, so a request waiting
            // for the connection survives the loading.
            const WaitingRequest request = m_request.waitingRequest();
            loadSessions();
            ensureSessionLoaded();
            m_request.resume(request);
            // Without an active session there is no conversation to connect, so no program is
            // started.
            if (m_store.activeId().isEmpty())
                return;
        }
        if (m_provider == QLatin1String("WorkBuddy"))
            startWorkBuddy();
        else
            startCodex();
        return;
    }
    if (!m_request.connecting()) {
        m_request.reconnectAfterExit();
        m_process.kill();
    }
}

void EditorAgent::launch(const QString& connectingText, const QString& program, const QStringList& arguments)
{
    clearUsage();
    m_statusText = connectingText;
    // A partial line left by the previous process would otherwise run into the first line of the
    // new one.
    m_output.clear();
    m_request.connectStarted();
    emit changed();
    const QString folder = sessionDirectory();
    // The folder must exist before the start, since a process cannot start in a missing working
    // directory.
    QDir().mkpath(folder);
    m_process.setWorkingDirectory(folder);
    // Has to be set up before start. start itself returns at once: success arrives through
    // started, which begins the handshake, and failure through errorOccurred.
    platform::endWithEditorAsGroup(m_process);
    m_process.start(program, arguments, QIODevice::ReadWrite);
}

void EditorAgent::connectTimedOut()
{
    fail(QStringLiteral("Codex 连接超时，请检查登录状态和程序版本"));
    m_process.kill();
}

void EditorAgent::processFinished()
{
    // The outcomes are tested in order: a wanted reconnection, a failure already shown, an
    // unexpected end, then a normal one.
    const ProgramEnd end = m_request.programEnded();
    m_threadId.clear();
    clearUsage();
    if (end.reconnect && m_controller.agentEditing()) {
        // Queued, so that the finished signal is fully handled before the same QProcess starts
        // again.
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
        return;
    }
    // The failure's status text stays: after connectTimedOut the user still reads about the
    // timeout, not that the process ended.
    if (m_request.failed()) {
        emit changed();
        return;
    }
    if (end.unexpected) {
        // The conversation keeps the line after the status moved on: it names the provider that ran.
        fail(m_provider == QLatin1String("WorkBuddy") ? QStringLiteral("WorkBuddy 进程已结束，请检查版本和登录状态")
                                                      : QStringLiteral("Codex 进程已结束，请检查版本和登录状态"));
        return;
    }
    m_statusText = QStringLiteral("未连接");
    emit changed();
}

void EditorAgent::cancel()
{
    // m_request picks the way to stop from the provider and whether a thread is open, and this
    // method carries it out.
    switch (m_request.cancel(m_provider == QLatin1String("WorkBuddy"), !m_threadId.isEmpty())) {
    case RequestStop::CancelSession:
        // Carries no id, which makes it a JSON-RPC notification; the program keeps running.
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("session/cancel")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), m_threadId}}},
        });
        break;
    case RequestStop::StopTurn:
        requestStop();
        break;
    case RequestStop::EndProgram:
        // Here the request is finished at once instead of waiting for the process to report its
        // end.
        m_process.kill();
        finishRequest();
        break;
    case RequestStop::None:
        break;
    }
    m_statusText = QStringLiteral("正在停止…");
    emit changed();
}

void EditorAgent::reset()
{
    clearUsage();
    m_mcpServer.close();
    // Must come before release, while the store still holds the session to be saved.
    saveSession();
    m_history.forget();
    m_store.release();
    m_uiItems.listed.clear();
    m_confirmedReferences.clear();
    m_threadId.clear();
    m_request.reset();
    killProcess();
    removeMcpConfig();
    if (!m_pendingSessionsRoot.isEmpty()) {
        // The session is already released and no request is left to wait for, so the move is made
        // directly, not queued as in finishRequest.
        const QString folder = m_pendingSessionsRoot;
        m_pendingSessionsRoot.clear();
        relocateSessions(folder);
    }
    m_statusText = QStringLiteral("未连接");
    emit messagesChanged();
    emit changed();
}

void EditorAgent::projectEntered()
{
    // An edit by the agent itself may enter the project again; with the same sessions folder the
    // running session is kept. cleanPath makes spellings such as "/p/sessions/" and
    // "/p/x/../sessions" compare equal.
    const QString candidate = QDir(m_controller.agentProjectFolder()).filePath(QStringLiteral("sessions"));
    if (m_applyingAgentEdit && QDir::cleanPath(m_store.root()) == QDir::cleanPath(candidate))
        return;
    loadSessions();
}

void EditorAgent::editorChanged()
{
    m_mentionIndexStale = true;
    // Changes are watched only while a request runs; finishRequest closes that span.
    if (m_request.running())
        m_history.watch();
    // Once no project is being edited, the reset happens only if there is a process or a message
    // to drop, so an idle, empty agent is not reset with each editor change.
    if (!m_controller.agentEditing()
        && (m_process.state() != QProcess::NotRunning || !m_store.conversation().isEmpty()))
        reset();
}

} // namespace tesk
