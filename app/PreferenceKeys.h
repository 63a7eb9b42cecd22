#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace tesk {

// One key of the "preferences/" group: its default (whose type is the key's
// type) and, for numbers, the inclusive range that writes must respect.
struct PreferenceKey {
    QString name;
    QVariant defaultValue;
    double minimum = 0;
    double maximum = 0;
};

// The preference keys in their order of definition.
const QVector<PreferenceKey>& preferenceKeys();
const PreferenceKey* findPreferenceKey(const QString& name);

// Where a key lives in the settings store.
QString preferenceSettingsKey(const QString& name);

// A value read back from the settings store (INI text on Linux) in the key's
// documented type; doubles are clamped into range, non-finite ones give the default.
QVariant storedPreferenceValue(const PreferenceKey& key, const QVariant& stored);

} // namespace tesk
