/*
 * Turns a clip's speed settings, held as JSON, into a piecewise map between source time and output
 * time, and converts times through it in both directions. speedSegments builds the list of
 * segments, and outputOnMap and sourceOnMap read it as inverses of each other. SpeedMap pairs that
 * list with its duration, SpeedMapCache keeps the last one built, and ClipSpeed adds the source
 * range and reversal to work in media times. Building a map clamps rates but does not run the
 * validators, and it relies on node times that ascend from 0 to 1, which validSpeedSettings
 * checks.
 */
#include "model/settings/Speed.h"
#include "model/settings/JsonChecks.h"
#include "model/settings/SpeedMap.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QJsonValue>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace tesk {

namespace {

using settings::finiteNumber;

constexpr double maxWholeMs = 9007199254740991.0; // 2^53 - 1
// The lower bound stays above zero because the map code divides by rates and takes logarithms of
// their ratios.
constexpr double minRate = 0.1;
constexpr double maxRate = 10.0;
constexpr int maxNodes = 512;
constexpr int maxBeats = 160;
constexpr int maxText = 128;

// Gives each node the same rate on both sides, so the speed is continuous there; a sudden jump
// needs different left and right values.
QJsonArray curve(std::initializer_list<std::pair<double, double>> points)
{
    QJsonArray nodes;
    for (const auto& [time, rate] : points)
        nodes.append(QJsonObject{{"time", time}, {"left", rate}, {"right", rate}});
    return nodes;
}

bool numberIn(const QJsonValue& value, double low, double high)
{
    if (!finiteNumber(value))
        return false;
    const double v = value.toDouble();
    return v >= low && v <= high;
}

// The length counts UTF-16 units, and an empty string passes.
bool shortText(const QJsonValue& value)
{
    return value.isString() && value.toString().size() <= maxText;
}

double clampRate(double rate)
{
    if (rate < minRate)
        return minRate;
    return std::min(rate, maxRate);
}

// First segment whose sourceEnd is not less than s.
QList<SpeedSegment>::const_iterator segmentAtSource(const QList<SpeedSegment>& map, double s)
{
    return std::lower_bound(map.cbegin(), map.cend(), s,
        [](const SpeedSegment& segment, double value) { return segment.sourceEnd < value; });
}

// Accepts 2 to 512 nodes whose times strictly ascend from exactly 0 to exactly 1, so the segments
// cover the whole source without gaps and none has a fraction of zero width.
bool validNodes(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray nodes = value.toArray();
    if (nodes.size() <= 1 || nodes.size() > maxNodes)
        return false;
    // Starts below the valid range so that a first node at 0 passes the strict comparison.
    double previous = -1;
    for (const QJsonValue& entry : nodes) {
        const QJsonObject node = entry.toObject();
        const QJsonValue time = node.value("time");
        const QJsonValue left = node.value("left");
        const QJsonValue right = node.value("right");
        if (!finiteNumber(time) || !finiteNumber(left) || !finiteNumber(right))
            return false;
        const double t = time.toDouble();
        if (t <= previous || t < 0 || t > 1)
            return false;
        if (!numberIn(left, minRate, maxRate) || !numberIn(right, minRate, maxRate))
            return false;
        previous = t;
    }
    return nodes.first().toObject().value("time").toDouble() == 0
        && nodes.last().toObject().value("time").toDouble() == 1;
}

// An empty list passes, and neither order nor duplicates are checked.
bool validBeats(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    const QJsonArray beats = value.toArray();
    if (beats.size() > maxBeats)
        return false;
    return std::all_of(beats.begin(), beats.end(), [](const QJsonValue& beat) { return numberIn(beat, 0, 1); });
}

// Judges one key by itself. Relations between keys are not looked at, so a sourceOut below
// sourceIn passes here and is caught by liveSpeed. An unknown key is rejected.
bool validSpeedKey(const QString& key, const QJsonValue& value)
{
    if (key == "nodes")
        return validNodes(value);
    if (key == "beats")
        return validBeats(value);
    if (key == "beatBase") {
        if (!value.isObject())
            return false;
        const QJsonObject base = value.toObject();
        // A base may not hold a base of its own, which stops the recursion through
        // validSpeedSettings after one level. An empty object is valid.
        return !base.contains("beatBase") && validSpeedSettings(base);
    }
    if (key == "sourceAsset" || key == "preset" || key == "beatSource" || key == "beatEffect")
        return shortText(value);
    if (key == "live" || key == "pitchFollow" || key == "sourceReversed")
        return value.isBool();
    if (key == "sourceIn" || key == "sourceOut")
        return numberIn(value, 0, maxWholeMs) && settings::wholeNumber(value.toDouble());
    if (key == "rate")
        return numberIn(value, minRate, maxRate);
    if (key == "beatFrequency" || key == "beatSpeed")
        return numberIn(value, 0, 2);
    if (key == "beatStrength")
        return numberIn(value, 0, 100);
    return false;
}

// A node's time as a fraction of the source, with the rate arriving at it (left) and the rate
// leaving it (right).
struct NodeRates {
    double time;
    double left;
    double right;
};

// Reads the nodes through their CBOR view: key lookups there cost a fraction of
// QJsonObject's, and building a map is dominated by them.
std::vector<NodeRates> readNodes(const QJsonArray& nodes)
{
    std::vector<NodeRates> read;
    read.reserve(nodes.size());
    const QCborArray array = QCborArray::fromJsonArray(nodes);
    for (const QCborValue& entry : array) {
        // An absent time reads as 0 and an absent rate as 1, that is, normal speed.
        const QCborMap node = entry.toMap();
        read.push_back({node.value(QLatin1String("time")).toDouble(0), node.value(QLatin1String("left")).toDouble(1),
            node.value(QLatin1String("right")).toDouble(1)});
    }
    return read;
}

// The map of the flat curve: one segment at the clip's rate, with the arithmetic of the general
// case, so a clip without a curve reads no nodes.
QList<SpeedSegment> flatMap(int64_t durationMs, double rate)
{
    SpeedSegment segment;
    segment.rateStart = segment.rateEnd = clampRate(rate);
    segment.sourceStart = 0;
    segment.sourceEnd = static_cast<double>(durationMs);
    segment.outputEnd = segment.sourceEnd / segment.rateStart;
    return {segment};
}

// Makes one segment for each pair of neighbouring nodes, laid end to end in source and output
// time. It needs at least two nodes, which speedSegments ensures.
QList<SpeedSegment> buildMap(int64_t durationMs, double rate, const QJsonArray& nodes)
{
    const double duration = static_cast<double>(durationMs);
    const std::vector<NodeRates> read = readNodes(nodes);
    QList<SpeedSegment> map;
    map.reserve(static_cast<qsizetype>(read.size()) - 1);
    double output = 0;
    for (size_t j = 1; j < read.size(); ++j) {
        const NodeRates& previous = read[j - 1];
        const NodeRates& next = read[j];
        SpeedSegment segment;
        // A segment runs from the right rate of its first node to the left rate of its second. The
        // clamp applies after multiplying by the clip's rate, so a node at 4 on a clip at rate 5
        // plays at 10, not 20.
        segment.rateStart = clampRate(previous.right * rate);
        segment.rateEnd = clampRate(next.left * rate);
        segment.sourceStart = previous.time * duration;
        segment.sourceEnd = next.time * duration;
        const double length = segment.sourceEnd - segment.sourceStart;
        const double rateChange = segment.rateEnd - segment.rateStart;
        // Time to play `length` source ms while the rate runs linearly in source time.
        const double played = std::fabs(rateChange) < 1e-8
            ? length / segment.rateStart
            : length * std::log(segment.rateEnd / segment.rateStart) / rateChange;
        segment.outputStart = output;
        segment.outputEnd = output + played;
        output = segment.outputEnd;
        map.append(segment);
    }
    return map;
}

} // namespace

