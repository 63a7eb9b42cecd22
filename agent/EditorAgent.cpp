#include "agent/EditorAgent.h"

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
// length. A message left alone shares its map with the earlier list, which tells at once that
// it is the same: only the messages after the first changed one are compared by content.
qsizetype firstChangedMessage(const QVariantList& before, const QVariantList& after)
{
    const auto same = [](const QVariant& a, const QVariant& b) {
        const QMetaType map = QMetaType::fromType<QVariantMap>();
        if (a.metaType() == map && b.metaType() == map
            && static_cast<const QVariantMap*>(a.constData())
                   ->isSharedWith(*static_cast<const QVariantMap*>(b.constData())))
            return true;
        return a == b;
    };
    return std::mismatch(before.cbegin(), before.cend(), after.cbegin(), after.cend(), same).first - before.cbegin();
}

} // namespace

EditorAgent::EditorAgent(AgentHost& host, QObject* parent)
    : QObject(parent)
    , m_controller(host)
    , m_tracing(qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
{
    if (UiLanguage* language = UiLanguage::instance()) {
        // Of what the agent shows, the status and the usage rows are worded in the interface
        // language; each is announced again only when it reads differently, so a switch leaves
        // the panel's lists, settings and the conversation unannounced.
        connect(language, &UiLanguage::languageChanged, this, [this, language] {
            QVariantList rows = usageRows(m_usage);
            if (rows != m_remainingUsage) {
                m_remainingUsage = std::move(rows);
                emit usageChanged();
            }
            if (language->readsDifferently(m_statusText))
                emit changed();
            // The program's own lines of the conversation are announced from the first one that
            // reads differently; the model's and the user's words never change.
            const qsizetype reworded = agentnotices::firstReworded(m_messages, *language);
            if (reworded < m_messages.size()) {
                m_rewordedFrom = reworded;
                emit messagesChanged();
            }
        });
    }
    connect(&m_rateLimitTimer, &QTimer::timeout, this, &EditorAgent::pollRateLimits);

    const UserLibraries libraries;
    m_codexEfforts = libraries.agentEfforts();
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
        m_changedFrom = int(std::min(firstChangedMessage(m_publishedMessages, m_messages),
            std::exchange(m_rewordedFrom, std::numeric_limits<qsizetype>::max())));
        m_publishedMessages = m_messages;
    });
    m_connectTimer.setSingleShot(true);
    m_messagesTimer.setSingleShot(true);
    setTimings(m_timings);
    connect(&m_messagesTimer, &QTimer::timeout, this, &EditorAgent::messagesChanged);
    connect(&m_connectTimer, &QTimer::timeout, this, &EditorAgent::connectTimedOut);
    connect(&m_process, &QProcess::readyReadStandardError, this, [this] { m_process.readAllStandardError(); });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EditorAgent::readOutput);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            fail(QStringLiteral("无法启动 Codex，请检查可执行文件路径"));
    });
    connect(&m_process, &QProcess::started, this, [this] {
        m_cliGroup = m_process.processId();
        handshake();
    });
    connect(&m_process, &QProcess::finished, this, [this] {
        // What the CLI started goes with it, however it ended.
        platform::endProcessGroup(std::exchange(m_cliGroup, 0));
        removeMcpConfig();
        processFinished();
    });
}

EditorAgent::~EditorAgent()
{
    ensureSessionLoaded();
    saveSession();
    m_process.disconnect(this);
    killProcess(1000);
}

void EditorAgent::setTimings(const AgentTimings& timings)
{
    m_timings = timings;
    m_connectTimer.setInterval(timings.connectMs);
    m_messagesTimer.setInterval(timings.messagesMs);
    m_rateLimitTimer.setInterval(timings.rateLimitMs);
}

QString EditorAgent::status() const
{
    UiLanguage* language = UiLanguage::instance();
    QString text = language ? language->text(m_statusText) : m_statusText;
    if (m_provider == QLatin1String("WorkBuddy"))
        text.replace(QLatin1String("Codex"), QLatin1String("WorkBuddy"));
    return text;
}

void EditorAgent::setFastMode(bool on)
{
    if (m_running)
        return;
    m_fastMode = on;
    emit changed();
}

QString EditorAgent::locateWorkBuddy(const QString& configured) const
{
    return locateWorkBuddyExecutable(configured);
}

void EditorAgent::killProcess(int waitMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    platform::endProcessGroup(m_process.processId());
    m_process.kill();
    if (waitMs > 0)
        m_process.waitForFinished(waitMs);
}

// ---- The conversation ----

QVariantList EditorAgent::messagesFrom(int index) const
{
    return agentnotices::shown(index <= 0 ? m_messages : m_messages.mid(index));
}

QVariantList EditorAgent::messageList() const
{
    return agentnotices::shown(m_messages);
}

