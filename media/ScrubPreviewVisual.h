#pragma once

#include <QQuickItem>

namespace tesk {

// Shows the frame of a hover or scrub preview.
// Item type of the module "Tesk.Media"; draws nothing until its renderer is built.
class ScrubPreviewVisual : public QQuickItem {
    Q_OBJECT
public:
    explicit ScrubPreviewVisual(QQuickItem* parent = nullptr);
};

} // namespace tesk
