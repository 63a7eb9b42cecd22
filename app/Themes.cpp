#include "app/Themes.h"

#include "app/UiLanguage.h"

#include <QHash>
#include <QSettings>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

struct ThemeRow {
    const char* id;
    const char* name;
};

const ThemeRow themeRows[] = {
    {"tesk", "经典深色"},
    {"softblack", "浅黑色"},
    {"midnight", "午夜紫"},
    {"ocean", "深海蓝"},
    {"graphite", "石墨灰"},
    {"warm", "暖沙棕"},
    {"light", "明亮灰"},
    {"ice", "冰川蓝"},
    {"cream", "奶油白"},
};

// Tint of near-greys (hue, saturation) and hue of green accents in the dark themes.
struct DarkTint {
    double greyHue;
    double greySaturation;
    double accentHue;
};

DarkTint darkTint(const QString& theme)
{
    if (theme == QLatin1String("midnight"))
        return {0.68, 0.25, 0.72};
    if (theme == QLatin1String("ocean"))
        return {0.55, 0.28, 0.53};
    if (theme == QLatin1String("warm"))
        return {0.075, 0.12, 0.09};
    if (theme == QLatin1String("graphite"))
        return {0, 0.025, 0.39};
    return {0, 0.28, 0.39};
}

QColor hsl(double h, double s, double l, double a)
{
    return QColor::fromHslF(float(h), float(s), float(l), float(a));
}

QColor themed(const QColor& color, const QString& theme)
{
    const double h = color.hslHueF();
    const double s = color.hslSaturationF();
    const double l = color.lightnessF();
    const double a = color.alphaF();
    if (isLightTheme(theme)) {
        const double mirrored = std::clamp(1.04 - 0.96 * l, 0.08, 0.98);
        if (s < 0.34) {
            const double greyHue = theme == QLatin1String("light") ? 0.6 : theme == QLatin1String("ice") ? 0.56 : 0.1;
            const double greySaturation = theme == QLatin1String("light") ? 0.04 : 0.14;
            return hsl(greyHue, greySaturation, mirrored, a);
        }
        return hsl(h, s, mirrored, a);
    }
    if (theme == QLatin1String("softblack"))
        return hsl(std::max(h, 0.0), 0.65 * s, std::min(l + 0.045, 0.95), a);
    const DarkTint tint = darkTint(theme);
    if (l > 0.025 && l < 0.975 && s < 0.34)
        return hsl(tint.greyHue, tint.greySaturation, l, a);
    if (h >= 0.36 && h <= 0.49 && s > 0.32)
        return hsl(tint.accentHue, s, l, a);
    return color;
}

