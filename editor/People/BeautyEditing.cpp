/*
 * Finds the faces and bodies that beauty edits can act on at a playhead position, and edits the
 * JSON documents that hold each target's values and strokes. A playhead time is mapped through the
 * clip to a media time, the vision record at that time yields the targets, and TargetCache keeps
 * the resulting lists by media time. The editing functions take a document and return a changed
 * copy, split into a face half and a body half by presetSubset. The makeup cards are drawn here as
 * small SVG pictures.
 */
#include "editor/People/BeautyEditing.h"

#include "model/settings/Beauty.h"
#include "model/settings/Speed.h"
#include "render/BeautyEffects.h"

#include <QMetaType>
#include <QSet>
#include <QUrl>
#include <optional>

namespace tesk::beauty {

namespace {

// The most strokes one target may hold before withStroke refuses another.
constexpr qsizetype kMaxStrokes = 256;

// The field ids of the catalogue's "body" section, gathered on the first call and kept, so later
// changes to the catalogue would not be seen. A key outside this set counts as a face key, an
// unknown one included.
const QSet<QString>& bodyKeys()
{
    static const QSet<QString> keys = [] {
        QSet<QString> found;
        for (const QVariant& section : beautyCatalog()) {
            const QVariantMap map = section.toMap();
            if (map.value(QStringLiteral("id")).toString() != QLatin1String("body"))
                continue;
            for (const QVariant& field : map.value(QStringLiteral("fields")).toList())
                found.insert(field.toMap().value(QStringLiteral("id")).toString());
        }
        return found;
    }();
    return keys;
}

// The name is UTF-8 and the colour plain ASCII, which is why makeupStyles converts them
// differently.
struct MakeupStyle {
    int id;
    const char* name;
    const char* colour;
};

constexpr MakeupStyle kStyles[] = {
    {1, "自然", "#b72e50"},
    {2, "珊瑚", "#e95649"},
    {3, "豆沙", "#ac4566"},
    {4, "暖棕", "#9e594b"},
    {5, "蜜桃", "#e58c83"},
    {6, "冷调", "#853b56"},
    {7, "复古", "#be6752"},
    {8, "玫瑰", "#da5685"},
};

// Draws two curves mirrored about x = 50. In SVG y grows downwards, so a peak smaller than the
// start bends them upwards; the peak is a control point that the curve does not reach. From 30
// with peak 26, the middle of the curve lies at (30 + 2 * 26 + 30) / 4 = 28.
QString browPath(int from, int peak, const QString& colour, int width)
{
    return QStringLiteral(
        "<path d='M28 %1 Q37 %2 45 %1 M55 %1 Q63 %2 72 %1' fill='none' stroke='%3' stroke-width='%4'/>")
        .arg(from)
        .arg(peak)
        .arg(colour)
        .arg(width);
}

// Gives the SVG fragment that marks a category on the face. Freckles, highlight and contour have
// fixed colours and ignore the given one. A category without a branch, such as "kit" or
// "lipstick", gets an empty string and so leaves the base picture as it is.
QString overlay(const QString& category, const QString& colour)
{
    if (category == QLatin1String("lens"))
        return QStringLiteral("<circle cx='37' cy='40' r='4' fill='%1'/><circle cx='63' cy='40' r='4' fill='%1'/>")
            .arg(colour);
    if (category == QLatin1String("shadow"))
        return QStringLiteral("<ellipse cx='37' cy='37' rx='9' ry='4' fill='%1' opacity='.55'/>"
                              "<ellipse cx='63' cy='37' rx='9' ry='4' fill='%1' opacity='.55'/>")
            .arg(colour);
    if (category == QLatin1String("brow"))
        return browPath(30, 26, colour, 4);
    if (category == QLatin1String("liner") || category == QLatin1String("lash"))
        return browPath(39, 34, colour, 2);
    if (category == QLatin1String("freckle"))
        return QStringLiteral("<g fill='#8f5d43'><circle cx='35' cy='49' r='1'/><circle cx='40' cy='52' r='1'/>"
                              "<circle cx='60' cy='51' r='1'/><circle cx='65' cy='48' r='1'/></g>");
    if (category == QLatin1String("highlight"))
        return QStringLiteral(
            "<path d='M50 38 L48 55 M30 48 L38 45 M62 45 L70 48' stroke='#fff6df' stroke-width='3' opacity='.8'/>");
    if (category == QLatin1String("aegyo"))
        return QStringLiteral(
            "<path d='M30 45 Q37 49 44 45 M56 45 Q63 49 70 45' stroke='%1' stroke-width='2' fill='none'/>")
            .arg(colour);
    if (category == QLatin1String("contour"))
        return QStringLiteral("<path d='M27 48 Q29 62 37 67 M73 48 Q71 62 63 67' stroke='#8b5c48' stroke-width='5' "
                              "opacity='.4' fill='none'/>");
    return {};
}

// Draws the base face and then adapts it to the category. The replacement below finds the lips by
// their text: theirs is the only fill in this colour that closes its tag right before an ellipse,
// while the cheeks carry an opacity after it. A space or another element between the lips and the
// first cheek would break that match.
QString makeupPicture(const QString& category, const QString& colour)
{
    QString svg = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                 "<rect width='100' height='100' rx='8' fill='#303640'/>"
                                 "<ellipse cx='50' cy='47' rx='28' ry='37' fill='#edc2a6'/>"
                                 "<path d='M29 40 Q37 35 44 40 M56 40 Q63 35 71 40' fill='none' stroke='#573b35' "
                                 "stroke-width='3'/>"
                                 "<path d='M39 65 Q50 59 61 65 Q50 74 39 65' fill='%1'/>"
                                 "<ellipse cx='32' cy='53' rx='8' ry='4' fill='%1' opacity='.3'/>"
                                 "<ellipse cx='68' cy='53' rx='8' ry='4' fill='%1' opacity='.3'/>"
                                 "</svg>")
                      .arg(colour);
    // Only the lip categories colour the lips; the cheeks keep the style's colour.
    if (category != QLatin1String("kit") && category != QLatin1String("lipstick"))
        svg.replace(QStringLiteral("fill='") + colour + QStringLiteral("'/><ellipse"),
            QStringLiteral("fill='#b87970'/><ellipse"));
    // sizeof counts the closing zero, so 7 - 1 = 6 characters are stepped back over. The overlay
    // lands just before the end tag and is painted on top of the face.
    svg.insert(svg.size() - int(sizeof("</svg>") - 1), overlay(category, colour));
    return svg;
}

} // namespace

