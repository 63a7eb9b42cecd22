/*
 * Finds the beats in music samples and shapes a clip's speed curve that peaks on each of them.
 * onsetFrames measures band energies per 5 ms frame, scores their sudden rises and picks peaks;
 * buildBeatCurve turns those frames into speed nodes scaled to use up exactly the clip's source.
 * analyseBeats runs both and writes to the caller's result. Samples are 32-bit little-endian
 * floats, taken as one channel at 8000 Hz.
 */
#include "editor/Speed/BeatAnalysis.h"

#include "model/settings/JsonChecks.h"

#include <QMap>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace tesk::speed {

namespace {

// At 8000 Hz, 40 samples are 5 ms, which kFrameMs must match. Hence the window spans 80 ms, the
// peak gap 120 ms and the backtrack at most 40 ms.
constexpr int kFrameSamples = 40;
constexpr int kWindowFrames = 16;
constexpr int kMinPeakGap = 24;
constexpr int kBacktrackFrames = 8;
constexpr int kMaxOnsets = 160;
constexpr double kFrameMs = 5.0;
constexpr double kRampMs = 55.0;
constexpr double kEdgeMs = 10.0;
// One-pole low-pass coefficients at 8000 Hz: 1 - e^(-2π·fc/8000) for 180 Hz and 2500 Hz.
constexpr double kLowPass = 0.13183341923541703;
// This too is a low-pass; the high band is what remains after subtracting its output.
constexpr double kHighPass = 0.8596330773058798;

// A whole number stored under `key`, else `fallback`.
int wholeSetting(const QJsonObject& settings, const QString& key, int fallback)
{
    // A fraction such as 1.5 counts as no setting. The clamp keeps the cast to int defined for
    // huge numbers.
    const QJsonValue value = settings.value(key);
    if (!settings::finiteNumber(value) || !settings::wholeNumber(value.toDouble()))
        return fallback;
    return static_cast<int>(std::clamp(value.toDouble(), -1.0e6, 1.0e6));
}

// The three lists share one index, the frame. They hold squares, so users take the root to get a
// level.
struct Bands {
    std::vector<double> low;
    std::vector<double> high;
    std::vector<double> full;
};

// Mean squares per frame of the band below ~180 Hz, the band above ~2500 Hz and the whole
// signal, with the filters carried across frames; false when `stop` asked for the end.
bool bandEnergies(const QByteArray& pcm, int frames, Bands& bands, const std::function<bool()>& stop)
{
    bands.low.assign(frames, 0.0);
    bands.high.assign(frames, 0.0);
    bands.full.assign(frames, 0.0);
    const char* data = pcm.constData();
    double lp1 = 0;
    double lp2 = 0;
    for (int f = 0; f < frames; ++f) {
        // Asked once per frame, so an end comes quickly; an empty function means the run can't be
        // stopped.
        if (stop && stop())
            return false;
        double low = 0;
        double high = 0;
        double full = 0;
        for (int i = 0; i < kFrameSamples; ++i) {
            // The index is widened before multiplying, as the sample count of a long recording can
            // exceed an int.
            const float sample = qFromLittleEndian<float>(data + 4 * (qsizetype(f) * kFrameSamples + i));
            const double x = sample;
            lp1 += (x - lp1) * kLowPass;
            lp2 += (x - lp2) * kHighPass;
            low += lp1 * lp1;
            high += (x - lp2) * (x - lp2);
            full += static_cast<double>(sample * sample);
        }
        bands.low[f] = low / kFrameSamples;
        bands.high[f] = high / kFrameSamples;
        bands.full[f] = full / kFrameSamples;
    }
    return true;
}

double meanRoot(const std::vector<double>& band, int from, int to)
{
    // Needs from < to, or it divides by zero; novelty ensures this by starting at frame 1.
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += band[i];
    return std::sqrt(sum / (to - from));
}

// The weighted rise of each band's level over its mean of the 16 frames before.
std::vector<double> novelty(const Bands& bands, int frames)
{
    std::vector<double> strength(frames, 0.0);
    for (int f = 1; f < frames; ++f) {
        // Early frames compare with what there is: frame 3 looks at frames 0 to 2. Frame 0 has no
        // past and keeps 0.
        const int from = std::max(0, f - kWindowFrames);
        const double low = std::sqrt(bands.low[f]) - meanRoot(bands.low, from, f);
        const double high = std::sqrt(bands.high[f]) - meanRoot(bands.high, from, f);
        const double full = std::sqrt(bands.full[f]) - meanRoot(bands.full, from, f);
        // Each fall is cut to 0 first, so a band growing quieter can't hide a rise in another.
        strength[f] = 0.6 * std::max(0.0, low) + 0.3 * std::max(0.0, high) + 0.25 * std::max(0.0, full);
    }
    return strength;
}

// Local maxima above the threshold, at least 24 frames apart; a stronger one inside the gap
// takes the place of the last.
QList<int> peaks(const std::vector<double>& strength)
{
    const int frames = static_cast<int>(strength.size());
    QList<int> found;
    if (frames < 3)
        return found;
    std::vector<double> sorted = strength;
    std::sort(sorted.begin(), sorted.end());
    // Twice the upper quartile, so the bar follows the music: for 100 frames it is 2 × sorted[75].
    // The floor keeps faint noise in near silence from counting.
    const double threshold = std::max(2.0 * sorted[(3 * sorted.size()) / 4], 0.0005);
    // Far enough back that the first peak always passes the gap test, so found.last() is never
    // read from an empty list.
    int last = -100;
    for (int f = 1; f < frames - 1; ++f) {
        const double s = strength[f];
        // With >= on one side and > on the other, a run of equal values counts once, at its last
        // frame.
        if (!(s > threshold && s >= strength[f - 1] && s > strength[f + 1]))
            continue;
        if (f - last >= kMinPeakGap) {
            found.append(f);
            last = f;
        } else if (s > strength[found.last()]) {
            found.last() = f;
            last = f;
        }
    }
    return found;
}

// The source advanced per output millisecond while the speed runs linearly from s0 to s1.
double advance(double s0, double s1)
{
    // The speed is linear along the source, which gives the logarithmic mean: from 1 to 1.8 it is
    // 0.8 / ln 1.8, about 1.36. Equal speeds would divide 0 by 0. Both must be positive.
    return std::fabs(s0 - s1) >= 1e-8 ? (s1 - s0) / std::log(s1 / s0) : s0;
}

} // namespace

