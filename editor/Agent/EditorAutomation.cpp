/*
 * Gives the agent its way into the open project: a snapshot to read, a batch of operations to
 * apply, and a generic command pair for the editor's scriptable objects. A batch is accepted only
 * against the current timeline id and revision, so a caller works from a fresh state and starts
 * over when the project has moved on. m_automation holds what these calls share: the revision, the
 * answers already given and the agent. setupAutomation has to run first, since its connections
 * advance the revision and drop old answers. The accessors at the end forward the editor's own
 * state.
 */
#include "agent/EditorAgent.h"
#include "app/UiLanguage.h"
#include "editor/Agent/AutomationBatch.h"
#include "editor/Agent/AutomationSnapshot.h"
#include "editor/Agent/CommandRunner.h"
#include "editor/EditorController.h"
#include "services/Account.h"

#include <QDir>

namespace tesk {

namespace {

constexpr qsizetype requestIdLimit = 128;
constexpr qsizetype operationLimit = 128;

// The objects the agent's commands reach, in the order the catalogue lists them. The catalogue
// reads their properties through the meta-object, which takes them as changeable objects.
automation::CommandTargets commandTargets(EditorController& editor)
{
    // One string is both the agent's name for the object and the key of its allowlist, so the two
    // cannot differ.
    const auto target = [](const char* name, QObject* object) {
        const QString key = QLatin1String(name);
        return automation::CommandTarget{key, object, automation::allowedNames(key)};
    };
    return {
        target("editor", &editor),
        target("export", editor.exportJobObject()),
        target("language", UiLanguage::instance()),
        target("preferences", editor.preferencesObject()),
        target("resources", editor.resourcesObject()),
        target("account", Account::instance()),
        target("codeAnimation", editor.codeAnimationsObject()),
    };
}

} // namespace

void EditorController::setupAutomation()
{
    // Each history change makes batches prepared against the earlier state stale.
    connect(this, &EditorController::historyChanged, this, [this] { ++m_automation.revision; });
    // Answers belong to the project they were given in; kept longer, an id used again in the next
    // project would get an old result or be refused.
    connect(this, &EditorController::projectEntered, this, [this] { m_automation.requests.clear(); });
}

QJsonObject EditorController::automationSnapshot() const
{
    if (!m_doc.editing)
        return automation::failure(QStringLiteral("no_open_project"));
    return automation::snapshot(m_doc.project, m_selection.lists, m_automation.revision, m_transport.playhead());
}

QJsonObject EditorController::automationApply(const QJsonObject& request)
{
    // A missing or non-text id reads as empty and is refused below.
    const QString requestId = request.value(QStringLiteral("requestId")).toString();
    const QString fingerprint = automation::requestFingerprint(request);
    if (requestId.isEmpty() || requestId.size() > requestIdLimit)
        return automation::failure(QStringLiteral("requestId_required"));
    // A repeated request answers as it did the first time, whatever happened since.
    if (const QJsonObject* cached = m_automation.requests.find(requestId)) {
        if (cached->value(QStringLiteral("hash")).toString() == fingerprint)
            return cached->value(QStringLiteral("result")).toObject();
        // The stored result belongs to other arguments, so it must not be passed off as the answer
        // to these.
        return automation::failure(QStringLiteral("requestId_reused_with_different_arguments"));
    }
    // This comes after the lookup above, so a retry of a finished request is answered even while
    // the editor is busy.
    if (!m_doc.editing || m_doc.busy || m_recording.active || m_canvas.transformDragActive || m_text.liveTextEdit)
        return automation::failure(QStringLiteral("editor_busy"));
    // The revision travels as a JSON number. A missing one reads as -1 rather than 0, so leaving
    // it out cannot pass for revision 0.
    if (request.value(QStringLiteral("timelineId")).toString() != m_doc.project.timelineId
        || request.value(QStringLiteral("revision")).toDouble(-1) != static_cast<double>(m_automation.revision))
        return automation::failure(QStringLiteral("stale_revision_get_project_again"));
    const QJsonArray operations = request.value(QStringLiteral("operations")).toArray();
    // 1 to 128 operations pass; a value that is no array reads as empty and is refused.
    if (operations.isEmpty() || operations.size() > operationLimit)
        return automation::failure(QStringLiteral("invalid_operation_count"));

    // The outcome is held in batch.working, apart from the open project, so a refusal here or
    // below leaves nothing half applied.
    const automation::BatchResult batch = automation::runBatch(m_doc.project, operations);
    if (!batch.code.isEmpty())
        return automation::failure(batch.code);
    const Project& working = batch.working;
    // Checked on the finished result, so what counts is what the batch as a whole leaves behind.
    if (!preservesBusyClips(working, QString()))
        return automation::failure(QStringLiteral("clip_operation_in_progress"));

    // One undo point for the whole batch; a batch that changes nothing leaves none.
    if (!(working == m_doc.project)) {
        endAssetPreview();
        endClipTransform();
        // The undo point has to be taken while the old project is still in place.
        remember();
        // Only the project of the captured entry is swapped; whatever else the entry holds stays
        // as it is now.
        HistoryEntry entry = captureHistory();
        entry.project = working;
        restoreHistory(entry);
    }
    // Built after the restore, so the revision and duration describe the project as the batch left
    // it.
    const QJsonObject result{
        {QStringLiteral("ok"), true},
        {QStringLiteral("revision"), static_cast<double>(m_automation.revision)},
        {QStringLiteral("timelineId"), m_doc.project.timelineId},
        {QStringLiteral("operations"), operations.size()},
        {QStringLiteral("duration"), m_doc.project.length()},
    };
    // Only successes are stored, so a refused request may be sent again under the same id.
    m_automation.requests.store(requestId, fingerprint, result);
    return result;
}

} // namespace tesk

