/*
 * Returns the build's name as a string fixed at compile time.
 */
#include "build_id.h"

#ifndef KORVALEN_BUILD_ID
#define KORVALEN_BUILD_ID "unknown"
#endif

namespace korvalen::datagen {

const char* buildId() {
    return KORVALEN_BUILD_ID;
}

}  // namespace korvalen::datagen