void EditorAgent::append(const QString& role, const QString& text, const QString& id)
{
    ensureSessionLoaded();
    m_messages.append(QVariantMap{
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
    agentnotices::word(message, text);
    // A provider's notice comes again with every connection (each provider switch, each request
    // that reconnects): the conversation shows it once.
    if (role == QLatin1String("notice") && agentnotices::holdsNotice(m_messages, message))
        return;
    m_messages.append(message);
    saveSessionSoon();
    emit messagesChanged();
    emit changed();
}

void EditorAgent::fail(const SourceText& text)
{
    if (qEnvironmentVariableIsSet("TESK_AGENT_TRACE"))
        qCInfo(agentTrace).noquote() << "Agent failure" << m_provider << text.source();
    clearUsage();
    m_connectTimer.stop();
    m_pendingRequest.clear();
    m_running = false;
    m_connecting = false;
    m_failed = true;
    m_statusText = text.source();
    appendNotice(QStringLiteral("error"), text);
    finishRequest();
    emit changed();
}

void EditorAgent::finishRequest()
{
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        QVariantMap message = m_messages.at(i).toMap();
        if (message.value(QStringLiteral("role")).toString() != QLatin1String("user"))
            continue;
        if (message.contains(QStringLiteral("finishedAt")))
            return;
        message.insert(QStringLiteral("finishedAt"), nowMs());
        m_messages[i] = message;
        break;
    }
    // A finished request can be taken back while nothing else changed the project since.
    if (m_withdrawAction) {
        m_withdrawAction
            = [this, finished = m_controller.agentProject(), previous = std::move(m_withdrawAction)](bool perform) {
                  if (m_controller.agentBusy() || !(m_controller.agentProject() == finished))
                      return false;
                  return !perform || previous(true);
              };
    }
    saveSession();
    emit messagesChanged();
}

void EditorAgent::clearUsage()
{
    m_rateLimitTimer.stop();
    m_usage = {};
    m_remainingUsage.clear();
    emit usageChanged();
}

void EditorAgent::updateUsage(const QJsonObject& update, bool merge)
{
    m_usage = merge ? mergeUsage(m_usage, update) : update;
    m_remainingUsage = usageRows(m_usage);
    emit usageChanged();
}

QVariantList EditorAgent::usageRows(const QJsonObject& usage)
{
    return usageRowsOf(usage);
}

// ---- Provider settings ----

void EditorAgent::setProvider(const QString& name)
{
    if (name == m_provider || m_running || m_connecting)
        return;
    if (name != QLatin1String("Codex") && name != QLatin1String("WorkBuddy"))
        return;
    clearUsage();
    saveSession();
    m_exitExpected = true;
    killProcess(1500);
    m_mcpServer.close();
    m_mcpPathToken.clear();
    removeMcpConfig();
    m_connectTimer.stop();
    m_threadId.clear();
    m_turnId.clear();
    m_models.clear();
    m_initialized = false;
    if (!m_messages.isEmpty())
        m_restartContext = true;
    m_provider = name;
    UserLibraries libraries;
    libraries.saveAgentProvider(m_provider);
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
    if (m_running || m_connecting || m_process.state() != QProcess::NotRunning)
        return;
    m_executable = value.trimmed();
    UserLibraries().saveAgentPath(m_provider, m_executable);
    emit changed();
}

void EditorAgent::setModel(const QString& value)
{
    if (m_running || m_connecting)
        return;
    m_model = value.trimmed();
    UserLibraries().saveAgentModel(m_provider, m_model);
    // An open WorkBuddy session takes the choice at once; an empty one returns it to the
    // model the session started with.
    if (m_provider == QLatin1String("WorkBuddy") && !m_threadId.isEmpty())
        requestWorkBuddyModel(
            m_model.isEmpty() ? m_codexConfig.value(QStringLiteral("workbuddyDefaultModel")).toString() : m_model);
    emit changed();
}

QVariantMap EditorAgent::codexModelInfo() const
{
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
    if (m_running || m_connecting || !reasoningEfforts().contains(value))
        return;
    const QString id = codexModelInfo().value(QStringLiteral("model")).toString();
    if (id.isEmpty())
        return;
    m_codexEfforts.insert(id, value);
    UserLibraries().saveAgentEfforts(m_codexEfforts);
    emit changed();
}

void EditorAgent::detectExecutable()
{
    if (m_running || m_connecting || isConnected())
        return;
    const bool workBuddy = m_provider == QLatin1String("WorkBuddy");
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

void EditorAgent::restartConversationContext()
{
    m_restartContext = true;
    m_threadId.clear();
    if (m_process.state() != QProcess::NotRunning) {
        m_reconnectAfterExit = true;
        m_exitExpected = true;
        m_process.kill();
    }
}

// ---- Requests ----

bool EditorAgent::withdrawLastRequest()
{
    if (m_running || m_connecting || !m_withdrawAction || !m_withdrawAction(false))
        return false;
    qsizetype last = m_messages.size() - 1;
    while (last >= 0 && m_messages.at(last).toMap().value(QStringLiteral("role")).toString() != QLatin1String("user"))
        --last;
    if (last < 0 || !m_messages.at(last).toMap().contains(QStringLiteral("finishedAt")))
        return false;
    if (!m_withdrawAction(true))
        return false;
    m_withdrawAction = nullptr;
    m_messages.remove(last, m_messages.size() - last);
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
    if (m_running || m_connecting || !m_controller.agentEditing() || text.trimmed().isEmpty() || index < 0
        || index >= m_messages.size())
        return unavailable;
    const QVariantMap revised = m_messages.at(index).toMap();
    if (revised.value(QStringLiteral("role")).toString() != QLatin1String("user")
        || !revised.contains(QStringLiteral("finishedAt"))
        || revised.value(QStringLiteral("at"), 0).toLongLong() != sentAt)
        return unavailable;
    qsizetype next = index + 1;
    while (next < m_messages.size()
        && m_messages.at(next).toMap().value(QStringLiteral("role")).toString() != QLatin1String("user"))
        ++next;
    if (next == m_messages.size() && m_withdrawAction && m_withdrawAction(false)) {
        if (!m_withdrawAction(true))
            return unavailable;
    } else if (!keepProjectEdits) {
        return confirm;
    }
    m_withdrawAction = nullptr;
    m_messages.remove(index, next - index);
    restartConversationContext();
    send(text);
    return {};
}

bool EditorAgent::send(const QString& text)
{
    if (m_running)
        return false;
    if (text.trimmed().isEmpty() || !m_controller.agentEditing())
        return false;
    ensureSessionLoaded();
    if (m_activeSession.isEmpty())
        loadSessions();
    // A project never saved has no folder to keep the conversation in.
    if (m_activeSession.isEmpty()) {
        fail(QStringLiteral("请先保存工程"));
        return false;
    }
    recordUndoPoint();
    m_pendingRequest = text.trimmed().left(requestLimit);
    m_running = true;
    m_stopRequested = false;
    append(QStringLiteral("user"), m_pendingRequest, QString());
    emit changed();
    // Without an open conversation the turn is sent once it is open; a reconnect that is
    // already under way opens it.
    if (!m_threadId.isEmpty())
        startTurn();
    else if (!m_reconnectAfterExit)
        connectAgent();
    return true;
}

void EditorAgent::recordUndoPoint()
{
    const std::shared_ptr<const AgentUndoPoint> point = m_controller.agentUndoPoint();
    m_projectUnchanged = [this, copy = point->project()] { return m_controller.agentProject() == copy; };
    m_withdrawAction = [this, point](bool perform) {
        if (perform && !(m_controller.agentProject() == point->project())) {
            const bool before = m_applyingAgentEdit;
            m_applyingAgentEdit = true;
            const auto restore = qScopeGuard([this, before] { m_applyingAgentEdit = before; });
            m_controller.agentRestore(*point);
        }
        // A request still running cannot be taken back.
        return perform;
    };
}

void EditorAgent::watchRequestProject()
{
    if (!m_running || !m_withdrawAction || !m_projectUnchanged || m_projectUnchanged())
        return;
    if (m_applyingAgentEdit) {
        m_projectUnchanged = [this, copy = m_controller.agentProject()] { return m_controller.agentProject() == copy; };
        return;
    }
    // The user edited during the request: a restore would take their edit too.
    m_withdrawAction = nullptr;
}

void EditorAgent::connectAgent()
{
    if (!m_controller.agentEditing()) {
        fail(QStringLiteral("请先打开工程"));
        return;
    }
    if (!m_threadId.isEmpty())
        return;
    if (m_process.state() == QProcess::NotRunning) {
        if (m_activeSession.isEmpty()) {
            const QString request = m_pendingRequest;
            const bool wasRunning = m_running;
            loadSessions();
            m_pendingRequest = request;
            m_running = wasRunning;
            if (m_activeSession.isEmpty())
                return;
        }
        if (m_provider == QLatin1String("WorkBuddy"))
            startWorkBuddy();
        else
            startCodex();
        return;
    }
    if (!m_connecting) {
        m_reconnectAfterExit = true;
        m_exitExpected = true;
        m_process.kill();
    }
}

void EditorAgent::startCodex()
{
    m_executable = locateCodexExecutable(m_executable);
    if (m_executable.isEmpty()) {
        fail(QStringLiteral("未找到 Codex，请安装 Codex 桌面版或命令行工具后重试"));
        return;
    }
    const CodexCommand command = codexCommand(m_executable);
    if (command.program.isEmpty()) {
        fail(QStringLiteral("Codex 的 Node.js 环境不可用，请使用 Codex 桌面版或原生可执行文件"));
        return;
    }
    UserLibraries().saveAgentPath(QStringLiteral("Codex"), m_executable);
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
    m_statusText = connectingText;
    m_outputBuffer.clear();
    m_connecting = true;
    m_initialized = false;
    m_stopRequested = false;
    m_exitExpected = false;
    m_failed = false;
    emit changed();
    m_connectTimer.start();
    const QString folder = sessionDirectory();
    QDir().mkpath(folder);
    m_process.setWorkingDirectory(folder);
    platform::endWithEditorAsGroup(m_process);
    m_process.start(program, arguments, QIODevice::ReadWrite);
}

void EditorAgent::startWorkBuddy()
{
    m_executable = locateWorkBuddy(m_executable);
    if (m_executable.isEmpty()) {
        fail(QStringLiteral("未找到 WorkBuddy 兼容 CLI，请安装 CodeBuddy CLI 或设置路径"));
        return;
    }
    if (!startMcpServer()) {
        fail(QStringLiteral("无法启动本机剪辑工具连接"));
        return;
    }
    CodexCommand command = codexCommand(m_executable);
    // The npm entry script has no suffix; it and ES modules run through the Node.js of the PATH.
    const QString suffix = QFileInfo(m_executable).suffix();
    if (suffix.isEmpty() || suffix.compare(QLatin1String("mjs"), Qt::CaseInsensitive) == 0)
        command = {QStandardPaths::findExecutable(QStringLiteral("node")), {m_executable}};
    if (command.program.isEmpty()) {
        fail(QStringLiteral("WorkBuddy CLI 需要 Node.js 运行环境"));
        return;
    }
    UserLibraries().saveAgentPath(QStringLiteral("WorkBuddy"), m_executable);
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
    auto folder = std::make_unique<QTemporaryDir>(workbuddyprotocol::mcpConfigFolderTemplate());
    if (!folder->isValid()
        || !QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    const QString path = folder->filePath(QStringLiteral("mcp.json"));
    const QByteArray config = QJsonDocument(workbuddyprotocol::mcpConfig(mcpEndpoint())).toJson(QJsonDocument::Compact);
    if (!platform::writeFileAtomically(path, config, nullptr, QFile::ReadOwner | QFile::WriteOwner))
        return {};
    m_mcpConfigFolder = std::move(folder);
    return path;
}

void EditorAgent::removeMcpConfig()
{
    m_mcpConfigFolder.reset();
}

void EditorAgent::startWorkBuddyTurn(const QString& text)
{
    m_turnId = newId();
    m_statusText = QStringLiteral("WorkBuddy 正在处理…");
    emit changed();
    request(QStringLiteral("session/prompt"),
        QJsonObject{
            {QStringLiteral("sessionId"), m_threadId},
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
        QJsonObject{{QStringLiteral("sessionId"), m_threadId}, {QStringLiteral("modelId"), modelId}}, setModelId);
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
    if (method == QLatin1StringView("session/update") && !m_threadId.isEmpty()
        && params.value(QLatin1StringView("sessionId")).toString() == m_threadId) {
        const QJsonObject update = params.value(QLatin1StringView("update")).toObject();
        const QJsonValue meta = update.value(QLatin1StringView("_meta"));
        if (meta.isObject() && meta.toObject().contains(QLatin1StringView("accountUsage")))
            updateUsage(meta.toObject(), false);
        if (update.value(QLatin1StringView("sessionUpdate")).toString() != QLatin1StringView("agent_message_chunk"))
            return;
        const QJsonObject content = update.value(QLatin1StringView("content")).toObject();
        if (content.value(QLatin1StringView("type")).toString() != QLatin1StringView("text"))
            return;
        if (m_chunkItemId.isNull() || m_chunkItemTurn != m_turnId) {
            m_chunkItemTurn = m_turnId;
            m_chunkItemId = QLatin1StringView("workbuddy-") + m_turnId;
        }
        receiveChunk(m_chunkItemId, content.value(QLatin1StringView("text")).toString());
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
        const SourceText text = SourceText::filled(QStringLiteral("WorkBuddy 返回错误：%1"),
            {workbuddyprotocol::errorDetail(
                message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString())});
        // A refused model leaves the session, and a prompt sent right after the choice, on the
        // session's own model: it ends no request.
        if (id == setModelId) {
            m_model.clear();
            appendNotice(QStringLiteral("notice"), text);
            return;
        }
        fail(text);
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        m_initialized = true;
        request(QStringLiteral("session/new"),
            QJsonObject{{QStringLiteral("cwd"), sessionDirectory()}, {QStringLiteral("mcpServers"), QJsonArray()}},
            threadStartId);
        break;
    case threadStartId:
        openWorkBuddySession(result);
        break;
    case turnStartId: {
        const bool completed = m_running && !m_stopRequested
            && result.value(QStringLiteral("stopReason")).toString() != QLatin1String("cancelled");
        m_running = false;
        m_stopRequested = false;
        m_turnId.clear();
        m_statusText = QStringLiteral("已连接 WorkBuddy");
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
    m_threadId = result.value(QStringLiteral("sessionId")).toString();
    if (m_threadId.isEmpty()) {
        fail(QStringLiteral("WorkBuddy 未返回会话，请先登录 CodeBuddy CLI"));
        return;
    }
    m_connectTimer.stop();
    m_connecting = false;
    m_statusText = QStringLiteral("已连接 WorkBuddy");
    const workbuddyprotocol::SessionModels offered = workbuddyprotocol::sessionModels(result);
    m_models = offered.models;
    if (offered.defaultModel.isNull())
        m_codexConfig.remove(QStringLiteral("workbuddyDefaultModel"));
    else
        m_codexConfig.insert(QStringLiteral("workbuddyDefaultModel"), offered.defaultModel);
    const bool listed = std::any_of(m_models.cbegin(), m_models.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == m_model; });
    // A stored choice the session does not offer gives way to its default; the setting keeps it.
    if (!m_models.isEmpty() && !m_model.isEmpty() && !listed)
        m_model.clear();
    requestWorkBuddyModel(m_model);
    emit changed();
    if (!m_pendingRequest.isEmpty())
        startTurn();
}

void EditorAgent::readOutput()
{
    readOutputBytes(m_process.readAllStandardOutput());
}

void EditorAgent::readOutputBytes(const QByteArray& bytes)
{
    m_outputBuffer.append(bytes);
    if (m_outputBuffer.size() > outputLimit) {
        fail(QStringLiteral("Codex 响应过大，连接已停止"));
        m_outputBuffer.clear();
        m_process.kill();
        return;
    }
    qsizetype start = 0;
    for (qsizetype end = m_outputBuffer.indexOf('\n'); end >= 0; end = m_outputBuffer.indexOf('\n', start)) {
        QJsonParseError error;
        // Parsed where it lies: the buffer is not touched until the line is handled.
        const QJsonDocument line
            = QJsonDocument::fromJson(QByteArray::fromRawData(m_outputBuffer.constData() + start, end - start), &error);
        start = end + 1;
        if (error.error == QJsonParseError::NoError && line.isObject())
            receive(line.object());
    }
    m_outputBuffer.remove(0, start);
}

void EditorAgent::receive(const QJsonObject& message)
{
    if (m_provider == QLatin1String("WorkBuddy")) {
        receiveWorkBuddy(message);
        return;
    }
    const QString method = message.value(QStringLiteral("method")).toString();
    if (m_tracing && method != QLatin1String("item/agentMessage/delta")) {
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
        m_turnId = params.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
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
    if (m_process.state() != QProcess::Running)
        return;
    m_process.write(codexprotocol::frame(message, m_provider == QLatin1String("WorkBuddy")));
}

void EditorAgent::request(const QString& method, const QJsonObject& params, int id)
{
    write(QJsonObject{
        {QStringLiteral("id"), id}, {QStringLiteral("method"), method}, {QStringLiteral("params"), params}});
}

void EditorAgent::handshake()
{
    const QString version = QCoreApplication::applicationVersion();
    if (m_provider == QLatin1String("WorkBuddy")) {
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
            appendNotice(QStringLiteral("notice"), QStringLiteral("无法读取模型列表，将使用 Codex 默认模型"));
            startThread();
        } else {
            const QString text
                = message.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
            fail(SourceText::filled(QStringLiteral("Codex 返回错误：%1"), {codexprotocol::shortError(text)}));
        }
        return;
    }
    const QJsonObject result = message.value(QStringLiteral("result")).toObject();
    switch (id) {
    case initializeId:
        m_initialized = true;
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("initialized")}, {QStringLiteral("params"), QJsonObject()}});
        request(QStringLiteral("config/read"), QJsonObject{{QStringLiteral("includeLayers"), false}}, configReadId);
        break;
    case configReadId:
        m_codexConfig = codexprotocol::threadConfig(result);
        request(QStringLiteral("account/read"), QJsonObject{{QStringLiteral("refreshToken"), false}}, accountReadId);
        break;
    case accountReadId:
        if (result.value(QStringLiteral("requiresOpenaiAuth")).toBool(true)
            && !result.value(QStringLiteral("account")).isObject()) {
            fail(QStringLiteral("Codex 尚未登录，请先在 Codex 中登录后重试"));
            m_exitExpected = true;
            m_process.kill();
            return;
        }
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
        m_models.clear();
        request(QStringLiteral("model/list"),
            QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("includeHidden"), false}}, modelListId);
        break;
    case modelListId: {
        for (const QJsonValue& entry : result.value(QStringLiteral("data")).toArray()) {
            const QJsonObject listed = entry.toObject();
            if (!listed.value(QStringLiteral("hidden")).toBool(false))
                m_models.append(listed.toVariantMap());
        }
        const QString cursor = result.value(QStringLiteral("nextCursor")).toString();
        if (!cursor.isEmpty()) {
            request(QStringLiteral("model/list"),
                QJsonObject{{QStringLiteral("limit"), 100}, {QStringLiteral("cursor"), cursor}}, modelListId);
            return;
        }
        const bool listed = std::any_of(m_models.cbegin(), m_models.cend(),
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("model")).toString() == m_model; });
        // A model that went away is no longer offered; Codex picks its default.
        if (!m_model.isEmpty() && !listed)
            m_model.clear();
        emit changed();
        startThread();
        break;
    }
    case threadStartId:
        m_connecting = false;
        m_threadId = result.value(QStringLiteral("thread")).toObject().value(QStringLiteral("id")).toString();
        m_connectTimer.stop();
        if (m_threadId.isEmpty()) {
            fail(QStringLiteral("Codex 没有返回会话"));
            return;
        }
        m_statusText = QStringLiteral("已连接 Codex");
        emit changed();
        if (!m_pendingRequest.isEmpty())
            startTurn();
        break;
    case turnStartId:
        m_turnId = result.value(QStringLiteral("turn")).toObject().value(QStringLiteral("id")).toString();
        if (m_stopRequested && !m_turnId.isEmpty())
            requestStop();
        break;
    case rateLimitsId:
        updateUsage(result, false);
        m_rateLimitTimer.start();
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
    if (!m_messages.isEmpty()) {
        QVariant& last = m_messages.last();
        if (last.metaType() == QMetaType::fromType<QVariantMap>()) {
            auto* message = static_cast<QVariantMap*>(last.data());
            const auto id = message->constFind(QStringLiteral("id"));
            if (id != message->cend() && id->toString() == itemId) {
                QVariant& text = (*message)[QStringLiteral("text")];
                if (text.metaType() == QMetaType::fromType<QString>())
                    static_cast<QString*>(text.data())->append(delta);
                else
                    text = text.toString() + delta;
                if (!m_messagesTimer.isActive())
                    m_messagesTimer.start();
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
    const bool completedNormally = m_running && !m_stopRequested && outcome == QLatin1String("completed");
    m_turnId.clear();
    m_running = false;
    m_stopRequested = false;
    m_statusText = outcome == QLatin1String("failed") ? QStringLiteral("任务失败") : QStringLiteral("已连接 Codex");
    const QJsonValue error = turn.value(QStringLiteral("error"));
    if (!error.isUndefined() && !error.isNull())
        append(QStringLiteral("error"), error.toObject().value(QStringLiteral("message")).toString(), QString());
    finishRequest();
    if (!m_pendingSessionsRoot.isEmpty()) {
        const QString folder = std::exchange(m_pendingSessionsRoot, QString());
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
    const bool current = m_running && !m_stopRequested && !m_threadId.isEmpty()
        && params.value(QStringLiteral("threadId")).toString() == m_threadId;
    const QJsonObject result
        = current ? invokeTool(tool, arguments) : agenttools::failure(QStringLiteral("cancelled_or_stale_session"));
    const QJsonArray items = codexprotocol::contentItems(result);
    const bool ok = result.value(QStringLiteral("ok")).toBool(false);
    QString label = tool;
    if (tool == QLatin1String("tesk_command")) {
        const QJsonValue method = arguments.value(QStringLiteral("method"));
        label = method.isString() ? method.toString() : QStringLiteral("tesk_command");
    }
    // The tool's own failure text is shown as it came.
    const SourceText line = ok ? SourceText::filled(QStringLiteral("%1: 指令已执行"), {label})
                               : SourceText::verbatim(label + QLatin1String(": ")
                                   + items.first().toObject().value(QStringLiteral("text")).toString());
    appendNotice(tool == QLatin1String("tesk_command") ? QStringLiteral("command") : QStringLiteral("tool"), line);
    write(QJsonObject{
        {QStringLiteral("id"), message.value(QStringLiteral("id"))},
        {QStringLiteral("result"),
            QJsonObject{{QStringLiteral("success"), ok}, {QStringLiteral("contentItems"), items}}},
    });
}

void EditorAgent::startThread()
{
    request(QStringLiteral("thread/start"),
        codexprotocol::threadParams(m_process.workingDirectory(), tools(), m_codexConfig, m_model), threadStartId);
}

void EditorAgent::startTurn()
{
    if (m_pendingRequest.isEmpty())
        return;
    const QString text = std::exchange(m_pendingRequest, QString());
    m_failed = false;
    m_statusText = QStringLiteral("Codex 正在处理…");
    emit changed();
    QString history;
    if (m_restartContext) {
        if (m_messages.size() >= 2)
            history = codexprotocol::conversationHistory(m_messages);
        m_restartContext = false;
    }
    const QString turnText
        = codexprotocol::turnText(history, sessionDirectory(), codexprotocol::referenceLines(m_references, text), text);
    if (m_provider == QLatin1String("WorkBuddy")) {
        startWorkBuddyTurn(turnText);
        return;
    }
    QJsonObject params{
        {QStringLiteral("threadId"), m_threadId},
        {QStringLiteral("input"),
            QJsonArray{
                QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), turnText}}}},
        {QStringLiteral("serviceTierForTurn"), m_fastMode ? QStringLiteral("fast") : QStringLiteral("default")},
    };
    QString chosen = codexModelInfo().value(QStringLiteral("model")).toString();
    if (chosen.isEmpty())
        chosen = m_model;
    if (!chosen.isEmpty())
        params.insert(QStringLiteral("model"), chosen);
    const QString effort = reasoningEffort();
    if (!effort.isEmpty())
        params.insert(QStringLiteral("effort"), effort);
    request(QStringLiteral("turn/start"), params, turnStartId);
}

