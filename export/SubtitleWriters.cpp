#include "export/SubtitleWriters.h"

#include "model/Project.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace tesk {

namespace {

QString padded(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString clockTime(qint64 ms, QChar separator)
{
    const qint64 hours = ms / 3600000;
    const qint64 minutes = ms / 60000 - hours * 60;
    const qint64 seconds = ms / 1000 - (ms / 60000) * 60;
    return padded(hours, 2) + QLatin1Char(':') + padded(minutes, 2) + QLatin1Char(':') + padded(seconds, 2) + separator
        + padded(ms % 1000, 3);
}

// An empty line ends a cue early in both formats, so cue texts keep only their non-empty lines.
QString cueText(const QString& text, bool webVtt)
{
    QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
    QString joined = lines.join(QLatin1Char('\n'));
    if (webVtt) {
        // "-->" and markup break a WebVTT cue; entities keep them as text.
        joined.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
    }
    return joined;
}

QString cueBlocks(const Project& project, bool webVtt)
{
    QList<TextClip> cues = subtitleCues(project);
    std::stable_sort(
        cues.begin(), cues.end(), [](const TextClip& a, const TextClip& b) { return a.startMs < b.startMs; });
    QString text;
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const TextClip& cue = cues.at(i);
        const qint64 end = cue.startMs + cue.durationMs;
        text += QString::number(i + 1) + QLatin1Char('\n');
        text += (webVtt ? webVttTime(cue.startMs) : srtTime(cue.startMs)) + QStringLiteral(" --> ")
            + (webVtt ? webVttTime(end) : srtTime(end)) + QLatin1Char('\n');
        text += cueText(cue.text, webVtt) + QStringLiteral("\n\n");
    }
    return text;
}

QString assNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// Where a cue's text leaves the application font: for each character, the ASS override that
// switches to the font the platform draws it with, empty while that is the application font.
QString assText(const TextClip& cue, const QStringList& fonts, const QString& home)
{
    const QString& text = cue.text;
    QList<bool> marked(text.size(), false);
    for (const QString& word : cue.highlights) {
        if (word.isEmpty())
            continue;
        qsizetype from = 0;
        while (true) {
            const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
            if (at < 0)
                break;
            for (qsizetype i = at; i < at + word.size(); ++i)
                marked[i] = true;
            from = at + word.size();
        }
    }
    QString out;
    bool state = false;
    QString font;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString wanted = fonts.value(i);
        if (wanted != font) {
            out += wanted.isEmpty() ? home : wanted;
            font = wanted;
        }
        if (marked.at(i) != state) {
            state = marked.at(i);
            out += state ? QStringLiteral("{\\c&H83E0FF&}") : QStringLiteral("{\\c&HFFFFFF&}");
        }
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\N");
        else if (c == QLatin1Char('\r'))
            continue;
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\") + QChar(0x2060);
        else if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

// libass sizes a font by its Windows line height (the OS/2 table's usWinAscent + usWinDescent),
// Qt, and so the monitor's text, by its em: the factor from an em to the ASS size.
double assSizePerEm(const QRawFont& raw, const QFont& font)
{
    const QByteArray table = raw.isValid() ? raw.fontTable("OS/2") : QByteArray();
    const double em = raw.isValid() ? raw.unitsPerEm() : 0;
    if (table.size() >= 78 && em > 0) {
        const auto word
            = [&](int at) { return int(qint16(quint16(quint8(table.at(at)) << 8 | quint8(table.at(at + 1))))); };
        const int height = word(74) + word(76);
        if (height > 0)
            return height / em;
    }
    const QFontMetricsF metrics(font);
    return (metrics.ascent() + metrics.descent()) / std::max(1, font.pixelSize());
}

// The fonts a cue's characters are drawn in, as the monitor's layout picks them: for every
// character the family of its glyphs' font, empty for the application font itself and for a
// line break. Each font also holds its ascent and descent at the cue's size.
struct CueFonts {
    QStringList families;
    QHash<QString, QRawFont> raw;
};

CueFonts cueFonts(const QFont& font, const QString& text)
{
    CueFonts fonts;
    const QString home = QRawFont::fromFont(font).familyName();
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar(0x2028)), font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(1e6);
    layout.endLayout();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QList<QGlyphRun> runs = layout.glyphRuns(int(i), 1);
        const QRawFont raw = runs.isEmpty() ? QRawFont() : runs.first().rawFont();
        const QString family = raw.isValid() ? raw.familyName() : QString();
        if (family.isEmpty() || family == home) {
            fonts.families.append(QString());
            continue;
        }
        fonts.families.append(family);
        fonts.raw.insert(family, raw);
    }
    return fonts;
}