const std::vector<PaletteColor> paletteRows = {
    {"accent", "#87edc4"}, // the accent: focus rings, chosen items, primary buttons
    {"accentText", "#e6fff4"}, // text on the accent's dark surfaces
    {"accentLine", "#608c78"}, // the accent's quieter border
    {"accentMuted", "#5d9e87"}, // the accent on a disabled or secondary control
    {"accentShade", "#42594f"}, // a chosen item's border
    {"accentSurface", "#304b40"}, // the fill of a chosen item
    {"accentDeep", "#286f55"}, // the fill of a primary button
    {"selection", "#3f6f5c"}, // selected text in fields
    {"text", "#dce4ed"}, // body text
    {"textBright", "#e3e7ed"}, // titles and menu text
    {"textSoft", "#d6dde6"}, // section headings and labels
    {"textLight", "#e3ebf2"}, // text on raised surfaces
    {"label", "#d7e2eb"}, // row labels
    {"labelSoft", "#d2dbe6"}, // secondary row labels
    {"textDim", "#c0c8d4"}, // values beside labels
    {"hint", "#aab5c2"}, // hints and secondary values
    {"muted", "#8a95a5"}, // placeholders and quiet text
    {"mutedLight", "#8f9baa"}, // captions
    {"mutedDark", "#6f7f8d"}, // quiet icons
    {"disabled", "#626c76"}, // disabled text
    {"white", "#ffffff"}, // pure white: marks on the picture
    {"danger", "#ef827f"}, // warnings and destructive actions
    {"control", "#292f37"}, // a button's resting fill
    {"controlRaised", "#333d47"}, // a hovered button
    {"controlHover", "#343d47"}, // a hovered or open control
    {"controlActive", "#3c4652"}, // a pressed control
    {"controlPressed", "#3a4651"}, // a held control
    {"field", "#333c46"}, // input fields
    {"fieldHover", "#303842"}, // a hovered input field
    {"line", "#424c58"}, // borders and dividers
    {"lineSoft", "#48525e"}, // a control's border
    {"lineHover", "#3e4854"}, // a hovered control's border
    {"lineStrong", "#53616f"}, // an emphasised border
    {"lineBright", "#52606e"}, // a focused field's border
    {"lineQuiet", "#3d4651"}, // separators inside panels
    {"lineFaint", "#3b454f"}, // separators between rows
    {"panelRaised", "#20262e"}, // cards on a panel
    {"panel", "#242930"}, // panels
    {"panelDeep", "#191c21"}, // the editor's background
    {"panelDark", "#2d333b"}, // headers of cards
    {"base", "#151a20"}, // behind panels
    {"backdrop", "#101215"}, // behind the picture
    {"slate", "#465a69"}, // a neutral chip
    {"night", "#17212b"}, // deep cards
    {"nightSoft", "#171e26"}, // deep lists
    {"card", "#28323c"}, // a library card's fill
    {"cardHover", "#35424d"}, // a hovered library card
    {"cardLine", "#465260"}, // a library card's border
    {"emptyNote", "#8c9cab"}, // what an empty list of cards says
    {"modified", "#e3b878"}, // the marker of a section whose values differ from the defaults
    {"accentWash", "#2087edc4"}, // the accent over a drop target or a chosen range
    {"disabledLabel", "#6c7785"}, // a disabled push button's text
    {"switchLabel", "#d1d8e1"}, // the label of a switch or a check box
    {"switchLabelDisabled", "#647180"}, // the label of a disabled switch
    {"fieldLine", "#485461"}, // a dialog field's border at rest
    {"tabLine", "#424b56"}, // the border of the timeline's tabs and frames
    {"positive", "#80bda4"}, // a quiet good sign: a saved note, a done notice, a level
    {"audioEdge", "#ddbcff"}, // the edge of a chosen audio clip and of an audio drag ghost
    {"placeholder", "#6f7b89"}, // the placeholder of a library panel's field
    {"labelDisabled", "#6f7a87"}, // a disabled inspector button's or check's label
    {"popup", "#27313d"}, // the fill of a picker or search popup
    {"popupLine", "#617186"}, // the border of a picker or search popup
    {"panelHeader", "#2a3038"}, // the strip at the top of a panel
    {"accentInk", "#10291f"}, // text on the accent's bright fill
    {"editArea", "#151b22"}, // the fill of a long text field: the subtitle search, a text's content
    {"editAreaLine", "#414e5b"}, // the border of a long text field at rest
    {"editAreaText", "#e6edf3"}, // the text of a long text field and of the font list
    {"switchOn", "#598f78"}, // a switch's track when on
    {"switchOff", "#171e27"}, // a switch's track when off
    {"switchOnLine", "#74a58f"}, // the border of a switch that is on
    {"switchOffLine", "#536476"}, // the border of a switch that is off
    {"switchKnobOn", "#dce8e1"}, // the knob of a switch that is on
    {"switchKnobOff", "#8694a4"}, // the knob of a switch that is off
    {"entryWell", "#1f242b"}, // the fill of a library panel's entry field
    {"controlDisabled", "#22272d"}, // a disabled control's fill
    {"trackRow", "#252a31"}, // the band of a timeline row, its header and the timeline's option button
    {"gizmoHandle", "#263e34"}, // the fill of a transform gizmo's turn handle
    {"fieldEditing", "#303640"}, // an inline name field being edited
    {"dialogButton", "#303a44"}, // a dialog's footer button at rest
    {"dialogButtonDown", "#43564c"}, // a dialog's footer button held down
    {"divider", "#343a43"}, // a divider between title-bar groups and inspector sections
    {"rowHover", "#35414d"}, // a hovered settings or sidebar row
    {"dragGhost", "#375e67"}, // the fill of a library item being dragged
    {"dragGhostLine", "#84cee0"}, // the border of a library item being dragged
    {"sidebarLine", "#465461"}, // the border of the sidebar's round buttons
    {"removeButton", "#5a6672"}, // a remove button on a list row
    {"removeButtonHover", "#c0504d"}, // a hovered remove button
    {"progressFill", "#76cdb0"}, // the filled part of a progress or slider track
    {"accountNote", "#8b99a9"}, // the notes of the account dialogs
    {"agentDetail", "#98b5a9"}, // the agent panel's details and tool notes
    {"agentText", "#cdd8e5"}, // the agent panel's conversation text
    {"agentField", "#dce2ea"}, // the agent panel's input text
    {"menuMark", "#aebdcc"}, // a menu's arrows and notes
    {"errorSoft", "#e9a9a1"}, // a gentle error note in a settings page
    {"groupLabel", "#a8b5c3"}, // the label of a group of settings
    {"resourceNotice", "#aab6c4"}, // the resource service's notice under a library
    {"settingLabel", "#aebbc8"}, // a setting's label and its rule
    {"toolText", "#c4d0dc"}, // the text of a monitor or timeline option button
    {"panelTitle", "#ced6df"}, // a panel's title
    {"accountText", "#e0e8ef"}, // the text of an account dialog's field and button
};

