/*
 * Checks the ffmpeg filter text that audioEffectFilters builds from a clip's JSON settings, in two
 * ways. A table of rows compares the exact text for chosen settings, including unknown ids and
 * wrongly typed values that must add nothing or fall back to a default. A second test feeds the
 * chains to ffmpeg in one graph, which shows that they parse and run, though not how they sound. A
 * change to a filter's text therefore needs its table row updated and must still pass the ffmpeg
 * run.
 */
#include "export/AudioEffectFilters.h"
#include "AudioTestSupport.h"

#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>

using namespace tesk;

namespace {

struct EffectRow {
    // Becomes the test name as well as the printed label, so it must be unique in the table and
    // hold only characters that are valid in a C++ identifier.
    const char* reason;
    const char* settings;
    // Start and end give the clip's range in the source, and key times use that same clock. For
    // 2000 to 7000 the clip lasts 5 s, which is why its fade-out counts down with (5-t).
    qint64 startMs;
    qint64 endMs;
    // The clip's fixed gain as a linear factor. Volume keys are written relative to it: 0.5 is
    // about -6.0206 dB, so a key of -6 dB comes out as a gain of about +0.02 dB. At 0 there is no
    // such ratio, and the keys add nothing.
    double volume;
    // Decides how output time t maps to key time. For the range 2000 to 7000 a forward clip uses
    // t+2 and a reversed one 7-t, so at t=0 they read the keys at 2 s and 7 s.
    bool reversed;
    // Starts with a comma because the text is appended to an existing chain, and is empty when no
    // setting applies.
    std::string expected;
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const EffectRow& row, std::ostream* os)
{
    *os << row.reason;
}

class AudioEffectFilters : public ::testing::TestWithParam<EffectRow> { };

TEST_P(AudioEffectFilters, WritesTheFilterText)
{
    const EffectRow& row = GetParam();
    // The settings go through the JSON parser, so a row can hold a value of the wrong type, such
    // as 1 or a string where a boolean or a number is expected.
    const QJsonObject settings = QJsonDocument::fromJson(row.settings).object();
    EXPECT_EQ(
        audioEffectFilters(settings, row.startMs, row.endMs, row.volume, row.reversed).toStdString(), row.expected);
}

// 2 raised to s/12 in the 12-digit form, as the pitch filter writes it.
std::string pitch(double semitones)
{
    // For example, -2.5 semitones gives 2^(-2.5/12), about 0.8655. The 12 digits must match
    // exactly, since the rows compare text.
    return ",rubberband=pitch=" + QString::number(std::pow(2.0, semitones / 12.0), 'g', 12).toStdString()
        + ":formant=preserved";
}

// The timbre part of the warmMale voice, which follows its pitch shift of -3 semitones.
const std::string warm = ",lowpass=f=9500,equalizer=f=200:t=q:w=1:g=2";

// Pitch rows add the manual shift to the voice's own: 2 semitones plus 50 cents plus deepMale's -5
// gives -2.5, while 3 plus 200 cents minus 5 gives 0 and so no filter. Beautify reads 50 when the
// amount is absent or not a number, giving gain 1.5 and ratio 2; amount 0 keeps the filters with
// gain 0 and ratio 1. The piecesInOrder row lists its settings in another order than the output,
// which shows that the order is fixed: denoise, voice, effect, then loudness.
INSTANTIATE_TEST_SUITE_P(Rows, AudioEffectFilters,
    ::testing::Values(EffectRow{"emptyDocument", "{}", 0, 1000, 1, false, ""},
        EffectRow{"voiceNoneOnly", R"({"voice":"none"})", 0, 1000, 1, false, ""},
        EffectRow{"unknownIdsAddNothing", R"({"voice":"alien","effect":"space"})", 0, 1000, 1, false, ""},
        EffectRow{"denoise", R"({"denoiseEnabled":true})", 0, 1000, 1, false, ",afftdn=nr=12:nf=-45:tn=1"},
        EffectRow{"denoiseNeedsABoolean", R"({"denoiseEnabled":1})", 0, 1000, 1, false, ""},
        EffectRow{"beautifyAtDefault", R"({"beautifyEnabled":true})", 0, 1000, 1, false,
            ",highpass=f=65,equalizer=f=3000:t=q:w=1:g=1.5,acompressor=threshold=0.18:ratio=2:attack=10:release="
            "150:makeup=1"},
        EffectRow{"beautifyAtZero", R"({"beautifyEnabled":true,"beautifyAmount":0})", 0, 1000, 1, false,
            ",highpass=f=65,equalizer=f=3000:t=q:w=1:g=0,acompressor=threshold=0.18:ratio=1:attack=10:release="
            "150:makeup=1"},
        EffectRow{"beautifyAmountNotANumberReadsFifty", R"({"beautifyEnabled":true,"beautifyAmount":"x"})", 0, 1000, 1,
            false,
            ",highpass=f=65,equalizer=f=3000:t=q:w=1:g=1.5,acompressor=threshold=0.18:ratio=2:attack=10:release="
            "150:makeup=1"},
        EffectRow{"manualPitchPlusVoiceShift", R"({"pitchEnabled":true,"semitones":2,"cents":50,"voice":"deepMale"})",
            0, 1000, 1, false, pitch(-2.5)},
        EffectRow{"shiftsCancellingGiveNoPitch",
            R"({"pitchEnabled":true,"semitones":3,"cents":200,"voice":"deepMale"})", 0, 1000, 1, false, ""},
        EffectRow{"manualPitchOffIgnoresSemitones", R"({"semitones":5})", 0, 1000, 1, false, ""},
        EffectRow{"warmVoicePitchThenTimbre", R"({"voice":"warmMale"})", 0, 1000, 1, false, pitch(-3) + warm},
        EffectRow{"radioVoiceOnlyTimbre", R"({"voice":"radio"})", 0, 1000, 1, false,
            ",highpass=f=250,lowpass=f=4000,acompressor=threshold=.12:ratio=3"},
        EffectRow{"teenHalfSemitone", R"({"voice":"teen"})", 0, 1000, 1, false, pitch(4.5)},
        EffectRow{"dspPreset", R"({"effect":"dsp-7"})", 0, 1000, 1, false,
            ",aformat=channel_layouts=stereo,aresample=48000,highpass=f=160,aecho=0.85:0.65:180|340|520|710:0.48|"
            "0.33|0.24|0.15,alimiter=limit=0.95:level=false:latency=1"},
        EffectRow{"dspPresetPastTheTable", R"({"effect":"dsp-50"})", 0, 1000, 1, false, ""},
        EffectRow{"dspPresetNotANumber", R"({"effect":"dsp-x"})", 0, 1000, 1, false, ""},
        EffectRow{"dspPresetNegative", R"({"effect":"dsp--1"})", 0, 1000, 1, false, ""},
        EffectRow{"namedEffect", R"({"effect":"telephone"})", 0, 1000, 1, false, ",highpass=f=350,lowpass=f=3000"},
        EffectRow{"idsAreCaseSensitive", R"({"effect":"Hall"})", 0, 1000, 1, false, ""},
        EffectRow{"normalise", R"({"normalizeEnabled":true})", 0, 1000, 1, false,
            ",loudnorm=I=-16:TP=-1.5:LRA=11,aresample=48000"},
        EffectRow{"piecesInOrder", R"({"normalizeEnabled":true,"effect":"hall","voice":"radio","denoiseEnabled":true})",
            0, 1000, 1, false,
            ",afftdn=nr=12:nf=-45:tn=1,highpass=f=250,lowpass=f=4000,acompressor=threshold=.12:ratio=3,aecho=.8:.7:"
            "70|130:.32|.22,loudnorm=I=-16:TP=-1.5:LRA=11,aresample=48000"},
        EffectRow{"volumeKeysRelativeToTheStaticVolume",
            R"({"keys":{"volumeDb":[{"time":0,"value":0},{"time":1000,"value":-6}]}})", 0, 1000, 0.5, false,
            ",aeval='(val(0))*(1*pow(10,((0+(-6)*clip(((t+0)-(0))/(1),0,1))--6.02059991328)/20))|(val(1))*(1*pow(10,(("
            "0+(-6)*clip(((t+0)-(0))/(1),0,1))--6.02059991328)/20))'"},
        EffectRow{"volumeKeysOnASilentClipAddNothing",
            R"({"keys":{"volumeDb":[{"time":0,"value":0},{"time":1000,"value":-6}]}})", 0, 1000, 0, false, ""},
        EffectRow{"keyedFadesForwardClip",
            R"({"keys":{"fadeIn":[{"time":2000,"value":500}],"fadeOut":[{"time":2000,"value":1000}]}})", 2000, 7000, 1,
            false,
            ",aeval='(val(0))*(1*clip(t/max(.000001,(500)/1000),0,1)*clip((5-t)/max(.000001,(1000)/1000),0,1))|(val("
            "1))*(1*clip(t/max(.000001,(500)/1000),0,1)*clip((5-t)/max(.000001,(1000)/1000),0,1))'"},
        EffectRow{"reversedClipCountsBackFromItsEnd",
            R"({"keys":{"fadeIn":[{"time":2000,"value":0},{"time":3000,"value":500}]}})", 2000, 7000, 1, true,
            ",aeval='(val(0))*(1*clip(t/max(.000001,(0+(500)*clip(((7-t)-(2))/(1),0,1))/1000),0,1))|(val(1))*(1*clip(t/"
            "max(.000001,(0+(500)*clip(((7-t)-(2))/(1),0,1))/1000),0,1))'"},
        EffectRow{"forwardClipCountsFromItsInPoint",
            R"({"keys":{"fadeIn":[{"time":2000,"value":0},{"time":3000,"value":500}]}})", 2000, 7000, 1, false,
            ",aeval='(val(0))*(1*clip(t/max(.000001,(0+(500)*clip(((t+2)-(2))/(1),0,1))/1000),0,1))|(val(1))*(1*clip(t/"
            "max(.000001,(0+(500)*clip(((t+2)-(2))/(1),0,1))/1000),0,1))'"},
        EffectRow{"leftChannelOnBothSides", R"({"channelsEnabled":true,"channelMode":1})", 0, 1000, 1, false,
            ",aeval='(if(gte((1),1.5),val(1),val(0)))*(1)|(if(between((1),.5,1.499999),val(0),val(1)))*(1)'"},
        EffectRow{"centredPanStillWritesBothCosines", R"({"panEnabled":true,"pan":0})", 0, 1000, 1, false,
            ",aeval='(val(0))*(1*cos(max(0,(0))*PI/200))|(val(1))*(1*cos(max(0,-(0))*PI/200))'"}),
    [](const auto& info) { return std::string(info.param.reason); });

} // namespace