Onsets onsetFrames(const QByteArray& pcm, const QJsonObject& settings, const std::function<bool()>& stop)
{
    Onsets onsets;
    // A last, incomplete frame is dropped; empty input gives no frames and ends in the message
    // below.
    const int frames = static_cast<int>(std::min<qsizetype>(pcm.size() / 4 / kFrameSamples, 1 << 30));
    Bands bands;
    if (!bandEnergies(pcm, frames, bands, stop)) {
        onsets.interrupted = true;
        return onsets;
    }
    const std::vector<double> strength = novelty(bands, frames);
    QList<int> found = peaks(strength);
    // Moves each peak back towards the start of its sound, until the energy before it is down to
    // 12% of the peak's. Peaks 24 frames apart stay at least 16 apart, so their order holds.
    for (int& p : found) {
        int j = p;
        while (j > 0 && p - j < kBacktrackFrames && bands.full[j - 1] > 0.12 * bands.full[p])
            --j;
        p = j;
    }
    if (found.isEmpty()) {
        onsets.message = QStringLiteral("未检测到明显节拍，请选择节奏更清晰的音乐");
        return onsets;
    }
    // Onsets 10, 40, 80, 120 become 10 and 80. Thinning comes before the cap, so the cap counts
    // only what is kept.
    if (wholeSetting(settings, QStringLiteral("beatFrequency"), 1) == 2) {
        QList<int> thinned;
        for (qsizetype i = 0; i < found.size(); i += 2)
            thinned.append(found.at(i));
        found = thinned;
    }
    if (found.size() > kMaxOnsets) {
        // Ranks by strength to choose which onsets stay, then restores the time order.
        std::stable_sort(found.begin(), found.end(), [&strength](int a, int b) { return strength[a] > strength[b]; });
        found.resize(kMaxOnsets);
        std::sort(found.begin(), found.end());
    }
    onsets.frames = found;
    return onsets;
}

