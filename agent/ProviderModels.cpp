/*
 * Looks up a model's record and settles its reasoning effort, as pure functions over variant maps
 * in which a missing key reads as empty or false.
 */
#include "agent/ProviderModels.h"

namespace tesk::providermodels {

QVariantMap modelInfo(const QVariantList& models, const QString& model)
{
    for (const QVariant& entry : models) {
        const QVariantMap record = entry.toMap();
        // The first match wins, also when several records are marked as default.
        if (model.isEmpty() ? record.value(QStringLiteral("isDefault")).toBool()
                            : record.value(QStringLiteral("model")).toString() == model)
            return record;
    }
    return {};
}

QStringList effortLevels(const QVariantMap& info)
{
    QStringList levels;
    for (const QVariant& entry : info.value(QStringLiteral("supportedReasoningEfforts")).toList()) {
        const QString level = entry.toMap().value(QStringLiteral("reasoningEffort")).toString().trimmed();
        // " high ", "high" and "" give the single level "high".
        if (!level.isEmpty() && !levels.contains(level))
            levels.append(level);
    }
    return levels;
}

QString effortInUse(const QVariantMap& info, const QVariantMap& savedEfforts)
{
    const QStringList levels = effortLevels(info);
    const auto saved = savedEfforts.constFind(info.value(QStringLiteral("model")).toString());
    // With levels "low" and "high", a saved "max" is passed over: a default of "high" is then
    // used, and a default of "max" gives an empty string.
    if (saved != savedEfforts.constEnd() && levels.contains(saved->toString()))
        return saved->toString();
    const QString fallback = info.value(QStringLiteral("defaultReasoningEffort")).toString();
    return levels.contains(fallback) ? fallback : QString();
}

} // namespace tesk::providermodels
