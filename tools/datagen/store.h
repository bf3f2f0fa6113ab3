#pragma once
// The training data store: a folder outside the repository and the build (so that it outlives
// both) that holds the data files of korvalen-datagen and a manifest, manifest.jsonl, with one
// JSON line per file: which build and network made it, how, and how many positions it holds.
// The tools find it by --store-dir, else $KORVALEN_TRAINING_STORE, else
// $XDG_CACHE_HOME/korvalen/training, else ~/.cache/korvalen/training; it is made when first
// written. tools/datagen/store.py lists it and adds lines for files made by hand.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace korvalen::datagen {

inline constexpr const char* STORE_VARIABLE = "KORVALEN_TRAINING_STORE";
inline constexpr const char* MANIFEST_NAME = "manifest.jsonl";

// The store's folder from the option's value and the environment's (null when unset); empty
// when none of them names one.
std::string storeFolder(const std::string& option, const char* storeVariable,
                        const char* xdgCacheHome, const char* home);
// The folder from the option and this process's environment.
std::string storeFolder(const std::string& option);

// Makes the folder with its parents when it is missing; false with `problem` set otherwise.
bool makeStoreFolder(const std::string& folder, std::string& problem);

// Makes a new, empty data file in the folder, named for the time and the seed ("-2", "-3",
// ... added when the name is taken: never a file that was there); its name within the folder,
// or nothing when none can be made.
std::optional<std::string> createDataFile(const std::string& folder, std::time_t now,
                                          std::uint64_t seed);

struct ManifestEntry {
    std::string file;     // the name within the store
    std::string build;    // git describe of the build that made it
    std::string network;  // the network's short hash
    std::string networkName;
    std::uint64_t nodes = 0;
    std::string starts;  // the start mix, as startMixText writes it
    int randomPlies = 0;
    std::uint64_t seed = 0;
    int threads = 0;
    std::uint64_t games = 0;
    std::uint64_t positions = 0;
    std::uint64_t quiet = 0;
    std::uint64_t duplicates = 0;  // dropped, not in the file
    std::time_t date = 0;          // when the run began
    double seconds = 0;
    bool interrupted = false;
};

// The entry as one line of JSON, with its line end.
std::string manifestLine(const ManifestEntry& entry);
// Appends the line to the folder's manifest in one write, so that runs that end together do
// not interleave their lines; false with `problem` set when it cannot.
bool appendManifestLine(const std::string& folder, const std::string& line, std::string& problem);

// The date as ISO 8601 in UTC: 2025-01-31T12:00:00Z.
std::string isoDate(std::time_t time);

}  // namespace korvalen::datagen
