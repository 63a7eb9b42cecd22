#pragma once

class QObject;

namespace tesk {

// Whether the mouse pointer is over a popup, over the small control that opened
// it (`anchor`, else the popup's parent item), or over an open popup nested in
// it. Every popup asked about is remembered (weakly) so that nested popups are
// known once their own guard has asked. GUI thread only.
bool popupContainsPointer(QObject* popup, QObject* anchor = nullptr);

} // namespace tesk
