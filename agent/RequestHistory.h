#pragma once

#include "agent/AgentHost.h"

#include <QVariantList>
#include <functional>

namespace tesk {

// The way back from the latest request: the project as it was before the request was sent,
// kept while nothing but the agent changed it. A request still running cannot be taken back;
// a finished one can while the project stays as the request left it; an edit of the user's
// during the request ends the way back, as a restore would take it too.
class RequestHistory {
public:
    // `applying` is the agent's flag that the project changes are its own; a restore sets it.
    RequestHistory(AgentHost& host, bool& applying);

    // The undo point of a request being sent.
    void record();
    // The editor changed while a request runs: an edit of the agent's moves the watch on, one of
    // the user's ends the way back.
    void watch();
    // The request ended: from now on the way back stays open only while the project is as it was.
    void finished();
    // No way back (the conversation was reset or edited).
    void forget();
    // Whether the latest request can be taken back now.
    bool available() const;
    // Takes it back: the project returns to the undo point and the way back is used up. False
    // (nothing changed) when it cannot.
    bool takeBack();

private:
    AgentHost& m_host;
    bool& m_applying;
    // The restore, and whether the project still is what the watch last saw; empty while there
    // is no way back.
    std::function<bool(bool perform)> m_withdraw;
    std::function<bool()> m_unchanged;
};

namespace requesthistory {

// The index of the last "user" message, or -1.
qsizetype lastRequest(const QVariantList& messages);
// The index past the exchange of the "user" message at `index`: the next "user" message, or
// the list's end.
qsizetype exchangeEnd(const QVariantList& messages, qsizetype index);

} // namespace requesthistory

} // namespace tesk
