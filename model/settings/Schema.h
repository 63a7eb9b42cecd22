#pragma once

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace tesk::settings {

// What a settings key holds, which decides how its values are checked and keyframed.
enum class SettingType {
    Bool, // an on/off switch
    Number, // a finite number within [low, high]
    Choice, // a whole-number code within [low, high]; keyframes switch it instead of blending
    Color, // an 0xRRGGBB integer
    Text, // a string of at most `high` characters
    Structure, // an array or object its family's own check judges
};

// One key of a settings family: the single home of its default and its bounds.
struct SettingRow {
    QString key;
    SettingType type = SettingType::Number;
    QJsonValue fallback; // the default a document without the key shows
    double low = 0;
    double high = 0;
    bool keyframable = false;
    QString section; // the inspector section that shows it
};

// One family's rows in inspector order, with an index by key.
class SettingTable {
public:
    explicit SettingTable(QList<SettingRow> rows);

    // The row of `key`; null when the family has no such key.
    const SettingRow* find(const QString& key) const;
    QList<SettingRow>::const_iterator begin() const { return m_rows.cbegin(); }
    QList<SettingRow>::const_iterator end() const { return m_rows.cend(); }
    qsizetype size() const { return m_rows.size(); }

private:
    QList<SettingRow> m_rows;
    QHash<QString, qsizetype> m_index;
};

// Bounds several families share, written once.
inline constexpr double kPercentLow = 0;
inline constexpr double kPercentHigh = 100;
inline constexpr double kColorHigh = 16777215;
inline constexpr double kDeformLimit = 8192;
inline constexpr double kAngleLimit = 360;
inline constexpr double kRadiusHigh = 4096;
inline constexpr double kScaleLow = 0.01;
inline constexpr double kScaleHigh = 10;
inline constexpr double kPositionLimit = 32768;
inline constexpr double kOpacityDefault = 100;
// A text clip's own `fontSize` field; its style key `textFontSize` has a wider range.
inline constexpr double kClipFontSizeLow = 8;
inline constexpr double kClipFontSizeHigh = 300;
inline constexpr double kMaxSafeInteger = 9007199254740991.0; // 2^53 - 1

// The picture's own family: opacity and blending, corner deformation, outline stroke, drop shadow,
// stabilisation and motion blur; and the transform's numbers as the keyframe names they are stored under.
const SettingTable& effectSchema();

// Masks, cut-out and chroma key (the portrait and beauty keys have their own catalogue).
const SettingTable& matteSchema();

// The colour grade, its own mask mirroring the matte's mask keys under "gradeMask".
const SettingTable& gradeSchema();

// A text clip's style: font, blending, stroke, background, glow, shadow, art, bubble and bend.
const SettingTable& textStyleSchema();

// A graphic clip's size, opacity, fill, outline, rounding and shadow.
const SettingTable& graphicStyleSchema();

// The portrait cut-out and the beauty keys of a visual document.
const SettingTable& beautySchema();

// A clip's audio settings. The detached sound's keys, the separation's source and the keyframes
// have no default: a document holds them only once they are set.
const SettingTable& audioSchema();

// One mask shape's parameters, stored under "mask:<shape id>:<name>" (rows keyed by the name).
const SettingTable& maskParameterSchema();

// Inspector controls whose range is not their key's stored bounds, by the name the control gives,
// and fields outside the settings documents that a page edits.
const SettingTable& inspectorRangeSchema();

// Every row's default, by key; rows without a default are left out.
QJsonObject schemaDefaults(const SettingTable& table);

// Keys of one section of a table, in table order.
QStringList sectionKeys(const SettingTable& table, const QString& section);

// True when a JSON value fits the row's type and bounds.
bool validSettingValue(const SettingRow& row, const QJsonValue& value);

// Every key of the tables as {type, default, low, high, keyframable, section}, the form the inspector
// reads: the families by their keys, the mask parameters as "mask:<name>" and the inspector's own
// ranges as "inspector:<name>".
QVariantMap settingSchemaMap();

} // namespace tesk::settings