bool bodyKey(const QString& key)
{
    return bodyKeys().contains(key);
}

// Cuts a member down to its body half or its face half: values are sorted by key, strokes by their
// tool. Calls with true and with false share out all values and strokes between them with no
// overlap. Any other entry of the member is dropped, and both "values" and "strokes" are present
// in the result even when empty.
QJsonObject presetSubset(const QJsonObject& member, bool body)
{
    QJsonObject values;
    const QJsonObject all = member.value(QStringLiteral("values")).toObject();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (bodyKey(it.key()) == body)
            values.insert(it.key(), it.value());
    }
    QJsonArray strokes;
    for (const QJsonValue& stroke : member.value(QStringLiteral("strokes")).toArray()) {
        if (beautyBodyTool(stroke.toObject().value(QStringLiteral("tool")).toString()) == body)
            strokes.append(stroke);
    }
    return {{QStringLiteral("values"), values}, {QStringLiteral("strokes"), strokes}};
}

namespace {

// The document that maps the clip's source times to its media's.
QJsonObject timeMapOf(const Clip& clip)
{
    // A live speed document of the clip wins over the stored map. An empty result means that
    // source time already is media time.
    return liveSpeed(clip.timing) ? clip.timing
                                  : clip.transform.visual.value(QStringLiteral("sourceTimeMap")).toObject();
}

// Gives nothing outside the clip, whose end is exclusive. For a clip from 1000 to 5000 that starts
// at 2000, a playhead of 2500 gives local 500 and source 1500, or 5000 - 1 - 500 = 4499 when
// reversed. The extra 1 keeps the first reversed moment at 4999, inside the source range, and the
// last at 1000.
std::optional<qint64> mediaTime(const Clip& clip, const QJsonObject& timeMap, qint64 start, qint64 playhead)
{
    const qint64 local = playhead - start;
    if (local < 0 || local >= clip.outMs - clip.inMs)
        return std::nullopt;
    const qint64 source = clip.reversed ? clip.outMs - 1 - local : clip.inMs + local;
    return timeMap.isEmpty() ? source : speedMediaTime(timeMap, source);
}

// Whether the clip shows targets at all: one of the kinds on, the clip enabled, its lane visible.
bool showsTargets(const Project& project, const Clip& clip, bool faces, bool bodies)
{
    return (faces || bodies) && clip.enabled && project.track(false, clip.lane).visible;
}

// Whether `selection` holds the target; its id is read only for an entry of its kind.
bool selectionHolds(const QStringList& selection, const Target& target)
{
    if (selection.isEmpty())
        return false;
    const QString kind = target.kind();
    std::optional<QString> id;
    for (const QString& entry : selection) {
        // The size check comes first so that the character after the kind exists. The colon then
        // has to stand right there, so a longer word that merely begins with the kind does not
        // match.
        if (entry.size() <= kind.size() || !entry.startsWith(kind) || entry.at(kind.size()) != u':')
            continue;
        if (!id)
            id = target.id();
        // For "faces:7" the kind has 5 characters, so the id begins at 6 and "7" is compared.
        if (QStringView(entry).sliced(kind.size() + 1) == *id)
            return true;
    }
    return false;
}

// Calls `add` with every target of the record at `time` in the folder: the faces, then the bodies.
template <typename Add> void readTargets(const QString& folder, qint64 time, bool faces, bool bodies, Add&& add)
{
    VisionCaches vision;
    const VisionFrame record = visionRecord(folder, time, vision);
    if (record.isEmpty())
        return;
    for (const bool body : {false, true}) {
        if (!(body ? bodies : faces))
            continue;
        for (const VisionPerson& person : body ? record.bodies : record.faces)
            add(Target(person, body));
    }
}

} // namespace

