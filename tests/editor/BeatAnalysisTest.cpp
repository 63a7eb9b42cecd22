/*
 * Feeds made-up sound and hand-written onset lists through the beat analysis and compares the
 * outcome with results worked out by hand. onsetFrames turns float samples into the numbers of the
 * 5 ms frames where beats start, and buildBeatCurve turns such numbers into speed nodes and beat
 * positions, both as fractions from 0 to 1. analyseBeats goes from samples to a filled result,
 * which the caller reads through a shared pointer. Where no beat is usable, the outcome is a
 * message instead of a curve.
 */
#include "editor/Speed/BeatAnalysis.h"
#include "model/settings/Speed.h"

#include <QMap>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace tesk {
namespace {

constexpr int kSamplesPerFrame = 40;

// `frames` frames of 5 ms at 8000 Hz, silent but for a 1 kHz tone of the given amplitude in the
// frames listed.
QByteArray tones(int frames, const QMap<int, double>& loud, int extraSamples = 0)
{
    // Four bytes a sample, because the analysis reads 32-bit floats; zero bytes are the float 0.0,
    // so frames that are not listed stay silent.
    QByteArray pcm(4 * (frames * kSamplesPerFrame + extraSamples), '\0');
    for (auto it = loud.constBegin(); it != loud.constEnd(); ++it) {
        for (int i = 0; i < kSamplesPerFrame; ++i) {
            const int sample = it.key() * kSamplesPerFrame + i;
            // The phase follows the absolute sample number. A 1 kHz tone has 8 samples a period at
            // 8000 Hz, so a frame holds five whole periods and frames of equal amplitude carry
            // equal energy, wherever they lie.
            const float value = float(it.value() * std::sin(2 * M_PI * 1000 * sample / 8000.0));
            qToLittleEndian(value, pcm.data() + 4 * sample);
        }
    }
    return pcm;
}

QMap<int, double> clicks(const QList<int>& frames, double amplitude = 1.0)
{
    // A map keyed by frame: naming a frame twice keeps one entry, and the last amplitude wins.
    QMap<int, double> loud;
    for (const int frame : frames)
        loud.insert(frame, amplitude);
    return loud;
}

// The tone at `amplitude` over `from` .. `to` (inclusive), as one loud stretch.
void stretch(QMap<int, double>& loud, int from, int to, double amplitude)
{
    for (int f = from; f <= to; ++f)
        loud.insert(f, amplitude);
}

const QString kNoBeat = QStringLiteral("未检测到明显节拍，请选择节奏更清晰的音乐");

TEST(OnsetAnalysis, FindsWhereBeatsStart)
{
    QMap<int, double> backtracked;
    // The fifteen frames before the peak are loud enough to count as its lead-up, which is longer
    // than the back-tracking may go: the peak at 100 ends at 100 - 8 = 92, not at 85.
    stretch(backtracked, 85, 99, 1.2);
    backtracked.insert(100, 3.0);
    QMap<int, double> atStart{{0, 1.2}, {1, 3.0}};
    // These two maps lie on either side of the minimum gap: 24 frames (120 ms) apart both peaks
    // stay even though the second is weaker, while 10 frames apart just the stronger one survives,
    // whichever comes first.
    QMap<int, double> weakerLater{{100, 1.0}, {124, 0.5}};
    QMap<int, double> strongerInside{{100, 0.5}, {110, 1.0}};
    struct Row {
        const char* reason;
        QByteArray pcm;
        QJsonObject settings;
        QList<int> frames;
    };
    const QList<Row> rows{
        {"clicks at known frames", tones(400, clicks({100, 200, 300})), {}, {100, 200, 300}},
        {"equal candidates 100 ms apart: the later one is dropped", tones(400, clicks({100, 120})), {}, {100}},
        {"a weaker candidate 24 frames later starts a peak of its own", tones(400, weakerLater), {}, {100, 124}},
        {"a stronger candidate inside the gap takes the place of the weaker", tones(400, strongerInside), {}, {110}},
        {"a peak over loud frames moves back exactly 8 frames", tones(400, backtracked), {}, {92}},
        {"back-tracking stops at frame 0", tones(400, atStart), {}, {0}},
        {"every second beat", tones(400, clicks({50, 100, 150, 200, 250})), {{"beatFrequency", 2}}, {50, 150, 250}},
        {"a frequency that is not whole counts as every beat", tones(400, clicks({50, 100, 150})),
            {{"beatFrequency", 2.5}}, {50, 100, 150}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const speed::Onsets onsets = speed::onsetFrames(row.pcm, row.settings, {});
        EXPECT_FALSE(onsets.interrupted);
        EXPECT_EQ(onsets.frames, row.frames);
        EXPECT_TRUE(onsets.message.isEmpty());
    }
}

TEST(OnsetAnalysis, MusicWithoutAClearBeatSaysSo)
{
    struct Row {
        const char* reason;
        QByteArray pcm;
    };
    // 119 samples are 2 * 40 + 39, one short of a third frame, and three bytes are less than one
    // float. Both must end in the message like plain silence.
    for (const Row& row : QList<Row>{{"silence", tones(400, {})}, {"119 samples", tones(2, clicks({1}), 39)},
             {"nothing at all", QByteArray()}, {"a half sample", QByteArray(3, '\x7f')}}) {
        SCOPED_TRACE(row.reason);
        const speed::Onsets onsets = speed::onsetFrames(row.pcm, {}, {});
        EXPECT_TRUE(onsets.frames.isEmpty());
        EXPECT_EQ(onsets.message, kNoBeat);
    }
}

TEST(OnsetAnalysis, KeepsTheStrongestOneHundredSixtyInTimeOrder)
{
    QMap<int, double> loud;
    QList<QPair<double, int>> byStrength;
    for (int i = 0; i < 200; ++i) {
        // 37 and 200 share no factor, so i * 37 % 200 takes each value from 0 to 199 once and no
        // two amplitudes tie. The 40 clicks below 0.36 must go: click 1 has 0.2 + 0.8 * 37 / 200 =
        // 0.348 and is dropped, click 2 has 0.496 and stays.
        const double amplitude = 0.2 + 0.8 * ((i * 37) % 200) / 200.0;
        // A spacing of 25 frames is just over the gap in which peaks compete, so only the limit of
        // 160 can remove a click.
        loud.insert(10 + 25 * i, amplitude);
        byStrength.append({amplitude, 10 + 25 * i});
    }
    std::sort(byStrength.begin(), byStrength.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<int> expected;
    for (int i = 0; i < 160; ++i)
        expected.append(byStrength.at(i).second);
    // Chosen by strength, but reported by time, so the expected list is sorted a second time.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(speed::onsetFrames(tones(5100, loud), {}, {}).frames, expected);
}

TEST(OnsetAnalysis, AStopRequestEndsItWithoutAResult)
{
    int asked = 0;
    // The 51st call is the first to return true. A count of exactly 51 also shows that no further
    // question follows the stop.
    const speed::Onsets onsets = speed::onsetFrames(tones(400, clicks({100})), {}, [&asked] { return ++asked > 50; });
    EXPECT_TRUE(onsets.interrupted);
    EXPECT_EQ(asked, 51) << "asked once per frame, up to the stop";

    speed::BeatAnalysisInput input;
    input.pcm = tones(400, clicks({100}));
    input.timing = {0, 0, 2000, 2000};
    input.result = std::make_shared<speed::Result>();
    input.result->message = QStringLiteral("untouched");
    // A stop must leave the shared result as it was, because a partly written one would look like
    // a finished analysis to whoever holds the pointer.
    speed::analyseBeats(input, [] { return true; });
    EXPECT_EQ(input.result->message, QStringLiteral("untouched"));
    EXPECT_TRUE(input.result->nodes.isEmpty());

    input.result->message.clear();
    // An empty stop function is allowed and means the analysis runs to its end.
    speed::analyseBeats(input, {});
    EXPECT_TRUE(input.result->message.isEmpty());
    EXPECT_EQ(input.result->beats.size(), 1);
}

QList<double> times(const QJsonArray& nodes)
{
    QList<double> list;
    for (const QJsonValue& node : nodes)
        list.append(node.toObject().value("time").toDouble());
    return list;
}

TEST(BeatCurve, RunsFastOnEveryBeatAndKeepsTheClipLength)
{
    speed::Result result;
    // Frame 100 is 500 ms, the middle of a 1000 ms clip. The speed rises over 72 ms and falls over
    // 72 ms, which gives nodes at 0, 0.428, 0.5, 0.572 and 1.
    speed::buildBeatCurve({100}, {0, 0, 1000, 1000}, {}, result);
    ASSERT_TRUE(result.message.isEmpty());
    const QList<double> at = times(result.nodes);
    ASSERT_EQ(at.size(), 5);
    EXPECT_EQ(at.first(), 0.0);
    EXPECT_NEAR(at.at(1), 0.4280, 1e-4);
    EXPECT_NEAR(at.at(2), 0.5, 1e-9);
    EXPECT_NEAR(at.at(3), 0.5720, 1e-4);
    EXPECT_EQ(at.last(), 1.0);
    // The speed between beats drops below 1 to pay for the fast stretch. With linear ramps up to
    // 1.8 times the base speed, 0.856 + 0.144 * ln(1.8) / 0.8 = 0.9618, and the peak is 1.8 times
    // that, 1.7312.
    EXPECT_NEAR(result.nodes.at(0).toObject().value("left").toDouble(), 0.9618, 1e-4);
    EXPECT_NEAR(result.nodes.at(2).toObject().value("right").toDouble(), 1.7312, 1e-4);
    ASSERT_EQ(result.beats.size(), 1);
    EXPECT_NEAR(result.beats.at(0).toDouble(), 0.5, 1e-9);
    QJsonObject timing = speedDefaults();
    timing.insert("preset", "custom");
    timing.insert("nodes", result.nodes);
    EXPECT_EQ(speedDuration(1000, timing), 1000) << "the whole source plays in the clip's length";

    struct Row {
        const char* reason;
        QList<int> onsets;
        speed::BeatTiming timing;
        int nodes;
        int beats;
    };
    // A ramp that would cross an end shares the end's node: frame 8 is 40 ms, its ramp would start
    // at -32 ms, and four nodes remain instead of five. In the last row 20 * 5 + 1400 - 1000 puts
    // the beat at 500 ms.
    const QList<Row> rows{
        {"beats 10 ms from either end are dropped, one 15 ms in stays", {2, 3, 198}, {0, 0, 1000, 1000}, 4, 1},
        {"a beat near the start has its leading ramp on the start", {8}, {0, 0, 1000, 1000}, 4, 1},
        {"a beat near the end has its trailing ramp on the end", {196}, {0, 0, 1000, 1000}, 4, 1},
        {"ramps of beats 80 ms apart interleave and all stay", {80, 96}, {0, 0, 1000, 1000}, 8, 2},
        {"music starting later shifts the beats", {20}, {1400, 1000, 1000, 2000}, 5, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        speed::Result made;
        speed::buildBeatCurve(row.onsets, row.timing, {}, made);
        EXPECT_EQ(made.nodes.size(), row.nodes);
        EXPECT_EQ(made.beats.size(), row.beats);
        const QList<double> nodeTimes = times(made.nodes);
        // Beats at 400 and 480 ms have ramp ends at 472 and 408 ms, so nodes added beat by beat
        // would be out of order.
        EXPECT_TRUE(std::is_sorted(nodeTimes.begin(), nodeTimes.end()));
    }

    speed::Result faster;
    speed::buildBeatCurve({100}, {0, 0, 1000, 1000}, {{"beatSpeed", 2}}, faster);
    const QJsonArray nodes = faster.nodes;
    // The peak is 1 + beatSpeed times the base speed, here 3. The ratio is compared because the
    // base itself changes with the setting.
    EXPECT_NEAR(
        nodes.at(2).toObject().value("left").toDouble() / nodes.at(0).toObject().value("left").toDouble(), 3.0, 1e-9);

    speed::Result none;
    speed::buildBeatCurve({1, 199}, {0, 0, 1000, 1000}, {}, none);
    EXPECT_EQ(none.message, QStringLiteral("片段范围内没有有效节拍"));
    EXPECT_TRUE(none.nodes.isEmpty());
}

TEST(BeatCurve, TheLastNodeSitsExactlyOnTheEnd)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 random(61);
    for (int round = 0; round < 200; ++round) {
        const qint64 clipLength = 500 + random() % 60000;
        const qint64 sourceLength = 500 + random() % 120000;
        QList<int> onsets;
        // Steps of at least 24 frames keep the spacing that onsetFrames guarantees.
        for (int frame = 0; frame < clipLength / 5; frame += 24 + int(random() % 200))
            onsets.append(frame);
        speed::Result result;
        speed::buildBeatCurve(onsets, {0, 0, clipLength, sourceLength}, {}, result);
        if (!result.message.isEmpty())
            continue;
        // Compared exactly, since a last node at 0.9999999 from rounding would not be the end of
        // the clip.
        ASSERT_EQ(times(result.nodes).last(), 1.0) << "round " << round;
    }
}

} // namespace
} // namespace tesk
