#include "editor/Text/SubtitleImport.h"

#include "editor/Text/TextLanes.h"
#include "model/ProjectTime.h"
#include "model/settings/GraphicStyle.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tesk {
namespace {

constexpr qint64 kLastLrcCueMs = 3000;

// A run of ASCII digits as a number; a number beyond the 64-bit range saturates, so that a
// crafted file cannot make the time sums overflow.
qint64 saturatedNumber(QStringView digits)
{
    qint64 value = 0;
    for (QChar digit : digits) {
        if (__builtin_mul_overflow(value, qint64(10), &value)
            || __builtin_add_overflow(value, qint64(digit.unicode() - u'0'), &value))
            return std::numeric_limits<qint64>::max();
    }
    return value;
}

qint64 saturatedProduct(qint64 value, qint64 factor)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(value, factor, &product))
        return (value < 0) == (factor < 0) ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return product;
}

// Milliseconds from a fraction of one to three digits read as if padded with zeros on the right.
qint64 fractionMs(QStringView digits)
{
    qint64 value = saturatedNumber(digits);
    for (qsizetype i = digits.size(); i < 3; ++i)
        value *= 10;
    return value;
}

// `text` without its closed "<…>" tags, as removing every match of "<[^>]*>" leaves it; `open`
// is where a '<' with no '>' after it begins (the text from there stays), or -1.
struct Stripped {
    QString kept;
    qsizetype open = -1;
};

Stripped stripClosedTags(QStringView text)
{
    Stripped result;
    result.kept.reserve(text.size());
    qsizetype from = 0;
    while (true) {
        const qsizetype lt = text.indexOf(u'<', from);
        if (lt < 0) {
            result.kept.append(text.mid(from));
            return result;
        }
        result.kept.append(text.mid(from, lt - from));
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        if (gt < 0) {
            result.open = lt;
            return result;
        }
        from = gt + 1;
    }
}

