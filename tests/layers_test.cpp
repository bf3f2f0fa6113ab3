// The layers of src/ look only down: logic < engine < play < app. Inside the engine, the shared
// top (limits, reports, strength) sees only logic, and each part (full, classic, book) sees only
// logic, the top and itself, never another part. A file that includes a header against these
// rules fails here with its path and line. The full engine is parted again into rooms that look
// down too: the board below everything, the hand-written evaluation, the network, the training
// records and the tablebase prober on the board alone, and the search on all of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE_ROOT = fs::path(KORVALEN_SOURCE_DIR) / "src";

// Lower layers first.
const std::map<std::string, int> LAYER_RANK = {
    {"logic", 0}, {"engine", 1}, {"play", 2}, {"app", 3}};
// The only layer whose parts must not see each other.
const std::string PARTED_LAYER = "engine";
// The part of it parted into rooms, and the rooms each room may see besides itself and the
// part's top.
const std::string ROOMED_PART = "full";
const std::map<std::string, std::set<std::string>> ROOM_SEES = {
    {"board", {}},
    {"eval", {"board"}},
    {"nnue", {"board"}},
    {"training", {"board"}},
    {"tablebase", {"board"}},
    {"search", {"board", "eval", "nnue", "tablebase"}},
};

// Where a file lies: its layer (the first folder under src/), its part (the folder below,
// empty for a file at the top of the layer) and its room (the folder below that).
struct Place {
    std::string layer;
    std::string part;
    std::string room = "";
};

Place placeOf(const fs::path& underSource) {
    std::vector<std::string> folders;
    for (const fs::path& step : underSource.parent_path())
        folders.push_back(step.string());
    Place place;
    if (!folders.empty()) place.layer = folders[0];
    if (folders.size() > 1) place.part = folders[1];
    if (folders.size() > 2) place.room = folders[2];
    return place;
}

bool roomed(const Place& place) {
    return place.layer == PARTED_LAYER && place.part == ROOMED_PART;
}

bool knownLayer(const Place& place) {
    if (LAYER_RANK.count(place.layer) == 0) return false;
    return !roomed(place) || place.room.empty() || ROOM_SEES.count(place.room) > 0;
}

bool mayEnter(const Place& from, const Place& to) {
    if (to.room.empty() || to.room == from.room) return true;
    return !from.room.empty() && ROOM_SEES.at(from.room).count(to.room) > 0;
}

bool mayInclude(const Place& from, const Place& to) {
    if (from.layer != to.layer) return LAYER_RANK.at(to.layer) < LAYER_RANK.at(from.layer);
    if (from.layer != PARTED_LAYER) return true;
    if (!to.part.empty() && to.part != from.part) return false;
    return !roomed(to) || mayEnter(from, to);
}

std::string describe(const Place& place) {
    std::string text = place.layer;
    if (!place.part.empty()) text += "/" + place.part;
    if (!place.room.empty()) text += "/" + place.room;
    return text;
}

struct Include {
    int line;
    std::string header;  // as written, from src/
};

std::vector<Include> quotedIncludes(const fs::path& file) {
    static const std::regex INCLUDE(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (std::regex_search(text, match, INCLUDE)) includes.push_back({line, match[1]});
    }
    return includes;
}

// What is wrong with one include, or empty when it keeps to the layers.
std::string faultOf(const fs::path& underSource, const Include& include) {
    const Place from = placeOf(underSource);
    if (!fs::exists(SOURCE_ROOT / include.header))
        return "names no header under src/ (write includes from src/)";
    const Place to = placeOf(include.header);
    if (!knownLayer(to)) return "includes a folder that is no layer";
    if (mayInclude(from, to)) return "";
    return describe(from) + " may not include " + describe(to);
}

TEST(Layers, TheRuleLooksOnlyDown) {
    struct Case {
        Place from;
        Place to;
        bool allowed;
    };
    const Case cases[] = {
        {{"logic", ""}, {"logic", ""}, true},
        {{"logic", ""}, {"engine", ""}, false},
        {{"engine", ""}, {"logic", ""}, true},
        {{"engine", ""}, {"engine", "full"}, false},
        {{"engine", "full"}, {"engine", ""}, true},
        {{"engine", "full"}, {"engine", "full"}, true},
        {{"engine", "full"}, {"engine", "classic"}, false},
        {{"engine", "book"}, {"play", ""}, false},
        {{"play", ""}, {"engine", "book"}, true},
        {{"play", ""}, {"app", ""}, false},
        {{"app", ""}, {"app", "protocol"}, true},
        {{"app", "protocol"}, {"app", ""}, true},
        {{"app", "protocol"}, {"engine", "full"}, true},
        {{"engine", "full", "search"}, {"engine", "full", "nnue"}, true},
        {{"engine", "full", "nnue"}, {"engine", "full", "board"}, true},
        {{"engine", "full", "nnue"}, {"engine", "full", "search"}, false},
        {{"engine", "full", "nnue"}, {"engine", "full", "eval"}, false},
        {{"engine", "full", "search"}, {"engine", "full", "tablebase"}, true},
        {{"engine", "full", "tablebase"}, {"engine", "full", "board"}, true},
        {{"engine", "full", "tablebase"}, {"engine", "full", "search"}, false},
        {{"engine", "full", "board"}, {"engine", "full", "eval"}, false},
        {{"engine", "full", "board"}, {"engine", "full", ""}, true},
        {{"engine", "full", ""}, {"engine", "full", "board"}, false},
        {{"play", ""}, {"engine", "full", "search"}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayInclude(c.from, c.to), c.allowed)
            << describe(c.from) << " including " << describe(c.to);
}

TEST(Layers, EverySourceFileIncludesOnlyWhatItsLayerMaySee) {
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SOURCE_ROOT)) {
        const fs::path extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        ++files;
        const fs::path underSource = fs::relative(entry.path(), SOURCE_ROOT);
        const std::string shown = "src/" + underSource.generic_string();
        if (!knownLayer(placeOf(underSource))) {
            ADD_FAILURE() << shown << " lies in no layer (logic, engine, play, app) or room";
            continue;
        }
        for (const Include& include : quotedIncludes(entry.path())) {
            const std::string fault = faultOf(underSource, include);
            if (!fault.empty())
                ADD_FAILURE() << shown << ":" << include.line << ": #include \"" << include.header
                              << "\": " << fault;
        }
    }
    EXPECT_GT(files, 0) << "no source files under " << SOURCE_ROOT;
}

}  // namespace
