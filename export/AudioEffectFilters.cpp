/*
 * Builds one ffmpeg filter text by appending pieces in a fixed order: noise reduction,
 * beautifying, pitch and voice colour, effect, loudness, and last a per-sample expression for gain
 * and channels. Ready-made pieces come from the tables; the settings, laid over the defaults,
 * supply switches, ids and numbers. Each appended piece brings its own leading comma, so pieces
 * join without checks on what came before.
 */
#include "export/AudioEffectFilters.h"

#include "export/FilterNumbers.h"
#include "export/KeyframeExpression.h"
#include "model/settings/AudioSettings.h"

#include <QJsonValue>
#include <array>
#include <cmath>

namespace tesk {

namespace {

// `semitones` is added to the user's own pitch shift. `timbre` is appended as it stands, so it
// must be empty or begin with a comma.
struct VoicePreset {
    const char* id;
    double semitones;
    const char* timbre;
};

// Cuts above 9500 Hz and lifts the range around 200 Hz by 2 dB; the bright counterpart lifts 4500
// Hz by 3 dB.
constexpr const char* warmTimbre = ",lowpass=f=9500,equalizer=f=200:t=q:w=1:g=2";
constexpr const char* brightTimbre = ",equalizer=f=4500:t=q:w=1:g=3";

// The stated size must match the rows: too few would leave null ids for the search to compare. A
// preset with 0 semitones changes the timbre alone.
constexpr std::array<VoicePreset, 14> voicePresets{{
    {"warmMale", -3, warmTimbre},
    {"deepMale", -5, ""},
    {"brightFemale", 3, brightTimbre},
    {"softFemale", 2, warmTimbre},
    {"child", 6, brightTimbre},
    {"giant", -7, ""},
    {"sunnyMale", 1, ""},
    {"matureMale", -1, ""},
    {"airyFemale", 4, ""},
    {"darkFemale", -1, ""},
    {"teen", 4.5, ""},
    {"cartoon", 8, ""},
    {"radio", 0, ",highpass=f=250,lowpass=f=4000,acompressor=threshold=.12:ratio=3"},
    {"robot", 0, ",tremolo=f=45:d=.8,aecho=.8:.6:12:.35"},
}};

// `filters` goes into the chain unchanged and so needs its leading comma, unlike the entries of
// dspPresets.
struct NamedEffect {
    const char* id;
    const char* filters;
};

// In aecho the "|" lists pair up: 70|130 with .32|.22 gives one echo after 70 ms at .32 and one
// after 130 ms at .22. Both lists need the same length.
constexpr std::array<NamedEffect, 21> namedEffects{{
    {"hall", ",aecho=.8:.7:70|130:.32|.22"},
    {"room", ",aecho=.8:.6:25|48:.2|.12"},
    {"echo", ",aecho=.8:.7:220|440:.35|.2"},
    {"telephone", ",highpass=f=350,lowpass=f=3000"},
    {"underwater", ",lowpass=f=700,aphaser=in_gain=.8:out_gain=.8:delay=3:decay=.4:speed=.5"},
    {"vibrato", ",vibrato=f=6:d=.5"},
    {"tremolo", ",tremolo=f=5:d=.7"},
    {"chorus", ",chorus=.7:.8:40|60:.25|.2:.4|.5:2|2.5"},
    {"distortion", ",asoftclip=type=tanh:threshold=.25:output=.6"},
    {"cathedral", ",aecho=.8:.7:90|180|270:.3|.2|.12"},
    {"canyon", ",aecho=.8:.7:350|700:.35|.18"},
    {"cave", ",aecho=.8:.7:55|110|165:.35|.25|.15"},
    {"megaphone", ",highpass=f=600,lowpass=f=4000,asoftclip=type=tanh:threshold=.2:output=.5"},
    {"oldRadio", ",highpass=f=250,lowpass=f=3200,acrusher=bits=10:mix=.2"},
    {"lofi", ",lowpass=f=5000,acrusher=bits=8:mix=.4"},
    {"bass", ",bass=g=8:f=110:w=.5"},
    {"treble", ",treble=g=6:f=4000:w=.5"},
    {"wide", ",extrastereo=m=1.8"},
    {"mono", ",pan=stereo|c0=.5*c0+.5*c1|c1=.5*c0+.5*c1"},
    {"phaser", ",aphaser=in_gain=.8:out_gain=.8:delay=3:decay=.4:speed=.5"},
    {"flanger", ",flanger=delay=3:depth=2:regen=20:speed=.5"},
}};

// The numbered sound-effect presets, addressed as "dsp-<index>".
constexpr std::array<const char*, 50> dspPresets{{
    "highpass=f=80,acompressor=threshold=0.16:ratio=2,aecho=0.9:0.9:12:0.08",
    "lowpass=f=9000,aecho=0.9:0.8:19|41:0.15|0.08",
    "equalizer=f=340:t=q:w=1:g=3,aecho=0.9:0.8:27|58:0.23|0.11",
    "highpass=f=220,treble=g=4,aecho=0.8:0.7:21|34|63:0.45|0.28|0.19",
    "aecho=0.9:0.75:49|85|122:0.36|0.24|0.14",
    "aecho=0.85:0.7:70|120|178|267:0.45|0.26|0.18|0.12",
    "lowpass=f=7300,aecho=0.8:0.7:98|165|320|490|610:0.4|0.34|0.28|0.18|0.09,aecho=0.8:0.8:49|93:0.25|0.22",
    "highpass=f=160,aecho=0.85:0.65:180|340|520|710:0.48|0.33|0.24|0.15",
    "equalizer=f=205:t=q:w=1:g=4,aecho=0.8:0.65:59|79|214|324:0.38|0.32|0.27|0.18",
    "treble=g=-3,aecho=0.9:0.7:51|87|131|163:0.32|0.19|0.16|0.07",
    "aecho=0.85:0.75:360|720|1080:0.45|0.25|0.1",
    "lowpass=f=4800,flanger=delay=2:depth=1:speed=0.3,aecho=0.8:0.8:185|370:0.39|0.2",
    "aecho=0.85:0.6:125|375|500|750:0.3|0.28|0.27|0.17",
    "highpass=f=180,aecho=0.9:0.76:570|1120:0.44|0.16",
    "aphaser=in_gain=0.8:out_gain=0.85:delay=2:decay=0.4:speed=1,aecho=0.8:0.7:48|73:0.45|0.3",
    "highpass=f=360,lowpass=f=3200,acompressor=threshold=0.07:ratio=5",
    "highpass=f=520,lowpass=f=2400,acrusher=bits=7:mix=0.4",
    "highpass=f=110,lowpass=f=8600,acompressor=threshold=0.08:ratio=6:makeup=2",
    "highpass=f=440,equalizer=f=1250:t=q:w=1:g=8,lowpass=f=4200,aecho=0.8:0.7:94:0.32",
    "bandpass=f=1700:t=h:w=1300,tremolo=f=33:d=0.52,volume=2",
    "highpass=f=90,lowpass=f=7500,vibrato=f=0.6:d=0.18",
    "lowpass=f=5400,chorus=0.8:0.8:24:0.2:0.6:1.4",
    "highpass=f=185,lowpass=f=5100,equalizer=f=2400:t=q:w=2:g=4",
    "highpass=f=550,lowpass=f=2300,vibrato=f=3:d=0.35",
    "highpass=f=240,lowpass=f=4600,acompressor=threshold=0.1:ratio=3,aecho=0.85:0.86:62:0.16",
    "lowpass=f=620,lowpass=f=900,bass=g=4",
    "lowpass=f=850,flanger=delay=4:depth=5:speed=0.4,aecho=0.85:0.8:94:0.3",
    "lowpass=f=1800,aecho=0.8:0.8:51|106:0.23|0.14",
    "bandpass=f=850:t=h:w=1100,aecho=0.9:0.8:14:0.5",
    "lowpass=f=2800,equalizer=f=440:t=q:w=1:g=6,treble=g=-6",
    "highpass=f=65,bass=g=3,acompressor=threshold=0.1:ratio=3:makeup=1.5",
    "highpass=f=105,equalizer=f=3400:t=q:w=1:g=3,treble=g=2",
    "lowpass=f=9400,equalizer=f=6500:t=q:w=1.6:g=-5",
    "bass=g=6:f=165,equalizer=f=580:t=q:w=1:g=-2",
    "highpass=f=180,treble=g=4:f=5200",
    "tremolo=f=52:d=0.95,aecho=0.8:0.7:14:0.45",
    "flanger=delay=1:depth=2:regen=65:speed=0.18",
    "chorus=0.7:0.8:40|55:0.35|0.28:0.4|0.61:2|2.4",
    "tremolo=f=8:d=0.56,vibrato=f=6:d=0.35",
    "aphaser=in_gain=0.82:out_gain=0.9:delay=3:decay=0.63:speed=1.2",
    "acrusher=bits=5:samples=6:mix=0.65",
    "highpass=f=320,volume=4,asoftclip=type=tanh,lowpass=f=3900,volume=0.45",
    "acrusher=bits=9:samples=16:mix=0.8",
    "volume=2,asoftclip=type=atan,volume=0.65",
    "acrusher=bits=6:mix=0.5,tremolo=f=19:d=0.8,flanger=speed=3",
    "apulsator=hz=0.35:amount=0.95:offset_r=0.5",
    "apulsator=hz=0.65:amount=0.8:offset_r=0.25,aecho=0.83:0.83:72:0.18",
    "extrastereo=m=2.2,adelay=0|12",
    "adelay=22|0,chorus=0.8:0.8:29:0.25:1.1:1.5",
    "tremolo=f=0.36:d=0.65,aecho=0.85:0.7:63|114:0.25|0.2",
}};

// Strict on type: a number 1 or the text "true" counts as off.
bool flag(const QJsonObject& settings, const char* key)
{
    const QJsonValue value = settings.value(QLatin1String(key));
    return value.isBool() && value.toBool();
}

// A number stored as text, such as "50", gives the fallback.
double number(const QJsonObject& settings, const char* key, double fallback = 0)
{
    const QJsonValue value = settings.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : fallback;
}

// Resolves both kinds of effect id, numbered and named. An id that matches neither gives an empty
// text, which leaves the chain as it was.
QString effectText(const QString& effect)
{
    if (effect.startsWith(QLatin1String("dsp-"))) {
        bool ok = false;
        // The index counts from 0: "dsp-7" takes the eighth entry, while "dsp-50" and "dsp-x" give
        // nothing.
        const int index = effect.mid(4).toInt(&ok, 10);
        if (!ok || index < 0 || index >= static_cast<int>(dspPresets.size()))
            return {};
        // Stereo comes first because some presets treat the sides apart, such as adelay=0|12,
        // which delays the right one by 12 ms. The limiter at the end holds peaks at 0.95, as
        // several presets raise the level; level=false keeps it from adding gain of its own.
        return QStringLiteral(",aformat=channel_layouts=stereo,aresample=48000,") + QLatin1String(dspPresets[index])
            + QStringLiteral(",alimiter=limit=0.95:level=false:latency=1");
    }
    for (const NamedEffect& named : namedEffects) {
        if (effect == QLatin1String(named.id))
            return QLatin1String(named.filters);
    }
    return {};
}

// The pointer leads into a constant table and stays valid; null means that no preset applies.
const VoicePreset* voicePreset(const QString& voice)
{
    for (const VoicePreset& preset : voicePresets) {
        if (voice == QLatin1String(preset.id))
            return &preset;
    }
    return nullptr;
}

} // namespace

QString audioEffectFilters(
    const QJsonObject& settings, qint64 rangeStartMs, qint64 rangeEndMs, double volumeFactor, bool reversed)
{
    // Returns before the merge, so defaults alone never produce filters.
    if (settings.isEmpty())
        return {};
    // The merge covers the top level only: a given "keys" object replaces the default one as a
    // whole.
    QJsonObject merged = audioDefaults();
    for (auto it = settings.begin(); it != settings.end(); ++it)
        merged.insert(it.key(), it.value());

    QString text;
    if (flag(merged, "denoiseEnabled"))
        text += QStringLiteral(",afftdn=nr=12:nf=-45:tn=1");
    if (flag(merged, "beautifyEnabled")) {
        // An amount of 50 gives a lift of 1.5 dB and a ratio of 2; 100 gives 3 dB and 3. At 0 both
        // are neutral, but the highpass at 65 Hz remains.
        const double amount = number(merged, "beautifyAmount", 50) / 100.0;
        text += QStringLiteral(",highpass=f=65,equalizer=f=3000:t=q:w=1:g=") + generalNumber(3 * amount)
            + QStringLiteral(",acompressor=threshold=0.18:ratio=") + generalNumber(2 * amount + 1)
            + QStringLiteral(":attack=10:release=150:makeup=1");
    }

    const VoicePreset* voice = voicePreset(merged.value(QLatin1String("voice")).toString());
    double shift = 0;
    // The switch governs just the user's shift; a voice preset adds its own either way. With 2
    // semitones, 50 cents and deepMale the sum is 2.5 - 5 = -2.5.
    if (flag(merged, "pitchEnabled"))
        shift = number(merged, "semitones") + number(merged, "cents") / 100.0;
    if (voice)
        shift += voice->semitones;
    // Twelve semitones double the frequency, so -2.5 becomes a factor of about 0.866. A shift of
    // practically zero skips the filter; preserved formants keep the voice from sounding merely
    // sped up or slowed down.
    if (std::fabs(shift) > 0.0001)
        text += QStringLiteral(",rubberband=pitch=") + generalNumber(std::pow(2.0, shift / 12.0))
            + QStringLiteral(":formant=preserved");
    // Added even without a shift, since presets such as "radio" consist of their timbre alone.
    if (voice)
        text += QLatin1String(voice->timbre);

    text += effectText(merged.value(QLatin1String("effect")).toString());
    // loudnorm can put out 192 kHz, so the rate is brought back to 48 kHz.
    if (flag(merged, "normalizeEnabled"))
        text += QStringLiteral(",loudnorm=I=-16:TP=-1.5:LRA=11,aresample=48000");

    // The filter's t counts from the clip's first sample; keys count in source time.
    const QString time = reversed ? QStringLiteral("(") + generalNumber(rangeEndMs / 1000.0) + QStringLiteral("-t)")
                                  : QStringLiteral("(t+") + generalNumber(rangeStartMs / 1000.0) + QStringLiteral(")");
    // The outer parentheses let the expression stand inside a product or after a minus sign. For a
    // range of 2000 to 5000, t = 1 reads the keys at second 3, or at second 4 when reversed.
    const auto keyed = [&](const QString& property) {
        return QStringLiteral("(") + linearKeyframeExpression(merged, property, time) + QStringLiteral(")");
    };

    const QJsonObject keys = merged.value(QLatin1String("keys")).toObject();
    // Factors are appended to this text. If it is still "1" at the end, there is no gain to apply.
    QString gain = QStringLiteral("1");
    // With a static factor of 0.5, about -6.02 dB, a key of 0 dB yields a gain of 2, which the
    // caller's 0.5 brings back to 1. A factor of 0 has no logarithm, so the volume keys are left
    // out.
    if (keys.contains(QLatin1String("volumeDb")) && volumeFactor > 0) {
        // The caller applies the static volume, so the keyed level is relative to it.
        gain += QStringLiteral("*pow(10,(") + keyed(QStringLiteral("volumeDb")) + QStringLiteral("-")
            + generalNumber(20 * std::log10(volumeFactor)) + QStringLiteral(")/20)");
    }
    // Uses t itself, not source time, so the fade sits at the start of what is heard even when
    // reversed. A length of 500 ms gives 0.5 at t = .25; the tiny minimum prevents a division by
    // zero.
    if (keys.contains(QLatin1String("fadeIn")))
        gain
            += QStringLiteral("*clip(t/max(.000001,") + keyed(QStringLiteral("fadeIn")) + QStringLiteral("/1000),0,1)");
    if (keys.contains(QLatin1String("fadeOut"))) {
        // Counts the time left: in a range of 3 seconds with a fade of 1000 ms, t = 2.5 gives 0.5.
        gain += QStringLiteral("*clip((") + generalNumber((rangeEndMs - rangeStartMs) / 1000.0)
            + QStringLiteral("-t)/max(.000001,") + keyed(QStringLiteral("fadeOut")) + QStringLiteral("/1000),0,1)");
    }

    QString left = QStringLiteral("val(0)");
    QString right = QStringLiteral("val(1)");
    if (flag(merged, "channelsEnabled")) {
        const QString mode = keyed(QStringLiteral("channelMode"));
        // Mode 0 keeps both channels, 1 puts the left on both sides and 2 the right. The limits
        // lie halfway, so a value between two keys falls to the nearer mode.
        left = QStringLiteral("if(gte(") + mode + QStringLiteral(",1.5),val(1),val(0))");
        right = QStringLiteral("if(between(") + mode + QStringLiteral(",.5,1.499999),val(0),val(1))");
    }
    QString leftGain = gain;
    QString rightGain = gain;
    if (flag(merged, "panEnabled")) {
        const QString pan = keyed(QStringLiteral("pan"));
        // Lowers only the side away from the pan: at 50 the left falls to about 0.707, at 100 to
        // 0, while the right stays at 1. In the centre both stay at 1.
        leftGain += QStringLiteral("*cos(max(0,") + pan + QStringLiteral(")*PI/200)");
        rightGain += QStringLiteral("*cos(max(0,-") + pan + QStringLiteral(")*PI/200)");
    }
    // Without a change to channels or gain the costly per-sample filter is left out.
    if (left != QLatin1String("val(0)") || right != QLatin1String("val(1)") || leftGain != QLatin1String("1")
        || rightGain != QLatin1String("1")) {
        // The single quotes keep the commas inside the expressions from ending the filter; "|"
        // separates the left output from the right.
        text += QStringLiteral(",aeval='(") + left + QStringLiteral(")*(") + leftGain + QStringLiteral(")|(") + right
            + QStringLiteral(")*(") + rightGain + QStringLiteral(")'");
    }
    return text;
}

} // namespace tesk