namespace {

// Every voice, effect and numbered preset is a chain ffmpeg accepts: each runs on a short
// stereo tone in one graph, so a typo in any table row fails here.
TEST(AudioEffectFiltersInFfmpeg, EveryPresetIsAValidChain)
{
    // Holds 86 chains in the end: 14 voices, 21 effects, 50 numbered presets and one combination.
    // A new id must be added to these lists by hand to be covered.
    QStringList chains;
    const QStringList voices{"warmMale", "deepMale", "brightFemale", "softFemale", "child", "giant", "sunnyMale",
        "matureMale", "airyFemale", "darkFemale", "teen", "cartoon", "radio", "robot"};
    const QStringList effects{"hall", "room", "echo", "telephone", "underwater", "vibrato", "tremolo", "chorus",
        "distortion", "cathedral", "canyon", "cave", "megaphone", "oldRadio", "lofi", "bass", "treble", "wide", "mono",
        "phaser", "flanger"};
    for (const QString& voice : voices)
        chains << audioEffectFilters({{"voice", voice}}, 0, 500, 1, false);
    for (const QString& effect : effects)
        chains << audioEffectFilters({{"effect", effect}}, 0, 500, 1, false);
    // Runs from dsp-0 to dsp-49; the table above shows that dsp-50 yields nothing.
    for (int i = 0; i < 50; ++i)
        chains << audioEffectFilters({{"effect", QStringLiteral("dsp-%1").arg(i)}}, 0, 500, 1, false);
    // Combines denoise, beautify, pitch, loudness, channel, pan and keyed settings on a reversed
    // clip at half volume, so their expressions also have to work together in one chain.
    chains << audioEffectFilters(QJsonDocument::fromJson(R"({"denoiseEnabled":true,"beautifyEnabled":true,
        "pitchEnabled":true,"semitones":2,"normalizeEnabled":true,"channelsEnabled":true,"panEnabled":true,"pan":40,
        "keys":{"volumeDb":[{"time":0,"value":0},{"time":400,"value":-6}],"fadeIn":[{"time":0,"value":100}],
        "fadeOut":[{"time":0,"value":100}],"channelMode":[{"time":0,"value":0},{"time":500,"value":2}]}})")
                                     .object(),
        0, 500, 0.5, true);

