#pragma once
// Which build of the repository this program is: `git describe --always --dirty` when the
// build was configured, or "unknown" outside a git checkout.

namespace korvalen::datagen {

const char* buildId();

}  // namespace korvalen::datagen