std::optional<qint64> targetTime(const Clip& clip, qint64 start, qint64 playhead)
{
    return mediaTime(clip, timeMapOf(clip), start, playhead);
}

// Registering the converter here has it in place before a constructed target can be put into a
// list. The static makes it happen once, as Qt refuses a second converter between the same two
// types.
Target::Target(const VisionPerson& person, bool body)
    : m_person(person)
    , m_body(body)
{
    // C++ code that reads an entry of the interface's list as a map converts it.
    static const bool converts = QMetaType::registerConverter<Target, QVariantMap>(&Target::toMap);
    Q_UNUSED(converts);
}

QString Target::id() const
{
    return m_person.id;
}

QString Target::kind() const
{
    return m_body ? QStringLiteral("bodies") : QStringLiteral("faces");
}

// x, y, width and height, or an empty array when the person has no box.
QJsonArray Target::bbox() const
{
    if (!m_person.hasBox)
        return {};
    const QRectF& box = m_person.box;
    return {box.x(), box.y(), box.width(), box.height()};
}

// Maps each region's name to a list of rings, each ring being a list of [x, y] pairs. The map is
// empty when no regions are found, and the keys for eyes, brows, nose and mouth are missing when
// only an outline is known, so a reader has to allow for both.
QVariantMap Target::regions() const
{
    const BeautyRegions found = beautyRegions(m_person, m_body);
    if (found.isEmpty())
        return {};
    const auto rings = [](const QList<QPolygonF>& list) {
        QVariantList listed;
        listed.reserve(list.size());
        for (const QPolygonF& ring : list) {
            QVariantList points;
            points.reserve(ring.size());
            // The explicit QVariant keeps the pair as one element; appending a bare list would
            // splice its two numbers into the ring.
            for (const QPointF& p : ring)
                points.append(QVariant(QVariantList{p.x(), p.y()}));
            listed.append(QVariant(points));
        }
        return listed;
    };
    QVariantMap map{{QStringLiteral("outline"), rings(found.outline)}};
    if (found.features) {
        map.insert(QStringLiteral("eyes"), rings(found.eyes));
        map.insert(QStringLiteral("brows"), rings(found.brows));
        map.insert(QStringLiteral("nose"), rings(found.nose));
        map.insert(QStringLiteral("mouth"), rings(found.mouth));
    }
    return map;
}

Target Target::selectedAs(bool selected) const
{
    Target copy = *this;
    copy.m_selected = selected;
    return copy;
}

