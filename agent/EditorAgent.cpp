#include "agent/EditorAgent.h"

#include "agent/AgentSessions.h"
#include "agent/AgentUsage.h"
#include "agent/CodexExecutable.h"
#include "agent/ProviderModels.h"
#include "app/UiLanguage.h"
#include "app/UserLibraries.h"
#include "model/Project.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QLoggingCategory>

namespace tesk {
namespace {

Q_LOGGING_CATEGORY(agentTrace, "tesk.agent")

constexpr qsizetype requestLimit = 16000;
constexpr qsizetype outputLimit = 8 * 1024 * 1024;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

EditorAgent::EditorAgent(AgentHost& host, QObject* parent)
    : QObject(parent)
    , controller(host)
{
    if (UiLanguage* language = UiLanguage::instance()) {
        // The usage rows are worded in the interface language of the moment.
        connect(language, &UiLanguage::languageChanged, this, [this] {
            remainingUsage = usageRows(usage);
            emit usageChanged();
            emit changed();
        });
    }
    rateLimitTimer.setInterval(60000);

    const UserLibraries libraries;
    codexEfforts = libraries.agentEfforts();
    if (libraries.agentProvider() == QLatin1String("WorkBuddy"))
        provider = QStringLiteral("WorkBuddy");
    executable = locateCodexExecutable(libraries.agentPath(QStringLiteral("Codex")));
    model = libraries.agentModel(QStringLiteral("Codex"));
    statusText = QStringLiteral("未连接");
    if (provider == QLatin1String("WorkBuddy")) {
        executable = locateWorkBuddy(libraries.agentPath(provider));
        model = libraries.agentModel(provider);
    }

    connectTimer.setSingleShot(true);
    messagesTimer.setSingleShot(true);
    setTimings(m_timings);
    connect(&messagesTimer, &QTimer::timeout, this, &EditorAgent::messagesChanged);
    connect(&connectTimer, &QTimer::timeout, this, &EditorAgent::connectTimedOut);
    connect(&process, &QProcess::readyReadStandardError, this, [this] { process.readAllStandardError(); });
    connect(&process, &QProcess::readyReadStandardOutput, this, &EditorAgent::readOutput);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("无法启动 Codex，请检查可执行文件路径"));
    });
    connect(&process, &QProcess::finished, this, &EditorAgent::processFinished);
}

EditorAgent::~EditorAgent()
{
    saveSession();
    process.disconnect(this);
    killProcess(1000);
}

void EditorAgent::setTimings(const AgentTimings& timings)
{
    m_timings = timings;
    connectTimer.setInterval(timings.connectMs);
    messagesTimer.setInterval(timings.messagesMs);
}

QString EditorAgent::status() const
{
    UiLanguage* language = UiLanguage::instance();
    QString text = language ? language->text(statusText) : statusText;
    if (provider == QLatin1String("WorkBuddy"))
        text.replace(QLatin1String("Codex"), QLatin1String("WorkBuddy"));
    return text;
}

void EditorAgent::setFastMode(bool on)
{
    if (running)
        return;
    fastMode = on;
    emit changed();
}

QString EditorAgent::locateWorkBuddy(const QString& configured) const
{
    return locateWorkBuddyExecutable(configured);
}

void EditorAgent::killProcess(int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    if (waitMs > 0)
        process.waitForFinished(waitMs);
}

// ---- The conversation ----

