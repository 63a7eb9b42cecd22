/*
 * Pins down how an audio settings document, a JSON object, is validated, filled with defaults and
 * evaluated at a moment in time. Tables of cases drive validAudioSettings on both sides of its
 * limits, evaluatedAudioSettings along keyframe spans and audioGroupKeys by section name. Small
 * helpers build the documents, from a single member up to one padded to an exact size. Validation
 * and evaluation are independent: a document that the first refuses can still be evaluated by the
 * second.
 */
#include "model/settings/AudioSettings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

// Reports a slip in a test's JSON together with its text. Without that check a broken text would
// turn into an empty object, which counts as valid. The check does not stop the function, so an
// object is returned either way.
QJsonObject parsed(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    return document.object();
}

// Makes a document of one member; nested calls make nested objects, as keyframed() does to get
// {"keys":{"pan":[...]}}.
QJsonObject with(const char* key, const QJsonValue& value)
{
    return QJsonObject{{QString::fromLatin1(key), value}};
}

QJsonObject keyframed(const char* property, const QJsonArray& keyframes)
{
    return with("keys", with(property, keyframes));
}

// Times run 0, 10, 20 and so on, whole and strictly rising, and -6 lies within the range of
// volumeDb. The number of keyframes is thus the only thing that can make such a document invalid.
QJsonArray evenKeyframes(int count)
{
    QJsonArray keyframes;
    for (int i = 0; i < count; ++i)
        keyframes.append(QJsonObject{{"time", i * 10}, {"value", -6}});
    return keyframes;
}

// A valid document whose compact JSON is exactly `bytes` long, padded through an
// unexamined member of a keyframe.
QJsonObject documentOfSize(qsizetype bytes)
{
    const auto build = [](qsizetype padding) {
        return keyframed(
            "pan", QJsonArray{QJsonObject{{"time", 0}, {"value", 0}, {"note", QString(padding, QChar(u'x'))}}});
    };
    // The size is measured without padding first. An "x" needs no escaping and takes one byte in
    // compact JSON, so adding bytes - base of them hits the target exactly; bytes must not be
    // below base. The size limit can then be tried at 262144, which passes, and at 262145, which
    // fails, with nothing else changed.
    const qsizetype base = QJsonDocument(build(0)).toJson(QJsonDocument::Compact).size();
    return build(bytes - base);
}

