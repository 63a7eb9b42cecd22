/*
 * Connects the project's proxy settings to the proxy media and passes changes back as controller
 * signals. configureProxy edits the project in place and emits `changed`, which setupProxy has
 * connected to syncProxies, so a new setting leads straight to a new plan. Preferences are read
 * afresh whenever an effective height or the cache folder is needed. The proxy files in use are
 * pushed to the preferences each time the proxy media reports a change in them.
 */
#include "app/UiLanguage.h"
#include "editor/EditorController.h"

namespace tesk {

namespace {

constexpr int unsetProxyHeight = 720;

QJsonObject projectSettings(const Project& project)
{
    return project.library.value(QStringLiteral("projectSettings")).toObject();
}

} // namespace

void EditorController::setupProxy()
{
    connect(this, &EditorController::changed, this, &EditorController::syncProxies);
    // A moved cache folder needs a new plan even though the project did not change.
    connect(&preferences, &Preferences::cacheDirectoryChanged, this, [this] {
        // The old plan is dropped first, so the sync makes a new one although the project's own
        // values are the same.
        proxies.forgetPlan();
        syncProxies();
    });
    connect(&proxies, &ProxyMedia::changed, this, &EditorController::proxyChanged);
    connect(&proxies, &ProxyMedia::filesInUseChanged, this, &EditorController::protectLibraryCache);
    connect(&proxies, &ProxyMedia::previewFilesChanged, this, &EditorController::previewChanged);
    connect(&proxies, &ProxyMedia::completed, this,
        [this] { emit taskCompleted(translated(QStringLiteral("代理媒体生成完成"))); });
}

void EditorController::cancelProxy()
{
    proxies.cancel();
}

bool EditorController::configureProxy(bool enabled, int height)
{
    if (!editing || busy || !validProxyHeight(height))
        return false;
    QJsonObject settings = projectSettings(project);
    // Missing entries compare as off and 720, so asking for exactly that on a project without
    // settings returns false and leaves no edit behind.
    if (settings.value(QStringLiteral("proxyEnabled")).toBool(false) == enabled
        && settings.value(QStringLiteral("proxyHeight")).toInt(unsetProxyHeight) == height)
        return false;
    // Must stay ahead of the insert below, while the project still holds its previous settings.
    remember();
    settings.insert(QStringLiteral("proxyEnabled"), enabled);
    settings.insert(QStringLiteral("proxyHeight"), height);
    project.library.insert(QStringLiteral("projectSettings"), settings);
    emit changed();
    return true;
}

bool EditorController::configureProxy(bool enabled)
{
    return configureProxy(enabled, unsetProxyHeight);
}

namespace {

// The project's proxy height, else the preference; a stored height the editor never writes
// counts as unset.
int effectiveProxyHeight(const Project& project, const Preferences& preferences)
{
    const QJsonValue stored = projectSettings(project).value(QStringLiteral("proxyHeight"));
    // A value of another type or an invalid height is passed over, not corrected in the project.
    if (stored.isDouble() && validProxyHeight(stored.toInt()))
        return stored.toInt();
    return preferences.values().value(QStringLiteral("defaultProxyHeight")).toInt();
}

} // namespace

QVariantMap EditorController::proxyState() const
{
    return {
        {QStringLiteral("enabled"), projectSettings(project).value(QStringLiteral("proxyEnabled")).toBool(false)},
        {QStringLiteral("height"), effectiveProxyHeight(project, preferences)},
        {QStringLiteral("busy"), proxies.busy()},
        {QStringLiteral("ready"), int(proxies.files().size())},
        {QStringLiteral("total"), proxies.total()},
        {QStringLiteral("done"), proxies.done()},
        {QStringLiteral("progress"), proxies.progress()},
        {QStringLiteral("error"), proxies.error()},
    };
}

QString EditorController::previewAssetPath(const Asset& asset) const
{
    return proxies.previewPath(asset.path);
}

void EditorController::syncProxies()
{
    const bool enabled = editing && projectSettings(project).value(QStringLiteral("proxyEnabled")).toBool(false);
    proxies.plan(editing ? &project : nullptr, projectPath, enabled, effectiveProxyHeight(project, preferences),
        Preferences::cacheRoot());
}

void EditorController::protectLibraryCache()
{
    // The proxy part of the list; downloaded resources and graphics add theirs when built.
    QStringList inUse = proxies.files().values();
    // The partial path is empty when no file is being made; an empty entry is kept out of the
    // protected list.
    if (!proxies.partialFile().isEmpty())
        inUse.append(proxies.partialFile());
    // Replaces the whole list, so files no longer in use drop out of it.
    preferences.protectedCachePaths = inUse;
}

} // namespace tesk
