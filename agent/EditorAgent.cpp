#include "agent/EditorAgent.h"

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
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace tesk {
namespace {

Q_LOGGING_CATEGORY(agentTrace, "tesk.agent")

constexpr qsizetype requestLimit = 16000;
constexpr qsizetype outputLimit = 8 * 1024 * 1024;
constexpr qsizetype mcpConnectionLimit = 16;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The fixed ids of the provider requests; stop requests count up from 101.
enum RequestId : int {
    initializeId = 1,
    threadStartId = 2,
    turnStartId = 3,
    configReadId = 4,
    accountReadId = 5,
    modelListId = 6,
    setModelId = 7,
    rateLimitsId = 8,
};

const QJsonObject rateLimitsParams{{QStringLiteral("excludeResetCreditDetails"), true}};

// Index of the first message that differs between two conversations, or the shorter one's
// length. A message left alone shares its map with the earlier list, which compares at once.
qsizetype firstChangedMessage(const QVariantList& before, const QVariantList& after)
{
    return std::mismatch(before.cbegin(), before.cend(), after.cbegin(), after.cend()).first - before.cbegin();
}

} // namespace

EditorAgent::EditorAgent(AgentHost& host, QObject* parent)
    : QObject(parent)
    , controller(host)
    , tracing(qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
{
    if (UiLanguage* language = UiLanguage::instance()) {
        // The usage rows are worded in the interface language of the moment.
        connect(language, &UiLanguage::languageChanged, this, [this] {
            remainingUsage = usageRows(usage);
            emit usageChanged();
            emit changed();
        });
    }
    connect(&rateLimitTimer, &QTimer::timeout, this, &EditorAgent::pollRateLimits);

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

    // Connected before any reader: every announcement, whichever change made it, first notes
    // where the messages changed since the one before.
    connect(this, &EditorAgent::messagesChanged, this, [this] {
        changedFrom = int(firstChangedMessage(publishedMessages, messages));
        publishedMessages = messages;
    });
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
    connect(&process, &QProcess::started, this, [this] {
        cliGroup = process.processId();
        handshake();
    });
    connect(&process, &QProcess::finished, this, [this] {
        // What the CLI started goes with it, however it ended.
        platform::endProcessGroup(std::exchange(cliGroup, 0));
        removeMcpConfig();
        processFinished();
    });
}

EditorAgent::~EditorAgent()
{
    ensureSessionLoaded();
    saveSession();
    process.disconnect(this);
    killProcess(1000);
}

void EditorAgent::setTimings(const AgentTimings& timings)
{
    m_timings = timings;
    connectTimer.setInterval(timings.connectMs);
    messagesTimer.setInterval(timings.messagesMs);
    rateLimitTimer.setInterval(timings.rateLimitMs);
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
    platform::endProcessGroup(process.processId());
    process.kill();
    if (waitMs > 0)
        process.waitForFinished(waitMs);
}

// ---- The conversation ----

QVariantList EditorAgent::messagesFrom(int index) const
{
    return index <= 0 ? messages : messages.mid(index);
}

void EditorAgent::append(const QString& role, const QString& text, const QString& id)
{
    ensureSessionLoaded();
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
    // A finished request can be taken back while nothing else changed the project since.
    if (withdrawAction) {
        withdrawAction
            = [this, finished = controller.agentProject(), previous = std::move(withdrawAction)](bool perform) {
                  if (controller.agentBusy() || !(controller.agentProject() == finished))
                      return false;
                  return !perform || previous(true);
              };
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
    removeMcpConfig();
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
    // An open WorkBuddy session takes the choice at once; an empty one returns it to the
    // model the session started with.
    if (provider == QLatin1String("WorkBuddy") && !threadId.isEmpty())
        requestWorkBuddyModel(
            model.isEmpty() ? codexConfig.value(QStringLiteral("workbuddyDefaultModel")).toString() : model);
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

bool EditorAgent::withdrawLastRequest()
{
    if (running || connecting || !withdrawAction || !withdrawAction(false))
        return false;
    qsizetype last = messages.size() - 1;
    while (last >= 0 && messages.at(last).toMap().value(QStringLiteral("role")).toString() != QLatin1String("user"))
        --last;
    if (last < 0 || !messages.at(last).toMap().contains(QStringLiteral("finishedAt")))
        return false;
    if (!withdrawAction(true))
        return false;
    withdrawAction = nullptr;
    messages.remove(last, messages.size() - last);
    restartConversationContext();
    saveSession();
    emit messagesChanged();
    emit changed();
    return true;
}

QString EditorAgent::replaceRequest(int index, qlonglong sentAt, const QString& text, bool keepProjectEdits)
{
    const QString unavailable = QStringLiteral("unavailable");
    const QString confirm = QStringLiteral("confirm_keep_edits");
    ensureSessionLoaded();
    if (running || connecting || !controller.agentEditing() || text.trimmed().isEmpty() || index < 0
        || index >= messages.size())
        return unavailable;
    const QVariantMap revised = messages.at(index).toMap();
    if (revised.value(QStringLiteral("role")).toString() != QLatin1String("user")
        || !revised.contains(QStringLiteral("finishedAt"))
        || revised.value(QStringLiteral("at"), 0).toLongLong() != sentAt)
        return unavailable;
    qsizetype next = index + 1;
    while (next < messages.size()
        && messages.at(next).toMap().value(QStringLiteral("role")).toString() != QLatin1String("user"))
        ++next;
    if (next == messages.size() && withdrawAction && withdrawAction(false)) {
        if (!withdrawAction(true))
            return unavailable;
    } else if (!keepProjectEdits) {
        return confirm;
    }
    withdrawAction = nullptr;
    messages.remove(index, next - index);
    restartConversationContext();
    send(text);
    return {};
}

void EditorAgent::send(const QString& text)
{
    if (running)
        return;
    if (text.trimmed().isEmpty() || !controller.agentEditing())
        return;
    ensureSessionLoaded();
    if (activeSession.isEmpty())
        loadSessions();
    // A project never saved has no folder to keep the conversation in.
    if (activeSession.isEmpty()) {
        fail(QStringLiteral("请先保存工程"));
        return;
    }
    recordUndoPoint();
    pendingRequest = text.trimmed().left(requestLimit);
    running = true;
    stopRequested = false;
    append(QStringLiteral("user"), pendingRequest, QString());
    emit changed();
    // Without an open conversation the turn is sent once it is open; a reconnect that is
    // already under way opens it.
    if (!threadId.isEmpty())
        startTurn();
    else if (!reconnectAfterExit)
        connectAgent();
}

void EditorAgent::recordUndoPoint()
{
    const std::shared_ptr<const AgentUndoPoint> point = controller.agentUndoPoint();
    projectUnchanged = [this, copy = point->project()] { return controller.agentProject() == copy; };
    withdrawAction = [this, point](bool perform) {
        if (perform && !(controller.agentProject() == point->project())) {
            const bool before = applyingAgentEdit;
            applyingAgentEdit = true;
            const auto restore = qScopeGuard([this, before] { applyingAgentEdit = before; });
            controller.agentRestore(*point);
        }
        // A request still running cannot be taken back.
        return perform;
    };
}

void EditorAgent::watchRequestProject()
{
    if (!running || !withdrawAction || !projectUnchanged || projectUnchanged())
        return;
    if (applyingAgentEdit) {
        projectUnchanged = [this, copy = controller.agentProject()] { return controller.agentProject() == copy; };
        return;
    }
    // The user edited during the request: a restore would take their edit too.
    withdrawAction = nullptr;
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
    QStringList arguments = command.arguments;
    arguments << QStringLiteral("--disable") << QStringLiteral("apps") << QStringLiteral("--disable")
              << QStringLiteral("plugins") << QStringLiteral("--disable") << QStringLiteral("hooks")
              << QStringLiteral("--disable") << QStringLiteral("shell_tool") << QStringLiteral("--disable")
              << QStringLiteral("code_mode") << QStringLiteral("app-server") << QStringLiteral("--stdio");
    launch(QStringLiteral("正在连接 Codex…"), command.program, arguments);
}

void EditorAgent::launch(const QString& connectingText, const QString& program, const QStringList& arguments)
{
    clearUsage();
    statusText = connectingText;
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
    platform::endWithEditorAsGroup(process);
    process.start(program, arguments, QIODevice::ReadWrite);
}

void EditorAgent::startWorkBuddy()
{
    executable = locateWorkBuddy(executable);
    if (executable.isEmpty()) {
        fail(QStringLiteral("未找到 WorkBuddy 兼容 CLI，请安装 CodeBuddy CLI 或设置路径"));
        return;
    }
    if (!startMcpServer()) {
        fail(QStringLiteral("无法启动本机剪辑工具连接"));
        return;
    }
    CodexCommand command = codexCommand(executable);
    // The npm entry script has no suffix; it and ES modules run through the Node.js of the PATH.
    const QString suffix = QFileInfo(executable).suffix();
    if (suffix.isEmpty() || suffix.compare(QLatin1String("mjs"), Qt::CaseInsensitive) == 0)
        command = {QStandardPaths::findExecutable(QStringLiteral("node")), {executable}};
    if (command.program.isEmpty()) {
        fail(QStringLiteral("WorkBuddy CLI 需要 Node.js 运行环境"));
        return;
    }
    UserLibraries().saveAgentPath(QStringLiteral("WorkBuddy"), executable);
    // The server's address holds its only access check, so it goes to the CLI in a file only
    // this user can read rather than on a command line every local user can see.
    const QString config = writeMcpConfig();
    if (config.isEmpty()) {
        fail(QStringLiteral("无法启动本机剪辑工具连接"));
        return;
    }
    QStringList arguments = command.arguments;
    arguments << QStringLiteral("--acp") << QStringLiteral("--tools") << QString()
              << QStringLiteral("--strict-mcp-config") << QStringLiteral("--mcp-config") << config
              << QStringLiteral("--allowedTools") << workbuddyprotocol::allowedTools(tools());
    launch(QStringLiteral("正在连接 WorkBuddy…"), command.program, arguments);
}

QString EditorAgent::writeMcpConfig()
{
    removeMcpConfig();
    auto folder = std::make_unique<QTemporaryDir>();
    if (!folder->isValid()
        || !QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = folder->filePath(QStringLiteral("mcp.json"));
    const QByteArray config = QJsonDocument(workbuddyprotocol::mcpConfig(mcpEndpoint())).toJson(QJsonDocument::Compact);
    if (!platform::writeFileAtomically(path, config, nullptr, QFile::ReadOwner | QFile::WriteOwner))
        return {};
    mcpConfigFolder = std::move(folder);
    return path;
}

void EditorAgent::removeMcpConfig()
{
    mcpConfigFolder.reset();
}

void EditorAgent::startWorkBuddyTurn(const QString& text)
{
    turnId = newId();
    statusText = QStringLiteral("WorkBuddy 正在处理…");
    emit changed();
    request(QStringLiteral("session/prompt"),
        QJsonObject{
            {QStringLiteral("sessionId"), threadId},
            {QStringLiteral("prompt"),
                QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                    {QStringLiteral("text"), workbuddyprotocol::promptText(text)}}}},
        },
        turnStartId);
}

void EditorAgent::requestWorkBuddyModel(const QString& modelId)
{
    if (modelId.isEmpty())
        return;
    request(QStringLiteral("session/set_model"),
        QJsonObject{{QStringLiteral("sessionId"), threadId}, {QStringLiteral("modelId"), modelId}}, setModelId);
}

void EditorAgent::receiveWorkBuddy(const QJsonObject& message)
{
    // Every streamed chunk comes through here: the keys are looked up as Latin-1 and the chunk's
    // message id is made once per turn.
    const QString method = message.value(QLatin1StringView("method")).toString();
    const QJsonObject params = message.value(QLatin1StringView("params")).toObject();
    if (method.isEmpty()) {
        receiveWorkBuddyReply(message);
        return;
    }
    if (method == QLatin1StringView("session/update") && !threadId.isEmpty()
        && params.value(QLatin1StringView("sessionId")).toString() == threadId) {
        const QJsonObject update = params.value(QLatin1StringView("update")).toObject();
        const QJsonValue meta = update.value(QLatin1StringView("_meta"));
        if (meta.isObject() && meta.toObject().contains(QLatin1StringView("accountUsage")))
            updateUsage(meta.toObject(), false);
        if (update.value(QLatin1StringView("sessionUpdate")).toString() != QLatin1StringView("agent_message_chunk"))
            return;
        const QJsonObject content = update.value(QLatin1StringView("content")).toObject();
        if (content.value(QLatin1StringView("type")).toString() != QLatin1StringView("text"))
            return;
        if (chunkItemId.isNull() || chunkItemTurn != turnId) {
            chunkItemTurn = turnId;
            chunkItemId = QLatin1StringView("workbuddy-") + turnId;
        }
        receiveChunk(chunkItemId, content.value(QLatin1StringView("text")).toString());
        return;
    }
    if (!message.contains(QStringLiteral("id")))
        return;
    // Permissions are never granted: the CLI's only tools are the editor's, reached over MCP.
    if (method == QLatin1String("session/request_permission")) {
        write(QJsonObject{{QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("result"),
                QJsonObject{{QStringLiteral("outcome"),
                    QJsonObject{{QStringLiteral("outcome"), QStringLiteral("cancelled")}}}}}});
        return;
    }
    write(QJsonObject{{QStringLiteral("id"), message.value(QStringLiteral("id"))},
        {QStringLiteral("error"),
            QJsonObject{{QStringLiteral("code"), -32601},
                {QStringLiteral("message"), QStringLiteral("Unsupported client capability")}}}});
}

void EditorAgent::receiveWorkBuddyReply(const QJsonObject& message)
{
    const int id = message.value(QStringLiteral("id")).toInt();
    if (message.contains(QStringLiteral("error"))) {
        const QString text
            = QStringLiteral("WorkBuddy 返回错误：%1")
                  .arg(workbuddyprotocol::errorDetail(
                      message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString()));
        // A refused model leaves the session, and a prompt sent right after the choice, on the
        // session's own model: it ends no request.
        if (id == setModelId) {
            model.clear();
            append(QStringLiteral("notice"), text, QString());
            return;
        }
        fail(text);
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        initialized = true;
        request(QStringLiteral("session/new"),
            QJsonObject{{QStringLiteral("cwd"), sessionDirectory()}, {QStringLiteral("mcpServers"), QJsonArray()}},
            threadStartId);
        break;
    case threadStartId:
        openWorkBuddySession(result);
        break;
    case turnStartId: {
        const bool completed = running && !stopRequested
            && result.value(QStringLiteral("stopReason")).toString() != QLatin1String("cancelled");
        running = false;
        stopRequested = false;
        turnId.clear();
        statusText = QStringLiteral("已连接 WorkBuddy");
        finishRequest();
        emit changed();
        if (completed)
            emit requestCompleted();
        break;
    }
    default:
        break;
    }
}

void EditorAgent::openWorkBuddySession(const QJsonObject& result)
{
    const QJsonValue meta = result.value(QStringLiteral("_meta"));
    if (meta.isObject() && meta.toObject().contains(QStringLiteral("accountUsage")))
        updateUsage(meta.toObject(), false);
    threadId = result.value(QStringLiteral("sessionId")).toString();
    if (threadId.isEmpty()) {
        fail(QStringLiteral("WorkBuddy 未返回会话，请先登录 CodeBuddy CLI"));
        return;
    }
    connectTimer.stop();
    connecting = false;
    statusText = QStringLiteral("已连接 WorkBuddy");
    const workbuddyprotocol::SessionModels offered = workbuddyprotocol::sessionModels(result);
    models = offered.models;
    if (offered.defaultModel.isNull())
        codexConfig.remove(QStringLiteral("workbuddyDefaultModel"));
    else
        codexConfig.insert(QStringLiteral("workbuddyDefaultModel"), offered.defaultModel);
    const bool listed = std::any_of(models.cbegin(), models.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == model; });
    // A stored choice the session does not offer gives way to its default; the setting keeps it.
    if (!models.isEmpty() && !model.isEmpty() && !listed)
        model.clear();
    requestWorkBuddyModel(model);
    emit changed();
    if (!pendingRequest.isEmpty())
        startTurn();
}

void EditorAgent::readOutput()
{
    readOutputBytes(process.readAllStandardOutput());
}

void EditorAgent::readOutputBytes(const QByteArray& bytes)
{
    outputBuffer.append(bytes);
    if (outputBuffer.size() > outputLimit) {
        fail(QStringLiteral("Codex 响应过大，连接已停止"));
        outputBuffer.clear();
        process.kill();
        return;
    }
    qsizetype start = 0;
    for (qsizetype end = outputBuffer.indexOf('\n'); end >= 0; end = outputBuffer.indexOf('\n', start)) {
        QJsonParseError error;
        // Parsed where it lies: the buffer is not touched until the line is handled.
        const QJsonDocument line
            = QJsonDocument::fromJson(QByteArray::fromRawData(outputBuffer.constData() + start, end - start), &error);
        start = end + 1;
        if (error.error == QJsonParseError::NoError && line.isObject())
            receive(line.object());
    }
    outputBuffer.remove(0, start);
}

void EditorAgent::receive(const QJsonObject& message)
{
    if (provider == QLatin1String("WorkBuddy")) {
        receiveWorkBuddy(message);
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (tracing && method != QLatin1String("item/agentMessage/delta")) {
        const QJsonValue error = message.contains(QStringLiteral("error"))
            ? message.value(QStringLiteral("error"))
            : message.value(QStringLiteral("params")).toObject().value(QStringLiteral("error"));
        qCInfo(agentTrace).noquote() << "TESK AGENT" << method
                                     << message.value(QStringLiteral("id")).toVariant().toString()
                                     << error.toObject().value(QStringLiteral("message")).toString();
    }
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    if (method.isEmpty()) {
        receiveReply(message);
    } else if (method == QLatin1String("item/agentMessage/delta")) {
        receiveDelta(params);
    } else if (method == QLatin1String("account/rateLimits/updated")) {
        updateUsage(params, true);
    } else if (method == QLatin1String("account/updated")) {
        clearUsage();
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
    } else if (method == QLatin1String("turn/started")) {
        turnId = params.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
    } else if (method == QLatin1String("turn/completed")) {
        completeTurn(params);
    } else if (method == QLatin1String("error")) {
        const QJsonValue nested = params.value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
        const QString text = nested.isString() ? nested.toString() : params.value(QStringLiteral("message")).toString();
        if (!text.isEmpty())
            append(QStringLiteral("error"), codexprotocol::shortError(text), QString());
    } else if (method == QLatin1String("item/tool/call")) {
        answerToolCall(message);
    } else if (message.contains(QStringLiteral("id"))) {
        write(QJsonObject{
            {QStringLiteral("id"), message.value(QStringLiteral("id"))},
            {QStringLiteral("error"),
                QJsonObject{{QStringLiteral("code"), -32601},
                    {QStringLiteral("message"),
                        QStringLiteral("TESK supports only its editing tool requests in this session")}}},
        });
    }
}

void EditorAgent::write(const QJsonObject& message)
{
    // A failed write shows later as a missing answer; it is not reported on its own.
    if (process.state() != QProcess::Running)
        return;
    process.write(codexprotocol::frame(message, provider == QLatin1String("WorkBuddy")));
}

void EditorAgent::request(const QString& method, const QJsonObject& params, int id)
{
    write(QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

void EditorAgent::handshake()
{
    const QString version = QCoreApplication::applicationVersion();
    if (provider == QLatin1String("WorkBuddy")) {
        request(QStringLiteral("initialize"),
            QJsonObject{
                {QStringLiteral("protocolVersion"), 1},
                {QStringLiteral("clientCapabilities"), QJsonObject()},
                {QStringLiteral("clientInfo"),
                    QJsonObject{
                        {QStringLiteral("name"), QStringLiteral("tesk")}, {QStringLiteral("version"), version}}},
            },
            initializeId);
        return;
    }
    request(QStringLiteral("initialize"),
        QJsonObject{
            {QStringLiteral("clientInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("tesk_editor")},
                    {QStringLiteral("title"), QStringLiteral("TESK")}, {QStringLiteral("version"), version}}},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("experimentalApi"), true}}},
        },
        initializeId);
}

void EditorAgent::receiveReply(const QJsonObject& message)
{
    const int id = message.value(QStringLiteral("id")).toInt();
    if (message.contains(QStringLiteral("error"))) {
        if (id == rateLimitsId) {
            clearUsage();
        } else if (id == modelListId) {
            append(QStringLiteral("notice"), QStringLiteral("无法读取模型列表，将使用 Codex 默认模型"), QString());
            startThread();
        } else {
            const QString text
                = message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            fail(QStringLiteral("Codex 返回错误：%1").arg(codexprotocol::shortError(text)));
        }
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        initialized = true;
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("initialized")}, {QStringLiteral("params"), QJsonObject()}});
        request(QStringLiteral("config/read"), QJsonObject{{QStringLiteral("includeLayers"), false}}, configReadId);
        break;
    case configReadId:
        codexConfig = codexprotocol::threadConfig(result);
        request(QStringLiteral("account/read"), QJsonObject{{QStringLiteral("refreshToken"), false}}, accountReadId);
        break;
    case accountReadId:
        if (result.value(QStringLiteral("requiresOpenaiAuth")).toBool(true)
            && !result.value(QStringLiteral("account")).isObject()) {
            fail(QStringLiteral("Codex 尚未登录，请先在 Codex 中登录后重试"));
            exitExpected = true;
            process.kill();
            return;
        }
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
        models.clear();
        request(QStringLiteral("model/list"),
            QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("includeHidden"), false}}, modelListId);
        break;
    case modelListId: {
        for (const QJsonValue& entry : result.value(QStringLiteral("data")).toArray()) {
            const QJsonObject listed = entry.toObject();
            if (!listed.value(QStringLiteral("hidden")).toBool(false))
                models.append(listed.toVariantMap());
        }
        const QString cursor = result.value(QStringLiteral("nextCursor")).toString();
        if (!cursor.isEmpty()) {
            request(QStringLiteral("model/list"),
                QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("cursor"), cursor}}, modelListId);
            return;
        }
        const bool listed = std::any_of(models.cbegin(), models.cend(),
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == model; });
        // A model that went away is no longer offered; Codex picks its default.
        if (!model.isEmpty() && !listed)
            model.clear();
        emit changed();
        startThread();
        break;
    }
    case threadStartId:
        connecting = false;
        threadId = result.value(QStringLiteral("thread")).toObject().value(QStringLiteral("id")).toString();
        connectTimer.stop();
        if (threadId.isEmpty()) {
            fail(QStringLiteral("Codex 没有返回会话"));
            return;
        }
        statusText = QStringLiteral("已连接 Codex");
        emit changed();
        if (!pendingRequest.isEmpty())
            startTurn();
        break;
    case turnStartId:
        turnId = result.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
        if (stopRequested && !turnId.isEmpty())
            requestStop();
        break;
    case rateLimitsId:
        updateUsage(result, false);
        rateLimitTimer.start();
        break;
    default:
        break;
    }
}