void EditorAgent::requestStop()
{
    ++m_nextRequestId;
    request(QStringLiteral("turn/interrupt"),
        QJsonObject{{QStringLiteral("threadId"), m_threadId}, {QStringLiteral("turnId"), m_turnId}}, m_nextRequestId);
}

void EditorAgent::pollRateLimits()
{
    if (m_provider == QLatin1String("Codex") && !m_threadId.isEmpty())
        request(QStringLiteral("account/rateLimits/read"), rateLimitsParams, rateLimitsId);
}

void EditorAgent::connectTimedOut()
{
    fail(QStringLiteral("Codex 连接超时，请检查登录状态和程序版本"));
    m_process.kill();
}

void EditorAgent::processFinished()
{
    const bool unexpected = !m_exitExpected && (m_running || m_connecting);
    const bool reconnect = m_reconnectAfterExit;
    m_exitExpected = false;
    m_connecting = false;
    m_reconnectAfterExit = false;
    m_connectTimer.stop();
    m_threadId.clear();
    m_initialized = false;
    m_turnId.clear();
    clearUsage();
    if (reconnect && m_controller.agentEditing()) {
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
        return;
    }
    if (m_failed) {
        emit changed();
        return;
    }
    if (unexpected) {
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
    m_pendingRequest.clear();
    m_stopRequested = true;
    m_failed = false;
    if (m_provider == QLatin1String("WorkBuddy") && !m_threadId.isEmpty() && m_running) {
        write(QJsonObject{
            {QStringLiteral("method"), QStringLiteral("session/cancel")},
            {QStringLiteral("params"), QJsonObject{{QStringLiteral("sessionId"), m_threadId}}},
        });
        m_statusText = QStringLiteral("正在停止…");
        const QString turn = m_turnId;
        QTimer::singleShot(m_timings.stopWatchdogMs, Qt::CoarseTimer, this, [this, turn] { stopWatchdog(turn); });
        emit changed();
        return;
    }
    if (!m_turnId.isEmpty()) {
        requestStop();
    } else if (m_running || m_connecting) {
        m_exitExpected = true;
        m_connecting = false;
        m_running = false;
        m_connectTimer.stop();
        m_process.kill();
        finishRequest();
    }
    m_statusText = QStringLiteral("正在停止…");
    emit changed();
}

void EditorAgent::stopWatchdog(const QString& turn)
{
    if (!m_stopRequested || !m_running || m_turnId != turn)
        return;
    m_exitExpected = true;
    fail(QStringLiteral("外部助手未响应停止请求，连接已关闭"));
    m_process.kill();
}

void EditorAgent::clearConversation()
{
    m_messages.clear();
}

QJsonObject EditorAgent::uiSnapshot()
{
    return tesk::uiSnapshot(m_uiItems);
}

QJsonObject EditorAgent::uiAction(const QJsonObject& request)
{
    return tesk::uiAction(m_uiItems, request);
}

void EditorAgent::reset()
{
    clearUsage();
    m_mcpServer.close();
    m_mcpPathToken.clear();
    saveSession();
    m_withdrawAction = nullptr;
    m_projectUnchanged = nullptr;
    m_activeSession.clear();
    m_uiItems.listed.clear();
    m_references.clear();
    m_confirmedReferences.clear();
    m_pendingRequest.clear();
    m_threadId.clear();
    m_turnId.clear();
    m_running = false;
    m_failed = false;
    m_stopRequested = true;
    m_connecting = false;
    m_reconnectAfterExit = false;
    m_exitExpected = true;
    m_connectTimer.stop();
    killProcess();
    removeMcpConfig();
    if (!m_pendingSessionsRoot.isEmpty()) {
        const QString folder = m_pendingSessionsRoot;
        m_pendingSessionsRoot.clear();
        relocateSessions(folder);
    }
    clearConversation();
    m_statusText = QStringLiteral("未连接");
    emit messagesChanged();
    emit changed();
}

// ---- References and the file tool ----

bool EditorAgent::addReference(const QUrl& path)
{
    if (m_running || m_references.size() >= agentreferences::fileLimit || !path.isLocalFile())
        return false;
    const QVariantMap entry = agentreferences::fileEntry(path.toLocalFile());
    if (entry.isEmpty())
        return false;
    const QString absolute = entry.value(QStringLiteral("path")).toString();
    const qsizetype listed = agentreferences::indexOfPath(m_references, absolute);
    m_confirmedReferences.insert(platform::pathKey(
        listed < 0 ? absolute : m_references.at(listed).toMap().value(QStringLiteral("path")).toString()));
    if (listed >= 0)
        return true;
    m_references.append(entry);
    saveSession();
    emit changed();
    return true;
}

void EditorAgent::removeReference(int index)
{
    if (m_running || index < 0 || index >= m_references.size())
        return;
    m_references.removeAt(index);
    saveSession();
    emit changed();
}

void EditorAgent::mention(const QString& kind, const QString& id, const QString& label)
{
    if (m_running || id.isEmpty() || label.isEmpty() || m_references.size() >= agentreferences::mentionLimit
        || !agentreferences::mentionKind(kind))
        return;
    const QVariantMap entry = agentreferences::mentionEntry(kind, id, label, m_controller.agentTimelineId());
    const QString token = entry.value(QStringLiteral("token")).toString();
    if (agentreferences::indexOfToken(m_references, token) < 0) {
        m_references.append(entry);
        saveSession();
        emit changed();
    }
    emit mentionRequested(token);
}

QVariantList EditorAgent::mentionCandidates(const QString& query) const
{
    if (m_mentionIndexStale) {
        m_mentionIndex.rebuild(m_controller);
        m_mentionIndexStale = false;
    }
    return m_mentionIndex.candidates(m_controller, query);
}

void EditorAgent::mentionSourcesChanged()
{
    m_mentionIndexStale = true;
}

QStringList EditorAgent::readableReferences() const
{
    const QString project = sessionfiles::canonicalPath(m_controller.agentProjectFolder());
    QStringList readable;
    for (const QString& path : agentreferences::filePaths(m_references)) {
        if (m_confirmedReferences.contains(platform::pathKey(path))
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
    const bool before = m_applyingAgentEdit;
    m_applyingAgentEdit = true;
    const auto restore = qScopeGuard([this, before] { m_applyingAgentEdit = before; });

    using Tool = std::function<QJsonObject(EditorAgent&, const QJsonObject&)>;
    static const QHash<QString, Tool> tools = {
        {QStringLiteral("tesk_get_project"),
            [](EditorAgent& agent, const QJsonObject&) { return agent.m_controller.automationSnapshot(); }},
        {QStringLiteral("tesk_apply_edits"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.m_controller.automationApply(args); }},
        {QStringLiteral("tesk_list_commands"),
            [](EditorAgent& agent, const QJsonObject&) { return agent.m_controller.automationCommands(); }},
        {QStringLiteral("tesk_capabilities"),
            [](EditorAgent& agent, const QJsonObject&) {
                QJsonObject result = agent.m_controller.automationCommands();
                result.insert(QStringLiteral("provider"), agent.m_provider);
                result.insert(QStringLiteral("usageAvailable"), !agent.m_remainingUsage.isEmpty());
                result.insert(QStringLiteral("authentication"),
                    QStringLiteral("User completes sign-in manually. Model jobs require the TESK account and its "
                                   "quota. Discover resource/preset/drop/export commands from this live catalog."));
                return result;
            }},
        {QStringLiteral("tesk_command"),
            [](EditorAgent& agent, const QJsonObject& args) {
                const agenttools::Redirected redirected = agenttools::redirectExport(args, agent.sessionDirectory());
                return redirected.refusal ? *redirected.refusal
                                          : agent.m_controller.automationCommand(redirected.request);
            }},
        {QStringLiteral("tesk_ui_snapshot"), [](EditorAgent& agent, const QJsonObject&) { return agent.uiSnapshot(); }},
        {QStringLiteral("tesk_ui_action"),
            [](EditorAgent& agent, const QJsonObject& args) { return agent.uiAction(args); }},
        {QStringLiteral("tesk_download_resource"),
            [](EditorAgent& agent, const QJsonObject& args) {
                if (args.value(QStringLiteral("id")).toString().isEmpty() || !agent.m_controller.agentEditing())
                    return agenttools::failure(QStringLiteral("missing_resource_or_project"));
                return agenttools::downloadResource(agent.m_controller.agentResources(), args);
            }},
        {QStringLiteral("tesk_find_resources"),
            [](EditorAgent& agent, const QJsonObject& args) {
                return agenttools::findResources(agent.m_controller.agentResources(), args);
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
    m_mcpServer.close();
    m_mcpServer.disconnect(this);
    m_mcpPathToken = newId() + newId();
    if (!m_mcpServer.listen(QHostAddress::LocalHost, 0))
        return false;
    connect(&m_mcpServer, &QTcpServer::newConnection, this, &EditorAgent::acceptMcpConnections);
    return true;
}

QUrl EditorAgent::mcpEndpoint() const
{
    if (!m_mcpServer.isListening())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_mcpServer.serverPort());
    url.setPath(QLatin1Char('/') + m_mcpPathToken + QLatin1String("/mcp"));
    return url;
}

void EditorAgent::acceptMcpConnections()
{
    while (QTcpSocket* socket = m_mcpServer.nextPendingConnection()) {
        m_mcpConnections.removeIf([](const auto& open) { return open->socket.isNull(); });
        // Any local process may connect: beyond the limit the oldest connection that has not
        // shown the token gives way, so idle ones cannot hold the real client out; only when
        // every one has shown it is the newcomer dropped unread.
        if (m_mcpConnections.size() >= mcpConnectionLimit) {
            const auto untrusted = std::find_if(
                m_mcpConnections.begin(), m_mcpConnections.end(), [](const auto& open) { return !open->trusted; });
            if (untrusted == m_mcpConnections.end()) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            const QPointer<QTcpSocket> dropped = (*untrusted)->socket;
            m_mcpConnections.erase(untrusted);
            dropped->abort();
            dropped->deleteLater();
        }
        auto connection = std::make_shared<McpConnection>();
        connection->socket = socket;
        m_mcpConnections.append(connection);
        socket->setReadBufferSize(mcp::receiveLimit + 1);
        QTimer::singleShot(
            m_timings.mcpConnectionMs, Qt::CoarseTimer, socket, [socket] { socket->disconnectFromHost(); });
        QTimer::singleShot(
            m_timings.mcpTokenMs, Qt::CoarseTimer, socket, [socket, shown = std::weak_ptr<McpConnection>(connection)] {
                const std::shared_ptr<McpConnection> open = shown.lock();
                if (open && open->trusted)
                    return;
                socket->abort();
                socket->deleteLater();
            });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this,
            [this, socket, connection] { readMcpConnection(socket, *connection); });
    }
}

void EditorAgent::readMcpConnection(QTcpSocket* socket, McpConnection& connection)
{
    QByteArray& received = connection.received;
    if (connection.answered) {
        socket->readAll();
        return;
    }
    received.append(socket->readAll());
    // A connection still open when the server was closed reaches no endpoint.
    if (m_mcpPathToken.isEmpty() || !m_mcpServer.isListening()) {
        connection.answered = true;
        socket->write(mcp::response(404));
        socket->disconnectFromHost();
        return;
    }
    const QByteArray endpoint = (QLatin1Char('/') + m_mcpPathToken + QLatin1String("/mcp")).toUtf8();
    connection.trusted = connection.trusted || mcp::presentsToken(received, endpoint);
    const mcp::Request request = mcp::readRequest(received, endpoint);
    if (request.state == mcp::Request::State::Incomplete)
        return;
    connection.answered = true;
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
    if (!m_toolLine.first.isEmpty())
        appendNotice(std::exchange(m_toolLine.first, QString()), std::exchange(m_toolLine.second, SourceText()));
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
    const QJsonObject result = m_running && !m_stopRequested && m_controller.agentEditing()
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
    m_toolLine = {
        role, SourceText::filled(failed ? QStringLiteral("%1: 执行失败") : QStringLiteral("%1: 指令已执行"), {label})};
    return answer;
}

// ---- The editor's announcements ----

void EditorAgent::projectEntered()
{
    const QString candidate = QDir(m_controller.agentProjectFolder()).filePath(QStringLiteral("sessions"));
    if (m_applyingAgentEdit && QDir::cleanPath(m_sessionsRoot) == QDir::cleanPath(candidate))
        return;
    loadSessions();
}

void EditorAgent::editorChanged()
{
    m_mentionIndexStale = true;
    watchRequestProject();
    if (!m_controller.agentEditing() && (m_process.state() != QProcess::NotRunning || !m_messages.isEmpty()))
        reset();
}

// ---- Sessions ----

QString EditorAgent::sessionDirectory() const
{
    if (m_sessionsRoot.isEmpty() || m_activeSession.isEmpty())
        return {};
    return QDir(m_sessionsRoot).filePath(m_activeSession);
}

void EditorAgent::saveSession()
{
    storeSession(true);
}

void EditorAgent::saveSessionSoon()
{
    storeSession(false);
}

void EditorAgent::storeSession(bool waitForDisk)
{
    ensureSessionLoaded();
    // A conversation is written only when it changed: one stored unchanged is not rewritten, and
    // a new empty one makes no folder until it is used.
    const bool unchanged = m_sessionsRoot.isEmpty() || m_activeSession.isEmpty()
        || (!m_saveFailed && m_messages == m_savedMessages && m_references == m_savedReferences
            && (m_sessionStored || (m_messages.isEmpty() && m_references.isEmpty())));
    const bool wasStored = m_sessionStored;
    if (!unchanged) {
        m_sessionWriter.save({m_sessionsRoot, m_activeSession, m_messages, m_references});
        m_saveFailed = false;
        markSessionSaved(true);
    }
    // Whatever was handed over before is on disk once a save waits, changed or not.
    if (waitForDisk && !m_sessionWriter.flush()) {
        m_saveFailed = true;
        m_statusText = QStringLiteral("会话保存失败，请检查工程目录权限");
        return;
    }
    // The title changes only with the first request, which is saved waiting: a line a request
    // adds to a stored session leaves the list alone.
    if (unchanged || (!waitForDisk && wasStored))
        return;
    const QString title = agentsessions::sessionTitle(m_messages);
    for (QVariant& entry : m_sessions) {
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("id")).toString() == m_activeSession) {
            map.insert(QStringLiteral("title"), title);
            entry = map;
            return;
        }
    }
    m_sessions.prepend(QVariantMap{{QStringLiteral("id"), m_activeSession}, {QStringLiteral("title"), title}});
}

void EditorAgent::loadSessions()
{
    reset();
    m_sessions.clear();
    m_activeSession.clear();
    m_references.clear();
    const QString folder = m_controller.agentProjectFolder();
    // A project that has not been saved yet has no folder to keep sessions in.
    if (folder.isEmpty()) {
        m_sessionsRoot.clear();
        emit changed();
        return;
    }
    m_sessionsRoot = QDir(folder).filePath(QStringLiteral("sessions"));
    const agentsessions::HeadListing heads = agentsessions::listSessionHeads(m_sessionsRoot);
    m_sessions = heads.listed;
    QStringList names = heads.unread;
    for (const QVariant& entry : heads.listed)
        names.append(entry.toMap().value(QStringLiteral("id")).toString());
    if (names.isEmpty()) {
        newSession();
    } else {
        std::sort(names.begin(), names.end());
        const QString active = agentsessions::readActiveSession(m_sessionsRoot);
        loadSessionInBackground(names.contains(active) ? active : names.constFirst(), heads.unread);
    }
    emit changed();
}

void EditorAgent::loadSessionInBackground(const QString& id, const QStringList& unread)
{
    m_activeSession = id;
    markSessionSaved(true);
    m_sessionLoader.start(
        [root = m_sessionsRoot, id, unread] {
            agentsessions::LoadedSessions loaded;
            loaded.opened = agentsessions::readSession(root, id);
            QStringList others = unread;
            others.removeAll(id);
            loaded.listed = agentsessions::listReadWhole(root, others);
            if (unread.contains(id) && loaded.opened.valid)
                loaded.listed.append(
                    QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("title"), loaded.opened.title}});
            return loaded;
        },
        this, [this] { ensureSessionLoaded(); });
}

