/*
 * Checks how colours follow the theme and how a change of them is announced. themedColor derives
 * one colour for a theme, timelineColor picks a clip's colour from its kind, label and selection,
 * and themedPalette gives the named colours. Preferences stores the theme and the timeline colours
 * in QSettings and signals changes. The colour cache and the settings store outlive a single test,
 * so cache checks count from the size found at the start, and tests that change settings clear the
 * store first.
 */
#include "app/Themes.h"
#include "app/Preferences.h"
#include "app/UiLanguage.h"

#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace tesk;

namespace {

// About one step of an 8-bit channel, as 1/255 is roughly 0.0039.
constexpr double tolerance = 0.004; // colour channels are stored in 16 bits

// Hue, saturation, lightness and alpha run from 0 to 1 as in QColor's float accessors, so a hue of
// 0.5 is 180 degrees.
struct HslCase {
    const char* theme;
    const char* color;
    double hue; // -1 for achromatic
    double saturation;
    double lightness;
    double alpha;
};

std::ostream& operator<<(std::ostream& out, const HslCase& c)
{
    return out << c.theme << " " << c.color;
}

// Returns void because ASSERT_TRUE leaves the function on failure. It leaves only this helper, so
// the calling test carries on.
void expectHsl(const QColor& color, double h, double s, double l, double a)
{
    ASSERT_TRUE(color.isValid());
    // Qt reports exactly -1 as the hue of an achromatic colour. A case that expects hue 0 with
    // saturation 0, such as soft black's #000000, therefore requires a hue that was really set to
    // 0.
    if (h < 0)
        EXPECT_EQ(color.hslHueF(), -1.0f);
    else
        EXPECT_NEAR(color.hslHueF(), h, tolerance);
    EXPECT_NEAR(color.hslSaturationF(), s, tolerance);
    EXPECT_NEAR(color.lightnessF(), l, tolerance);
    EXPECT_NEAR(color.alphaF(), a, tolerance);
}

class ThemedColor : public ::testing::TestWithParam<HslCase> { };

TEST_P(ThemedColor, FollowsTheThemeRules)
{
    const HslCase& c = GetParam();
    const QColor result = themedColor(QString::fromUtf8(c.color), QString::fromUtf8(c.theme));
    expectHsl(result, c.hue, c.saturation, c.lightness, c.alpha);
    // A second call is served from the cache with the same result.
    EXPECT_EQ(themedColor(QString::fromUtf8(c.color), QString::fromUtf8(c.theme)), result);
}

// The expected values are read from the base colours, so a case spells out only what a theme
// changes. These constants are initialized from top to bottom: accentS and accentL have to stay
// below accent, and likewise for the others.
const QColor accent = QColor::fromString("#87edc4");
const double accentS = accent.hslSaturationF();
const double accentL = accent.lightnessF();
// Its lightness is 27/255, about 0.106, so the light themes turn it into 1.04 - 0.96 * 0.106,
// about 0.94.
const QColor darkGrey = QColor::fromString("#171a1f");
const double darkGreyL = darkGrey.lightnessF();
// Not the palette's entry named panel, which is a lighter grey. This one has lightness 0.114 and
// saturation 0.138; soft black makes them about 0.159 and 0.090.
const QColor panel = QColor::fromString("#191c21");
const double panelS = panel.hslSaturationF();
const double panelL = panel.lightnessF();
const QColor red = QColor::fromString("#e04040");

INSTANTIATE_TEST_SUITE_P(Table, ThemedColor,
    ::testing::Values(
        // The classic theme is the palette itself.
        HslCase{"tesk", "#191c21", panel.hslHueF(), panelS, panelL, 1},
        // Green accents take the theme's accent hue.
        HslCase{"midnight", "#87edc4", 0.72, accentS, accentL, 1},
        HslCase{"graphite", "#87edc4", 0.39, accentS, accentL, 1},
        HslCase{"ocean", "#87edc4", 0.53, accentS, accentL, 1}, HslCase{"warm", "#87edc4", 0.09, accentS, accentL, 1},
        HslCase{"unknown-theme", "#87edc4", 0.39, accentS, accentL, 1},
        // Near-greys take the theme's tint and keep their lightness.
        HslCase{"midnight", "#191c21", 0.68, 0.25, panelL, 1}, HslCase{"ocean", "#191c21", 0.55, 0.28, panelL, 1},
        HslCase{"warm", "#191c21", 0.075, 0.12, panelL, 1}, HslCase{"graphite", "#191c21", 0, 0.025, panelL, 1},
        HslCase{"unknown-theme", "#191c21", 0, 0.28, panelL, 1},
        // Black and white, and other colours, stay as they are in the dark themes.
        HslCase{"midnight", "#000000", -1, 0, 0, 1}, HslCase{"ocean", "#ffffff", -1, 0, 1, 1},
        HslCase{"graphite", "#e04040", red.hslHueF(), red.hslSaturationF(), red.lightnessF(), 1},
        // Soft black: lighter, less saturated, hue never negative.
        HslCase{"softblack", "#191c21", panel.hslHueF(), 0.65 * panelS, panelL + 0.045, 1},
        HslCase{"softblack", "#000000", 0, 0, 0.045, 1}, HslCase{"softblack", "#ffffff", 0, 0, 0.95, 1},
        // Light themes mirror the lightness; greys take the theme's tint.
        HslCase{"light", "#171a1f", 0.6, 0.04, 1.04 - 0.96 * darkGreyL, 1},
        HslCase{"ice", "#171a1f", 0.56, 0.14, 1.04 - 0.96 * darkGreyL, 1},
        HslCase{"cream", "#171a1f", 0.1, 0.14, 1.04 - 0.96 * darkGreyL, 1},
        HslCase{"light", "#ffffff", 0.6, 0.04, 0.08, 1}, HslCase{"light", "#000000", 0.6, 0.04, 0.98, 1},
        HslCase{"cream", "#87edc4", accent.hslHueF(), accentS, 1.04 - 0.96 * accentL, 1},
        // Alpha is kept: #AARRGGBB.
        HslCase{"midnight", "#8087edc4", 0.72, accentS, accentL, 128 / 255.0},
        HslCase{"light", "#40171a1f", 0.6, 0.04, 1.04 - 0.96 * darkGreyL, 64 / 255.0},
        // Colour names parse too.
        HslCase{"ocean", "grey", 0.55, 0.28, QColor(0x80, 0x80, 0x80).lightnessF(), 1}));

TEST(ThemedColor, ClassicThemeAndInvalidColoursSkipTheCache)
{
    // Earlier tests in the same process may have filled the cache, so only the growth from here is
    // meaningful.
    const std::size_t before = themedColorCacheSize();
    EXPECT_EQ(themedColor(QStringLiteral("#191c21"), QStringLiteral("tesk")), QColor::fromString("#191c21"));
    EXPECT_EQ(themedColorCacheSize(), before);
    for (const QString& theme : themeIds())
        EXPECT_FALSE(themedColor(QStringLiteral("not-a-colour"), theme).isValid()) << theme.toStdString();
    EXPECT_EQ(themedColorCacheSize(), before);

    // The two pairs asked for below must be new to the process: an entry left by an earlier call
    // would keep the size from growing.
    themedColor(QStringLiteral("#123456"), QStringLiteral("ocean"));
    EXPECT_EQ(themedColorCacheSize(), before + 1);
    themedColor(QStringLiteral("#123456"), QStringLiteral("ocean"));
    EXPECT_EQ(themedColorCacheSize(), before + 1);
    // The same colour written differently is a different entry.
    themedColor(QStringLiteral("#123456"), QStringLiteral("ice"));
    // The theme is part of the cache key, so the same colour text under ice takes an entry of its
    // own.
    EXPECT_EQ(themedColorCacheSize(), before + 2);
}

TEST(TimelineColor, BuiltInLabelAndSelection)
{
    struct Case {
        const char* kind;
        const char* label;
        bool selected;
        const char* theme;
        double h, s, l;
    };
    // A kind sets only the hue; lightness comes from the theme, 0.25 in dark ones, 0.29 in soft
    // black and 0.79 in light ones. Selection moves it by 0.09 away from the theme's background:
    // 0.25 to 0.34, or 0.79 to 0.70. A label's lightness is bounded first and shifted afterwards:
    // #200000 has 0.063, is raised to 0.24, and shows 0.33 when selected. In the dark themes
    // #5a5a5a, at 0.353, lies within the bounds and is kept. A label that does not parse gives the
    // kind's own colour.
    const Case cases[] = {
        {"video", "", false, "tesk", 0.43, 0.36, 0.25},
        {"video", "", true, "tesk", 0.43, 0.36, 0.34},
        {"video", "", false, "light", 0.43, 0.36, 0.79},
        {"video", "", true, "light", 0.43, 0.36, 0.70},
        {"video", "", false, "softblack", 0.43, 0.36, 0.29},
        {"audio", "", false, "ocean", 0.735, 0.36, 0.25},
        {"text", "", false, "warm", 0.14, 0.36, 0.25},
        {"adjustment", "", false, "midnight", 0.975, 0.36, 0.25},
        {"codeAnimation", "", false, "cream", 0.635, 0.36, 0.79},
        {"clip", "", false, "midnight", 0.465, 0.36, 0.25},
        {"filter", "not-a-colour", false, "graphite", 0.495, 0.36, 0.25},
        // Label colours keep hue and saturation, with the lightness bounded.
        {"audio", "#ff0000", false, "ice", 0, 1, 0.78},
        {"audio", "#ff0000", false, "tesk", 0, 1, 0.42},
        {"audio", "#200000", false, "tesk", 0, 1, 0.24},
        {"audio", "#200000", true, "tesk", 0, 1, 0.33},
        {"audio", "#ff0000", true, "light", 0, 1, 0.69},
        {"text", "#808080", false, "ocean", 0, 0, 0.42},
        {"text", "#5a5a5a", false, "ocean", 0, 0, QColor(0x5a, 0x5a, 0x5a).lightnessF()},
    };
    for (const Case& c : cases) {
        // Names the case in every failure reported from inside expectHsl, which otherwise shows
        // only the helper's lines.
        SCOPED_TRACE(std::string(c.kind) + " " + c.label + " " + c.theme + (c.selected ? " selected" : ""));
        expectHsl(timelineColor(
                      QString::fromUtf8(c.kind), QString::fromUtf8(c.label), c.selected, QString::fromUtf8(c.theme)),
            c.h, c.s, c.l, 1);
    }
    // A translucent label still gives an opaque clip.
    EXPECT_EQ(
        timelineColor(QStringLiteral("video"), QStringLiteral("#80ff0000"), false, QStringLiteral("tesk")).alpha(),
        255);
}

TEST(TimelineColor, DefaultsPerKindAreStored)
{
    // Without this a colour stored by an earlier test would show up among the defaults.
    QSettings().clear();
    Preferences preferences;
    QSignalSpy changed(&preferences, &Preferences::changed);
    QVariantMap colors = preferences.timelineColors();
    // Every kind has an entry from the start; an empty string means that no colour was chosen for
    // it.
    EXPECT_EQ(colors.keys().size(), 7);
    for (const QString& kind : timelineKinds())
        EXPECT_EQ(colors.value(kind), QVariant(QString())) << kind.toStdString();

    // Kinds are case-sensitive and the colour must parse. A refused call returns false, emits
    // nothing and leaves the store untouched.
    EXPECT_FALSE(preferences.setTimelineColor(QStringLiteral("Video"), QStringLiteral("red")));
    EXPECT_FALSE(preferences.setTimelineColor(QStringLiteral("video"), QStringLiteral("reddish")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(QSettings().contains(QStringLiteral("appearance/timeline/video")));

    // The colour is stored in the form #rrggbb whatever way it was written, so the name red reads
    // back as #ff0000.
    EXPECT_TRUE(preferences.setTimelineColor(QStringLiteral("video"), QStringLiteral("red")));
    EXPECT_EQ(QSettings().value(QStringLiteral("appearance/timeline/video")).toString(), QStringLiteral("#ff0000"));
    // Alpha is dropped and the letters become lower case: #80ABCDEF is kept as #abcdef.
    EXPECT_TRUE(preferences.setTimelineColor(QStringLiteral("codeAnimation"), QStringLiteral("#80ABCDEF")));
    EXPECT_EQ(
        preferences.timelineColors().value(QStringLiteral("codeAnimation")).toString(), QStringLiteral("#abcdef"));
    EXPECT_EQ(changed.count(), 2);

    // An empty colour is a valid choice: it takes the kind back to its default and is announced
    // like any other change.
    EXPECT_TRUE(preferences.setTimelineColor(QStringLiteral("video"), QString()));
    EXPECT_EQ(preferences.timelineColors().value(QStringLiteral("video")), QVariant(QString()));
    EXPECT_EQ(changed.count(), 3);
}

TEST(Themes, NineThemesInMenuOrder)
{
    Preferences preferences;
    const QVariantList themes = preferences.themes();
    // Stops the test before the indexing below could read past the end of a shorter list.
    ASSERT_EQ(themes.size(), 9);
    EXPECT_EQ(themes[0].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("tesk"));
    EXPECT_EQ(themes[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("经典深色"));
    EXPECT_EQ(themes[8].toMap().value(QStringLiteral("id")).toString(), QStringLiteral("cream"));
    EXPECT_EQ(themes[8].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("奶油白"));
    EXPECT_TRUE(isLightTheme(QStringLiteral("ice")));
    // Theme ids are case-sensitive, so "Light" is not the light theme.
    EXPECT_FALSE(isLightTheme(QStringLiteral("Light")));
}

} // namespace

namespace {

// Named colours keep their role across themes: unique names, valid colours, the classic theme
// showing the table's own values, a light theme turning the dark body text dark and the accent
// keeping its hue family in a tinted dark theme.
TEST(Palette, NamedColoursFollowTheTheme)
{
    // The themed palette is a map keyed by name, where a repeated name would silently replace the
    // earlier colour. The size comparison further down relies on these names being unique.
    QSet<QString> names;
    for (const PaletteColor& row : paletteColors()) {
        EXPECT_TRUE(QColor::fromString(QString::fromUtf8(row.color)).isValid()) << row.name;
        EXPECT_FALSE(names.contains(QString::fromUtf8(row.name))) << row.name;
        names.insert(QString::fromUtf8(row.name));
    }
    for (const char* required : {"accent", "text", "muted", "panel", "line", "danger"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(required))) << required;

    const QVariantMap classic = themedPalette(QStringLiteral("tesk"));
    EXPECT_EQ(classic.size(), names.size());
    EXPECT_EQ(classic.value(QStringLiteral("accent")).value<QColor>(), QColor(0x87, 0xed, 0xc4));
    EXPECT_EQ(classic.value(QStringLiteral("panel")).value<QColor>(), QColor(0x24, 0x29, 0x30));

    const QVariantMap light = themedPalette(QStringLiteral("light"));
    // These bounds check the direction of the change, not exact values. By the light themes'
    // mirror rule the panel's lightness of 0.165 becomes about 0.88, well above 0.7.
    EXPECT_LT(light.value(QStringLiteral("text")).value<QColor>().lightnessF(), 0.3);
    EXPECT_GT(light.value(QStringLiteral("panel")).value<QColor>().lightnessF(), 0.7);

    // Midnight turns green accents violet (hue near 0.72) at the same lightness.
    const QColor accent = themedPalette(QStringLiteral("midnight")).value(QStringLiteral("accent")).value<QColor>();
    EXPECT_NEAR(accent.hslHueF(), 0.72, tolerance);
    EXPECT_NEAR(accent.lightnessF(), QColor(0x87, 0xed, 0xc4).lightnessF(), tolerance);
}

TEST(Palette, PreferencesAnnounceTheNewPaletteWithTheTheme)
{
    // A store that already held cream would make the switch below no change at all.
    QSettings().clear();
    Preferences preferences;
    QSignalSpy changed(&preferences, &Preferences::appearanceChanged);
    const QColor before = preferences.palette().value(QStringLiteral("text")).value<QColor>();
    ASSERT_TRUE(preferences.setValue(QStringLiteral("theme"), QStringLiteral("cream")));
    // Only that the signal arrives matters here; the exact count per change is checked in the
    // AppearanceSignal test.
    EXPECT_GE(changed.count(), 1);
    EXPECT_NE(preferences.palette().value(QStringLiteral("text")).value<QColor>(), before);
}

} // namespace

// Every colour of the window is bound to the theme and the timeline colours, so they announce
// their own changes only: a change of language or of another preference repaints nothing.
TEST(AppearanceSignal, AnnouncesOnlyTheThemeAndTheTimelineColours)
{
    QSettings().clear();
    Preferences preferences;
    const QStringList themes = themeIds();
    ASSERT_GE(themes.size(), 2);
    // Picks a theme that differs from the current one whatever the default is: the second if the
    // first is active, otherwise the first. This needs at least two themes.
    const QString other = themes.at(themes.indexOf(preferences.theme()) == 0 ? 1 : 0);
    struct Case {
        const char* name;
        // Returns whether the call ended as the case expects, not whether anything changed. The
        // unknown theme is negated for that reason: its refusal is the expected outcome.
        std::function<bool()> change;
        int appearance;
    };
    // The cases share one Preferences object and run in order: "the same theme again" is a
    // repetition only because the case before it has set that theme.
    const QList<Case> cases = {
        {"another theme", [&] { return preferences.setValue(QStringLiteral("theme"), other); }, 1},
        {"the same theme again", [&] { return preferences.setValue(QStringLiteral("theme"), other); }, 0},
        {"an unknown theme", [&] { return !preferences.setValue(QStringLiteral("theme"), QStringLiteral("nope")); }, 0},
        {"another preference", [&] { return preferences.setValue(QStringLiteral("autosaveMinutes"), 5); }, 0},
        {"a timeline colour",
            [&] { return preferences.setTimelineColor(QStringLiteral("audio"), QStringLiteral("#123456")); }, 1},
        {"the interface language",
            [] {
                // Goes to English and back, which makes two language changes and leaves the shared
                // instance in Chinese for later tests.
                UiLanguage::instance()->setLanguage(QStringLiteral("en"));
                UiLanguage::instance()->setLanguage(QStringLiteral("zh"));
                return true;
            },
            0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New spies for each case, so the counts cover that case's change alone.
        QSignalSpy appearance(&preferences, &Preferences::appearanceChanged);
        QSignalSpy changed(&preferences, &Preferences::changed);
        QSignalSpy themes(&preferences, &Preferences::themesChanged);
        ASSERT_TRUE(c.change());
        EXPECT_EQ(appearance.count(), c.appearance);
        if (c.appearance > 0) {
            EXPECT_GE(changed.count(), 1) << "what the values show follows";
        }
        // The case is recognized by its name, so renaming the row means changing this text too.
        if (std::string(c.name) == "the interface language") {
            // Only the themes' names follow the language: the values, read by every setting's
            // binding, are not announced again.
            EXPECT_EQ(themes.count(), 2);
            EXPECT_EQ(changed.count(), 0);
        } else {
            EXPECT_EQ(themes.count(), 0);
        }
    }
    // Neither the refused theme nor the later changes have replaced the one set by the first case.
    EXPECT_EQ(preferences.theme(), other);
}
