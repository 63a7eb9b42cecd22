#pragma once

#include "services/Account.h"

#include <QString>
#include <QtGlobal>

namespace tesk {

// The pending online session check of an export. Every start, cancel and conclusion
// advances the generation, so an answer that carries an older ticket is known to be stale.
class ExportVerification {
public:
    bool pending() const { return m_pending; }
    // Starts a check and returns its ticket.
    quint64 begin();
    // The ticket still names the newest check (it may have concluded already).
    bool current(quint64 ticket) const { return ticket == m_generation; }
    // Abandons a pending check; false when none was pending.
    bool cancel();
    // Ends the check of `ticket` if it is still the pending one; false otherwise.
    bool conclude(quint64 ticket);

private:
    bool m_pending = false;
    quint64 m_generation = 0;
};

// What the editor does with a session check's answer.
struct ExportAnswer {
    // Run the export's action now.
    bool run = false;
    // Ask the account for a new sign-in first.
    bool requireLogin = false;
    // The Chinese source text to show, empty for none.
    QString message;
};

// `editorReady`: a project is still open, nothing blocking runs, nothing records, no export runs.
ExportAnswer exportAnswer(int outcome, bool editorReady);

} // namespace tesk