// `raw` without its closed tags, trimmed: every cue of a document passes through here, so it is
// one pass without branches on the text. A '<' after the last '>' is never closed and stays,
// with all after it; before that point every '<' opens a tag that the next '>' closes.
QString markupFree(QStringView raw)
{
    const qsizetype size = raw.size();
    const qsizetype lastClose = raw.lastIndexOf(u'>');
    const qsizetype openAfter = raw.indexOf(u'<', lastClose + 1);
    const qsizetype cut = openAfter < 0 ? size : openAfter;
    const char16_t* in = raw.utf16();
    QString kept(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(kept.data());
    qsizetype count = 0;
    bool inTag = false;
    qsizetype i = 0;
    while (i < cut) {
        // Four units at a time while none of them is the '<' or '>' that would change the state.
        if (i + 4 <= cut) {
            quint64 units;
            std::memcpy(&units, in + i, sizeof units);
            const quint64 x = units ^ (inTag ? 0x003E003E003E003Eull : 0x003C003C003C003Cull);
            if (((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) == 0) {
                if (!inTag)
                    std::memcpy(out + count, &units, sizeof units);
                count += inTag ? 0 : 4;
                i += 4;
                continue;
            }
        }
        for (const qsizetype end = std::min(i + 4, cut); i < end; ++i) {
            const char16_t c = in[i];
            const bool open = c == u'<';
            out[count] = c;
            count += qsizetype(!inTag & !open);
            inTag = inTag ? c != u'>' : open;
        }
    }
    std::copy(in + cut, in + size, out + count);
    kept.truncate(count + size - cut);
    return std::move(kept).trimmed();
}

bool blank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// A cue text built from pieces as markup removal and trimming leave it, holding at most one
// cue's worth: past that it only counts, and it knows when the text is sure to be too long.
class CueText {
public:
    // `isBlank` is known ahead for pieces that repeat, so that a long blank piece costs nothing.
    void append(QStringView piece, bool isBlank)
    {
        if (m_tooLong)
            return;
        if (isBlank) {
            if (m_total == 0)
                return;
            m_text.append(piece.left(std::max<qsizetype>(0, kMaxSubtitleCueUnits - m_text.size())));
            m_total += piece.size();
            return;
        }
        for (QChar c : piece) {
            const bool space = c.isSpace();
            if (m_total == 0 && space)
                continue;
            if (!space) {
                if (m_total >= kMaxSubtitleCueUnits) {
                    m_tooLong = true;
                    return;
                }
                m_span = m_total + 1;
            }
            if (m_total < kMaxSubtitleCueUnits)
                m_text.append(c);
            ++m_total;
        }
    }
    bool tooLong() const { return m_tooLong; }
    QString text() const { return m_text.left(m_span); }

private:
    QString m_text;
    // Units after the leading white space, and up to the last unit that is not white space.
    qsizetype m_total = 0;
    qsizetype m_span = 0;
    bool m_tooLong = false;
};

class CueList {
public:
    explicit CueList(const QString& format)
    {
        m_subtitle.insert(QStringLiteral("imported"), true);
        m_subtitle.insert(QStringLiteral("format"), format.toLower());
    }

    // Adds a cue of markup-free, trimmed `text`; an empty text is skipped.
    void add(qint64 start, qint64 end, const QString& text, bool tooLong = false)
    {
        if (m_failed || (text.isEmpty() && !tooLong))
            return;
        if (tooLong || start >= end || start < 0 || text.size() > kMaxSubtitleCueUnits
            || m_cues.size() >= kMaxSubtitleCues) {
            m_failed = true;
            m_tooMany = m_cues.size() >= kMaxSubtitleCues;
            return;
        }
        TextClip cue;
        cue.id = newId();
        cue.text = text;
        cue.startMs = start;
        cue.durationMs = end - start;
        cue.enabled = true;
        cue.fontSize = 56;
        cue.subtitle = m_subtitle;
        m_cues.append(std::move(cue));
    }
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    // Failed on a cue past the most a document may hold.
    bool tooMany() const { return m_tooMany; }
    QList<TextClip> take() { return std::move(m_cues); }

private:
    QJsonObject m_subtitle;
    QList<TextClip> m_cues;
    bool m_failed = false;
    bool m_tooMany = false;
};

// The cue pattern up to its text: the number line and the timing line.
QString srtCueHeadPattern()
{
    return QStringLiteral(R"((?:^|\n)(?:[0-9]+\n)?([0-9]{1,6}):([0-9]{2}):([0-9]{2})[,\.]([0-9]{3})[ \t]+-->[ \t]+)"
                          R"(([0-9]{1,6}):([0-9]{2}):([0-9]{2})[,\.]([0-9]{3})[^\n]*\n)");
}

// The white space of the pattern's "\s": ASCII only.
bool patternSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Where the text of a cue starting at `from` ends: the first place at or after `from` where the
// pattern's lazy "(.*?)(?=\n\s*\n|$)" stops, that is a newline after which white space runs on
// to another newline, or the end. (Its "$" also stops before a newline that ends the text, which
// the trim of the text takes away all the same.)
qsizetype srtCueTextEnd(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    qsizetype at = from;
    while (true) {
        const qsizetype newline = text.indexOf(u'\n', at);
        if (newline < 0)
            return size;
        qsizetype next = newline + 1;
        while (next < size && text[next] != u'\n' && patternSpace(text[next].unicode()))
            ++next;
        if (next < size && text[next] == u'\n')
            return newline;
        // No blank line here, nor anywhere up to `next`.
        at = next;
    }
}

// Each match of the cue pattern, in order, found as the pattern finds them: the head by its own
// pattern, the text's end by a scan, which costs a small part of the pattern's lazy text match
// (a lookahead tried at every character of a text).
void readSrt(const QString& text, CueList& cues)
{
    const QRegularExpression head(srtCueHeadPattern());
    const auto number = [](const QRegularExpressionMatch& match, int n) { return match.capturedView(n).toLongLong(); };
    // The first match checks that the text is valid UTF-16; the later ones need not check again.
    QRegularExpression::MatchOptions checks = QRegularExpression::NoMatchOption;
    for (qsizetype from = 0; !cues.failed();) {
        const QRegularExpressionMatch match = head.match(text, from, QRegularExpression::NormalMatch, checks);
        if (!match.hasMatch())
            return;
        checks = QRegularExpression::DontCheckSubjectStringMatchOption;
        const qsizetype textStart = match.capturedEnd(0);
        from = srtCueTextEnd(text, textStart);
        if (number(match, 2) > 59 || number(match, 3) > 59 || number(match, 6) > 59 || number(match, 7) > 59) {
            cues.fail();
            return;
        }
        const auto time = [&](int first) {
            return number(match, first) * 3600000 + number(match, first + 1) * 60000 + number(match, first + 2) * 1000
                + number(match, first + 3);
        };
        cues.add(time(1), time(5), markupFree(QStringView(text).sliced(textStart, from - textStart)));
    }
}

// One LRC line with text: what stays of it once its closed tags go, read from its start and
// from just after its first '>' (where a tag opened on an earlier line of its group ends).
struct LrcLine {
    QString text;
    bool prepared = false;
    Stripped fromStart;
    bool startBlank = false;
    qsizetype firstClose = -1;
    Stripped afterClose;
    bool closeBlank = false;

    void prepare()
    {
        if (prepared)
            return;
        prepared = true;
        fromStart = stripClosedTags(text);
        startBlank = blank(fromStart.kept);
        firstClose = text.indexOf(u'>');
        if (firstClose >= 0) {
            afterClose = stripClosedTags(QStringView(text).mid(firstClose + 1));
            closeBlank = blank(afterClose.kept);
        }
    }
};

// The cue text of the lines `group` (indices into `lines`, in document order) joined by newlines,
// as markup removal and trimming leave it. The join is never built: a line repeated by many
// time tags would make it enormous, so reading stops once the text is sure to be too long.
CueText joinedCueText(const std::vector<int>& group, std::vector<LrcLine>& lines)
{
    qsizetype lastClose = -1;
    for (qsizetype i = qsizetype(group.size()) - 1; i >= 0 && lastClose < 0; --i) {
        LrcLine& line = lines[group[i]];
        line.prepare();
        if (line.firstClose >= 0)
            lastClose = i;
    }
    CueText out;
    // Inside a tag that a later line closes.
    bool inTag = false;
    for (qsizetype i = 0; i < qsizetype(group.size()) && !out.tooLong(); ++i) {
        LrcLine& line = lines[group[i]];
        line.prepare();
        if (i > 0 && !inTag)
            out.append(u"\n", true);
        const Stripped* part = &line.fromStart;
        bool partBlank = line.startBlank;
        qsizetype base = 0;
        if (inTag) {
            if (line.firstClose < 0)
                continue;
            inTag = false;
            part = &line.afterClose;
            partBlank = line.closeBlank;
            base = line.firstClose + 1;
        }
        out.append(part->kept, partBlank);
        if (part->open < 0)
            continue;
        if (i < lastClose) {
            inTag = true;
            continue;
        }
        // No '>' follows anywhere: the rest of the joined text stays as written.
        out.append(QStringView(line.text).mid(base + part->open), false);
        for (++i; i < qsizetype(group.size()) && !out.tooLong(); ++i) {
            out.append(u"\n", true);
            out.append(lines[group[i]].text, false);
        }
    }
    return out;
}

void readLrc(const QString& text, CueList& cues)
{
    const QRegularExpression offsetTag(
        QStringLiteral(R"(\[offset:([+-]?\d+)\])"), QRegularExpression::CaseInsensitiveOption);
    qint64 offset = 0;
    if (const QRegularExpressionMatch match = offsetTag.match(text); match.hasMatch()) {
        QStringView number = match.capturedView(1);
        const bool negative = number.startsWith(u'-');
        if (negative || number.startsWith(u'+'))
            number = number.mid(1);
        offset = saturatedNumber(number);
        if (negative)
            offset = -offset;
    }

    const QRegularExpression timeTag(QStringLiteral(R"(\[(\d{1,6}):(\d{2})(?:[.:](\d{1,3}))?\])"));
    std::vector<LrcLine> lines;
    std::vector<std::pair<qint64, int>> times;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (!line.contains(u'['))
            continue;
        qsizetype lastEnd = -1;
        const qsizetype first = qsizetype(times.size());
        for (QRegularExpressionMatchIterator it = timeTag.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const qint64 seconds = match.capturedView(2).toLongLong();
            if (seconds > 59) {
                cues.fail();
                return;
            }
            const qint64 time = addTime(
                match.capturedView(1).toLongLong() * 60000 + seconds * 1000 + fractionMs(match.capturedView(3)),
                offset);
            times.emplace_back(std::max<qint64>(0, time), int(lines.size()));
            lastEnd = match.capturedEnd(0);
        }
        const QStringView lineText = lastEnd < 0 ? QStringView() : line.mid(lastEnd).trimmed();
        if (lineText.isEmpty()) {
            times.resize(first);
            continue;
        }
        lines.emplace_back().text = lineText.toString();
    }
    std::stable_sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> group;
    for (size_t i = 0; i < times.size() && !cues.failed();) {
        const qint64 start = times[i].first;
        group.clear();
        for (; i < times.size() && times[i].first == start; ++i)
            group.push_back(times[i].second);
        const qint64 end = i < times.size() ? times[i].first : addTime(start, kLastLrcCueMs);
        const CueText cueText = joinedCueText(group, lines);
        cues.add(start, end, cueText.text(), cueText.tooLong());
    }
}

// An ASS time in ms, or -1 when it is not one.
qint64 assTime(const QRegularExpression& time, QStringView value)
{
    const QRegularExpressionMatch match = time.match(value.trimmed());
    if (!match.hasMatch())
        return -1;
    const qint64 minutes = match.capturedView(2).toLongLong();
    const qint64 seconds = match.capturedView(3).toLongLong();
    if (minutes > 59 || seconds > 59)
        return -1;
    return addTime(saturatedProduct(saturatedNumber(match.capturedView(1)), 3600000),
        minutes * 60000 + seconds * 1000 + fractionMs(match.capturedView(4)));
}

void readAss(const QString& text, CueList& cues)
{
    const QStringList defaultFields{QStringLiteral("layer"), QStringLiteral("start"), QStringLiteral("end"),
        QStringLiteral("style"), QStringLiteral("name"), QStringLiteral("marginl"), QStringLiteral("marginr"),
        QStringLiteral("marginv"), QStringLiteral("effect"), QStringLiteral("text")};
    const QRegularExpression overrideBlock(QStringLiteral(R"(\{[^}]*\})"));
    const QRegularExpression time(QStringLiteral(R"(^(\d+):(\d{2}):(\d{2})[.](\d{1,3})$)"));
    bool inEvents = false;
    std::optional<QStringList> fields;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        if (cues.failed())
            return;
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[')) {
            inEvents = trimmed.compare(u"[Events]", Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inEvents)
            continue;
        if (line.startsWith(u"Format:", Qt::CaseInsensitive)) {
            QStringList names = line.mid(7).toString().toLower().split(u',');
            for (QString& name : names)
                name = name.trimmed();
            fields = names;
            continue;
        }
        if (!line.startsWith(u"Dialogue:", Qt::CaseInsensitive))
            continue;
        if (!fields)
            fields = defaultFields;
        const qsizetype start = fields->indexOf(QStringLiteral("start"));
        const qsizetype end = fields->indexOf(QStringLiteral("end"));
        const qsizetype textField = fields->indexOf(QStringLiteral("text"));
        if (start < 0 || end < 0 || textField < 0 || textField != fields->size() - 1) {
            cues.fail();
            return;
        }
        const QStringView body = line.mid(9);
        std::vector<QStringView> values;
        qsizetype from = 0;
        for (qsizetype k = 0; k < textField; ++k) {
            const qsizetype comma = body.indexOf(u',', from);
            if (comma < 0) {
                cues.fail();
                return;
            }
            values.push_back(body.mid(from, comma - from));
            from = comma + 1;
        }
        QString cueText = body.mid(from).toString().remove(overrideBlock);
        cueText.replace(QStringLiteral("\\N"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
            .replace(QStringLiteral("\\h"), QStringLiteral(" "))
            // Our own writer puts a word joiner after each literal backslash so that no escape
            // is read into it; the text means the backslash alone.
            .replace(QStringLiteral("\\") + QChar(0x2060), QStringLiteral("\\"));
        cues.add(assTime(time, values[start]), assTime(time, values[end]), markupFree(cueText));
    }
}

// Whether the bytes past ASCII pair up as Chinese GBK text does: there nearly every character is
// two bytes past ASCII (the GB2312 range and most of the rest), while Windows-1252 text read as
// GBK pairs an accented letter mostly with the plain letter, space or digit after it.
bool looksLikeGbChinese(QByteArrayView bytes)
{
    qsizetype chinese = 0;
    qsizetype latin = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto lead = quint8(bytes[i]);
        if (lead < 0x81 || lead == 0xFF || i + 1 == bytes.size())
            continue;
        const auto trail = quint8(bytes[i + 1]);
        const auto digit = [](quint8 byte) { return byte >= 0x30 && byte <= 0x39; };
        if (digit(trail) && i + 3 < bytes.size() && quint8(bytes[i + 2]) >= 0x81 && digit(quint8(bytes[i + 3]))) {
            // A four-byte sequence (rare characters and emoji): Chinese text only.
            ++chinese;
            i += 3;
        } else {
            ++(trail >= 0x80 ? chinese : latin);
            ++i;
        }
    }
    return chinese > latin;
}

// Windows-1252 text; none when a byte is one of the five that it leaves undefined.
std::optional<QString> windows1252Text(QByteArrayView bytes)
{
    // 0x80..0x9F; 0 marks the undefined bytes. The rest of the code page is Latin-1.
    static constexpr char16_t kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
        0x0160, 0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
        0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes[i]);
        const char16_t unit = byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t(byte);
        if (unit == 0 && byte != 0)
            return std::nullopt;
        out[i] = unit;
    }
    return text;
}

} // namespace

