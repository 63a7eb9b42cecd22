/*
 * Holds the built-in voice and effect presets as constant tables and serves them in two forms: raw
 * entries, and maps with translated texts for the interface. The second is built from the first,
 * so both share the same order and the same choice of table.
 */
#include "editor/Audio/AudioPresets.h"

#include "app/UiLanguage.h"

#include <QVariantMap>

namespace tesk {

namespace {

constexpr AudioPreset kNone{"none", "无", "全部"};

// Table order is list order, and categories need not stand together: sunnyMale comes after robot.
constexpr AudioPreset kVoices[] = {
    {"warmMale", "温暖男声", "男声"},
    {"deepMale", "低沉男声", "男声"},
    {"brightFemale", "明亮女声", "女声"},
    {"softFemale", "轻柔女声", "女声"},
    {"child", "童趣", "特色"},
    {"giant", "巨人", "特色"},
    {"radio", "电台", "特色"},
    {"robot", "机器人", "特色"},
    {"sunnyMale", "清朗男声", "男声"},
    {"matureMale", "成熟男声", "男声"},
    {"airyFemale", "轻盈女声", "女声"},
    {"darkFemale", "醇厚女声", "女声"},
    {"teen", "少年感", "特色"},
    {"cartoon", "卡通", "特色"},
};

constexpr AudioPreset kEffects[] = {
    {"room", "房间混响", "空间"},
    {"hall", "大厅混响", "空间"},
    {"echo", "回声", "空间"},
    {"telephone", "电话", "滤镜"},
    {"underwater", "水下", "滤镜"},
    {"vibrato", "颤音", "调制"},
    {"tremolo", "震音", "调制"},
    {"chorus", "合唱", "调制"},
    {"distortion", "失真", "滤镜"},
    {"cathedral", "教堂", "空间"},
    {"canyon", "峡谷", "空间"},
    {"cave", "洞穴", "空间"},
    {"megaphone", "扩音器", "滤镜"},
    {"oldRadio", "老收音机", "滤镜"},
    {"lofi", "低保真", "滤镜"},
    {"bass", "低音增强", "滤镜"},
    {"treble", "明亮高音", "滤镜"},
    {"wide", "宽阔立体声", "空间"},
    {"mono", "单声道", "空间"},
    {"phaser", "相位", "调制"},
    {"flanger", "镶边", "调制"},
};

} // namespace

QList<AudioPreset> audioPresets(const QString& kind)
{
    // "none" heads either list, so "voice" yields 15 entries and any other kind 22.
    QList<AudioPreset> presets{kNone};
    if (kind == QLatin1String("voice"))
        presets.append(QList<AudioPreset>(std::begin(kVoices), std::end(kVoices)));
    else
        presets.append(QList<AudioPreset>(std::begin(kEffects), std::end(kEffects)));
    return presets;
}

QVariantList audioPresetCatalog(const QString& kind)
{
    QVariantList catalog;
    for (const AudioPreset& preset : audioPresets(kind)) {
        // Ids are plain ASCII and stay untranslated because settings store them. Names and
        // categories are UTF-8 Chinese, which a Latin-1 reading would garble.
        catalog.append(QVariantMap{{QStringLiteral("id"), QString::fromLatin1(preset.id)},
            {QStringLiteral("name"), translated(QString::fromUtf8(preset.name))},
            {QStringLiteral("category"), translated(QString::fromUtf8(preset.category))}});
    }
    return catalog;
}

} // namespace tesk