// Reads a whole number of milliseconds, giving 0 for anything else. The 4.0e18 bound keeps the
// cast defined and also lets two results be subtracted without overflowing int64_t.
int64_t wholeMs(const QJsonValue& value)
{
    const double v = value.toDouble(0);
    if (!settings::wholeNumber(v) || std::fabs(v) > 4.0e18)
        return 0;
    return static_cast<int64_t>(v);
}

// Interpolates linearly in source time: halfway through a segment from rate 1 to 4 the rate is
// 2.5. A segment of zero width has no slope and gives its start rate.
double rateInside(const SpeedSegment& segment, double x)
{
    const double span = segment.sourceEnd - segment.sourceStart;
    if (span == 0)
        return segment.rateStart;
    return segment.rateStart + (segment.rateEnd - segment.rateStart) * (x - segment.sourceStart) / span;
}

// Rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3. Values near or past the
// int64_t range saturate, since casting them would be undefined, and NaN gives 0.
int64_t roundSpeedTime(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value < 0 ? value - 0.5 : value + 0.5);
}

QJsonObject speedDefaults()
{
    // Built once: every page read and curve edit starts from the defaults.
    static const QJsonObject defaults{
        {"rate", 1},
        {"preset", "none"},
        {"nodes", speedPreset("none")},
        {"pitchFollow", false},
        {"beatEffect", "none"},
        {"beatSource", ""},
        {"beatFrequency", 1},
        {"beatSpeed", 0},
        {"beatStrength", 50},
        {"beats", QJsonArray()},
        {"beatBase", QJsonObject()},
    };
    return defaults;
}

