/*
 * Turns the resource catalogue into lists per kind, ready for the library to filter and show.
 * rebuild reads the items, drops retired ones, leaves hidden ones out of the lists and prepares a
 * title for each listed entry in the current language. entries and categories then answer from
 * these lists, so they reflect the last rebuild. After a language change retitle is enough,
 * because neither hiding nor order depends on the language. The names all come from nameIn, which
 * holds the fallback order.
 */
#include "services/resources/CatalogIndex.h"

#include "app/UiLanguage.h"

#include <QVariantMap>
#include <algorithm>

namespace tesk::resources {

namespace {

// Built-in resources that the program now ships itself; their catalogue rows are never shown.
const QSet<QString>& retiredIds()
{
    // Built on first use and shared afterwards. The short names are completed by their prefix, so
    // "bass" stands for "audio-preset-effect-bass".
    static const QSet<QString> ids = [] {
        QSet<QString> set;
        for (const char* effect : {"bass", "canyon", "cathedral", "cave", "chorus", "distortion", "echo", "flanger",
                 "hall", "lofi", "megaphone", "mono", "oldradio", "phaser", "room", "telephone", "treble", "tremolo",
                 "underwater", "vibrato", "wide"})
            set.insert(QStringLiteral("audio-preset-effect-") + QLatin1String(effect));
        for (const char* voice : {"airyfemale", "brightfemale", "cartoon", "child", "darkfemale", "deepmale", "giant",
                 "maturemale", "radio", "robot", "softfemale", "sunnymale", "teen", "warmmale"})
            set.insert(QStringLiteral("audio-preset-voice-") + QLatin1String(voice));
        for (const char* other : {"bubble-comic-burst", "bubble-midnight-speech", "bubble-mint-speech",
                 "bubble-peach-thought", "sticker-curved-arrow", "sticker-good-label", "sticker-heart",
                 "sticker-sparkles", "sticker-star", "sticker-sun", "wordart-coral-pop", "wordart-cream-editorial",
                 "wordart-electric-blue", "wordart-mint-outline", "wordart-rose-neon", "wordart-silver-screen",
                 "wordart-soft-lilac", "wordart-sunny-comic"})
            set.insert(QLatin1String(other));
        return set;
    }();
    return ids;
}

QString text(const QJsonObject& object, QLatin1String key)
{
    return object.value(key).toString();
}

// Tries the transition label, then the item's name in the exact language, then its Chinese or
// English name, and at last the id, so a row with an id has a title. For "zh-TW" without an own
// name the "zh" one is used; for "fr" it is "en".
QString nameIn(const QJsonObject& item, const QString& language, const QJsonObject& transitionNames)
{
    const QString id = text(item, QLatin1String("id"));
    if (id.startsWith(QLatin1String("transition"))) {
        // An empty label counts as missing, whereas an empty string in the item's own names is
        // taken as it is.
        const QString label = transitionNames.value(id).toString();
        if (!label.isEmpty())
            return label;
    }
    const QJsonObject names = item.value(QLatin1String("name")).toObject();
    const QJsonValue own = names.value(language);
    if (own.isString())
        return own.toString();
    const QJsonValue fallback
        = names.value(language.startsWith(QLatin1String("zh")) ? QLatin1String("zh") : QLatin1String("en"));
    if (fallback.isString())
        return fallback.toString();
    return id;
}

// One match among id, category, category name or item name is enough. The names are compared in
// fixed Chinese variants rather than in the interface language, so the same items stay hidden
// whichever language is shown.
bool hiddenAdjustment(const QJsonObject& item, const QString& id)
{
    if (id == QLatin1String("adjustment-film") || id == QLatin1String("adjustment-warm")
        || id == QLatin1String("adjustment-mono"))
        return true;
    const QString category = text(item, QLatin1String("category")).trimmed();
    if (category == QLatin1String("color") || category == QStringLiteral("调色") || category == QStringLiteral("調色"))
        return true;
    const QJsonObject categoryName = item.value(QLatin1String("categoryName")).toObject();
    if (text(categoryName, QLatin1String("zh")).trimmed() == QStringLiteral("调色")
        || text(categoryName, QLatin1String("zh-TW")).trimmed() == QStringLiteral("調色"))
        return true;
    const QString name = text(item.value(QLatin1String("name")).toObject(), QLatin1String("zh")).trimmed();
    return name == QStringLiteral("电影") || name == QStringLiteral("電影") || name == QStringLiteral("绿金")
        || name == QStringLiteral("綠金");
}

// The fallback matters to the callers: hidden passes -1, so an item without a type counts among
// the built-in ones and is left out, while animationOrder passes 0.
int effectType(const QJsonObject& item, int fallback)
{
    return item.value(QLatin1String("metadata")).toObject().value(QLatin1String("effectType")).toInt(fallback);
}

// Items every library list leaves out: retired voices, the built-in effect types (49 and below)
// and unlisted effects, the basic transitions and the colour adjustments the grade panel offers.
bool hidden(const QJsonObject& item, const QString& id, const QString& kind)
{
    if (kind == QLatin1String("voice"))
        return id.startsWith(QLatin1String("voice-qwen3-"))
            || text(item, QLatin1String("category")) == QLatin1String("qwen3-customvoice");
    // Only an explicit false in "listed" hides an item; a missing member is undefined, which does
    // not equal false.
    if (kind == QLatin1String("animation") || kind == QLatin1String("effect"))
        return effectType(item, -1) <= 49 || item.value(QLatin1String("listed")) == QJsonValue(false);
    if (kind == QLatin1String("transition"))
        return text(item, QLatin1String("category")) == QLatin1String("basic-transitions");
    if (kind == QLatin1String("adjustment"))
        return hiddenAdjustment(item, id);
    return false;
}

// Studio motions (250 and up) lead the animation list, the other effect types follow.
int animationOrder(const QJsonObject& item)
{
    const int type = effectType(item, 0);
    // Type 250 gives 0 and 263 gives 13, while type 50 gives 150 and 249 gives 349. Since types up
    // to 49 are not listed, the others start at 150, and motions from 250 to 399 come before all
    // of them.
    return type >= 250 ? type - 250 : type + 100;
}

QVariantMap categoryRow(const QString& id, const QString& name)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace

const LabelTables& LabelTables::compiled()
{
    // Loaded on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const LabelTables tables{
        loadCatalog(QStringLiteral("voice-labels")), loadCatalog(QStringLiteral("transition-labels"))};
    return tables;
}

QString transitionLabel(const QString& id, const QString& language, const LabelTables& labels)
{
    // Empty for any other id, and also when the language or the id has no entry in the table.
    if (!id.startsWith(QLatin1String("transition")))
        return {};
    return labels.transitions.value(language).toObject().value(id).toString();
}

QString displayName(const QJsonObject& item, const QString& language, const LabelTables& labels)
{
    return nameIn(item, language, labels.transitions.value(language).toObject());
}

// Replaces the whole index, so references obtained from list() before this call must not be used
// afterwards. Both the language and the transition names are kept, because categories needs them
// later to name its rows.
void CatalogIndex::rebuild(const QJsonArray& items, const QString& language, const LabelTables& labels)
{
    m_byId.clear();
    m_byKind.clear();
    m_retiredVoices = false;
    m_byId.reserve(items.size());
    m_language = language;
    m_transitionNames = labels.transitions.value(language).toObject();
    const QJsonObject& transitionNames = m_transitionNames;
    const QSet<QString>& retired = retiredIds();
    // Catalogues come grouped by kind, so the list of the previous item is usually the next one's.
    QString listKind;
    QList<CatalogEntry>* list = nullptr;
    for (const QJsonValue& element : items) {
        QJsonObject item = element.toObject();
        const QString id = text(item, QLatin1String("id"));
        const QString kind = text(item, QLatin1String("kind"));
        // The version must be the string "1"; a number 1 does not match. The flag is raised before
        // anything is filtered, so a voice that ends up in no list still counts.
        if (kind == QLatin1String("voice") && item.value(QLatin1String("version")) == QJsonValue(QStringLiteral("1"))) {
            m_retiredVoices
                = m_retiredVoices || text(item, QLatin1String("category")).startsWith(QLatin1String("voices-"));
            const QJsonObject label = labels.voices.value(id).toObject();
            // The label object replaces all names of the item at once. As item is a copy, the
            // caller's array is unchanged.
            if (!label.isEmpty())
                item.insert(QLatin1String("name"), label);
        }
        // Retired items are skipped before both containers, so they cannot be found by id either.
        // Hidden ones, tested below, are entered by id and only miss the lists.
        if (retired.contains(id))
            continue;
        m_byId.insert(id, item);
        if (hidden(item, id, kind))
            continue;
        // m_byKind can gain a key only here, and the pointer is fetched anew at that moment, so it
        // is never used after an insertion that might have moved the lists. Items that are not
        // grouped by kind still land in the right list, at the cost of more look-ups.
        if (!list || kind != listKind) {
            listKind = kind;
            list = &m_byKind[kind];
        }
        list->append(CatalogEntry{item, id, nameIn(item, language, transitionNames)});
    }
    const auto animations = m_byKind.find(QStringLiteral("animation"));
    if (animations != m_byKind.end()) {
        // Each key is computed once instead of in every comparison, since it takes nested JSON
        // look-ups. The entries are moved out and back, which leaves the list at the same length.
        QList<std::pair<int, CatalogEntry>> keyed;
        keyed.reserve(animations->size());
        for (CatalogEntry& entry : *animations)
            keyed.append({animationOrder(entry.item), std::move(entry)});
        // Stable, so animations with equal keys keep their catalogue order.
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (qsizetype i = 0; i < keyed.size(); ++i)
            (*animations)[i] = std::move(keyed[i].second);
    }
}

// Refreshes only the prepared titles. The voice labels were already merged into the items by
// rebuild, so just the transition names have to be taken from the tables again.
void CatalogIndex::retitle(const QString& language, const LabelTables& labels)
{
    m_language = language;
    m_transitionNames = labels.transitions.value(language).toObject();
    for (QList<CatalogEntry>& list : m_byKind) {
        for (CatalogEntry& entry : list)
            entry.title = nameIn(entry.item, language, m_transitionNames);
    }
}

const QList<CatalogEntry>& CatalogIndex::list(const QString& kind) const
{
    // Gives an unknown kind a lasting empty list to refer to, and the look-up adds no key to the
    // index.
    static const QList<CatalogEntry> none;
    const auto found = m_byKind.constFind(kind);
    return found != m_byKind.cend() ? found.value() : none;
}

// All given filters must hold together; an empty one, or the category "all", lets everything pass.
// Rows keep the order of the list.
QVariantList CatalogIndex::entries(const QString& kind, const QString& subtype, const QString& category,
    const QString& search, const QSet<QString>& favorites, bool favoritesOnly) const
{
    QVariantList rows;
    const bool byCategory = !category.isEmpty() && category != QLatin1String("all");
    for (const CatalogEntry& entry : list(kind)) {
        // The prepared texts first: a search leaves few rows for the member look-ups.
        if (!search.isEmpty() && !entry.title.contains(search, Qt::CaseInsensitive)
            && !entry.id.contains(search, Qt::CaseInsensitive))
            continue;
        const bool favorite = favorites.contains(entry.id);
        if (favoritesOnly && !favorite)
            continue;
        if (!subtype.isEmpty() && text(entry.item, QLatin1String("subtype")) != subtype)
            continue;
        // A category matches either the entry's own category or one of its styles, because
        // categories offers the styles as categories for audio.
        if (byCategory && text(entry.item, QLatin1String("category")) != category
            && !entry.item.value(QLatin1String("styles")).toArray().contains(QJsonValue(category)))
            continue;
        QVariantMap row = entry.item.toVariantMap();
        // Added after the conversion, so these two replace members of the same name in the
        // catalogue item.
        row.insert(QStringLiteral("title"), entry.title);
        row.insert(QStringLiteral("favorite"), favorite);
        rows.append(row);
    }
    return rows;
}

// Lists each category once, in the order of first appearance among the entries of the kind and
// subtype.
QVariantList CatalogIndex::categories(const QString& kind, const QString& subtype) const
{
    QVariantList rows;
    QSet<QString> seen;
    const bool audio = kind == QLatin1String("audio");
    if (audio && subtype == QLatin1String("music")) {
        const std::pair<const char*, const char*> moods[]
            = {{"warm", "温暖"}, {"calm", "舒缓"}, {"cheerful", "欢快"}, {"healing", "治愈"}, {"romantic", "浪漫"},
                {"sad", "忧伤"}, {"tense", "紧张"}, {"suspense", "悬疑"}, {"epic", "史诗"}, {"energetic", "热血"}};
        for (const auto& [id, name] : moods) {
            // The moods are offered even when no entry has them. Marking them as seen keeps a
            // "warm" style found below from adding a second row.
            seen.insert(QLatin1String(id));
            rows.append(categoryRow(QLatin1String(id), translated(QString::fromUtf8(name))));
        }
    }
    const auto styleName = [](const QString& style) {
        static const QHash<QString, QString> names = {{QStringLiteral("warm"), QStringLiteral("温暖")},
            {QStringLiteral("calm"), QStringLiteral("舒缓")}, {QStringLiteral("motion"), QStringLiteral("动感")},
            {QStringLiteral("interface"), QStringLiteral("界面音效")}};
        const auto found = names.constFind(style);
        // A style without a known name is shown by its id.
        return found != names.cend() ? translated(found.value()) : style;
    };
    for (const CatalogEntry& entry : list(kind)) {
        if (!subtype.isEmpty() && text(entry.item, QLatin1String("subtype")) != subtype)
            continue;
        if (audio) {
            for (const QJsonValue& style : entry.item.value(QLatin1String("styles")).toArray()) {
                const QString id = style.toString();
                if (!style.isString() || seen.contains(id))
                    continue;
                seen.insert(id);
                rows.append(categoryRow(id, styleName(id)));
            }
            // Audio entries contribute their styles only; their category member is not looked at.
            continue;
        }
        const QString category = text(entry.item, QLatin1String("category"));
        if (category.isEmpty() || seen.contains(category))
            continue;
        seen.insert(category);
        // Shaped like a catalogue item so that nameIn applies the same language fallback, ending
        // with the category id when no name fits. The first entry of a category decides its name.
        const QJsonObject named{{QStringLiteral("name"), entry.item.value(QLatin1String("categoryName"))},
            {QStringLiteral("id"), category}};
        rows.append(categoryRow(category, nameIn(named, m_language, m_transitionNames)));
    }
    return rows;
}

} // namespace tesk::resources
