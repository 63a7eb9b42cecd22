#pragma once

namespace tesk {

// The item types the editor's QML creates from "Tesk.Media" (the media floor's visuals and the
// code highlighter), registered once per process whatever calls it first.
void registerEditorItemTypes();

} // namespace tesk