// The ink of one line as the monitor draws it, its glyphs' outlines in the fonts the layout picks,
// about the line's baseline.
QRectF glyphInk(const QFont& font, const QString& line)
{
    QTextLayout layout(line, font);
    layout.beginLayout();
    QTextLine only = layout.createLine();
    if (only.isValid())
        only.setLineWidth(1e6);
    layout.endLayout();
    if (!only.isValid())
        return {};
    QRectF ink;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            ink |= raw.pathForGlyph(glyphs.at(i)).boundingRect().translated(positions.at(i));
    }
    return ink.translated(0, -only.ascent());
}

// A font's ascent and descent as libass lays a line out: its horizontal header's, at the size
// it takes there (one em of the monitor's type size); Qt's own where the table is missing.
struct LineExtent {
    double ascent = 0;
    double descent = 0;
};

LineExtent assLineExtent(const QRawFont& raw)
{
    const QByteArray table = raw.fontTable("hhea");
    const double em = raw.unitsPerEm();
    if (table.size() < 8 || em <= 0)
        return {raw.ascent(), raw.descent()};
    const auto word
        = [&](int at) { return int(qint16(quint16(quint8(table.at(at)) << 8 | quint8(table.at(at + 1))))); };
    const double scale = raw.pixelSize() / em;
    return {word(4) * scale, -word(6) * scale};
}

// How far below the ink's centre libass puts the centre of its line box (the "\an5" anchor) for
// the cue's lines: the monitor centres the ink, libass the box from the highest ascent to the
// deepest descent of the fonts each line is drawn in.
double assAnchorBelowInk(const QFont& font, const QString& text, const CueFonts& fonts)
{
    const QFontMetricsF metrics(font);
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    double top = 0;
    double bottom = 0;
    double lineTop = 0;
    double boxBottom = 0;
    bool inked = false;
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        double ascent = metrics.ascent();
        double descent = metrics.descent();
        for (qsizetype c = at; c < at + line.size(); ++c) {
            const QString family = fonts.families.value(c);
            if (family.isEmpty())
                continue;
            const LineExtent extent = assLineExtent(fonts.raw[family]);
            ascent = std::max(ascent, extent.ascent);
            descent = std::max(descent, extent.descent);
        }
        at += line.size() + 1;
        const double baseline = lineTop + ascent;
        const QRectF ink = glyphInk(font, line);
        if (!ink.isEmpty()) {
            top = inked ? std::min(top, baseline + ink.top()) : baseline + ink.top();
            bottom = inked ? std::max(bottom, baseline + ink.bottom()) : baseline + ink.bottom();
            inked = true;
        }
        lineTop += ascent + descent;
        boxBottom = lineTop;
    }
    if (!inked)
        return 0;
    return boxBottom / 2 - (top + bottom) / 2;
}

} // namespace

QList<TextClip> subtitleCues(const Project& project)
{
    QList<TextClip> cues;
    for (const TextClip& clip : project.texts) {
        const bool visible
            = clip.lane < 0 || clip.lane >= project.textTracks.size() || project.textTracks.at(clip.lane).visible;
        if (clip.enabled && visible)
            cues.append(clip);
    }
    return cues;
}

QString srtTime(qint64 ms)
{
    return clockTime(ms, QLatin1Char(','));
}

QString webVttTime(qint64 ms)
{
    return clockTime(ms, QLatin1Char('.'));
}

QString assTime(qint64 ms)
{
    if (ms < 5)
        return QStringLiteral("0:00:00.00");
    const qint64 c = (ms + 5) / 10;
    return QString::number((ms + 5) / 3600000) + QLatin1Char(':') + padded((c / 6000) % 60, 2) + QLatin1Char(':')
        + padded((c / 100) % 60, 2) + QLatin1Char('.') + padded(c % 100, 2);
}

