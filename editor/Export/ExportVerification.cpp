/*
 * Tracks one pending session check by a generation number and translates the account's answer into
 * the editor's next step. A ticket from begin is accepted by conclude once at most.
 */
#include "editor/Export/ExportVerification.h"

namespace tesk {

quint64 ExportVerification::begin()
{
    m_pending = true;
    return ++m_generation;
}

bool ExportVerification::cancel()
{
    if (!m_pending)
        return false;
    m_pending = false;
    ++m_generation;
    return true;
}

bool ExportVerification::conclude(quint64 ticket)
{
    if (!m_pending || ticket != m_generation)
        return false;
    m_pending = false;
    // After ticket 5 is accepted the generation is 6, so a second answer with 5 no longer matches.
    ++m_generation;
    return true;
}

ExportAnswer exportAnswer(int outcome, bool editorReady)
{
    switch (outcome) {
    case Account::LoginRequired:
        return {false, true, QStringLiteral("登录状态已失效，请重新登录后导出。")};
    case Account::Unconfirmed:
        return {false, false, QStringLiteral("无法验证登录状态，请检查网络或稍后重试导出。")};
    case Account::Confirmed:
        if (editorReady)
            return {true, false, {}};
        return {false, false, QStringLiteral("编辑器状态已改变，请重试导出。")};
    default:
        return {};
    }
}

} // namespace tesk