namespace tesk {

QJsonObject EditorController::automationCommands() const
{
    return automation::commandCatalog(commandTargets(const_cast<EditorController&>(*this)));
}

QJsonObject EditorController::automationCommand(const QJsonObject& request)
{
    automation::CommandContext context;
    context.editing = m_doc.editing;
    // Without an agent the folder and the file list stay empty, and relative paths then name
    // nothing.
    if (m_automation.agent) {
        context.sessionFolder = m_automation.agent->sessionDirectory();
        // The session's folder is made on its first use, and a command is such a use.
        if (!context.sessionFolder.isEmpty())
            QDir().mkpath(context.sessionFolder);
        context.attachedFiles = m_automation.agent->readableReferences();
    }
    // Passed as functions, so the runner gets the state at the moment it asks.
    context.exportVerifying = [this] { return isExportVerifying(); };
    context.signedIn = [] { return Account::instance()->loggedIn(); };
    return automation::runCommand(commandTargets(*this), request, context);
}

bool EditorController::agentEditing() const
{
    return isEditing();
}

QVariantList EditorController::agentClips() const
{
    return clips();
}

QVariantList EditorController::agentMusicClips() const
{
    return musicClips();
}

// The reference points into the open project, so do not hold it across an edit.
const QList<TextClip>& EditorController::agentTextClips() const
{
    return m_doc.project.texts;
}

QVariantList EditorController::agentAssets() const
{
    return assets();
}

QVariantList EditorController::agentImportedLuts() const
{
    return importedLuts();
}

QVariantList EditorController::agentTextPresets() const
{
    return localTextPresets();
}

QVariantList EditorController::agentAdjustmentPresets() const
{
    return adjustmentPresets();
}

QString EditorController::agentTimelineId() const
{
    return activeTimelineId();
}

ResourceClient& EditorController::agentResources()
{
    return m_resources;
}

const Project& EditorController::agentProject() const
{
    return m_doc.project;
}

// Wider than the busy flag automationApply tests: a registered operation counts too.
bool EditorController::agentBusy() const
{
    return m_doc.busy || !m_operations.registry.isEmpty();
}

} // namespace tesk