QString srtSubtitles(const Project& project)
{
    return cueBlocks(project, false);
}

QString webVttSubtitles(const Project& project)
{
    return QStringLiteral("WEBVTT\n\n") + cueBlocks(project, true);
}

QString assSubtitles(const Project& project)
{
    QString family = QFontInfo(QFont()).family();
    family.remove(QLatin1Char(',')).remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const int width = project.canvasWidth;
    const int height = project.canvasHeight;
    const QString margin = QString::number(int(width * 0.05));
    QString text = QStringLiteral("[Script Info]\nScriptType: v4.00+\nPlayResX: ") + QString::number(width)
        + QStringLiteral("\nPlayResY: ") + QString::number(height)
        + QStringLiteral("\nWrapStyle: 0\nScaledBorderAndShadow: yes\n[V4+ Styles]\nFormat: Name, Fontname, "
                         "Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
                         "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, "
                         "Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,")
        + family + QStringLiteral(",56,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,-1,0,0,0,100,100,0,0,1,2,0,5,")
        + margin + QLatin1Char(',') + margin
        + QStringLiteral(",0,1\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, "
                         "Effect, Text\n");
    QFont font;
    font.setWeight(QFont::Bold);
    for (const TextClip& cue : subtitleCues(project)) {
        const ClipTransform& t = cue.transform;
        // The monitor's type: the size at a 1920-pixel canvas, scaled and cut to whole pixels.
        const double size = cue.fontSize * width / 1920.0;
        const int pixels = std::isfinite(size) ? int(std::clamp(size, 8.0, 1e6)) : 8;
        font.setPixelSize(pixels);
        // The monitor turns the ink's centre about its anchor; libass turns about \org.
        const double anchorX = width / 2.0 + t.x;
        const double anchorY = height * 0.88 + t.y;
        const CueFonts fonts = cueFonts(font, cue.text);
        const double below = assAnchorBelowInk(font, cue.text, fonts) * t.scaleY;
        const QString homeSize = assNumber(pixels * assSizePerEm(QRawFont::fromFont(font), font));
        // libass sizes each font by its own line height: a fallback font is named and sized in
        // the cue so that its characters take the monitor's size.
        QStringList overrides;
        for (const QString& used : fonts.families) {
            if (used.isEmpty()) {
                overrides.append(QString());
                continue;
            }
            QString name = used;
            name.remove(QLatin1Char(',')).remove(QLatin1Char('\\')).remove(QLatin1Char('{')).remove(QLatin1Char('}'));
            overrides.append(QStringLiteral("{\\fn") + name + QStringLiteral("\\fs")
                + assNumber(pixels * assSizePerEm(fonts.raw[used], font)) + QLatin1Char('}'));
        }
        const QString home = QStringLiteral("{\\fn") + family + QStringLiteral("\\fs") + homeSize + QLatin1Char('}');
        const QString origin = std::abs(t.rotation) > 0
            ? QStringLiteral("\\org(") + assNumber(anchorX) + QLatin1Char(',') + assNumber(anchorY) + QLatin1Char(')')
            : QString();
        // Concatenated, not arg()-filled: the cue text may hold "%1".
        text += QStringLiteral("Dialogue: ") + QString::number(255 - cue.lane) + QLatin1Char(',') + assTime(cue.startMs)
            + QLatin1Char(',') + assTime(cue.startMs + std::max<qint64>(cue.durationMs, 10))
            + QStringLiteral(",Default,,0,0,0,,{\\an5\\pos(") + assNumber(anchorX) + QLatin1Char(',')
            + assNumber(anchorY + below) + QLatin1Char(')') + origin + QStringLiteral("\\fs") + homeSize
            + QStringLiteral("\\fscx") + assNumber(t.scaleX * 100) + QStringLiteral("\\fscy")
            + assNumber(t.scaleY * 100) + QStringLiteral("\\frz") + assNumber(0.0 - t.rotation) + QLatin1Char('}')
            + assText(cue, overrides, home) + QLatin1Char('\n');
    }
    return text;
}

} // namespace tesk
