/*
 * Turns the stored presets of one kind into a list of cards and back. A caller reads the list with
 * `presetCards`, changes its own copy and hands the whole of it to `storePresetCards`, so no edit
 * reaches the libraries in between. The name helpers work on that same copy, without reading the
 * libraries again.
 */
#include "editor/People/BeautyPresets.h"

#include "app/UserLibraries.h"
#include "editor/People/BeautyEditing.h"

#include <QVariantList>
#include <QVariantMap>

namespace tesk::beauty {

QList<PresetCard> presetCards(const UserLibraries& libraries, const QString& kind)
{
    QList<PresetCard> cards;
    // The optional decides, not the number of cards: a stored list that is empty returns here too,
    // and the older presets are not consulted.
    if (const std::optional<QVariantList> stored = libraries.beautyPresetCards(kind)) {
        for (const QVariant& entry : *stored) {
            const QVariantMap card = entry.toMap();
            cards.append({card.value(QStringLiteral("name")).toString(),
                QJsonObject::fromVariantMap(card.value(QStringLiteral("data")).toMap())});
        }
        return cards;
    }
    // QVariantMap walks its names in ascending order.
    const QVariantMap older = libraries.olderBeautyPresets();
    for (auto it = older.constBegin(); it != older.constEnd(); ++it) {
        // One older preset can give a card to both kinds: with smoothing strokes and body values
        // it shows its strokes under "beauty" and its values under "body", each under the same
        // name.
        const QJsonObject part
            = presetSubset(QJsonObject::fromVariantMap(it.value().toMap()), kind == QLatin1String("body"));
        if (part.value(QStringLiteral("values")).toObject().isEmpty()
            && part.value(QStringLiteral("strokes")).toArray().isEmpty())
            continue;
        cards.append({it.key(), part});
    }
    return cards;
}

void storePresetCards(UserLibraries& libraries, const QString& kind, const QList<PresetCard>& cards)
{
    QVariantList list;
    for (const PresetCard& card : cards)
        list.append(
            QVariantMap{{QStringLiteral("name"), card.name}, {QStringLiteral("data"), card.data.toVariantMap()}});
    libraries.saveBeautyPresetCards(kind, list);
}

QStringList presetNames(const QList<PresetCard>& cards)
{
    QStringList names;
    for (const PresetCard& card : cards)
        names.append(card.name);
    return names;
}

int presetIndex(const QList<PresetCard>& cards, const QString& name)
{
    for (int i = 0; i < cards.size(); ++i) {
        if (cards.at(i).name == name)
            return i;
    }
    return -1;
}

QString newPresetName(const QString& kind, const QString& requested, const QList<PresetCard>& cards)
{
    // Trimming comes before the cut, so leading blanks do not use up the 120 characters. A
    // requested name is returned even when a card already has it; `manageBeautyPreset` checks for
    // that.
    const QString name = requested.trimmed().left(kMaxPresetName);
    if (!name.isEmpty())
        return name;
    const QString pattern
        = kind == QLatin1String("body") ? QStringLiteral("美体预设 %1") : QStringLiteral("美颜预设 %1");
    // Ends by N = `cards.size()` + 1 at the latest, as the cards cannot hold more names than that.
    // With numbers 1 and 3 taken it gives 2.
    for (int n = 1;; ++n) {
        const QString candidate = pattern.arg(n);
        if (presetIndex(cards, candidate) < 0)
            return candidate;
    }
}

} // namespace tesk::beauty
