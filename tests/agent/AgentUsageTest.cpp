/*
 * Checks how a provider's usage document becomes rows for display, how a partial update is merged
 * into an earlier document, and how a model and its reasoning effort are chosen. The table of
 * documents pins the exact wording of the rows. The UsageState test builds on it: it compares the
 * state's rows with those usageRowsOf gives for the document the state should now hold, so it
 * tests the keeping and merging and not the wording again.
 */
#include "agent/AgentUsage.h"
#include "agent/ProviderModels.h"

#include "TestJson.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tesk;
using tesk::test::json;

namespace {

// The rows as "label=value@resetsAt" lines.
QStringList lines(const QVariantList& rows)
{
    QStringList out;
    for (const QVariant& row : rows) {
        const QVariantMap map = row.toMap();
        QString line = map.value("label").toString() + QLatin1Char('=') + map.value("value").toString();
        // Credit and account rows have no reset time and end after the value. A limit whose
        // document names none still has the member, as 0, and ends in "@0".
        if (map.contains("resetsAt"))
            line += QLatin1Char('@') + QString::number(map.value("resetsAt").toLongLong());
        out.append(line);
    }
    return out;
}

} // namespace

TEST(UsageRows, FromTheProvidersDocuments)
{
    // Longer than the 60 characters a balance may show.
    const QString balance(80, QLatin1Char('9'));
    struct Case {
        const char* name;
        QByteArray document;
        QStringList expected;
    };
    // Rows show what is left, so 37 used gives 63%. The label takes the largest unit that fits
    // evenly: 300 minutes are 5h, 10080 are 7d, and 90 stay 90m. Without a span, or with one of 0,
    // the slot's name stands in. Percentages outside 0 to 100 or not numeric give no row. When
    // limits by id are present, the plain rateLimits entry is left out, and a limitName replaces
    // the id. Unlimited credits win over a balance. An account may have 0 left, but a negative
    // amount or an empty unit gives no row, and units are cut at 40 characters.
    const Case cases[] = {
        {"one window",
            R"({"rateLimits":{"primary":{"usedPercent":37,"windowDurationMins":300,"resetsAt":1700000000}}})",
            {"codex · 5h=63%@1700000000"}},
        {"spans", R"({"rateLimits":{"primary":{"usedPercent":0,"windowDurationMins":10080},
                                    "secondary":{"usedPercent":50,"windowDurationMins":90}}})",
            {"codex · 7d=100%@0", "codex · 90m=50%@0"}},
        {"no span", R"({"rateLimits":{"primary":{"usedPercent":100}}})", {"codex · primary=0%@0"}},
        {"zero minutes", R"({"rateLimits":{"secondary":{"usedPercent":10,"windowDurationMins":0}}})",
            {"codex · secondary=90%@0"}},
        {"rejected percentages", R"({"rateLimitsByLimitId":{"a":{"primary":{"usedPercent":100.5},
            "secondary":{"usedPercent":-1}},"b":{"primary":{"usedPercent":"5"},"secondary":{"usedPercent":null}},
            "c":{"primary":{}}}})",
            {}},
        {"two limits in key order",
            R"({"rateLimits":{"primary":{"usedPercent":1}},
            "rateLimitsByLimitId":{"z":{"limitName":"Pro","secondary":{"usedPercent":20},"primary":{"usedPercent":10}},
                                   "a":{"primary":{"usedPercent":30},"credits":{"hasCredits":true,"balance":")"
                + balance.toUtf8() + R"("}}}})",
            {"a · primary=70%@0", QStringLiteral("点数=") + balance.left(60), "Pro · primary=90%@0",
                "Pro · secondary=80%@0"}},
        {"unlimited credits", R"({"rateLimits":{"credits":{"unlimited":true,"hasCredits":true,"balance":"12"}}})",
            {"点数=不限"}},
        {"empty balance", R"({"rateLimits":{"credits":{"hasCredits":true,"balance":""}}})", {}},
        {"account", R"({"accountUsage":{"remaining":0,"unit":"credits"}})", {"WorkBuddy=0 credits"}},
        {"account with a label",
            R"({"accountUsage":{"remaining":1234.5,"unit":")" + QByteArray(50, 'u') + R"(","label":"Team"}})",
            {QStringLiteral("Team=1234.5 ") + QString(40, QLatin1Char('u'))}},
        {"negative account", R"({"accountUsage":{"remaining":-1,"unit":"credits"}})", {}},
        {"account without a unit", R"({"accountUsage":{"remaining":3,"unit":""}})", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lines(usageRowsOf(json(c.document.constData()))), c.expected) << c.name;
}

TEST(UsageMerge, UpdatesKeepWhatTheyDoNotName)
{
    const QJsonObject base = json(R"({"rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300,"resetsAt":5},
                                      "secondary":{"usedPercent":20,"windowDurationMins":10080}},"plan":"pro"})");
    // The merge goes down into nested objects: usedPercent becomes 40, while the window length and
    // the whole secondary entry stay. A null counts as not named, so resetsAt keeps its 5 and plan
    // its "pro".
    const QJsonObject merged = mergeUsage(base, json(R"({"rateLimits":{"primary":{"usedPercent":40,"resetsAt":null}},
                                                          "plan":null,"extra":[1]})"));
    EXPECT_EQ(merged, json(R"({"rateLimits":{"primary":{"usedPercent":40,"windowDurationMins":300,"resetsAt":5},
                               "secondary":{"usedPercent":20,"windowDurationMins":10080}},"plan":"pro","extra":[1]})"));
    EXPECT_EQ(mergeUsage(json(R"({"a":3})"), json(R"({"a":{"b":1}})")), json(R"({"a":{"b":1}})"))
        << "a non-object entry counts as empty";
}