// Keyframe times must be whole, not negative and strictly rising, so 0, 0 fails as well as 20, 10.
// The largest accepted, 9007199254740991, is 2^53 - 1, up to which a double represents every whole
// number exactly. A property may have 512 keyframes or none, and each value obeys the same range
// as the plain setting. Being listed as a setting is not enough to be keyframed: semitones is
// refused even with an empty array.
TEST(AudioSettings, Validation)
{
    struct Case {
        const char* name;
        QJsonObject document;
        bool valid;
    };
    // Range ends are inclusive: volumeDb passes at -60 and 12 and fails at -60.5 and 12.5. Types
    // are strict too, so the string "0" is no number, 1 is no boolean and null is no string. A
    // member that is unknown or written in another case makes the whole document invalid, while a
    // missing member is fine, as the empty document shows.
    const QList<Case> cases = {
        {"empty", {}, true},
        {"volumeDb lowest", with("volumeDb", -60), true},
        {"volumeDb highest", with("volumeDb", 12), true},
        {"volumeDb below", with("volumeDb", -60.5), false},
        {"volumeDb above", with("volumeDb", 12.5), false},
        {"volumeDb as string", with("volumeDb", "0"), false},
        {"fadeIn longest", with("fadeIn", 86400000), true},
        {"fadeIn too long", with("fadeIn", 86400001), false},
        {"fadeIn negative", with("fadeIn", -1), false},
        {"fadeOut fraction", with("fadeOut", 12.5), true},
        {"fadeOut too long", with("fadeOut", 86400001), false},
        {"semitones edges", parsed(R"({"semitones":-12,"cents":100})"), true},
        {"semitones above", with("semitones", 12.5), false},
        {"cents below", with("cents", -100.5), false},
        {"pan lowest", with("pan", -100), true},
        {"pan below", with("pan", -101), false},
        {"channelMode fraction", with("channelMode", 1.5), true},
        {"channelMode highest", with("channelMode", 2), true},
        {"channelMode above", with("channelMode", 2.5), false},
        {"channelMode below", with("channelMode", -0.5), false},
        {"beautifyAmount highest", with("beautifyAmount", 100), true},
        {"beautifyAmount above", with("beautifyAmount", 100.5), false},
        {"normalizeEnabled as number", with("normalizeEnabled", 1), false},
        {"denoiseEnabled bool", with("denoiseEnabled", true), true},
        {"separationEnabled as string", with("separationEnabled", "true"), false},
        {"voice 80", with("voice", QString(80, QChar(u'v'))), true},
        {"voice 81", with("voice", QString(81, QChar(u'v'))), false},
        {"voice as number", with("voice", 5), false},
        {"effect empty", with("effect", ""), true},
        {"effect null", with("effect", QJsonValue()), false},
        {"separationStem 128", with("separationStem", QString(128, QChar(u's'))), true},
        {"separationStem 129", with("separationStem", QString(129, QChar(u's'))), false},
        {"separationSourceAsset as number", with("separationSourceAsset", 7), false},
        {"detached bool", with("detached", true), true},
        {"detached as number", with("detached", 1), false},
        {"detachedVolume 4", with("detachedVolume", 4), true},
        {"detachedVolume 0", with("detachedVolume", 0), true},
        {"detachedVolume 4.5", with("detachedVolume", 4.5), false},
        {"detachedVolume negative", with("detachedVolume", -0.1), false},
        {"detachedVolume as string", with("detachedVolume", "1"), false},
        {"unknown key", with("gain", 1), false},
        {"wrong case key", with("VolumeDb", 0), false},
        {"keys empty", with("keys", QJsonObject()), true},
        {"keys as array", with("keys", QJsonArray()), false},
        {"keys with semitones", keyframed("semitones", {}), false},
        {"keys with empty array", keyframed("volumeDb", {}), true},
        {"keyframes not an array", with("keys", with("pan", QJsonObject())), false},
        {"keys with nine members", parsed(R"({"keys":{"volumeDb":[],"fadeIn":[],"fadeOut":[],"pan":[],"channelMode":[],
                     "a":[],"b":[],"c":[],"d":[]}})"),
            false},
        {"all five keyframed",
            parsed(R"({"keys":{"volumeDb":[{"time":0,"value":-60}],"fadeIn":[{"time":0,"value":86400000}],
                     "fadeOut":[{"time":5,"value":0}],"pan":[{"time":0,"value":100}],
                     "channelMode":[{"time":0,"value":2}]}})"),
            true},
        {"512 keyframes", keyframed("volumeDb", evenKeyframes(512)), true},
        {"513 keyframes", keyframed("volumeDb", evenKeyframes(513)), false},
        {"times 0, 0", parsed(R"({"keys":{"pan":[{"time":0,"value":0},{"time":0,"value":1}]}})"), false},
        {"times 0, 10.5", parsed(R"({"keys":{"pan":[{"time":0,"value":0},{"time":10.5,"value":1}]}})"), false},
        {"times decreasing", parsed(R"({"keys":{"pan":[{"time":20,"value":0},{"time":10,"value":1}]}})"), false},
        {"time missing", parsed(R"({"keys":{"pan":[{"value":0}]}})"), false},
        {"time negative", parsed(R"({"keys":{"pan":[{"time":-1,"value":0}]}})"), false},
        {"time as string", parsed(R"({"keys":{"pan":[{"time":"5","value":0}]}})"), false},
        {"time largest", parsed(R"({"keys":{"pan":[{"time":9007199254740991,"value":0}]}})"), true},
        {"time too large", parsed(R"({"keys":{"pan":[{"time":9007199254740992,"value":0}]}})"), false},
        {"keyframe not an object", parsed(R"({"keys":{"pan":[5]}})"), false},
        {"value as string", parsed(R"({"keys":{"volumeDb":[{"time":0,"value":"-6"}]}})"), false},
        {"value missing", parsed(R"({"keys":{"volumeDb":[{"time":0}]}})"), false},
        {"value out of range", parsed(R"({"keys":{"volumeDb":[{"time":0,"value":12.5}]}})"), false},
        {"channelMode value out of range", parsed(R"({"keys":{"channelMode":[{"time":0,"value":3}]}})"), false},
        {"exactly 256 KiB", documentOfSize(262144), true},
        {"one byte over 256 KiB", documentOfSize(262145), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed expectation does not end the loop, so one run reports every wrong verdict under
        // its case name.
        EXPECT_EQ(validAudioSettings(c.document), c.valid);
    }
}