QVariantMap Target::toMap() const
{
    return {
        {QStringLiteral("id"), id()},
        {QStringLiteral("kind"), kind()},
        {QStringLiteral("bbox"), bbox()},
        {QStringLiteral("regions"), regions()},
        {QStringLiteral("selected"), m_selected},
    };
}

// Reads the record anew on each call and leaves the selected flag alone; entries is the cached way
// that also marks the selection.
QList<Target> targetsAt(const Project& project, int index, qint64 playhead)
{
    if (index < 0 || index >= project.clips.size())
        return {};
    const Clip& clip = project.clips.at(index);
    const QJsonObject& visual = clip.transform.visual;
    const bool faces = visual.value(QStringLiteral("beautyEnabled")).toBool();
    const bool bodies = visual.value(QStringLiteral("bodyEnabled")).toBool();
    if (!showsTargets(project, clip, faces, bodies))
        return {};
    const std::optional<qint64> time = targetTime(clip, project.startOf(index), playhead);
    if (!time)
        return {};
    QList<Target> targets;
    readTargets(visual.value(QStringLiteral("visionData")).toString(), *time, faces, bodies,
        [&targets](Target&& target) { targets.append(std::move(target)); });
    return targets;
}

// Keeps what entries needs from the clip's documents, so that they are parsed again only when
// their contents change. The reference points into the cache and holds until a later call replaces
// the stored value.
const TargetCache::Shown& TargetCache::shown(const Clip& clip)
{
    // An identical document is the common case and compares at once; one with equal contents is
    // taken over so that the next read compares at once again.
    if (m_shown && m_shown->visual == clip.transform.visual && m_shown->timing == clip.timing) {
        m_shown->visual = clip.transform.visual;
        m_shown->timing = clip.timing;
        return *m_shown;
    }
    const QJsonObject& visual = clip.transform.visual;
    Shown fresh{visual, clip.timing, visual.value(QStringLiteral("beautyEnabled")).toBool(),
        visual.value(QStringLiteral("bodyEnabled")).toBool(), visual.value(QStringLiteral("visionData")).toString(),
        timeMapOf(clip)};
    // The lists are kept by the time of the media, so a new time mapping keeps them.
    if (!m_shown || m_shown->folder != fresh.folder || m_shown->faces != fresh.faces || m_shown->bodies != fresh.bodies)
        forget();
    // The old value is replaced only now, since the comparison above needs it to decide whether
    // the lists still hold.
    m_shown = std::move(fresh);
    return *m_shown;
}

// m_order needs no clearing: entries reads a slot only once kKept lists are in, and by then each
// slot has been written again from 0.
void TargetCache::forget()
{
    m_found.clear();
    m_next = 0;
}

// Gives the targets under the playhead with their selected flags. The lists are found by media
// time alone, so a change of clip data or of tracking revision has to empty them before the
// lookup. A clip that shows nothing or lies elsewhere returns early and leaves the lists in place
// for its return.
QVariantList TargetCache::entries(
    const Project& project, int index, qint64 playhead, int trackingRevision, const QStringList& selection)
{
    if (index < 0 || index >= project.clips.size())
        return {};
    const Clip& clip = project.clips.at(index);
    const Shown& here = shown(clip);
    if (trackingRevision != m_revision) {
        forget();
        m_revision = trackingRevision;
    }
    if (!showsTargets(project, clip, here.faces, here.bodies))
        return {};
    const std::optional<qint64> time = mediaTime(clip, here.timeMap, project.startOf(index), playhead);
    if (!time)
        return {};
    const auto kept = m_found.find(*time);
    if (kept != m_found.end()) {
        // A new selection changes only the flags, so they are rewritten in the kept list without
        // reading the vision record again. The list remembers the selection it was marked for, and
        // lists of other times catch up when they are next asked for.
        if (kept->selection != selection) {
            for (QVariant& entry : kept->entries) {
                const Target target = entry.value<Target>();
                entry = QVariant::fromValue(target.selectedAs(selectionHolds(selection, target)));
            }
            kept->selection = selection;
        }
        return kept->entries;
    }
    QVariantList entries;
    entries.reserve(4);
    readTargets(here.folder, *time, here.faces, here.bodies, [&](Target&& target) {
        const bool selected = selectionHolds(selection, target);
        entries.append(QVariant::fromValue(selected ? target.selectedAs(true) : std::move(target)));
    });
    // Once full, m_next points at the oldest time, which makes room for the new one. A hit does
    // not renew a list's place, so lists leave in the order they came. An empty list is kept too,
    // which spares another read of a time without targets.
    if (m_found.size() >= kKept)
        m_found.remove(m_order.at(m_next));
    m_order.at(m_next) = *time;
    m_next = (m_next + 1) % kKept;
    m_found.insert(*time, Found{entries, selection});
    return entries;
}