void EditorAgent::ensureSessionLoaded()
{
    std::optional<agentsessions::LoadedSessions> loaded = m_sessionLoader.take();
    if (!loaded)
        return;
    m_sessions = agentsessions::mergedListing(m_sessions, loaded->listed);
    // A file damaged since the list was read leaves the agent without an active session, and a
    // project whose only sessions are damaged gets a new one.
    if (!loaded->opened.valid) {
        m_activeSession.clear();
        if (m_sessions.isEmpty())
            newSession();
        emit changed();
        return;
    }
    m_messages = std::move(loaded->opened.messages);
    m_references = std::move(loaded->opened.references);
    m_restartContext = !m_messages.isEmpty();
    markSessionSaved(true);
    emit messagesChanged();
    emit changed();
}

void EditorAgent::markSessionSaved(bool stored)
{
    m_savedMessages = m_messages;
    m_savedReferences = m_references;
    m_sessionStored = stored;
}

void EditorAgent::newSession()
{
    if (m_running || m_connecting || m_sessionsRoot.isEmpty())
        return;
    ensureSessionLoaded();
    saveSession();
    reset();
    m_activeSession = newId();
    clearConversation();
    m_references.clear();
    m_restartContext = false;
    markSessionSaved(false);
    m_sessions.prepend(QVariantMap{
        {QStringLiteral("id"), m_activeSession}, {QStringLiteral("title"), agentsessions::sessionTitle(m_messages)}});
    emit messagesChanged();
    emit changed();
}

