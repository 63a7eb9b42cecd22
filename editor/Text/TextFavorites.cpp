/*
 * Reads and toggles the starred fonts and catalogue entries held by the user libraries. A toggle
 * validates its input, loads the current list, changes it and saves it whole.
 */
#include "editor/Text/TextFavorites.h"

#include "app/UserLibraries.h"

#include <QFontDatabase>

#include <array>

namespace tesk {

namespace {

constexpr qsizetype kMaxCatalogId = 128;
constexpr qsizetype kMaxCatalogFavorites = 512;
// Serves both as the list of accepted kinds and as the keys of catalogFavoriteLists, so a kind
// added here appears in both.
const std::array<const char*, 3> kKinds{"animation", "voice", "template"};

bool knownKind(const QString& kind)
{
    for (const char* known : kKinds) {
        if (kind == QLatin1String(known))
            return true;
    }
    return false;
}

} // namespace

QStringList installedFontFamilies()
{
    return QFontDatabase::families();
}

QStringList fontFavoriteList(const UserLibraries& libraries)
{
    return libraries.fontFavorites();
}

bool toggleFontFavoriteIn(UserLibraries& libraries, const QString& family)
{
    // The check comes before removal too, so a starred family that is no longer installed cannot
    // be unstarred through this call.
    if (!installedFontFamilies().contains(family, Qt::CaseSensitive))
        return false;
    QStringList list = libraries.fontFavorites();
    if (list.contains(family))
        list.removeAll(family);
    else
        list.append(family);
    libraries.saveFontFavorites(list);
    return true;
}

QVariantMap catalogFavoriteLists(const UserLibraries& libraries)
{
    QVariantMap lists;
    for (const char* kind : kKinds)
        lists.insert(QLatin1String(kind), libraries.catalogFavorites(QLatin1String(kind)));
    return lists;
}

bool toggleCatalogFavoriteIn(UserLibraries& libraries, const QString& kind, const QString& id)
{
    if (!knownKind(kind) || id.isEmpty() || id.size() > kMaxCatalogId)
        return false;
    QStringList list = libraries.catalogFavorites(kind);
    if (list.contains(id)) {
        list.removeAll(id);
    } else {
        // The limit is tested just when adding, so a full list can still be shortened.
        if (list.size() >= kMaxCatalogFavorites)
            return false;
        list.append(id);
    }
    libraries.saveCatalogFavorites(kind, list);
    return true;
}

} // namespace tesk
