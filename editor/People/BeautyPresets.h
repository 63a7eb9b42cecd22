#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace tesk {
class UserLibraries;
}

namespace tesk::beauty {

// One saved face ("beauty") or body ("body") preset: a name unique in its kind and the kind's
// part of a target's retouching (`values` and `strokes`).
struct PresetCard {
    QString name;
    QJsonObject data;
};

constexpr int kMaxPresetCards = 64;
constexpr int kMaxPresetName = 120;

// The cards of `kind` from the user's libraries: the kind's own cards, else derived from the
// older single map (by name, the kind's part of each, empty parts skipped), unwritten.
QList<PresetCard> presetCards(const UserLibraries& libraries, const QString& kind);
// Stores the whole list of `kind` under its own key.
void storePresetCards(UserLibraries& libraries, const QString& kind, const QList<PresetCard>& cards);
QStringList presetNames(const QList<PresetCard>& cards);
// The index of the first card named exactly `name`, or -1.
int presetIndex(const QList<PresetCard>& cards, const QString& name);
// The name a new card takes: `requested` trimmed and cut to 120 characters, or when that is
// empty "美颜预设 N" / "美体预设 N" with the smallest N from 1 no card of the kind has.
QString newPresetName(const QString& kind, const QString& requested, const QList<PresetCard>& cards);

} // namespace tesk::beauty