void EditorAgent::receiveDelta(const QJsonObject& params)
{
    receiveChunk(params.value(QStringLiteral("itemId")).toString(), params.value(QStringLiteral("delta")).toString());
}

void EditorAgent::receiveChunk(const QString& itemId, const QString& delta)
{
    // The streamed answer grows in place: the message, its map and its text are detached at most
    // once per publication, so a long answer costs its own length, not its length per delta.
    if (!messages.isEmpty()) {
        QVariant& last = messages.last();
        if (last.metaType() == QMetaType::fromType<QVariantMap>()) {
            auto* message = static_cast<QVariantMap*>(last.data());
            const auto id = message->constFind(QStringLiteral("id"));
            if (id != message->cend() && id->toString() == itemId) {
                QVariant& text = (*message)[QStringLiteral("text")];
                if (text.metaType() == QMetaType::fromType<QString>())
                    static_cast<QString*>(text.data())->append(delta);
                else
                    text = text.toString() + delta;
                if (!messagesTimer.isActive())
                    messagesTimer.start();
                return;
            }
        }
    }
    append(QStringLiteral("assistant"), delta, itemId);
}

void EditorAgent::completeTurn(const QJsonObject& params)
{
    const QJsonObject turn = params.value(QStringLiteral("turn")).toObject();
    const QString outcome = turn.value(QStringLiteral("status")).toString();
    const bool completedNormally = running && !stopRequested && outcome == QLatin1String("completed");
    turnId.clear();
    running = false;
    stopRequested = false;
    statusText = outcome == QLatin1String("failed") ? QStringLiteral("任务失败") : QStringLiteral("已连接 Codex");
    const QJsonValue error = turn.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull())
        append(QStringLiteral("error"), error.toObject().value(QStringLiteral("message")).toString(), QString());
    finishRequest();
    if (!pendingSessionsRoot.isEmpty()) {
        const QString folder = std::exchange(pendingSessionsRoot, QString());
        QTimer::singleShot(0, this, [this, folder] { relocateSessions(folder); });
    }
    emit changed();
    emit messagesChanged();
    if (completedNormally)
        emit requestCompleted();
}