// An unrecognised name, like "none", gives the flat curve. Each list starts at 0, ends at 1 and
// keeps its rates within the limits, as validNodes demands.
QJsonArray speedPreset(const QString& name)
{
    if (name == "montage")
        return curve({{0, 1}, {0.2, 4}, {0.4, 1}, {0.6, 4}, {0.8, 1}, {1, 1}});
    if (name == "hero")
        return curve({{0, 2}, {0.25, 2}, {0.4, 0.35}, {0.65, 0.35}, {0.8, 2}, {1, 2}});
    if (name == "bullet")
        return curve({{0, 1}, {0.25, 1}, {0.35, 0.15}, {0.7, 0.15}, {0.8, 3}, {1, 1}});
    if (name == "jump")
        return curve({{0, 1}, {0.2, 1}, {0.3, 6}, {0.5, 6}, {0.6, 1}, {1, 1}});
    if (name == "flashIn")
        return curve({{0, 6}, {0.3, 3}, {0.55, 1}, {1, 1}});
    if (name == "flashOut")
        return curve({{0, 1}, {0.45, 1}, {0.7, 3}, {1, 6}});
    return curve({{0, 1}, {1, 1}});
}

// Checks just the keys that are present, so a partial or empty object is valid.
bool validSpeedSettings(const QJsonObject& timing)
{
    for (auto it = timing.constBegin(); it != timing.constEnd(); ++it) {
        if (!validSpeedKey(it.key(), it.value()))
            return false;
    }
    return true;
}

// Needs both the flag and a range of positive length; absent marks read as 0 and so count as not
// live.
bool liveSpeed(const QJsonObject& timing)
{
    return timing.value("live").toBool(false)
        && timing.value("sourceOut").toDouble(0) > timing.value("sourceIn").toDouble(0);
}

QList<SpeedSegment> speedSegments(int64_t durationMs, const QJsonObject& timing)
{
    const double rate = timing.value(QLatin1String("rate")).toDouble(1);
    // The preset decides before the nodes do: with "none" or no preset, stored nodes are ignored
    // and the clip's rate alone applies.
    if (timing.value(QLatin1String("preset")).toString(QStringLiteral("none")) == QLatin1String("none"))
        return flatMap(durationMs, rate);
    const QJsonArray nodes = timing.value(QLatin1String("nodes")).toArray();
    if (nodes.size() <= 1)
        return flatMap(durationMs, rate);
    return buildMap(durationMs, rate, nodes);
}