void EditorAgent::switchSession(const QString& id)
{
    ensureSessionLoaded();
    if (m_running || m_connecting || id == m_activeSession)
        return;
    const bool listed = std::any_of(m_sessions.cbegin(), m_sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    if (!listed)
        return;
    saveSession();
    reset();
    const QFileInfo folder(QDir(m_sessionsRoot).filePath(id));
    // A new session not used yet is listed without a folder: it opens empty.
    if (!folder.exists() && !folder.isSymLink()) {
        m_activeSession = id;
        m_restartContext = false;
        markSessionSaved(false);
        emit messagesChanged();
        emit changed();
        return;
    }
    const agentsessions::StoredSession stored = agentsessions::readSession(m_sessionsRoot, id);
    // A file damaged since the list was read leaves the agent without an active session.
    if (!stored.valid)
        return;
    m_activeSession = id;
    m_messages = stored.messages;
    m_references = stored.references;
    m_restartContext = !m_messages.isEmpty();
    markSessionSaved(true);
    agentsessions::writeActiveSession(m_sessionsRoot, m_activeSession);
    emit messagesChanged();
    emit changed();
}

bool EditorAgent::deleteSession(const QString& id)
{
    if (m_running || m_connecting || id.isEmpty())
        return false;
    ensureSessionLoaded();
    // A write of the session still under way would make its folder anew.
    m_sessionWriter.flush();
    const bool listed = std::any_of(m_sessions.cbegin(), m_sessions.cend(),
        [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
    // A new session never used has nothing on disk to remove.
    const QFileInfo folder(QDir(m_sessionsRoot).filePath(id));
    const bool unstored = listed && !folder.exists() && !folder.isSymLink();
    if (!listed || (!unstored && !agentsessions::removableSession(m_sessionsRoot, id)))
        return false;
    const bool active = id == m_activeSession;
    if (active) {
        reset();
        if (m_process.state() != QProcess::NotRunning)
            m_process.waitForFinished(1500);
        m_activeSession.clear();
        clearConversation();
        m_references.clear();
    }
    if (unstored || agentsessions::removeSession(m_sessionsRoot, id)) {
        m_sessions.removeIf(
            [&](const QVariant& entry) { return entry.toMap().value(QStringLiteral("id")).toString() == id; });
        if (active) {
            if (m_sessions.isEmpty())
                newSession();
            else
                switchSession(m_sessions.constFirst().toMap().value(QStringLiteral("id")).toString());
        }
        emit messagesChanged();
        emit changed();
        return true;
    }
    if (active)
        switchSession(id);
    m_statusText = QStringLiteral("会话文件夹暂时无法删除，请检查文件是否被占用");
    emit changed();
    return false;
}

bool EditorAgent::relocateSessions(const QString& projectFolder)
{
    const QString target = QDir(QFileInfo(projectFolder).absoluteFilePath()).filePath(QStringLiteral("sessions"));
    if (m_sessionsRoot.isEmpty() || QDir::cleanPath(target) == QDir::cleanPath(m_sessionsRoot))
        return true;
    saveSession();
    const bool wasConnected = isConnected();
    if (m_running) {
        m_pendingSessionsRoot = projectFolder;
        return true;
    }
    // Sessions never used have no folder yet: the new place is simply where it will be made.
    if (!QFileInfo::exists(m_sessionsRoot) && !QFileInfo(m_sessionsRoot).isSymLink()) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return false;
        m_sessionsRoot = target;
        return true;
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_exitExpected = true;
        killProcess(1500);
    }
    m_threadId.clear();
    m_turnId.clear();
    m_restartContext = true;
    const QString moved = agentsessions::moveSessions(m_sessionsRoot, projectFolder);
    if (moved.isEmpty())
        return false;
    m_sessionsRoot = moved;
    saveSession();
    if (wasConnected)
        QTimer::singleShot(0, this, &EditorAgent::connectAgent);
    return true;
}

} // namespace tesk