void EditorAgent::answerToolCall(const QJsonObject& message)
{
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    const QString tool = params.value(QStringLiteral("tool")).toString();
    const QJsonObject arguments = params.value(QStringLiteral("arguments")).toObject();
    // Only the running request's own thread edits: a call after a stop, after the turn ended or
    // while idle would land outside every request's undo point.
    const bool current = running && !stopRequested && !threadId.isEmpty()
        && params.value(QStringLiteral("threadId")).toString() == threadId;
    const QJsonObject result
        = current ? invokeTool(tool, arguments) : agenttools::failure(QStringLiteral("cancelled_or_stale_session"));
    const QJsonArray items = codexprotocol::contentItems(result);
    const bool ok = result.value(QStringLiteral("ok")).toBool(false);
    QString label = tool;
    if (tool == QLatin1String("tesk_command")) {
        const QJsonValue method = arguments.value(QStringLiteral("method"));
        label = method.isString() ? method.toString() : QStringLiteral("tesk_command");
    }
    const QString detail
        = ok ? QStringLiteral("指令已执行") : items.first().toObject().value(QStringLiteral("text")).toString();
    append(tool == QLatin1String("tesk_command") ? QStringLiteral("command") : QStringLiteral("tool"),
        label + QLatin1String(": ") + detail, QString());
    write(QJsonObject{
        {QStringLiteral("id"), message.value(QStringLiteral("id"))},
        {QStringLiteral("result"),
            QJsonObject{{QStringLiteral("success"), ok}, {QStringLiteral("contentItems"), items}}},
    });
}