namespace {

// Converts a source time to output time, clamping it to the clip first.
double outputOnMap(const QList<SpeedSegment>& map, int64_t durationMs, double sourceMs)
{
    double s = sourceMs < 0 ? 0 : sourceMs;
    s = std::min(static_cast<double>(durationMs), s);
    const auto found = segmentAtSource(map, s);
    if (found == map.cend())
        return map.isEmpty() ? s : map.last().outputEnd;
    const double local = s - found->sourceStart;
    // The same integral as in buildMap, taken from the segment's start up to s instead of to its
    // end. At the start itself the rates are equal, so the division branch handles it.
    const double r = rateInside(*found, s);
    const double d = r - found->rateStart;
    if (std::fabs(d) < 1e-8)
        return found->outputStart + local / found->rateStart;
    return found->outputStart + local * std::log(r / found->rateStart) / d;
}

// The inverse of outputOnMap. Times past the last segment give the full duration.
double sourceOnMap(const QList<SpeedSegment>& map, int64_t durationMs, double outputMs)
{
    const auto found = std::lower_bound(map.cbegin(), map.cend(), outputMs,
        [](const SpeedSegment& segment, double value) { return segment.outputEnd < value; });
    if (found == map.cend())
        return static_cast<double>(durationMs);
    double local = outputMs - found->outputStart;
    // Written as a negation so that NaN also becomes 0, along with times before the segment.
    if (!(local > 0))
        local = 0;
    const double span = found->sourceEnd - found->sourceStart;
    const double k = span == 0 ? 0 : (found->rateEnd - found->rateStart) / span;
    // Solves the growth of source time when the rate rises by k per source ms. For 200 ms from
    // rate 1 to 4, k is 0.015, and 92.4 ms of output leads back to 200. expm1 keeps precision
    // where local * k is tiny.
    const double advance
        = std::fabs(k) < 1e-10 ? found->rateStart * local : found->rateStart * std::expm1(local * k) / k;
    double source = std::max(found->sourceStart + advance, found->sourceStart);
    source = std::min(source, found->sourceEnd);
    return source;
}

} // namespace

int64_t speedDuration(int64_t durationMs, const QJsonObject& timing)
{
    return SpeedMap(durationMs, timing).outputLength();
}

int64_t speedLimit(const QJsonObject& timing, int64_t durationMs)
{
    return speedLimit(timing, durationMs, SpeedMapCache());
}

// The length of a live clip comes from its source range and not from durationMs: 1000 to 5000 at a
// flat rate of 2 gives 2000. A cache miss computes the length without storing it.
int64_t speedLimit(const QJsonObject& timing, int64_t durationMs, const SpeedMapCache& maps)
{
    if (!liveSpeed(timing))
        return durationMs;
    const int64_t range = wholeMs(timing.value("sourceOut")) - wholeMs(timing.value("sourceIn"));
    if (const SpeedMap* kept = maps.find(range, timing))
        return kept->outputLength();
    return speedDuration(range, timing);
}

// Builds a new map on each call; for many times on the same settings, keep a SpeedMap and ask it.
double speedOutputTime(int64_t durationMs, const QJsonObject& timing, double sourceMs)
{
    return SpeedMap(durationMs, timing).outputTime(sourceMs);
}

double speedSourceTime(int64_t durationMs, const QJsonObject& timing, double outputMs)
{
    return SpeedMap(durationMs, timing).sourceTime(outputMs);
}

SpeedMap::SpeedMap(int64_t durationMs, const QJsonObject& timing)
    : m_duration(durationMs)
    , m_map(speedSegments(durationMs, timing))
{
}

double SpeedMap::outputTime(double sourceMs) const
{
    return outputOnMap(m_map, m_duration, sourceMs);
}

double SpeedMap::sourceTime(double outputMs) const
{
    return sourceOnMap(m_map, m_duration, outputMs);
}

int64_t SpeedMap::outputLength() const
{
    if (m_map.isEmpty())
        return m_duration;
    const int64_t length = roundSpeedTime(m_map.last().outputEnd);
    // A clip never shrinks to nothing: 3 ms at rate 10 rounds to 0 and is reported as 1.
    return length <= 0 ? 1 : length;
}