void buildBeatCurve(const QList<int>& onsets, const BeatTiming& timing, const QJsonObject& settings, Result& result)
{
    // Onset frames count from the start of the overlap, curve times from the start of the clip.
    // With the overlap at 3000 and the clip at 1000, frame 100 lies at 2000 + 500 = 2500 ms.
    const double offset = static_cast<double>(timing.overlapStartMs - timing.clipStartMs);
    const double length = static_cast<double>(timing.clipLengthMs);
    const double peak = 1.8 + 0.6 * wholeSetting(settings, QStringLiteral("beatSpeed"), 0);
    // The map keeps points in time order and holds both ends at speed 1.
    QMap<double, double> speeds{{0.0, 1.0}, {length, 1.0}};
    QList<double> beatTimes;
    for (const int frame : onsets) {
        const double t = offset + kFrameMs * frame;
        if (!(kEdgeMs < t && t < length - kEdgeMs))
            continue;
        beatTimes.append(t);
        // A ramp cut off by the clip's edge lands on the end point, which is 1 already: a beat at
        // 30 ms ramps from 0 to 85.
        speeds.insert(t - kRampMs > 0 ? t - kRampMs : 0.0, 1.0);
        speeds.insert(t, peak);
        speeds.insert(std::min(t + kRampMs, length), 1.0);
    }
    if (beatTimes.isEmpty()) {
        result.message = QStringLiteral("片段范围内没有有效节拍");
        return;
    }
    double used = 0;
    for (auto it = std::next(speeds.cbegin()); it != speeds.cend(); ++it)
        used += (it.key() - std::prev(it).key()) * advance(std::prev(it).value(), it.value());
    const double source = static_cast<double>(timing.sourceLengthMs);
    // If the unscaled curve uses 1200 ms and the source has 2400, all speeds double. A beat inside
    // the range implies a clip longer than 20 ms, so `used` is not 0.
    const double scale = source / used;
    // Node times are shares of the source from 0 to 1, not milliseconds. Equal left and right
    // speeds mean no jump at a node.
    const auto node = [scale](double time, double speed) {
        return QJsonObject{{QStringLiteral("time"), time}, {QStringLiteral("left"), speed * scale},
            {QStringLiteral("right"), speed * scale}};
    };
    QJsonArray nodes{node(0, speeds.first())};
    QJsonArray beats;
    double played = 0;
    for (auto it = std::next(speeds.cbegin()); it != speeds.cend(); ++it) {
        played += (it.key() - std::prev(it).key()) * advance(std::prev(it).value(), it.value()) * scale;
        // The running sum lands a hair off 1 at the end; the curve must end exactly there.
        const double position = std::next(it) == speeds.cend() ? 1.0 : std::clamp(played / source, 0.0, 1.0);
        nodes.append(node(position, it.value()));
        // Exact comparison works because the same double was stored in both places.
        if (beatTimes.contains(it.key()))
            beats.append(position);
    }
    result.nodes = nodes;
    result.beats = beats;
}

void analyseBeats(const BeatAnalysisInput& input, const std::function<bool()>& stop)
{
    if (!input.result)
        return;
    const Onsets onsets = onsetFrames(input.pcm, input.settings, stop);
    // A stopped run leaves the result untouched, without even a message.
    if (onsets.interrupted)
        return;
    if (onsets.frames.isEmpty()) {
        input.result->message = onsets.message;
        return;
    }
    buildBeatCurve(onsets.frames, input.timing, input.settings, *input.result);
}

} // namespace tesk::speed