    // The two expressions separated by | make the left and right channels, and the 0.5 s length
    // matches the 0 to 500 ms range above. asplit makes one copy per chain because a filter output
    // can be consumed just once.
    QStringList lines{
        QStringLiteral("aevalsrc=0.3*sin(2*PI*440*t)|0.3*sin(2*PI*330*t):s=48000:d=0.5,asplit=%1").arg(chains.size())};
    QString mixInputs;
    for (qsizetype i = 0; i < chains.size(); ++i) {
        // An unknown id yields an empty string, so a misspelt or missing preset stops here. The
        // index tells which: 0 to 13 voices, 14 to 34 effects, 35 to 84 numbered presets, 85 the
        // combination.
        ASSERT_TRUE(chains.at(i).startsWith(QLatin1Char(','))) << i;
        // The output labels must directly follow asplit, so they are added to the first line, one
        // for each copy.
        lines.first() += QStringLiteral("[s%1]").arg(i);
        // anull passes the sound through and gives the chain's leading comma a filter to follow.
        // The closing aformat brings the results back to one sample format and layout before
        // mixing.
        lines << QStringLiteral("[s%1]anull").arg(i) + chains.at(i)
                + QStringLiteral(",aformat=sample_fmts=fltp:channel_layouts=stereo[o%1]").arg(i);
        mixInputs += QStringLiteral("[o%1]").arg(i);
    }
    // The mix consumes every labelled output, since ffmpeg rejects a graph with unconnected ones.
    lines << mixInputs + QStringLiteral("amix=inputs=%1:normalize=0[aout]").arg(chains.size());
    AudioGraph graph;
    graph.audible = true;
    graph.filters = lines;
    QByteArray errors;
    const QVector<float> samples = test::renderGraph(graph, &errors);
    // A graph that ffmpeg refuses gives no samples, and its messages then appear in the failure.
    EXPECT_FALSE(samples.isEmpty()) << errors.toStdString();
}

} // namespace
