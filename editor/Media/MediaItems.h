#pragma once

#include <QQuickItem>

namespace tesk {

// Item types of the module "Tesk.Media". Each draws nothing until its
// renderer is built.

// One clip strip of the timeline with its thumbnails and waveform.
class TimelineClipVisual : public QQuickItem {
    Q_OBJECT
public:
    explicit TimelineClipVisual(QQuickItem* parent = nullptr);
};

// Rounds the corners of the monitor picture.
class PreviewCornerMask : public QQuickItem {
    Q_OBJECT
public:
    explicit PreviewCornerMask(QQuickItem* parent = nullptr);
};

// Shows the frame of a hover or scrub preview.
class ScrubPreviewVisual : public QQuickItem {
    Q_OBJECT
public:
    explicit ScrubPreviewVisual(QQuickItem* parent = nullptr);
};

// Composes the monitor picture from the editor's layer list.
class VisualMixer : public QQuickItem {
    Q_OBJECT
public:
    explicit VisualMixer(QQuickItem* parent = nullptr);
};

// Syntax-coloured source of a code animation.
class CodeHighlight : public QQuickItem {
    Q_OBJECT
public:
    explicit CodeHighlight(QQuickItem* parent = nullptr);
};

} // namespace tesk
