/*
 * Feeds hand-made JSON items to a CatalogIndex and checks what it lists, filters, names and groups
 * into categories. Every index follows the same path: rebuild takes the items, a language and the
 * label tables, and the queries then answer from that state, while retitle changes the language
 * without the items being passed again. The small helpers build items and reduce results to id
 * lists, so that one comparison covers both membership and order. The label tables come from one
 * function, and the free functions displayName and transitionLabel are tested without an index.
 */
#include "services/resources/CatalogIndex.h"
#include "ResourceTestSupport.h"
#include "app/UiLanguage.h"

#include <gtest/gtest.h>

namespace tesk::resources {
namespace {

using test::item;

// Takes the object by value, so the caller's copy stays as it was and calls can be nested inside
// an array initializer. An existing key is overwritten, which the name tests use to swap the whole
// name object.
QJsonObject withMember(QJsonObject object, const QString& key, const QJsonValue& value)
{
    object.insert(key, value);
    return object;
}

// Passing QJsonValue::Undefined builds an item whose metadata object is there but has no
// effectType, which is the aNone case of the listing test.
QJsonObject effectItem(const QString& id, const QString& kind, const QJsonValue& type)
{
    QJsonObject metadata;
    if (!type.isUndefined())
        metadata.insert(QStringLiteral("effectType"), type);
    return withMember(item(id, kind), QStringLiteral("metadata"), metadata);
}

// Works on the row maps that entries returns. A row without an id adds an empty string instead of
// being skipped, so a malformed row makes the comparison fail.
QStringList ids(const QVariantList& rows)
{
    QStringList list;
    for (const QVariant& row : rows)
        list.append(row.toMap().value(QStringLiteral("id")).toString());
    return list;
}

// Counterpart of ids for list, which yields CatalogEntry values instead of row maps. The order is
// kept, so the expectations check sorting as well as membership.
QStringList listed(const CatalogIndex& index, const QString& kind)
{
    QStringList list;
    for (const CatalogEntry& entry : index.list(kind))
        list.append(entry.id);
    return list;
}

// The two tables nest in opposite ways: voices go from id to language, transitions from language
// to key. A transition key may be an item id (transition-crossfade) or a category id
// (transitions-01). Transitions have English labels and nothing else, so a lookup in another
// language finds none.
LabelTables labels()
{
    return {QJsonObject{{QStringLiteral("voice-natural-01"),
                QJsonObject{{QStringLiteral("zh"), QStringLiteral("清亮亲切女声")},
                    {QStringLiteral("en"), QStringLiteral("Bright · Female · Everyday")}}}},
        QJsonObject{{QStringLiteral("en"),
            QJsonObject{{QStringLiteral("transition-crossfade"), QStringLiteral("Crossfade")},
                {QStringLiteral("transitions-01"), QStringLiteral("Push")}}}}};
}

// Which items the lists show, and in which order; `entry` still answers for hidden ones.
TEST(CatalogIndexing, ListedItemsAndOrder)
{
    // Most hidden items sit beside a listed sibling that differs in one respect, so a failure
    // points at a single rule. Effect types 49 and 50 straddle the lower limit for effects, and
    // among animations 60 is listed while 30 is not. The four hidden adjustments differ from
    // adj-kept in their id, in a category padded with spaces, in a Traditional Chinese
    // categoryName, or in their Chinese name.
    const QJsonArray items{
        effectItem(QStringLiteral("a60"), QStringLiteral("animation"), 60),
        effectItem(QStringLiteral("a260"), QStringLiteral("animation"), 260),
        effectItem(QStringLiteral("a30"), QStringLiteral("animation"), 30),
        effectItem(QStringLiteral("aNone"), QStringLiteral("animation"), QJsonValue::Undefined),
        effectItem(QStringLiteral("a250"), QStringLiteral("animation"), 250),
        withMember(
            effectItem(QStringLiteral("e120hidden"), QStringLiteral("effect"), 120), QStringLiteral("listed"), false),
        effectItem(QStringLiteral("e120"), QStringLiteral("effect"), 120),
        effectItem(QStringLiteral("e49"), QStringLiteral("effect"), 49),
        effectItem(QStringLiteral("e50"), QStringLiteral("effect"), 50),
        item(QStringLiteral("sticker-heart"), QStringLiteral("sticker")),
        item(QStringLiteral("wordart-rose-neon"), QStringLiteral("wordart")),
        item(QStringLiteral("sticker-new"), QStringLiteral("sticker")),
        withMember(item(QStringLiteral("v1"), QStringLiteral("voice")), QStringLiteral("category"),
            QStringLiteral("qwen3-customvoice")),
        item(QStringLiteral("voice-qwen3-x"), QStringLiteral("voice")),
        item(QStringLiteral("voice-plain"), QStringLiteral("voice")),
        withMember(item(QStringLiteral("t-basic"), QStringLiteral("transition")), QStringLiteral("category"),
            QStringLiteral("basic-transitions")),
        withMember(item(QStringLiteral("t-fancy"), QStringLiteral("transition")), QStringLiteral("category"),
            QStringLiteral("transitions-01")),
        item(QStringLiteral("adjustment-film"), QStringLiteral("adjustment")),
        withMember(item(QStringLiteral("adj-color"), QStringLiteral("adjustment")), QStringLiteral("category"),
            QStringLiteral(" 调色 ")),
        withMember(item(QStringLiteral("adj-catname"), QStringLiteral("adjustment")), QStringLiteral("categoryName"),
            QJsonObject{{QStringLiteral("zh-TW"), QStringLiteral("調色")}}),
        withMember(item(QStringLiteral("adj-green"), QStringLiteral("adjustment")), QStringLiteral("name"),
            QJsonObject{{QStringLiteral("zh"), QStringLiteral("绿金")}}),
        item(QStringLiteral("adj-kept"), QStringLiteral("adjustment")),
    };
    CatalogIndex index;
    index.rebuild(items, QStringLiteral("zh"), labels());
    // The expected order is neither that of the input (a60, a260, a250) nor the numeric one (60,
    // 250, 260), so it fails if the index stops sorting or starts to sort by number.
    EXPECT_EQ(listed(index, QStringLiteral("animation")), QStringList({"a250", "a260", "a60"}));
    // Type 49 falls out and 50 stays in. The hidden item has the same type as e120, so its listed
    // member set to false is what removes it.
    EXPECT_EQ(listed(index, QStringLiteral("effect")), QStringList({"e120", "e50"}));
    EXPECT_EQ(listed(index, QStringLiteral("sticker")), QStringList({"sticker-new"}));
    EXPECT_TRUE(listed(index, QStringLiteral("wordart")).isEmpty());
    // One voice is left out through its category, qwen3-customvoice, and the other through its id,
    // voice-qwen3-x; either mark is enough.
    EXPECT_EQ(listed(index, QStringLiteral("voice")), QStringList({"voice-plain"}));
    EXPECT_EQ(listed(index, QStringLiteral("transition")), QStringList({"t-fancy"}));
    EXPECT_EQ(listed(index, QStringLiteral("adjustment")), QStringList({"adj-kept"}));
    // A type that keeps an item out of the lists does not keep it out of the index, so a lookup by
    // id must still succeed.
    EXPECT_FALSE(index.entry(QStringLiteral("a30")).isEmpty());
    EXPECT_FALSE(index.entry(QStringLiteral("aNone")).isEmpty()) << "an effect without a type is indexed, not listed";
    EXPECT_FALSE(index.entry(QStringLiteral("e120hidden")).isEmpty());
    // Unlike the hidden items above, this one is absent from the index altogether: even a lookup
    // by id gives an empty object.
    EXPECT_TRUE(index.entry(QStringLiteral("sticker-heart")).isEmpty());
    // An unknown kind is answered with an empty list, not an error.
    EXPECT_TRUE(listed(index, QStringLiteral("nothing")).isEmpty());
}

// The label belongs to version 1 of a voice. The same id at version 2 must not get the label as
// its name.
TEST(CatalogIndexing, VoiceLabelsReplaceTheNamesOfFirstVersions)
{
    CatalogIndex index;
    index.rebuild(QJsonArray{item(QStringLiteral("voice-natural-01"), QStringLiteral("voice"), QStringLiteral("1"))},
        QStringLiteral("en"), labels());
    // value(0) on an empty list gives an invalid variant, so a voice that is missing shows up here
    // as an empty title and a failed comparison, not as a crash.
    EXPECT_EQ(index.entries(QStringLiteral("voice"), {}, {}, {}, {}, false)
                  .value(0)
                  .toMap()
                  .value(QStringLiteral("title"))
                  .toString(),
        QStringLiteral("Bright · Female · Everyday"));
    // Rebuilding the same index also shows that nothing of the first item's label survives the
    // second rebuild.
    index.rebuild(QJsonArray{item(QStringLiteral("voice-natural-01"), QStringLiteral("voice"), QStringLiteral("2"))},
        QStringLiteral("en"), labels());
    EXPECT_EQ(
        index.entry(QStringLiteral("voice-natural-01")).value("name").toObject().value("en").toString(), QString());
}

// A record counts as retired when version 1 and the category voices-female meet in the same
// record. In the first case the two marks are spread over two records, so the answer is false; in
// the second the version 1 record carries both, so it is true. The last case shows that the
// category is compared with regard to case, and that a rebuild clears an earlier true.
TEST(CatalogIndexing, RetiredVoiceRecords)
{
    // Both records of a pair share the id v, so the answer must hold even when one id occurs twice
    // in the items.
    const auto voice = [](const char* version, const char* category) {
        return withMember(item(QStringLiteral("v"), QStringLiteral("voice"), QLatin1String(version)),
            QStringLiteral("category"), QLatin1String(category));
    };
    CatalogIndex index;
    index.rebuild(QJsonArray{voice("2", "voices-female"), voice("1", "female")}, QStringLiteral("zh"), labels());
    EXPECT_FALSE(index.holdsRetiredVoices());
    index.rebuild(QJsonArray{voice("2", "voices-female"), voice("1", "voices-female")}, QStringLiteral("zh"), labels());
    EXPECT_TRUE(index.holdsRetiredVoices());
    index.rebuild(QJsonArray{voice("1", "Voices-female")}, QStringLiteral("zh"), labels());
    EXPECT_FALSE(index.holdsRetiredVoices());
}

TEST(CatalogQueries, Filters)
{
    // The name is given in English alone, matching the language the index is built in below, so
    // title and search work on that text.
    const auto music = [](const QString& id, const QString& category, const QJsonArray& styles, const QString& name) {
        QJsonObject row = item(id, QStringLiteral("audio"));
        row.insert(QStringLiteral("subtype"), QStringLiteral("music"));
        row.insert(QStringLiteral("category"), category);
        row.insert(QStringLiteral("styles"), styles);
        row.insert(QStringLiteral("name"), QJsonObject{{QStringLiteral("en"), name}});
        return row;
    };
    // The click has the category calm but the subtype sfx. It would slip into the calm music row
    // if the subtype filter were not applied together with the category.
    QJsonObject sfx = item(QStringLiteral("click"), QStringLiteral("audio"));
    sfx.insert(QStringLiteral("subtype"), QStringLiteral("sfx"));
    sfx.insert(QStringLiteral("category"), QStringLiteral("calm"));
    const QJsonArray items{music(QStringLiteral("m1"), QStringLiteral("calm"), {}, QStringLiteral("quiet morning")),
        music(QStringLiteral("m2"), QStringLiteral("epic"), QJsonArray{QStringLiteral("calm")}, QStringLiteral("Rise")),
        music(QStringLiteral("m3"), QStringLiteral("epic"), {}, QStringLiteral("Storm")), sfx};
    CatalogIndex index;
    index.rebuild(items, QStringLiteral("en"), labels());
    const QString audio = QStringLiteral("audio");
    const QString musicType = QStringLiteral("music");
    // Favourites are handed to each query and are not part of rebuild, so changing them needs no
    // new index.
    const QSet<QString> favorites{QStringLiteral("m3"), QStringLiteral("click")};

    struct Row {
        const char* name;
        QString subtype;
        QString category;
        QString search;
        bool favoritesOnly;
        QStringList expected;
    };
    // An empty subtype, category or search means no restriction, and so does the category "all".
    // For "calm", m1 matches by its category and m2 by its styles, although the category of m2 is
    // epic. The search ignores case and looks at both name and id: "MORNING" finds "quiet morning"
    // and "M1" finds m1. The last row shows that the filters combine: of the favourites m3 and
    // click, the subtype leaves m3.
    const Row rows[] = {
        {"everything", {}, {}, {}, false, {"m1", "m2", "m3", "click"}},
        {"subtype", musicType, {}, {}, false, {"m1", "m2", "m3"}},
        {"categoryOrStyle", musicType, QStringLiteral("calm"), {}, false, {"m1", "m2"}},
        {"allIsNoCategory", musicType, QStringLiteral("all"), {}, false, {"m1", "m2", "m3"}},
        {"searchIgnoresCase", {}, {}, QStringLiteral("MORNING"), false, {"m1"}},
        {"searchFindsTheId", {}, {}, QStringLiteral("M1"), false, {"m1"}},
        {"favourites", {}, {}, {}, true, {"m3", "click"}},
        {"favouriteMusic", musicType, {}, {}, true, {"m3"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ids(index.entries(audio, row.subtype, row.category, row.search, favorites, row.favoritesOnly)),
            row.expected)
            << row.name;

    // Checks what a row carries besides its id. The favorite flag is worked out from the set
    // passed in, since the item itself was given no such member.
    const QVariantMap first
        = index.entries(audio, musicType, {}, QStringLiteral("storm"), favorites, false).value(0).toMap();
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("Storm"));
    EXPECT_TRUE(first.value(QStringLiteral("favorite")).toBool());
    EXPECT_EQ(first.value(QStringLiteral("category")).toString(), QStringLiteral("epic"));
}

// The ten moods come first in a fixed order, whether or not a song uses them; the remaining styles
// follow in the order in which the songs bring them up.
TEST(CatalogQueries, MusicCategoriesStartWithTheMoods)
{
    QJsonObject song = item(QStringLiteral("m1"), QStringLiteral("audio"));
    song.insert(QStringLiteral("subtype"), QStringLiteral("music"));
    // The number 5 is no style name and must be passed over without adding an empty category.
    song.insert(QStringLiteral("styles"), QJsonArray{QStringLiteral("calm"), QStringLiteral("motion"), 5});
    // Copied from song so that the subtype stays music. Its styles repeat motion and add lofi,
    // which shows that a shared style is listed once.
    QJsonObject other = song;
    other.insert(QStringLiteral("id"), QStringLiteral("m2"));
    other.insert(QStringLiteral("styles"), QJsonArray{QStringLiteral("motion"), QStringLiteral("lofi")});
    CatalogIndex index;
    index.rebuild(QJsonArray{song, other}, QStringLiteral("zh"), labels());
    const QVariantList rows = index.categories(QStringLiteral("audio"), QStringLiteral("music"));
    QStringList names;
    for (const QVariant& row : rows)
        names.append(row.toMap().value(QStringLiteral("id")).toString());
    // Ten moods, then motion and lofi. The style calm adds no second entry because it is already
    // among the moods.
    EXPECT_EQ(names,
        QStringList({"warm", "calm", "cheerful", "healing", "romantic", "sad", "tense", "suspense", "epic", "energetic",
            "motion", "lofi"}));
    // The expected name goes through translated, so the check does not depend on the interface
    // language in force when the test runs. Position 10 is the first style after the moods and
    // still has a known name; lofi at position 11 has none and shows its id.
    EXPECT_EQ(rows.at(0).toMap().value(QStringLiteral("name")).toString(), translated(QStringLiteral("温暖")));
    EXPECT_EQ(rows.at(10).toMap().value(QStringLiteral("name")).toString(), translated(QStringLiteral("动感")));
    EXPECT_EQ(rows.at(11).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("lofi"));
}

TEST(CatalogQueries, TransitionCategoriesOnceWithTheirLabels)
{
    // Every item brings the categoryName "Slides", including those whose category has a label of
    // its own, so the test can tell which of the two sources wins.
    const auto transition = [](const QString& id, const QString& category) {
        QJsonObject row = item(id, QStringLiteral("transition"));
        row.insert(QStringLiteral("category"), category);
        row.insert(QStringLiteral("categoryName"), QJsonObject{{QStringLiteral("en"), QStringLiteral("Slides")}});
        return row;
    };
    CatalogIndex index;
    index.rebuild(QJsonArray{transition(QStringLiteral("transition-a"), QStringLiteral("transitions-01")),
                      transition(QStringLiteral("transition-b"), QStringLiteral("transitions-01")),
                      transition(QStringLiteral("transition-c"), QStringLiteral("slides"))},
        QStringLiteral("en"), labels());
    const QVariantList rows = index.categories(QStringLiteral("transition"), {});
    // Stops the test here if the count is wrong, since at(1) below must not be called on a shorter
    // list.
    ASSERT_EQ(rows.size(), 2);
    // The label table outranks categoryName: transitions-01 reads "Push" although its items say
    // "Slides". The category slides has no label and falls back to categoryName.
    EXPECT_EQ(rows.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Push"));
    EXPECT_EQ(rows.at(1).toMap().value(QStringLiteral("id")).toString(), QStringLiteral("slides"));
    EXPECT_EQ(rows.at(1).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Slides"));
}

TEST(CatalogQueries, NameFallbacksByLanguage)
{
    const LabelTables tables = labels();
    const QJsonObject named = withMember(item(QStringLiteral("s1"), QStringLiteral("sticker")), QStringLiteral("name"),
        QJsonObject{{QStringLiteral("zh"), QStringLiteral("星星")}, {QStringLiteral("en"), QStringLiteral("Star")}});
    struct Row {
        const char* language;
        QJsonObject item;
        QString expected;
    };
    // A zh-TW interface takes the zh name, and ja takes the English one. With neither a usable own
    // name nor English the id is shown, as for the Japanese case that has Chinese alone. A name
    // that is not a string, such as the number 5, counts as missing. The transition without a
    // label in ja ends at its id too.
    const Row rows[] = {
        {"zh-TW", named, QStringLiteral("星星")},
        {"ja", named, QStringLiteral("Star")},
        {"en", named, QStringLiteral("Star")},
        {"ja", withMember(named, QStringLiteral("name"), QJsonObject{{QStringLiteral("zh"), QStringLiteral("星星")}}),
            QStringLiteral("s1")},
        {"en", withMember(named, QStringLiteral("name"), QJsonObject{{QStringLiteral("en"), 5}}), QStringLiteral("s1")},
        {"en", item(QStringLiteral("transition-crossfade"), QStringLiteral("transition")), QStringLiteral("Crossfade")},
        {"ja", item(QStringLiteral("transition-crossfade"), QStringLiteral("transition")),
            QStringLiteral("transition-crossfade")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(displayName(row.item, QLatin1String(row.language), tables), row.expected) << row.language;
    EXPECT_EQ(transitionLabel(QStringLiteral("transitions-01"), QStringLiteral("en"), tables), QStringLiteral("Push"));
    // There is no fallback to another language here: a missing label is an empty string, and
    // choosing a substitute is left to the caller.
    EXPECT_TRUE(transitionLabel(QStringLiteral("transitions-01"), QStringLiteral("ja"), tables).isEmpty());
    EXPECT_TRUE(transitionLabel(QStringLiteral("Transition-x"), QStringLiteral("en"), tables).isEmpty());
}

// A change of language renames in place: what the lists show and find is what an index built
// in that language shows and finds, for named items, labelled transitions and their categories,
// and the voices renamed by their label.
TEST(CatalogIndexing, RetitlingListsWhatARebuildInThatLanguageLists)
{
    const LabelTables tables = labels();
    QJsonObject transition = item(QStringLiteral("transition-crossfade"), QStringLiteral("transition"));
    transition.insert(QStringLiteral("category"), QStringLiteral("transitions-01"));
    QJsonObject slide = item(QStringLiteral("transition-slide"), QStringLiteral("transition"));
    slide.insert(QStringLiteral("category"), QStringLiteral("slides"));
    slide.insert(QStringLiteral("categoryName"),
        QJsonObject{{QStringLiteral("zh"), QStringLiteral("滑动")}, {QStringLiteral("en"), QStringLiteral("Slides")}});
    QJsonObject voice = item(QStringLiteral("voice-natural-01"), QStringLiteral("voice"));
    // Version 1 is what makes the label apply, so this voice really changes its title with the
    // language.
    voice.insert(QStringLiteral("version"), QStringLiteral("1"));
    const QJsonArray items{transition, slide, voice,
        withMember(item(QStringLiteral("s1"), QStringLiteral("sticker")), QStringLiteral("name"),
            QJsonObject{
                {QStringLiteral("zh"), QStringLiteral("星星")}, {QStringLiteral("en"), QStringLiteral("Star")}}),
        withMember(item(QStringLiteral("s2"), QStringLiteral("sticker")), QStringLiteral("name"),
            QJsonObject{{QStringLiteral("zh"), QStringLiteral("月亮")}})};
    // The first round retitles to the language already in use, which must change nothing. The
    // closing zh is reached from ja, so names left over from an earlier language would show.
    const QStringList languages{QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("zh")};
    // This index lives through all rounds and is rebuilt once, while built starts afresh in each
    // round as the reference.
    CatalogIndex renamed;
    renamed.rebuild(items, languages.first(), tables);
    for (const QString& language : languages) {
        SCOPED_TRACE(language.toStdString());
        renamed.retitle(language, tables);
        CatalogIndex built;
        built.rebuild(items, language, tables);
        for (const char* kind : {"transition", "voice", "sticker"}) {
            SCOPED_TRACE(kind);
            const QString k = QString::fromLatin1(kind);
            // Compares whole rows, so titles, order and the other members must agree, not just the
            // ids.
            EXPECT_EQ(renamed.entries(k, {}, {}, {}, {}, false), built.entries(k, {}, {}, {}, {}, false));
            EXPECT_EQ(renamed.categories(k, {}), built.categories(k, {}));
            // The searches catch an index that shows new titles but still looks through the old
            // ones.
            for (const QString& search : {QStringLiteral("Star"), QStringLiteral("月"), QStringLiteral("Cross")})
                EXPECT_EQ(ids(renamed.entries(k, {}, {}, search, {}, false)),
                    ids(built.entries(k, {}, {}, search, {}, false)))
                    << search.toStdString();
        }
    }
    // The names did move with the language: the test compares lists that differ between languages.
    renamed.retitle(QStringLiteral("en"), tables);
    // Found by the English name, since the id s1 does not contain "Star"; after the switch to zh
    // the same search must come back empty.
    EXPECT_EQ(ids(renamed.entries(QStringLiteral("sticker"), {}, {}, QStringLiteral("Star"), {}, false)),
        QStringList{QStringLiteral("s1")});
    EXPECT_EQ(renamed.categories(QStringLiteral("transition"), {}).at(0).toMap().value(QStringLiteral("name")),
        QVariant(QStringLiteral("Push")));
    renamed.retitle(QStringLiteral("zh"), tables);
    EXPECT_TRUE(renamed.entries(QStringLiteral("sticker"), {}, {}, QStringLiteral("Star"), {}, false).isEmpty());
}

} // namespace
} // namespace tesk::resources