TEST(AudioSettings, DefaultsAreTheSeventeenSettingsAndValidate)
{
    const QJsonObject defaults = audioDefaults();
    // Written out in full rather than derived, so changing a default in the model fails here until
    // the list is changed as well.
    const QJsonObject expected = parsed(R"({"volumeDb":0,"fadeIn":0,"fadeOut":0,"normalizeEnabled":false,
        "denoiseEnabled":false,"beautifyEnabled":false,"beautifyAmount":50,"separationEnabled":false,
        "pitchEnabled":false,"semitones":0,"cents":0,"panEnabled":false,"pan":0,"channelsEnabled":false,
        "channelMode":0,"voice":"none","effect":"none"})");
    EXPECT_EQ(defaults, expected);
    EXPECT_EQ(defaults.size(), 17);
    EXPECT_TRUE(validAudioSettings(defaults));
    // Each default must also be valid as a document of its own. No setting may therefore depend on
    // another being present: {"beautifyAmount":50} has to pass without beautifyEnabled.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The temporary made by toLatin1() lives until the end of this statement, and with() has
        // copied the name into a QString by then.
        EXPECT_TRUE(validAudioSettings(with(it.key().toLatin1().constData(), it.value())));
    }
}

TEST(AudioSettings, EvaluatingAnEmptyDocumentGivesTheDefaults)
{
    EXPECT_EQ(evaluatedAudioSettings({}, 0), audioDefaults());
    // Without keyframes the time has no influence.
    EXPECT_EQ(evaluatedAudioSettings({}, 123456), audioDefaults());
}

TEST(AudioSettings, EvaluatedKeyframes)
{
    // The plain 3 never shows once keyframes exist: before 1000 the result is the first keyframe's
    // -6, and after 3000 it stays at the last one's 0.
    const QJsonObject volume = parsed(R"({"volumeDb":3,"keys":{"volumeDb":[{"time":1000,"value":-6},
        {"time":3000,"value":0}]}})");
    const QJsonObject channel = parsed(R"({"keys":{"channelMode":[{"time":0,"value":0},{"time":1000,"value":2}]}})");
    // Three keyframes make two spans, so the right pair has to be found: 1500 lies halfway between
    // 100 and 50, which gives 75.
    const QJsonObject fade = parsed(R"({"fadeIn":500,"keys":{"fadeIn":[{"time":0,"value":0},
        {"time":1000,"value":100},{"time":2000,"value":50}]}})");
    // A lone keyframe has no span to blend over, so -40 holds at any time, before and after 400.
    const QJsonObject single = parsed(R"({"keys":{"pan":[{"time":400,"value":-40}]}})");
    // Broken documents still evaluate: a missing time reads as 0, a missing value as 0.
    const QJsonObject broken = parsed(R"({"keys":{"pan":[{"value":20},{"time":1000}]}})");
    struct Case {
        const char* name;
        QJsonObject document;
        int64_t time;
        const char* key;
        double value;
    };
    // Values between two keyframes are blended linearly. For volume at 1500 the share is (1500 -
    // 1000) / (3000 - 1000) = 0.25, and -6 + 0.25 * 6 = -4.5.
    const QList<Case> cases = {
        {"volume before the first key", volume, 0, "volumeDb", -6},
        {"volume at the first key", volume, 1000, "volumeDb", -6},
        {"volume halfway", volume, 2000, "volumeDb", -3},
        {"volume a quarter in", volume, 1500, "volumeDb", -4.5},
        {"volume at the last key", volume, 3000, "volumeDb", 0},
        {"volume after the last key", volume, 5000, "volumeDb", 0},
        {"channel mode blends", channel, 500, "channelMode", 1.0},
        {"channel mode a tenth in", channel, 100, "channelMode", 0.2},
        {"fade second span", fade, 1500, "fadeIn", 75},
        {"fade at the middle key", fade, 1000, "fadeIn", 100},
        {"fade after the end", fade, 9000, "fadeIn", 50},
        {"single key before", single, 0, "pan", -40},
        {"single key after", single, 99999, "pan", -40},
        {"negative time", volume, -500, "volumeDb", -6},
        {"broken keyframes", broken, 500, "pan", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject result = evaluatedAudioSettings(c.document, c.time);
        ASSERT_TRUE(result.value(QString::fromLatin1(c.key)).isDouble());
        EXPECT_DOUBLE_EQ(result.value(QString::fromLatin1(c.key)).toDouble(), c.value);
    }
}

