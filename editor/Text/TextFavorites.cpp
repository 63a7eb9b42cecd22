#include "editor/Text/TextFavorites.h"

#include <QFontDatabase>
#include <QSettings>

#include <array>

namespace tesk {

namespace {

const QString kFontKey = QStringLiteral("text/fontFavorites");
constexpr qsizetype kMaxCatalogId = 128;
constexpr qsizetype kMaxCatalogFavorites = 512;
const std::array<const char*, 3> kKinds{"animation", "voice", "template"};

QString catalogKey(const QString& kind)
{
    return QStringLiteral("text/") + kind + QStringLiteral("Favorites");
}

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

QStringList fontFavoriteList()
{
    return QSettings().value(kFontKey).toStringList();
}

bool toggleFontFavoriteIn(const QString& family)
{
    if (!installedFontFamilies().contains(family, Qt::CaseSensitive))
        return false;
    QSettings settings;
    QStringList list = settings.value(kFontKey).toStringList();
    if (list.contains(family))
        list.removeAll(family);
    else
        list.append(family);
    settings.setValue(kFontKey, list);
    return true;
}

QVariantMap catalogFavoriteLists()
{
    const QSettings settings;
    QVariantMap lists;
    for (const char* kind : kKinds)
        lists.insert(QLatin1String(kind), settings.value(catalogKey(QLatin1String(kind))).toStringList());
    return lists;
}

bool toggleCatalogFavoriteIn(const QString& kind, const QString& id)
{
    if (!knownKind(kind) || id.isEmpty() || id.size() > kMaxCatalogId)
        return false;
    QSettings settings;
    const QString key = catalogKey(kind);
    QStringList list = settings.value(key).toStringList();
    if (list.contains(id)) {
        list.removeAll(id);
    } else {
        if (list.size() >= kMaxCatalogFavorites)
            return false;
        list.append(id);
    }
    settings.setValue(key, list);
    return true;
}

} // namespace tesk
