#pragma once

#include "editor/Selection/SelectionModel.h"
#include "model/Project.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace tesk {

// The timeline's edit tools. The names "select", "split", "left" and "right" are the interface's
// and the agent's; inside, the tool is this value.
enum class ToolMode { Select, Split, Left, Right };

// The tool named `name`, spelt exactly; empty for any other text.
std::optional<ToolMode> toolModeNamed(const QString& name);
QString toolModeName(ToolMode mode);

// Every main clip, audio clip and text clip that starts at or before
// `reference` (`left`) or at or after it, in list order; the clicked record
// (`clicked` >= 0, an audio clip when `clickedAudio`) is always among them.
SelectionLists sideSelection(const Project& project, bool left, qint64 reference, int clicked, bool clickedAudio);

// What the capability map needs besides the project.
struct CapabilityContext {
    SelectionLists lists;
    // The selection summary's `locked`.
    bool locked = false;
    // An import batch runs.
    bool importing = false;
    qint64 playhead = 0;
    // Whether a media path names an existing regular file.
    std::function<bool(const QString&)> fileExists;
};

// What the toolbar and the clip menu enable their buttons from.
struct ToolCapabilities {
    // A selected clip's or audio clip's media file is gone.
    bool missing = false;
    // A selected clip has a LUT.
    bool lut = false;
    bool compound = false;
    bool selected = false;
    // Only main-track clips are selected, none locked.
    bool video = false;
    // ... and none of them is a still.
    bool motion = false;
    bool editable = false;
    bool singleMotion = false;
    // One moving clip is selected and the playhead is on it.
    bool freeze = false;

    // The nine flags under their names.
    QVariantMap toMap() const;
};

ToolCapabilities toolCapabilities(const Project& project, const CapabilityContext& context);

} // namespace tesk
