/*
 * Keeps proxy media in step with the open project. Signals from the controller, the preferences
 * and the proxy media are joined in setupProxy, which must run before a change can reach the plan.
 * The project's choices sit in the "projectSettings" object of its library: configureProxy writes
 * them through a commit, and syncProxies reads them back together with a stored copy of the
 * preferences. The list of cache files in use is built on demand and kept until
 * protectLibraryCache drops it.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Resources/LibraryMedia.h"

namespace tesk {

namespace {

// Stands in for a missing stored height when configureProxy compares, and is the height the
// one-argument overload asks for. The height used for planning falls back to the preference
// instead.
constexpr int unsetProxyHeight = 720;

// Gives a copy, so changes to it must be inserted into the library again. A missing entry reads as
// an empty object, and callers then supply their own defaults.
QJsonObject projectSettings(const Project& project)
{
    return project.library.value(QStringLiteral("projectSettings")).toObject();
}

ProxyPreferences proxyPreferences(const Preferences& preferences)
{
    return {preferences.values().value(QStringLiteral("defaultProxyHeight")).toInt(), Preferences::cacheRoot()};
}

} // namespace

// The preference copy is filled before the connections are made, so the first sync already has a
// height and a cache folder to plan with.
void EditorController::setupProxy()
{
    // Every change plans again; the preferences it needs are read only when they change.
    m_proxy.preferences = proxyPreferences(m_preferences);
    connect(this, &EditorController::changed, this, &EditorController::syncProxies);
    connect(
        &m_preferences, &Preferences::changed, this, [this] { m_proxy.preferences = proxyPreferences(m_preferences); });
    // A moved cache folder needs a new plan even though the project did not change.
    connect(&m_preferences, &Preferences::cacheDirectoryChanged, this, [this] {
        // Taken again here so that the sync below plans with the new folder, whether or not
        // `Preferences::changed` has been handled yet.
        m_proxy.preferences = proxyPreferences(m_preferences);
        m_proxy.media.forgetPlan();
        syncProxies();
    });
    connect(&m_proxy.media, &ProxyMedia::changed, this, &EditorController::proxyChanged);
    connect(&m_proxy.media, &ProxyMedia::filesInUseChanged, this, &EditorController::protectLibraryCache);
    connect(&m_proxy.media, &ProxyMedia::previewFilesChanged, this, &EditorController::previewChanged);
    connect(&m_proxy.media, &ProxyMedia::completed, this,
        [this] { emit taskCompleted(QStringLiteral("代理媒体生成完成")); });
}

void EditorController::cancelProxy()
{
    m_proxy.media.cancel();
}

// Answers false both when the change is refused and when it would change nothing. With no settings
// stored, (false, 720) equals the defaults and commits nothing, while (true, 720) goes on to the
// commit.
bool EditorController::configureProxy(bool enabled, int height)
{
    if (!m_doc.editing || m_doc.busy || !validProxyHeight(height))
        return false;
    QJsonObject settings = projectSettings(m_doc.project);
    if (settings.value(QStringLiteral("proxyEnabled")).toBool(false) == enabled
        && settings.value(QStringLiteral("proxyHeight")).toInt(unsetProxyHeight) == height)
        return false;
    settings.insert(QStringLiteral("proxyEnabled"), enabled);
    settings.insert(QStringLiteral("proxyHeight"), height);
    // The edit goes into a copy, so the open project stays as it was until the commit takes the
    // candidate. Other entries of the settings object are carried along.
    Project candidate = m_doc.project;
    candidate.library.insert(QStringLiteral("projectSettings"), settings);
    return commit(std::move(candidate), {}, EditCommit().refreshing(EditCommit::Refresh::Nothing));
}

bool EditorController::configureProxy(bool enabled)
{
    return configureProxy(enabled, unsetProxyHeight);
}

namespace {

// The project's proxy height, else the preference; a stored height the editor never writes
// counts as unset.
int effectiveProxyHeight(const Project& project, const ProxyPreferences& preferences)
{
    // A missing or non-numeric entry fails the number test and leaves the choice to the
    // preference.
    const QJsonValue stored = projectSettings(project).value(QStringLiteral("proxyHeight"));
    if (stored.isDouble() && validProxyHeight(stored.toInt()))
        return stored.toInt();
    return preferences.defaultHeight;
}

} // namespace

// "enabled" is the stored choice even when no project is being edited, whereas syncProxies also
// requires editing. "height" is the effective one, so it can come from the preference.
QVariantMap EditorController::proxyState() const
{
    return {
        {QStringLiteral("enabled"), projectSettings(m_doc.project).value(QStringLiteral("proxyEnabled")).toBool(false)},
        {QStringLiteral("height"), effectiveProxyHeight(m_doc.project, m_proxy.preferences)},
        {QStringLiteral("busy"), m_proxy.media.busy()},
        {QStringLiteral("ready"), int(m_proxy.media.files().size())},
        {QStringLiteral("total"), m_proxy.media.total()},
        {QStringLiteral("done"), m_proxy.media.done()},
        {QStringLiteral("progress"), m_proxy.media.progress()},
        {QStringLiteral("error"), m_proxy.media.error()},
    };
}

QString EditorController::previewAssetPath(const Asset& asset) const
{
    return m_proxy.media.previewPath(asset.path);
}

void EditorController::syncProxies()
{
    const bool enabled
        = m_doc.editing && projectSettings(m_doc.project).value(QStringLiteral("proxyEnabled")).toBool(false);
    // Without an edited project the plan gets a null project and `enabled` false.
    m_proxy.media.plan(m_doc.editing ? &m_doc.project : nullptr, m_doc.path, enabled,
        effectiveProxyHeight(m_doc.project, m_proxy.preferences), m_proxy.preferences.cacheRoot);
}

// Drops the list without building it; the next libraryCacheInUse call collects the files as they
// are then.
void EditorController::protectLibraryCache()
{
    m_resourceState.cacheInUse.reset();
}

QStringList EditorController::libraryCacheInUse()
{
    // The ready proxies and the one being made (an empty entry when none is), then what the
    // project draws from the cache: its media, the manifests of its resources, sticker pictures.
    if (!m_resourceState.cacheInUse) {
        QStringList inUse = m_proxy.media.files().values();
        inUse.append(m_proxy.media.partialFile());
        inUse.append(libraryCachePaths(
            m_doc.project, [this](const QString& id) { return m_resources.cacheManifest(id); },
            m_lists.listedAssets ? &*m_lists.listedAssets : nullptr));
        m_resourceState.cacheInUse = std::move(inUse);
    }
    return *m_resourceState.cacheInUse;
}

} // namespace tesk