void EditorAgent::startThread()
{
    request(QStringLiteral("thread/start"),
        codexprotocol::threadParams(process.workingDirectory(), tools(), codexConfig, model), threadStartId);
}

void EditorAgent::startTurn()
{
    if (pendingRequest.isEmpty())
        return;
    const QString text = std::exchange(pendingRequest, QString());
    failed = false;
    statusText = QStringLiteral("Codex 正在处理…");
    emit changed();
    QString history;
    if (restartContext) {
        if (messages.size() >= 2)
            history = codexprotocol::conversationHistory(messages);
        restartContext = false;
    }
    const QString turnText
        = codexprotocol::turnText(history, sessionDirectory(), codexprotocol::referenceLines(references, text), text);
    if (provider == QLatin1String("WorkBuddy")) {
        startWorkBuddyTurn(turnText);
        return;
    }
    QJsonObject params{
        {QStringLiteral("threadId"), threadId},
        {QStringLiteral("input"),
            QJsonArray{
                QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), turnText}}}},
        {QStringLiteral("serviceTierForTurn"), fastMode ? QStringLiteral("fast") : QStringLiteral("default")},
    };
    QString chosen = codexModelInfo().value(QStringLiteral("model")).toString();
    if (chosen.isEmpty())
        chosen = model;
    if (!chosen.isEmpty())
        params.insert(QStringLiteral("model"), chosen);
    const QString effort = reasoningEffort();
    if (!effort.isEmpty())
        params.insert(QStringLiteral("effort"), effort);
    request(QStringLiteral("turn/start"), params, turnStartId);
}