// Builds the form that selectionHolds takes apart, such as "faces:7"; the two have to change
// together.
QString selectionEntry(const QString& kind, const QString& id)
{
    return kind + QLatin1Char(':') + id;
}

// Sets one value for each of the ids and leaves their other values and strokes alone. Reading from
// a QJsonObject gives copies, so each level is put back into the one above it, or the change would
// be lost. An id without a member gets a new one.
QJsonObject withValue(QJsonObject objects, const QStringList& ids, const QString& key, double value)
{
    for (const QString& id : ids) {
        QJsonObject member = objects.value(id).toObject();
        QJsonObject values = member.value(QStringLiteral("values")).toObject();
        values.insert(key, value);
        member.insert(QStringLiteral("values"), values);
        objects.insert(id, member);
    }
    return objects;
}

// Adds the stroke to all the ids or to none. A target with 255 strokes takes one more; one with
// 256 ends the call with nothing, and strokes already added for earlier ids vanish with the local
// copy.
std::optional<QJsonObject> withStroke(QJsonObject base, const QStringList& ids, const QJsonObject& stroke)
{
    for (const QString& id : ids) {
        QJsonObject member = base.value(id).toObject();
        QJsonArray strokes = member.value(QStringLiteral("strokes")).toArray();
        if (strokes.size() >= kMaxStrokes)
            return std::nullopt;
        strokes.append(stroke);
        member.insert(QStringLiteral("strokes"), strokes);
        base.insert(id, member);
    }
    return base;
}

// Removes the body half when body is true, else the face half, from each member. A member with
// nothing left is dropped: one that held only body values disappears when the body half goes.
QJsonObject withoutPart(const QJsonObject& objects, bool body)
{
    QJsonObject kept;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const QJsonObject other = presetSubset(it.value().toObject(), !body);
        if (!other.value(QStringLiteral("values")).toObject().isEmpty()
            || !other.value(QStringLiteral("strokes")).toArray().isEmpty())
            kept.insert(it.key(), other);
    }
    return kept;
}

// Replaces one half of the member with the given part and keeps the other half. The part is taken
// over whole, without sorting by key or tool, so it has to hold that half alone: a value of the
// other half would overwrite the one kept here. The kept strokes come first, then the given ones.
QJsonObject withPart(const QJsonObject& member, const QJsonObject& part, bool body)
{
    const QJsonObject other = presetSubset(member, !body);
    QJsonObject values = other.value(QStringLiteral("values")).toObject();
    const QJsonObject given = part.value(QStringLiteral("values")).toObject();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        values.insert(it.key(), it.value());
    QJsonArray strokes = other.value(QStringLiteral("strokes")).toArray();
    for (const QJsonValue& stroke : part.value(QStringLiteral("strokes")).toArray())
        strokes.append(stroke);
    return {{QStringLiteral("values"), values}, {QStringLiteral("strokes"), strokes}};
}

// Gives one card per style, each with its picture drawn for the category. The SVG is
// percent-encoded because a bare # in its colours would begin the fragment of a URL and cut the
// picture off. The encoded text is pure ASCII, so reading it as Latin-1 loses nothing.
QVariantList makeupStyles(const QString& category)
{
    QVariantList cards;
    for (const MakeupStyle& style : kStyles) {
        const QString svg = makeupPicture(category, QString::fromLatin1(style.colour));
        cards.append(QVariantMap{
            {QStringLiteral("id"), style.id},
            {QStringLiteral("name"), QString::fromUtf8(style.name)},
            {QStringLiteral("image"),
                QStringLiteral("data:image/svg+xml;utf8,") + QString::fromLatin1(svg.toUtf8().toPercentEncoding())},
            {QStringLiteral("category"), category},
        });
    }
    return cards;
}

} // namespace tesk::beauty