QHash<QString, QColor>& themedCache()
{
    thread_local QHash<QString, QColor> cache;
    return cache;
}

double kindHue(const QString& kind)
{
    static const QHash<QString, double> hues = {
        {QStringLiteral("video"), 0.43},
        {QStringLiteral("audio"), 0.76},
        {QStringLiteral("text"), 0.12},
        {QStringLiteral("graphic"), 0.58},
        {QStringLiteral("adjustment"), 0.94},
        {QStringLiteral("filter"), 0.51},
        {QStringLiteral("codeAnimation"), 0.65},
    };
    return hues.value(kind, 0.43);
}

double themeHueShift(const QString& theme)
{
    static const QHash<QString, double> shifts = {
        {QStringLiteral("midnight"), 0.035},
        {QStringLiteral("ocean"), -0.025},
        {QStringLiteral("warm"), 0.02},
        {QStringLiteral("graphite"), -0.015},
        {QStringLiteral("ice"), 0.015},
        {QStringLiteral("cream"), -0.015},
    };
    return shifts.value(theme, 0);
}

QString timelineKey(const QString& kind)
{
    return QStringLiteral("appearance/timeline/") + kind;
}

} // namespace

QStringList themeIds()
{
    QStringList ids;
    for (const ThemeRow& row : themeRows)
        ids.append(QString::fromUtf8(row.id));
    return ids;
}

bool isThemeId(const QString& id)
{
    return themeIds().contains(id);
}

bool isLightTheme(const QString& id)
{
    return id == QLatin1String("light") || id == QLatin1String("ice") || id == QLatin1String("cream");
}

QVariantList themeList()
{
    QVariantList list;
    for (const ThemeRow& row : themeRows) {
        const QString name = QString::fromUtf8(row.name);
        list.append(
            QVariantMap{{QStringLiteral("id"), QString::fromUtf8(row.id)}, {QStringLiteral("name"), translated(name)}});
    }
    return list;
}

QColor themedColor(const QString& color, const QString& theme)
{
    const QColor parsed = QColor::fromString(color);
    if (theme == QLatin1String("tesk") || !parsed.isValid())
        return parsed;
    QHash<QString, QColor>& cache = themedCache();
    const QString key = theme + color;
    const auto hit = cache.constFind(key);
    if (hit != cache.constEnd())
        return *hit;
    const QColor result = themed(parsed, theme);
    cache.insert(key, result);
    return result;
}

const std::vector<PaletteColor>& paletteColors()
{
    return paletteRows;
}

QVariantMap themedPalette(const QString& theme)
{
    QVariantMap palette;
    for (const PaletteColor& row : paletteRows)
        palette.insert(QString::fromUtf8(row.name), themedColor(QString::fromUtf8(row.color), theme));
    return palette;
}

std::size_t themedColorCacheSize()
{
    return std::size_t(themedCache().size());
}

QStringList timelineKinds()
{
    return {QStringLiteral("video"), QStringLiteral("audio"), QStringLiteral("text"), QStringLiteral("graphic"),
        QStringLiteral("adjustment"), QStringLiteral("filter"), QStringLiteral("codeAnimation")};
}

QColor timelineColor(const QString& kind, const QString& label, bool selected, const QString& theme)
{
    const bool light = isLightTheme(theme);
    const QColor labelColor = QColor::fromString(label);
    double h = 0;
    double s = 0;
    double l = 0;
    if (labelColor.isValid()) {
        h = std::max(double(labelColor.hslHueF()), 0.0);
        s = labelColor.hslSaturationF();
        l = light ? 0.78 : std::clamp(double(labelColor.lightnessF()), 0.24, 0.42);
    } else {
        h = std::fmod(kindHue(kind) + themeHueShift(theme) + 1.0, 1.0);
        s = 0.36;
        l = light ? 0.79 : theme == QLatin1String("softblack") ? 0.29 : 0.25;
    }
    if (selected)
        l = std::clamp(light ? l - 0.09 : l + 0.09, 0.08, 0.92);
    return hsl(h, s, l, 1.0);
}

QVariantMap storedTimelineColors()
{
    QSettings settings;
    QVariantMap colors;
    for (const QString& kind : timelineKinds())
        colors.insert(kind, settings.value(timelineKey(kind), QString()).toString());
    return colors;
}

bool storeTimelineColor(const QString& kind, const QString& color)
{
    if (!timelineKinds().contains(kind))
        return false;
    QString stored;
    if (!color.isEmpty()) {
        const QColor parsed = QColor::fromString(color);
        if (!parsed.isValid())
            return false;
        stored = parsed.name(QColor::HexRgb);
    }
    QSettings().setValue(timelineKey(kind), stored);
    return true;
}

} // namespace tesk