void EditorAgent::requestStop()
{
    ++nextRequestId;
    request(QStringLiteral("turn/interrupt"),
        QJsonObject{{QStringLiteral("threadId"), threadId}, {QStringLiteral("turnId"), turnId}}, nextRequestId);
}

void EditorAgent::pollRateLimits()
{
    if (provider == QLatin1String("Codex") && !threadId.isEmpty())
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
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
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("session/cancel")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), threadId}}},
        });
        statusText = QStringLiteral("正在停止…");
        const QString turn = turnId;
        QTimer::singleShot(m_timings.stopWatchdogMs, Qt::CoarseTimer, this, [this, turn] { stopWatchdog(turn); });
        emit changed();
        return;
    }
    if (!turnId.isEmpty()) {
        requestStop();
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
    projectUnchanged = nullptr;
    activeSession.clear();
    uiItems.listed.clear();
    references.clear();
    confirmedReferences.clear();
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
    removeMcpConfig();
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

// ---- References and the file tool ----

bool EditorAgent::addReference(const QUrl& path)
{
    if (running || references.size() >= agentreferences::fileLimit || !path.isLocalFile())
        return false;
    const QVariantMap entry = agentreferences::fileEntry(path.toLocalFile());
    if (entry.isEmpty())
        return false;
    const QString absolute = entry.value(QStringLiteral("path")).toString();
    const qsizetype listed = agentreferences::indexOfPath(references, absolute);
    confirmedReferences.insert(platform::pathKey(
        listed < 0 ? absolute : references.at(listed).toMap().value(QStringLiteral("path")).toString()));
    if (listed >= 0)
        return true;
    references.append(entry);
    saveSession();
    emit changed();
    return true;
}

void EditorAgent::removeReference(int index)
{
    if (running || index < 0 || index >= references.size())
        return;
    references.removeAt(index);
    saveSession();
    emit changed();
}

void EditorAgent::mention(const QString& kind, const QString& id, const QString& label)
{
    if (running || id.isEmpty() || label.isEmpty() || references.size() >= agentreferences::mentionLimit
        || !agentreferences::mentionKind(kind))
        return;
    const QVariantMap entry = agentreferences::mentionEntry(kind, id, label, controller.agentTimelineId());
    const QString token = entry.value(QStringLiteral("token")).toString();
    if (agentreferences::indexOfToken(references, token) < 0) {
        references.append(entry);
        saveSession();
        emit changed();
    }
    emit mentionRequested(token);
}

QVariantList EditorAgent::mentionCandidates(const QString& query) const
{
    if (mentionIndexStale) {
        mentionIndex.rebuild(controller);
        mentionIndexStale = false;
    }
    return mentionIndex.candidates(controller, query);
}

void EditorAgent::mentionSourcesChanged()
{
    mentionIndexStale = true;
}

QStringList EditorAgent::readableReferences() const
{
    const QString project = sessionfiles::canonicalPath(controller.agentProjectFolder());
    QStringList readable;
    for (const QString& path : agentreferences::filePaths(references)) {
        if (confirmedReferences.contains(platform::pathKey(path))
            || sessionfiles::insideFolder(sessionfiles::canonicalPath(path), project))
            readable.append(path);
    }
    return readable;
}

QJsonObject EditorAgent::sessionFile(const QJsonObject& arguments, bool write)
{
    ensureSessionLoaded();
    const QString folder = sessionDirectory();
    // The session's folder is made on its first use, and a file call is such a use.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    if (!write)
        return sessionfiles::read(arguments, folder, readableReferences()).result;
    const sessionfiles::Outcome outcome = sessionfiles::write(arguments, folder);
    if (!outcome.written.isEmpty())
        append(QStringLiteral("file"), outcome.written, QString());
    return outcome.result;
}

// ---- Tools and the MCP server ----

QJsonArray EditorAgent::tools() const
{
    return agenttools::catalog();
}

QJsonObject EditorAgent::invokeTool(const QString& name, const QJsonObject& arguments)
{
    // The flag is put back on every way out, also when a tool throws.
    const bool before = applyingAgentEdit;
    applyingAgentEdit = true;
    const auto restore = qScopeGuard([this, before] { applyingAgentEdit = before; });

    using Tool = std::function<QJsonObject(EditorAgent&, const QJsonObject&)>;
    static const QHash<QString, Tool> tools = {
        {QStringLiteral("tesk_get_project"),
            [](EditorAgent& agent, const QJsonObject&) { return agent.controller.automationSnapshot(); }},
        {QStringLiteral("tesk_apply_edits"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.controller.automationApply(args); }},
        {QStringLiteral("tesk_list_commands"),
            [](EditorAgent& agent, const QJsonObject&) { return agent.controller.automationCommands(); }},
        {QStringLiteral("tesk_capabilities"),
            [](EditorAgent& agent, const QJsonObject&) {
                QJsonObject result = agent.controller.automationCommands();
                result.insert(QStringLiteral("provider"), agent.provider);
                result.insert(QStringLiteral("usageAvailable"), !agent.remainingUsage.isEmpty());
                result.insert(QStringLiteral("authentication"),
                    QStringLiteral("User completes sign-in manually. Model jobs require the TESK account and its "
                                   "quota. Discover resource/preset/drop/export commands from this live catalog."));
                return result;
            }},
        {QStringLiteral("tesk_command"),
            [](EditorAgent& agent, const QJsonObject& args) {
                const agenttools::Redirected redirected = agenttools::redirectExport(args, agent.sessionDirectory());
                return redirected.refusal ? *redirected.refusal
                                          : agent.controller.automationCommand(redirected.request);
            }},
        {QStringLiteral("tesk_ui_snapshot"), [](EditorAgent& agent, const QJsonObject&) { return agent.uiSnapshot(); }},
        {QStringLiteral("tesk_ui_action"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.uiAction(args); }},
        {QStringLiteral("tesk_download_resource"),
            [](EditorAgent& agent, const QJsonObject& args) {
                if (args.value(QStringLiteral("id")).toString().isEmpty() || !agent.controller.agentEditing())
                    return agenttools::failure(QStringLiteral("missing_resource_or_project"));
                return agenttools::downloadResource(agent.controller.agentResources(), args);
            }},
        {QStringLiteral("tesk_find_resources"),
            [](EditorAgent& agent, const QJsonObject& args) {
                return agenttools::findResources(agent.controller.agentResources(), args);
            }},
        {QStringLiteral("tesk_read_file"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.sessionFile(args, false); }},
        {QStringLiteral("tesk_write_file"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.sessionFile(args, true); }},
    };
    const auto tool = tools.constFind(name);
    if (tool == tools.cend())
        return agenttools::failure(QStringLiteral("unknown_tool"));
    return (*tool)(*this, arguments);
}

bool EditorAgent::startMcpServer()
{
    mcpServer.close();
    mcpServer.disconnect(this);
    mcpPathToken = newId() + newId();
    if (!mcpServer.listen(QHostAddress::LocalHost, 0))
        return false;
    connect(&mcpServer, &QTcpServer::newConnection, this, &EditorAgent::acceptMcpConnections);
    return true;
}

QUrl EditorAgent::mcpEndpoint() const
{
    if (!mcpServer.isListening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(mcpServer.serverPort());
    url.setPath(QLatin1Char('/') + mcpPathToken + QLatin1String("/mcp"));
    return url;
}

void EditorAgent::acceptMcpConnections()
{
    while (QTcpSocket* socket = mcpServer.nextPendingConnection()) {
        mcpSockets.removeIf([](const QPointer<QTcpSocket>& open) { return open.isNull(); });
        // Any local process may connect: beyond the limit a connection is dropped unread.
        if (mcpSockets.size() >= mcpConnectionLimit) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        mcpSockets.append(socket);
        socket->setReadBufferSize(mcp::receiveLimit + 1);
        auto received = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QTimer::singleShot(
            m_timings.mcpConnectionMs, Qt::CoarseTimer, socket, [socket] { socket->disconnectFromHost(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this,
            [this, socket, received, answered] { readMcpConnection(socket, *received, *answered); });
    }
}

void EditorAgent::readMcpConnection(QTcpSocket* socket, QByteArray& received, bool& answered)
{
    if (answered) {
        socket->readAll();
        return;
    }
    received.append(socket->readAll());
    // A connection still open when the server was closed reaches no endpoint.
    if (mcpPathToken.isEmpty() || !mcpServer.isListening()) {
        answered = true;
        socket->write(mcp::response(404));
        socket->disconnectFromHost();
        return;
    }
    const mcp::Request request
        = mcp::readRequest(received, (QLatin1Char('/') + mcpPathToken + QLatin1String("/mcp")).toUtf8());
    if (request.state == mcp::Request::State::Incomplete)
        return;
    answered = true;
    received.clear();
    int status = request.status;
    QByteArray body;
    if (request.state == mcp::Request::State::Complete) {
        if (request.message.contains(QStringLiteral("id")))
            body = QJsonDocument(answerMcp(request.message)).toJson(QJsonDocument::Compact);
        else
            status = 202;
    }
    socket->write(mcp::response(status, body));
    socket->flush();
    socket->disconnectFromHost();
    // The call's line in the conversation, and the session's save with it, come once its
    // answer is on its way: the CLI waits for no disk.
    if (!toolLine.first.isEmpty())
        append(std::exchange(toolLine.first, QString()), std::exchange(toolLine.second, QString()), QString());
}

QJsonObject EditorAgent::answerMcp(const QJsonObject& message)
{
    const QString method = message.value(QStringLiteral("method")).toString();
    const QJsonObject params = message.value(QStringLiteral("params")).toObject();
    QJsonObject envelope{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
        {QStringLiteral("id"), message.value(QStringLiteral("id"))}};
    QJsonObject result;
    if (method == QLatin1String("initialize")) {
        const QJsonValue version = params.value(QStringLiteral("protocolVersion"));
        result = {
            {QStringLiteral("protocolVersion"), version.isString() ? version.toString() : QStringLiteral("2024-11-05")},
            {QStringLiteral("capabilities"), QJsonObject{{QStringLiteral("tools"), QJsonObject()}}},
            {QStringLiteral("serverInfo"),
                QJsonObject{{QStringLiteral("name"), QStringLiteral("TESK")},
                    {QStringLiteral("version"), QCoreApplication::applicationVersion()}}},
        };
    } else if (method == QLatin1String("ping")) {
    } else if (method == QLatin1String("tools/list")) {
        QJsonArray listed;
        for (const QJsonValue& tool : tools()) {
            QJsonObject record = tool.toObject();
            record.remove(QStringLiteral("type"));
            listed.append(record);
        }
        result = {{QStringLiteral("tools"), listed}};
    } else if (method == QLatin1String("tools/call")) {
        result = callMcpTool(params);
    } else {
        envelope.insert(QStringLiteral("error"),
            QJsonObject{{QStringLiteral("code"), -32601},
                {QStringLiteral("message"), QStringLiteral("Unsupported MCP method")}});
        return envelope;
    }
    envelope.insert(QStringLiteral("result"), result);
    return envelope;
}

QJsonObject EditorAgent::callMcpTool(const QJsonObject& params)
{
    const QString name = params.value(QStringLiteral("name")).toString();
    const QJsonObject arguments = params.value(QStringLiteral("arguments")).toObject();
    const QJsonObject result = running && !stopRequested && controller.agentEditing()
        ? invokeTool(name, arguments)
        : agenttools::failure(QStringLiteral("inactive_session"));
    const QJsonObject answer = agenttools::mcpToolResult(result);
    QString role = QStringLiteral("tool");
    QString label = name;
    if (name == QLatin1String("tesk_command")) {
        const QJsonValue method = arguments.value(QStringLiteral("method"));
        role = QStringLiteral("command");
        label = method.isString() ? method.toString() : QStringLiteral("tesk_command");
    }
    const bool failed = answer.value(QStringLiteral("isError")).toBool();
    toolLine
        = {role, label + QLatin1String(": ") + (failed ? QStringLiteral("执行失败") : QStringLiteral("指令已执行"))};
    return answer;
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
    mentionIndexStale = true;
    watchRequestProject();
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
    ensureSessionLoaded();
    if (sessionsRoot.isEmpty() || activeSession.isEmpty())
        return;
    // A conversation is written only when it changed: one stored unchanged is not rewritten, and
    // a new empty one makes no folder until it is used.
    if (messages == savedMessages && references == savedReferences
        && (sessionStored || (messages.isEmpty() && references.isEmpty())))
        return;
    const QString title = agentsessions::sessionTitle(messages);
    if (!agentsessions::writeSession(sessionsRoot, activeSession, title, messages, references)) {
        statusText = QStringLiteral("会话保存失败，请检查工程目录权限");
        return;
    }
    markSessionSaved(true);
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
    sessions = agentsessions::listSessions(sessionsRoot);
    if (sessions.isEmpty()) {
        newSession();
    } else {
        const QString active = agentsessions::readActiveSession(sessionsRoot);
        const QString first = sessions.constFirst().toMap().value(QStringLiteral("id")).toString();
        const bool activeListed = std::any_of(sessions.cbegin(), sessions.cend(),
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == active; });
        loadSessionInBackground(activeListed ? active : first);
    }
    emit changed();
}

void EditorAgent::loadSessionInBackground(const QString& id)
{
    activeSession = id;
    markSessionSaved(true);
    auto result = std::make_shared<agentsessions::StoredSession>();
    sessionLoad = result;
    const QString root = sessionsRoot;
    QThread* loader = QThread::create([root, id, result] { *result = agentsessions::readSession(root, id); });
    sessionLoader = loader;
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    connect(loader, &QThread::finished, this, [this, loader] {
        if (sessionLoader == loader)
            ensureSessionLoaded();
    });
    loader->start(QThread::LowPriority);
}

void EditorAgent::ensureSessionLoaded()
{
    QThread* loader = std::exchange(sessionLoader, nullptr);
    if (loader == nullptr)
        return;
    loader->wait();
    const std::shared_ptr<agentsessions::StoredSession> stored = std::move(sessionLoad);
    // A file damaged since the list was read leaves the agent without an active session.
    if (!stored->valid) {
        activeSession.clear();
        emit changed();
        return;
    }
    messages = stored->messages;
    references = stored->references;
    restartContext = !messages.isEmpty();
    markSessionSaved(true);
    emit messagesChanged();
    emit changed();
}

void EditorAgent::markSessionSaved(bool stored)
{
    savedMessages = messages;
    savedReferences = references;
    sessionStored = stored;
}

void EditorAgent::newSession()
{
    if (running || connecting || sessionsRoot.isEmpty())
        return;
    ensureSessionLoaded();
    saveSession();
    reset();
    activeSession = newId();
    clearConversation();
    references.clear();
    restartContext = false;
    markSessionSaved(false);
    sessions.prepend(QVariantMap{
        {QStringLiteral("id"), activeSession}, {QStringLiteral("title"), agentsessions::sessionTitle(messages)}});
    emit messagesChanged();
    emit changed();
}

void EditorAgent::switchSession(const QString& id)
{
    ensureSessionLoaded();
    if (running || connecting || id == activeSession)
        return;
    const bool listed = std::any_of(sessions.cbegin(), sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    if (!listed)
        return;
    saveSession();
    reset();
    const QFileInfo folder(QDir(sessionsRoot).filePath(id));
    // A new session not used yet is listed without a folder: it opens empty.
    if (!folder.exists() && !folder.isSymLink()) {
        activeSession = id;
        restartContext = false;
        markSessionSaved(false);
        emit messagesChanged();
        emit changed();
        return;
    }
    const agentsessions::StoredSession stored = agentsessions::readSession(sessionsRoot, id);
    // A file damaged since the list was read leaves the agent without an active session.
    if (!stored.valid)
        return;
    activeSession = id;
    messages = stored.messages;
    references = stored.references;
    restartContext = !messages.isEmpty();
    markSessionSaved(true);
    agentsessions::writeActiveSession(sessionsRoot, activeSession);
    emit messagesChanged();
    emit changed();
}

bool EditorAgent::deleteSession(const QString& id)
{
    if (running || connecting || id.isEmpty())
        return false;
    ensureSessionLoaded();
    const bool listed = std::any_of(sessions.cbegin(), sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    // A new session never used has nothing on disk to remove.
    const QFileInfo folder(QDir(sessionsRoot).filePath(id));
    const bool unstored = listed && !folder.exists() && !folder.isSymLink();
    if (!listed || (!unstored && !agentsessions::removableSession(sessionsRoot, id)))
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
    if (unstored || agentsessions::removeSession(sessionsRoot, id)) {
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
    // Sessions never used have no folder yet: the new place is simply where it will be made.
    if (!QFileInfo::exists(sessionsRoot) && !QFileInfo(sessionsRoot).isSymLink()) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return false;
        sessionsRoot = target;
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