// Matches on the duration and the entire settings object, so a change to any key misses. The
// pointer refers to the cache's single entry, whose content the next build replaces.
const SpeedMap* SpeedMapCache::find(int64_t durationMs, const QJsonObject& timing) const
{
    if (!m_kept || m_map.durationMs() != durationMs || !(m_timing == timing))
        return nullptr;
    return &m_map;
}

SpeedMap SpeedMapCache::of(int64_t durationMs, const QJsonObject& timing)
{
    if (const SpeedMap* kept = find(durationMs, timing))
        return *kept;
    return build(durationMs, timing);
}

SpeedMap SpeedMapCache::build(int64_t durationMs, const QJsonObject& timing)
{
    m_map = SpeedMap(durationMs, timing);
    m_timing = timing;
    m_kept = true;
    return m_map;
}

// Empty settings leave m_settings unset, and the conversions then return times unchanged.
// Otherwise the map covers the range from m_in to m_out, with its source time counted from 0.
ClipSpeed::ClipSpeed(const QJsonObject& timing)
{
    if (timing.isEmpty())
        return;
    m_settings = true;
    m_live = liveSpeed(timing);
    m_reversed = timing.value(QLatin1String("sourceReversed")).toBool(false);
    m_in = wholeMs(timing.value(QLatin1String("sourceIn")));
    m_out = wholeMs(timing.value(QLatin1String("sourceOut")));
    m_map = speedSegments(m_out - m_in, timing);
}

// Media time to output time. It depends on the range being non-empty, not on the live flag, unlike
// rateAt.
int64_t ClipSpeed::cacheTime(int64_t mediaMs) const
{
    if (!m_settings || m_in >= m_out)
        return mediaMs;
    // Reversed, the last millisecond of the range plays first: with a range of 1000 to 5000, media
    // time 4999 becomes 0 and 1000 becomes 3999. Converting to double before subtracting avoids
    // integer overflow.
    const double source = m_reversed ? static_cast<double>(m_out) - static_cast<double>(mediaMs) - 1
                                     : static_cast<double>(mediaMs) - static_cast<double>(m_in);
    return roundSpeedTime(outputOnMap(m_map, m_out - m_in, source));
}

int64_t ClipSpeed::mediaTime(int64_t outputMs) const
{
    // Without a remapped range there is nothing to map; the time passes through as it does for
    // media times in cacheTime.
    if (!m_settings || m_in >= m_out)
        return outputMs;
    const int64_t r = roundSpeedTime(sourceOnMap(m_map, m_out - m_in, static_cast<double>(outputMs)));
    // The flip comes after the curve, so the curve follows playing order in both directions. At
    // the end of the range r equals its full length and the result would fall one before m_in,
    // hence the floor.
    if (m_reversed)
        return std::max(m_out - 1 - r, m_in);
    return m_in + r;
}

double ClipSpeed::rateAt(int64_t outputMs) const
{
    if (!m_live)
        return 1.0;
    const int64_t duration = m_out - m_in;
    const double s = sourceOnMap(m_map, duration, static_cast<double>(outputMs));
    // On a joint between segments the earlier one is found, so the rate is the one arriving at the
    // node.
    const auto found = segmentAtSource(m_map, s);
    if (found == m_map.cend())
        return 1.0;
    return rateInside(*found, s);
}

// Parses the settings and builds the map for this one call; a ClipSpeed kept by the caller avoids
// repeating that.
int64_t speedCacheTime(const QJsonObject& timing, int64_t mediaMs)
{
    return ClipSpeed(timing).cacheTime(mediaMs);
}

int64_t speedMediaTime(const QJsonObject& timing, int64_t outputMs)
{
    return ClipSpeed(timing).mediaTime(outputMs);
}

double speedRateAt(const QJsonObject& timing, int64_t outputMs)
{
    return ClipSpeed(timing).rateAt(outputMs);
}

} // namespace tesk