QString srtCuePattern()
{
    return srtCueHeadPattern() + QStringLiteral(R"((.*?)(?=\n\s*\n|$))");
}

QString subtitleDocumentError()
{
    return QStringLiteral("字幕格式或时间信息无效，请检查 SRT、LRC 或 ASS 文件");
}

QList<TextClip> parseSubtitleDocument(const QString& text, const QString& format, QString* error)
{
    QString prepared = text;
    if (prepared.contains(QChar(0xFEFF)))
        prepared.remove(QChar(0xFEFF));
    if (prepared.contains(u'\r'))
        prepared.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');

    CueList cues(format);
    if (format.compare(u"lrc", Qt::CaseInsensitive) == 0)
        readLrc(prepared, cues);
    else if (format.compare(u"ass", Qt::CaseInsensitive) == 0 || format.compare(u"ssa", Qt::CaseInsensitive) == 0)
        readAss(prepared, cues);
    else
        readSrt(prepared, cues);
    QList<TextClip> result = cues.take();
    if (cues.failed() || result.isEmpty()) {
        if (error)
            *error = cues.tooMany() ? QStringLiteral("字幕条目超过 4096 条，无法导入") : subtitleDocumentError();
        return {};
    }
    const auto earlier = [](const TextClip& a, const TextClip& b) { return a.startMs < b.startMs; };
    // Most documents list their cues in time order: then the sort would only move every cue.
    if (!std::is_sorted(result.cbegin(), result.cend(), earlier))
        std::stable_sort(result.begin(), result.end(), earlier);
    return result;
}

