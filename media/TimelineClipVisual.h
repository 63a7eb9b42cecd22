#pragma once

#include <QQuickItem>

namespace tesk {

// One clip strip of the timeline with its thumbnails and waveform.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class TimelineClipVisual : public QQuickItem {
    Q_OBJECT
public:
    explicit TimelineClipVisual(QQuickItem* parent = nullptr);
};

} // namespace tesk