TEST(ProviderModels, ModelsAndEfforts)
{
    // The second model's efforts include a padded value, a repeat and an empty one. After
    // trimming, " high " and "high" are the same, which leaves high and medium in the order they
    // first appear.
    const QVariantList models = QJsonDocument::fromJson(R"([
        {"model":"fast","supportedReasoningEfforts":[{"reasoningEffort":"low"}],"defaultReasoningEffort":"low"},
        {"model":"deep","isDefault":true,"defaultReasoningEffort":"medium","supportedReasoningEfforts":[
            {"reasoningEffort":" high "},{"reasoningEffort":"medium"},{"reasoningEffort":"high"},{"reasoningEffort":""}]}
    ])")
                                    .array()
                                    .toVariantList();
    using namespace providermodels;
    EXPECT_EQ(modelInfo(models, QString()).value("model"), QStringLiteral("deep")) << "the default with none chosen";
    EXPECT_EQ(modelInfo(models, QStringLiteral("fast")).value("model"), QStringLiteral("fast"));
    // An unknown id gives an empty map and does not fall back to the default model.
    EXPECT_TRUE(modelInfo(models, QStringLiteral("gone")).isEmpty());
    EXPECT_TRUE(modelInfo({}, QString()).isEmpty());
    const QVariantMap deep = modelInfo(models, QString());
    EXPECT_EQ(effortLevels(deep), QStringList({"high", "medium"}));
    EXPECT_EQ(effortInUse(deep, {{"deep", "high"}}), QStringLiteral("high")) << "saved under the default's id";
    // Saved efforts are looked up by the model's own id, even when the model was picked as the
    // default, so an entry under the empty id is ignored.
    EXPECT_EQ(effortInUse(deep, {{"", "high"}}), QStringLiteral("medium"));
    EXPECT_EQ(effortInUse(deep, {{"deep", "extreme"}}), QStringLiteral("medium")) << "no longer offered";
    // This model offers only low, so the saved high gives way to its default.
    EXPECT_EQ(effortInUse(modelInfo(models, "fast"), {{"fast", "high"}}), QStringLiteral("low"));
    // A default that is not among the offered levels is not used either, and the result is empty.
    QVariantMap noDefault = deep;
    noDefault.insert("defaultReasoningEffort", "ultra");
    EXPECT_EQ(effortInUse(noDefault, {}), QString());
    EXPECT_TRUE(effortLevels({}).isEmpty());
}

TEST(UsageState, KeepsTheDocumentAndItsRows)
{
    UsageState usage;
    EXPECT_FALSE(usage.available());
    // The second argument chooses between merging into the kept document (true) and replacing it
    // (false).
    usage.update(json(R"({"rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300,"resetsAt":5}}})"), false);
    ASSERT_TRUE(usage.available());
    EXPECT_EQ(lines(usage.rows()),
        lines(usageRowsOf(
            json(R"({"rateLimits":{"primary":{"usedPercent":10,"windowDurationMins":300,"resetsAt":5}}})"))));
    // reword() builds the rows again from the kept document and returns whether they changed.
    EXPECT_FALSE(usage.reword()) << "the same language words the rows alike";

    // A merged update keeps what it does not name; one in its place drops it.
    usage.update(json(R"({"rateLimits":{"primary":{"usedPercent":40}}})"), true);
    EXPECT_EQ(lines(usage.rows()),
        lines(usageRowsOf(
            json(R"({"rateLimits":{"primary":{"usedPercent":40,"windowDurationMins":300,"resetsAt":5}}})"))));
    usage.update(json(R"({"accountUsage":{"remaining":40,"unit":"credits"}})"), false);
    EXPECT_EQ(lines(usage.rows()), lines(usageRowsOf(json(R"({"accountUsage":{"remaining":40,"unit":"credits"}})"))));
    // The replacement drops the account usage, and a rateLimits that is not an object yields no
    // rows.
    usage.update(json(R"({"rateLimits":"damaged"})"), false);
    EXPECT_FALSE(usage.available()) << "a document giving no row tells nothing";

    usage.update(json(R"({"accountUsage":{"remaining":40,"unit":"credits"}})"), false);
    usage.clear();
    EXPECT_FALSE(usage.available());
    // A merge after clear() starts from nothing. Had the first document survived, its 300 minutes
    // would label the row 5h instead of primary.
    usage.update(json(R"({"rateLimits":{"primary":{"usedPercent":40}}})"), true);
    EXPECT_EQ(lines(usage.rows()), lines(usageRowsOf(json(R"({"rateLimits":{"primary":{"usedPercent":40}}})"))))
        << "nothing of the cleared document stays";
}
