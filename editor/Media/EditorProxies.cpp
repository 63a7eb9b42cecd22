#include "app/UiLanguage.h"
#include "editor/EditorController.h"
#include "editor/Resources/LibraryMedia.h"

namespace tesk {

namespace {

constexpr int unsetProxyHeight = 720;

QJsonObject projectSettings(const Project& project)
{
    return project.library.value(QStringLiteral("projectSettings")).toObject();
}

ProxyPreferences proxyPreferences(const Preferences& preferences)
{
    return {preferences.values().value(QStringLiteral("defaultProxyHeight")).toInt(), Preferences::cacheRoot()};
}

} // namespace

void EditorController::setupProxy()
{
    // Every change plans again; the preferences it needs are read only when they change.
    m_proxyPreferences = proxyPreferences(m_preferences);
    connect(this, &EditorController::changed, this, &EditorController::syncProxies);
    connect(
        &m_preferences, &Preferences::changed, this, [this] { m_proxyPreferences = proxyPreferences(m_preferences); });
    // A moved cache folder needs a new plan even though the project did not change.
    connect(&m_preferences, &Preferences::cacheDirectoryChanged, this, [this] {
        m_proxyPreferences = proxyPreferences(m_preferences);
        m_proxies.forgetPlan();
        syncProxies();
    });
    connect(&m_proxies, &ProxyMedia::changed, this, &EditorController::proxyChanged);
    connect(&m_proxies, &ProxyMedia::filesInUseChanged, this, &EditorController::protectLibraryCache);
    connect(&m_proxies, &ProxyMedia::previewFilesChanged, this, &EditorController::previewChanged);
    connect(&m_proxies, &ProxyMedia::completed, this,
        [this] { emit taskCompleted(translated(QStringLiteral("代理媒体生成完成"))); });
}

void EditorController::cancelProxy()
{
    m_proxies.cancel();
}

bool EditorController::configureProxy(bool enabled, int height)
{
    if (!m_editing || m_busy || !validProxyHeight(height))
        return false;
    QJsonObject settings = projectSettings(m_project);
    if (settings.value(QStringLiteral("proxyEnabled")).toBool(false) == enabled
        && settings.value(QStringLiteral("proxyHeight")).toInt(unsetProxyHeight) == height)
        return false;
    settings.insert(QStringLiteral("proxyEnabled"), enabled);
    settings.insert(QStringLiteral("proxyHeight"), height);
    Project candidate = m_project;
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
    const QJsonValue stored = projectSettings(project).value(QStringLiteral("proxyHeight"));
    if (stored.isDouble() && validProxyHeight(stored.toInt()))
        return stored.toInt();
    return preferences.defaultHeight;
}

} // namespace

QVariantMap EditorController::proxyState() const
{
    return {
        {QStringLiteral("enabled"), projectSettings(m_project).value(QStringLiteral("proxyEnabled")).toBool(false)},
        {QStringLiteral("height"), effectiveProxyHeight(m_project, m_proxyPreferences)},
        {QStringLiteral("busy"), m_proxies.busy()},
        {QStringLiteral("ready"), int(m_proxies.files().size())},
        {QStringLiteral("total"), m_proxies.total()},
        {QStringLiteral("done"), m_proxies.done()},
        {QStringLiteral("progress"), m_proxies.progress()},
        {QStringLiteral("error"), m_proxies.error()},
    };
}

QString EditorController::previewAssetPath(const Asset& asset) const
{
    return m_proxies.previewPath(asset.path);
}

void EditorController::syncProxies()
{
    const bool enabled = m_editing && projectSettings(m_project).value(QStringLiteral("proxyEnabled")).toBool(false);
    m_proxies.plan(m_editing ? &m_project : nullptr, m_projectPath, enabled,
        effectiveProxyHeight(m_project, m_proxyPreferences), m_proxyPreferences.cacheRoot);
}

void EditorController::protectLibraryCache()
{
    // The ready proxies and the one being made (an empty entry when none is), then what the
    // project draws from the cache: its media, the manifests of its resources, sticker pictures.
    QStringList inUse = m_proxies.files().values();
    inUse.append(m_proxies.partialFile());
    inUse.append(libraryCachePaths(
        m_project, [this](const QString& id) { return m_resources.cacheManifest(id); },
        m_listedAssets ? &*m_listedAssets : nullptr));
    m_preferences.protectedCachePaths = inUse;
}

} // namespace tesk
