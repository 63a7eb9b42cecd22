#pragma once

namespace tesk {

struct Project;

// Whether two projects sound the same, so a mix of one serves the other. Positioned projects
// without virtual assets compare only what is heard (track states act through audibility);
// anything else compares every clip, the track flags and, with virtual assets, the library.
// Text clips, transforms, markers and the canvas never count.
bool sameAudioState(const Project& a, const Project& b);

} // namespace tesk
