#pragma once

namespace tesk {

// Registers the compiled items of this floor in the QML module "Tesk.Media", once per process:
// the program and the QML tests load the same types.
void registerMediaItemTypes();

} // namespace tesk
