#pragma once

#include <QString>
#include <QVariantList>

namespace tesk {

// One built-in preset of the `voice` or `effect` audio setting: the id stored in the setting and
// its name and category as Chinese source texts.
struct AudioPreset {
    const char* id;
    const char* name;
    const char* category;
};

// The presets of one kind in the order the audio page lists them, "none" first: the voice changer
// for exactly "voice", the audio effects for any other kind.
QList<AudioPreset> audioPresets(const QString& kind);

// The same list for the interface: maps of `id`, `name` and `category`, the texts translated into
// the interface language.
QVariantList audioPresetCatalog(const QString& kind);

} // namespace tesk