TEST(AudioSettings, EvaluationKeepsTheDocumentAndItsExtraKeys)
{
    const QJsonObject document = parsed(R"({"volumeDb":3,"pan":25,"detached":true,"separationStem":"vocals",
        "keys":{"volumeDb":[{"time":1000,"value":-6}],"fadeOut":[]}})");
    const QJsonObject result = evaluatedAudioSettings(document, 0);
    // The layers go from weak to strong: defaults, then the document's plain members, then its
    // keyframes. So the keyframe's -6 beats the plain 3, and pan takes the document's 25 over the
    // default 0.
    EXPECT_EQ(result.value("volumeDb"), QJsonValue(-6));
    EXPECT_EQ(result.value("pan"), QJsonValue(25));
    // An empty keyframe array changes nothing, so fadeOut keeps its default.
    EXPECT_EQ(result.value("fadeOut"), QJsonValue(0));
    EXPECT_EQ(result.value("detached"), QJsonValue(true));
    EXPECT_EQ(result.value("separationStem"), QJsonValue("vocals"));
    EXPECT_EQ(result.value("keys"), document.value("keys"));
    EXPECT_EQ(result.value("voice"), QJsonValue("none"));
    // The three extras are detached, separationStem and keys; volumeDb and pan replace defaults
    // and add no member.
    EXPECT_EQ(result.size(), 17 + 3);

    // Member names are not restricted during evaluation, and a non-object `keys` is ignored.
    const QJsonObject other = evaluatedAudioSettings(parsed(R"({"keys":{"gain":[{"time":0,"value":2}]}})"), 10);
    // Validation refuses gain as an unknown name, yet evaluation adds it with the value of its
    // only keyframe.
    EXPECT_EQ(other.value("gain"), QJsonValue(2));
    const QJsonObject notKeys = evaluatedAudioSettings(parsed(R"({"keys":[1,2]})"), 10);
    EXPECT_EQ(notKeys.value("volumeDb"), QJsonValue(0));
}

// A known section name gives the settings it covers; any other name comes back unchanged as a list
// of one. Matching is exact: "pitch" gives semitones and cents, but "Pitch" and "audio:pitch" give
// only themselves. The empty name yields a list holding one empty string, not an empty list, so
// callers find at least one entry in all these cases.
TEST(AudioSettings, GroupKeys)
{
    const QList<std::pair<QString, QStringList>> cases = {
        {"basic", {"volumeDb", "fadeIn", "fadeOut"}},
        {"channels", {"channelMode"}},
        {"balance", {"pan"}},
        {"beautify", {"beautifyAmount"}},
        {"pitch", {"semitones", "cents"}},
        {"normalize", {"normalize"}},
        {"denoise", {"denoise"}},
        {"volumeDb", {"volumeDb"}},
        {"Pitch", {"Pitch"}},
        {"audio:pitch", {"audio:pitch"}},
        {"", {""}},
    };
    for (const auto& [section, keys] : cases) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(audioGroupKeys(section), keys);
    }
}

TEST(AudioSettings, NoAudioKeyIsAHeldChoice)
{
    // channelMode takes fractions and blends between keyframes like every other audio number.
    for (const QString& key : audioDefaults().keys()) {
        SCOPED_TRACE(key.toStdString());
        // Walking the defaults' names means that a setting added there is covered without touching
        // this test.
        EXPECT_FALSE(audioChoiceKey(key));
    }
    // A quarter of the way from 0 to 2 is 0.5. A value held from the first keyframe would still be
    // 0 here, so the result proves the blend.
    EXPECT_DOUBLE_EQ(evaluatedAudioSettings(parsed(R"({"keys":{"channelMode":[{"time":0,"value":0},
        {"time":1000,"value":2}]}})"),
                         250)
                         .value("channelMode")
                         .toDouble(),
        0.5);
}

} // namespace