std::optional<QString> decodeSubtitleText(const QByteArray& bytes)
{
    struct Mark {
        QByteArrayView bytes;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 LE before UTF-16 LE: its mark begins with the other's.
    const Mark marks[] = {
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
    };
    for (const Mark& mark : marks) {
        if (bytes.startsWith(mark.bytes)) {
            QStringDecoder decoder(mark.encoding, QStringConverter::Flag::ConvertInitialBom);
            return decoder.decode(QByteArrayView(bytes).sliced(mark.bytes.size()));
        }
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Chinese subtitles often come in GB18030 (or its subset GBK), Western-European ones in
    // Windows-1252. Many 1252 lines also go through GB18030 and back unchanged (an accented
    // letter followed by a plain one is a valid pair there), so GB18030 is taken only when the
    // bytes look like Chinese text as well.
    QStringDecoder gb(QByteArrayLiteral("GB18030"));
    if (gb.isValid() && looksLikeGbChinese(bytes)) {
        text = gb.decode(bytes);
        QStringEncoder back(QByteArrayLiteral("GB18030"));
        if (!gb.hasError() && back.isValid() && QByteArray(back.encode(text)) == bytes)
            return text;
    }
    return windows1252Text(bytes);
}

bool placeSubtitleCues(Project& target, const QList<TextClip>& cues)
{
    // Per lane: whether a graphic keeps it, and the spans its clips cover.
    struct Lane {
        bool graphic = false;
        std::vector<std::pair<qint64, qint64>> spans;
    };
    std::vector<Lane> lanes(kMaxTextLanes);
    for (const TextClip& clip : std::as_const(target.texts)) {
        if (clip.lane < 0 || clip.lane >= kMaxTextLanes)
            continue;
        Lane& lane = lanes[size_t(clip.lane)];
        lane.graphic = lane.graphic || isGraphic(clip);
        lane.spans.emplace_back(clip.startMs, addTime(clip.startMs, clip.durationMs));
    }
    for (TextClip cue : cues) {
        const qint64 end = addTime(cue.startMs, cue.durationMs);
        const auto free = [&](int index) {
            const Lane& lane = lanes[size_t(index)];
            if (lane.graphic || (index < target.textTracks.size() && target.textLaneLocked(index)))
                return false;
            // Cues come in start order, so a clash is most likely among the latest spans.
            return std::none_of(lane.spans.rbegin(), lane.spans.rend(),
                [&](const auto& span) { return span.first < end && cue.startMs < span.second; });
        };
        int chosen = 0;
        while (chosen < kMaxTextLanes && !free(chosen))
            ++chosen;
        if (chosen == kMaxTextLanes)
            return false;
        while (target.textTracks.size() <= chosen) {
            if (!appendTextLane(target))
                return false;
        }
        cue.lane = chosen;
        lanes[size_t(chosen)].spans.emplace_back(cue.startMs, end);
        target.texts.append(std::move(cue));
    }
    return true;
}

} // namespace tesk
