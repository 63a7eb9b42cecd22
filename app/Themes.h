#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstddef>
#include <vector>

namespace tesk {

// Theme ids in menu order; "tesk" is the classic dark palette every QML colour
// literal is written in.
QStringList themeIds();
bool isThemeId(const QString& id);
bool isLightTheme(const QString& id);

// The themes as {id, name} maps, names in the current interface language.
QVariantList themeList();

// Turns a colour of the classic palette into the same role's colour in `theme`.
// An unparsable colour comes back invalid. Results are cached per thread.
QColor themedColor(const QString& color, const QString& theme);
// Entries in this thread's themedColor cache.
std::size_t themedColorCacheSize();

// The interface's named colours as {name, "#rrggbb" or "#aarrggbb"} in the classic palette: the one table the
// QML reads through Tone, so a colour keeps its role when a theme turns it.
struct PaletteColor {
    const char* name;
    const char* color;
};
const std::vector<PaletteColor>& paletteColors();
// Every named colour turned into `theme`, by name.
QVariantMap themedPalette(const QString& theme);

// Clip kinds of the timeline, in menu order.
QStringList timelineKinds();

// Fill colour of a timeline clip: its label colour, else the built-in hue of
// its kind, adjusted to the theme and the selection.
QColor timelineColor(const QString& kind, const QString& label, bool selected, const QString& theme);

// The user's default colour per kind ("" = built-in), from the settings store.
QVariantMap storedTimelineColors();
// Stores a kind's default colour as "#rrggbb" ("" resets); false for an
// unknown kind or an unparsable colour.
bool storeTimelineColor(const QString& kind, const QString& color);

} // namespace tesk