void EditorAgent::append(const QString& role, const QString& text, const QString& id)
{
    messages.append(QVariantMap{
        {QStringLiteral("role"), role},
        {QStringLiteral("text"), text},
        {QStringLiteral("id"), id},
        {QStringLiteral("at"), nowMs()},
    });
    saveSession();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::fail(const QString& text)
{
    if (qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
        qCInfo(agentTrace).noquote() << "Agent failure" << provider << text;
    clearUsage();
    connectTimer.stop();
    pendingRequest.clear();
    running = false;
    connecting = false;
    failed = true;
    statusText = text;
    append(QStringLiteral("error"), text, QString());
    finishRequest();
    emit changed();
}

void EditorAgent::finishRequest()
{
    for (qsizetype i = messages.size() - 1; i >= 0; --i) {
        QVariantMap message = messages.at(i).toMap();
        if (message.value(QStringLiteral("role")).toString() != QLatin1String("user"))
            continue;
        if (message.contains(QStringLiteral("finishedAt")))
            return;
        message.insert(QStringLiteral("finishedAt"), nowMs());
        messages[i] = message;
        break;
    }
    saveSession();
    emit messagesChanged();
}

void EditorAgent::clearUsage()
{
    rateLimitTimer.stop();
    usage = {};
    remainingUsage.clear();
    emit usageChanged();
}

void EditorAgent::updateUsage(const QJsonObject& update, bool merge)
{
    usage = merge ? mergeUsage(usage, update) : update;
    remainingUsage = usageRows(usage);
    emit usageChanged();
}

QVariantList EditorAgent::usageRows(const QJsonObject& usage)
{
    return usageRowsOf(usage);
}

// ---- Provider settings ----

void EditorAgent::setProvider(const QString& name)
{
    if (name == provider || running || connecting)
        return;
    if (name != QLatin1String("Codex") && name != QLatin1String("WorkBuddy"))
        return;
    clearUsage();
    saveSession();
    exitExpected = true;
    killProcess(1500);
    mcpServer.close();
    mcpPathToken.clear();
    connectTimer.stop();
    threadId.clear();
    turnId.clear();
    models.clear();
    initialized = false;
    if (!messages.isEmpty())
        restartContext = true;
    provider = name;
    UserLibraries libraries;
    libraries.saveAgentProvider(provider);
    if (provider == QLatin1String("WorkBuddy"))
        executable = locateWorkBuddy(libraries.agentPath(provider));
    else
        executable = locateCodexExecutable(libraries.agentPath(provider));
    model = libraries.agentModel(provider);
    statusText = QStringLiteral("未连接");
    emit changed();
}

void EditorAgent::setExecutable(const QString& value)
{
    if (running || connecting || process.state() != QProcess::NotRunning)
        return;
    executable = value.trimmed();
    UserLibraries().saveAgentPath(provider, executable);
    emit changed();
}

void EditorAgent::setModel(const QString& value)
{
    if (running || connecting)
        return;
    model = value.trimmed();
    UserLibraries().saveAgentModel(provider, model);
    // An open WorkBuddy session is told of the new model by its protocol; until that
    // exists no such session opens, and the model takes effect with the next session.
    emit changed();
}

QVariantMap EditorAgent::codexModelInfo() const
{
    if (provider != QLatin1String("Codex"))
        return {};
    return providermodels::modelInfo(models, model);
}

QStringList EditorAgent::reasoningEfforts() const
{
    return providermodels::effortLevels(codexModelInfo());
}

QString EditorAgent::reasoningEffort() const
{
    return providermodels::effortInUse(codexModelInfo(), codexEfforts);
}

void EditorAgent::setReasoningEffort(const QString& value)
{
    if (running || connecting || !reasoningEfforts().contains(value))
        return;
    const QString id = codexModelInfo().value(QStringLiteral("model")).toString();
    if (id.isEmpty())
        return;
    codexEfforts.insert(id, value);
    UserLibraries().saveAgentEfforts(codexEfforts);
    emit changed();
}

void EditorAgent::detectExecutable()
{
    if (running || connecting || isConnected())
        return;
    const bool workBuddy = provider == QLatin1String("WorkBuddy");
    const QString found = workBuddy ? locateWorkBuddy(QString()) : locateCodexExecutable(QString());
    if (found.isEmpty()) {
        fail(QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
        return;
    }
    executable = found;
    UserLibraries().saveAgentPath(provider, found);
    statusText = QStringLiteral("已检测到 ") + found;
    emit changed();
}

void EditorAgent::restartConversationContext()
{
    restartContext = true;
    threadId.clear();
    if (process.state() != QProcess::NotRunning) {
        reconnectAfterExit = true;
        exitExpected = true;
        process.kill();
    }
}

// ---- Requests ----

void EditorAgent::send(const QString& text)
{
    if (running)
        return;
    if (text.trimmed().isEmpty() || !controller.agentEditing())
        return;
    if (activeSession.isEmpty())
        loadSessions();
    // A project never saved has no folder to keep the conversation in.
    if (activeSession.isEmpty()) {
        fail(QStringLiteral("请先保存工程"));
        return;
    }
    pendingRequest = text.trimmed().left(requestLimit);
    running = true;
    stopRequested = false;
    append(QStringLiteral("user"), pendingRequest, QString());
    emit changed();
    // The turn itself is sent once the provider's conversation is open; a
    // reconnect that is already under way opens it.
    if (threadId.isEmpty() && !reconnectAfterExit)
        connectAgent();
}

void EditorAgent::connectAgent()
{
    if (!controller.agentEditing()) {
        fail(QStringLiteral("请先打开工程"));
        return;
    }
    if (!threadId.isEmpty())
        return;
    if (process.state() == QProcess::NotRunning) {
        if (activeSession.isEmpty()) {
            const QString request = pendingRequest;
            const bool wasRunning = running;
            loadSessions();
            pendingRequest = request;
            running = wasRunning;
            if (activeSession.isEmpty())
                return;
        }
        if (provider == QLatin1String("WorkBuddy"))
            startWorkBuddy();
        else
            startCodex();
        return;
    }
    if (!connecting) {
        reconnectAfterExit = true;
        exitExpected = true;
        process.kill();
    }
}

void EditorAgent::startCodex()
{
    executable = locateCodexExecutable(executable);
    if (executable.isEmpty()) {
        fail(QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
        return;
    }
    const CodexCommand command = codexCommand(executable);
    if (command.program.isEmpty()) {
        fail(QStringLiteral("Codex 的 Node.js 环境不可用，请使用 Codex 桌面版或原生可执行文件"));
        return;
    }
    UserLibraries().saveAgentPath(QStringLiteral("Codex"), executable);
    clearUsage();
    statusText = QStringLiteral("正在连接 Codex…");
    outputBuffer.clear();
    connecting = true;
    initialized = false;
    stopRequested = false;
    exitExpected = false;
    failed = false;
    emit changed();
    connectTimer.start();
    const QString folder = sessionDirectory();
    QDir().mkpath(folder);
    process.setWorkingDirectory(folder);
    QStringList arguments = command.arguments;
    arguments << QStringLiteral("--disable") << QStringLiteral("apps") << QStringLiteral("--disable")
              << QStringLiteral("plugins") << QStringLiteral("--disable") << QStringLiteral("hooks")
              << QStringLiteral("--disable") << QStringLiteral("shell_tool") << QStringLiteral("--disable")
              << QStringLiteral("code_mode") << QStringLiteral("app-server") << QStringLiteral("--stdio");
    process.start(command.program, arguments, QIODevice::ReadWrite);
}

void EditorAgent::startWorkBuddy()
{
    // The WorkBuddy provider's start comes with its protocol; until then it
    // is reported as not found.
    fail(QStringLiteral("未找到 WorkBuddy 兼容 CLI，请安装 CodeBuddy CLI 或设置路径"));
}

void EditorAgent::readOutput()
{
    outputBuffer.append(process.readAllStandardOutput());
    if (outputBuffer.size() > outputLimit) {
        fail(QStringLiteral("Codex 响应过大，连接已停止"));
        outputBuffer.clear();
        process.kill();
        return;
    }
    qsizetype start = 0;
    for (qsizetype end = outputBuffer.indexOf('\n'); end >= 0; end = outputBuffer.indexOf('\n', start)) {
        QJsonParseError error;
        const QJsonDocument line = QJsonDocument::fromJson(outputBuffer.mid(start, end - start), &error);
        start = end + 1;
        if (error.error == QJsonParseError::NoError && line.isObject())
            receive(line.object());
    }
    outputBuffer.remove(0, start);
}

void EditorAgent::receive(const QJsonObject& message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    if (qEnvironmentVariableIsSet("TESK_AGENT_TRACE") && method != QLatin1String("item/agentMessage/delta")) {
        const QJsonValue error = message.contains(QStringLiteral("error"))
            ? message.value(QStringLiteral("error"))
            : message.value(QStringLiteral("params")).toObject().value(QStringLiteral("error"));
        qCInfo(agentTrace).noquote() << "TESK AGENT" << method
                                     << message.value(QStringLiteral("id")).toVariant().toString()
                                     << error.toObject().value(QStringLiteral("message")).toString();
    }
    // The provider's replies and notifications are read by its protocol, which comes later.
}

void EditorAgent::connectTimedOut()
{
    fail(QStringLiteral("Codex 连接超时，请检查登录状态和程序版本"));
    process.kill();
}

void EditorAgent::processFinished()
{
    const bool unexpected = !exitExpected && (running || connecting);
    const bool reconnect = reconnectAfterExit;
    exitExpected = false;
    connecting = false;
    reconnectAfterExit = false;
    connectTimer.stop();
    threadId.clear();
    initialized = false;
    turnId.clear();
    clearUsage();
    if (reconnect && controller.agentEditing()) {
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
        return;
    }
    if (failed) {
        emit changed();
        return;
    }
    if (unexpected) {
        fail(QStringLiteral("Codex 进程已结束，请检查版本和登录状态"));
        return;
    }
    statusText = QStringLiteral("未连接");
    emit changed();
}

void EditorAgent::cancel()
{
    pendingRequest.clear();
    stopRequested = true;
    failed = false;
    if (provider == QLatin1String("WorkBuddy") && !threadId.isEmpty() && running) {
        const QJsonObject stop{
            {QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("method"), QStringLiteral("session/cancel")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), threadId}}},
        };
        process.write(QJsonDocument(stop).toJson(QJsonDocument::Compact) + '\n');
        statusText = QStringLiteral("正在停止…");
        const QString turn = turnId;
        QTimer::singleShot(m_timings.stopWatchdogMs, Qt::CoarseTimer, this, [this, turn] { stopWatchdog(turn); });
        emit changed();
        return;
    }
    if (!turnId.isEmpty()) {
        ++nextRequestId;
        const QJsonObject stop{
            {QStringLiteral("id"), nextRequestId},
            {QStringLiteral("method"), QStringLiteral("turn/interrupt")},
            {QStringLiteral("params"),
                QJsonObject{{QStringLiteral("threadId"), threadId}, {QStringLiteral("turnId"), turnId}}},
        };
        process.write(QJsonDocument(stop).toJson(QJsonDocument::Compact) + '\n');
    } else if (running || connecting) {
        exitExpected = true;
        connecting = false;
        running = false;
        connectTimer.stop();
        process.kill();
        finishRequest();
    }
    statusText = QStringLiteral("正在停止…");
    emit changed();
}

void EditorAgent::stopWatchdog(const QString& turn)
{
    if (!stopRequested || !running || turnId != turn)
        return;
    exitExpected = true;
    fail(QStringLiteral("外部助手未响应停止请求，连接已关闭"));
    process.kill();
}

void EditorAgent::clearConversation()
{
    messages.clear();
}

QJsonObject EditorAgent::uiSnapshot()
{
    return tesk::uiSnapshot(uiItems);
}

QJsonObject EditorAgent::uiAction(const QJsonObject& request)
{
    return tesk::uiAction(uiItems, request);
}

void EditorAgent::reset()
{
    clearUsage();
    mcpServer.close();
    mcpPathToken.clear();
    saveSession();
    withdrawAction = nullptr;
    activeSession.clear();
    uiItems.listed.clear();
    references.clear();
    pendingRequest.clear();
    threadId.clear();
    turnId.clear();
    running = false;
    failed = false;
    stopRequested = true;
    connecting = false;
    reconnectAfterExit = false;
    exitExpected = true;
    connectTimer.stop();
    killProcess();
    if (!pendingSessionsRoot.isEmpty()) {
        const QString folder = pendingSessionsRoot;
        pendingSessionsRoot.clear();
        relocateSessions(folder);
    }
    clearConversation();
    statusText = QStringLiteral("未连接");
    emit messagesChanged();
    emit changed();
}

// ---- The editor's announcements ----

void EditorAgent::projectEntered()
{
    const QString candidate = QDir(controller.agentProjectFolder()).filePath(QStringLiteral("sessions"));
    if (applyingAgentEdit && QDir::cleanPath(sessionsRoot) == QDir::cleanPath(candidate))
        return;
    loadSessions();
}

void EditorAgent::editorChanged()
{
    if (!controller.agentEditing() && (process.state() != QProcess::NotRunning || !messages.isEmpty()))
        reset();
}

// ---- Sessions ----

QString EditorAgent::sessionDirectory() const
{
    if (sessionsRoot.isEmpty() || activeSession.isEmpty())
        return {};
    return QDir(sessionsRoot).filePath(activeSession);
}

void EditorAgent::saveSession()
{
    if (sessionsRoot.isEmpty() || activeSession.isEmpty())
        return;
    const QString title = agentsessions::sessionTitle(messages);
    if (!agentsessions::writeSession(sessionsRoot, activeSession, title, messages, references)) {
        statusText = QStringLiteral("会话保存失败，请检查工程目录权限");
        return;
    }
    bool listed = false;
    for (QVariant& entry : sessions) {
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("id")).toString() == activeSession) {
            map.insert(QStringLiteral("title"), title);
            entry = map;
            listed = true;
            break;
        }
    }
    if (!listed)
        sessions.prepend(QVariantMap{{QStringLiteral("id"), activeSession}, {QStringLiteral("title"), title}});
    agentsessions::writeActiveSession(sessionsRoot, activeSession);
}

void EditorAgent::loadSessions()
{
    reset();
    sessions.clear();
    activeSession.clear();
    references.clear();
    const QString folder = controller.agentProjectFolder();
    // A project that has not been saved yet has no folder to keep sessions in.
    if (folder.isEmpty()) {
        sessionsRoot.clear();
        emit changed();
        return;
    }
    sessionsRoot = QDir(folder).filePath(QStringLiteral("sessions"));
    QDir().mkpath(sessionsRoot);
    sessions = agentsessions::listSessions(sessionsRoot);
    if (sessions.isEmpty()) {
        newSession();
    } else {
        QString active = agentsessions::readActiveSession(sessionsRoot);
        const QString first = sessions.constFirst().toMap().value(QStringLiteral("id")).toString();
        switchSession(active.isEmpty() ? first : active);
        if (activeSession.isEmpty())
            switchSession(first);
    }
    emit changed();
}

void EditorAgent::newSession()
{
    if (running || connecting || sessionsRoot.isEmpty())
        return;
    saveSession();
    reset();
    activeSession = newId();
    clearConversation();
    references.clear();
    restartContext = false;
    saveSession();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::switchSession(const QString& id)
{
    if (running || connecting || id == activeSession)
        return;
    const bool listed = std::any_of(sessions.cbegin(), sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    if (!listed)
        return;
    saveSession();
    reset();
    const agentsessions::StoredSession stored = agentsessions::readSession(sessionsRoot, id);
    // A file damaged since the list was read leaves the agent without an active session.
    if (!stored.valid)
        return;
    activeSession = id;
    messages = stored.messages;
    references = stored.references;
    restartContext = !messages.isEmpty();
    saveSession();
    emit messagesChanged();
    emit changed();
}

bool EditorAgent::deleteSession(const QString& id)
{
    if (running || connecting || id.isEmpty())
        return false;
    const bool listed = std::any_of(sessions.cbegin(), sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    if (!listed || !agentsessions::removableSession(sessionsRoot, id))
        return false;
    const bool active = id == activeSession;
    if (active) {
        reset();
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(1500);
        activeSession.clear();
        clearConversation();
        references.clear();
    }
    if (agentsessions::removeSession(sessionsRoot, id)) {
        sessions.removeIf(
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
        if (active) {
            if (sessions.isEmpty())
                newSession();
            else
                switchSession(sessions.constFirst().toMap().value(QStringLiteral("id")).toString());
        }
        emit messagesChanged();
        emit changed();
        return true;
    }
    if (active)
        switchSession(id);
    statusText = QStringLiteral("会话文件夹暂时无法删除，请检查文件是否被占用");
    emit changed();
    return false;
}

bool EditorAgent::relocateSessions(const QString& projectFolder)
{
    const QString target = QDir(QFileInfo(projectFolder).absoluteFilePath()).filePath(QStringLiteral("sessions"));
    if (sessionsRoot.isEmpty() || QDir::cleanPath(target) == QDir::cleanPath(sessionsRoot))
        return true;
    saveSession();
    const bool wasConnected = isConnected();
    if (running) {
        pendingSessionsRoot = projectFolder;
        return true;
    }
    if (process.state() != QProcess::NotRunning) {
        exitExpected = true;
        killProcess(1500);
    }
    threadId.clear();
    turnId.clear();
    restartContext = true;
    const QString moved = agentsessions::moveSessions(sessionsRoot, projectFolder);
    if (moved.isEmpty())
        return false;
    sessionsRoot = moved;
    saveSession();
    if (wasConnected)
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
    return true;
}

} // namespace tesk
