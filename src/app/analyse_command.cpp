/*
 * Carries out a whole analysis run in fixed stages: arguments into a request, PGN text into
 * records, each record into an annotated game, and the collected games into two files. Bad
 * arguments end it with an empty result and a text in `refused`; a file that fails ends it with
 * status 1 and a line on the error stream. Both output paths are tried before the search starts,
 * and both files are written after the last game. Text for the terminal goes out game by game in
 * between.
 */
#include "app/analyse_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "app/game_annotation.h"
#include "app/pgn_reader.h"
#include "app/score_plot.h"
#include "app/text_file.h"
#include "logic/number_text.h"

namespace korvalen::app {

namespace {

// Deeper than any search goes in a working day.
constexpr std::int64_t MOST_ANALYSIS_DEPTH = 64;

struct AnalyseRequest {
    std::string input;
    std::string output;
    play::AnalysisLimits limits;
};

// "--time MS is a number from 1 to 86400000, not 'x'"
std::string notANumber(const std::string& option, const char* name, std::int64_t most,
                       const std::string& value) {
    return option + " " + name + " is a number from 1 to " + std::to_string(most) + ", not '" +
           value + "'";
}

// Walks the arguments once, an option taking the argument after it as its value; a repeated option
// overwrites the earlier value. `refused` must come in empty, because after each option any text
// in it is taken as a refusal.
std::optional<AnalyseRequest> readArguments(const std::vector<std::string>& arguments,
                                            std::string& refused) {
    AnalyseRequest request;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool option = argument == "--time" || argument == "--depth" || argument == "--out";
        if (!option) {
            // A leading dash marks an option, so a file whose name starts with one has to be given
            // as ./-name.pgn. A second file name is refused as unexpected.
            const bool unknownOption = !argument.empty() && argument.front() == '-';
            if (unknownOption || !request.input.empty()) {
                refused = (unknownOption ? "unknown argument '" : "unexpected argument '") +
                          argument + "'";
                return std::nullopt;
            }
            request.input = argument;
            continue;
        }
        // Stepping `i` here keeps the loop from reading the value again as an argument of its own.
        // An option that comes last gets an empty value.
        const std::string value = i + 1 < arguments.size() ? arguments[++i] : "";
        if (argument == "--out") {
            if (value.empty()) refused = "--out needs a FILE";
            request.output = value;
        } else if (argument == "--time") {
            const auto millis = logic::readNumber(value, {1, MOST_ANALYSIS_MILLIS});
            if (!millis) refused = notANumber(argument, "MS", MOST_ANALYSIS_MILLIS, value);
            // The 0 is a filler that no search sees: without a number `refused` is set and the
            // request is dropped below.
            request.limits.millisPerPosition = millis.value_or(0);
        } else {
            const auto depth = logic::readNumber(value, {1, MOST_ANALYSIS_DEPTH});
            if (!depth) refused = notANumber(argument, "N", MOST_ANALYSIS_DEPTH, value);
            request.limits.maxDepth = static_cast<int>(depth.value_or(0));
        }
        if (!refused.empty()) return std::nullopt;
    }
    if (request.input.empty()) {
        refused = "analyse needs a GAME.pgn";
        return std::nullopt;
    }
    // The default is built from the input path less its last extension: games/cup.pgn gives
    // games/cup.analysed.pgn, in the same folder.
    if (request.output.empty()) {
        std::filesystem::path output(request.input);
        output.replace_extension();
        request.output = output.string() + ".analysed.pgn";
    }
    return request;
}

// Beside the PGN, under its name: GAME.analysed.pgn draws into GAME.analysed.svg.
std::string plotPath(const std::string& pgnPath) {
    std::filesystem::path path(pgnPath);
    // Another extension is kept and added to, so result.txt draws into result.txt.svg and even
    // result.svg into result.svg.svg; the plot thus never gets the path of the PGN.
    if (path.extension() == ".pgn")
        path.replace_extension(".svg");
    else
        path += ".svg";
    return path.string();
}

}  // namespace

std::optional<int> runAnalyse(const std::vector<std::string>& arguments, std::ostream& out,
                              std::ostream& err, const SearchCaps& caps, std::string& refused) {
    std::optional<AnalyseRequest> request = readArguments(arguments, refused);
    if (!request) return std::nullopt;
    play::AnalysisLimits limits = request->limits;
    // The caps win over --depth: asking for 30 under a cap of 20 searches to 20.
    limits.maxDepth = std::min(limits.maxDepth, caps.maxDepth);
    limits.maxNodes = caps.maxNodes;

    std::string problem;
    const std::optional<std::string> text = readTextFile(request->input, problem);
    if (!text) {
        err << "korvalen: cannot read " << request->input << ": " << problem << '\n';
        return 1;
    }
    PgnError error;
    const std::optional<std::vector<PgnRecord>> games = readPgn(*text, error);
    if (!games) {
        err << "korvalen: " << request->input;
        // The line number is left out when the reader gives none above zero.
        if (error.line > 0) err << ':' << error.line;
        err << ": " << error.message << '\n';
        return 1;
    }

    // A search may take hours, so a path that cannot be written has to show up now and not after
    // the last game.
    const std::string plot = plotPath(request->output);
    for (const std::string& path : {request->output, plot}) {
        if (!canWriteFile(path, problem)) {
            err << "korvalen: cannot write " << path << ": " << problem << '\n';
            return 1;
        }
    }

    // The positions done are shown as they go, on one line that is written over, only to a
    // person watching.
    const bool showProgress = isatty(STDOUT_FILENO) != 0;
    std::string progress;
    std::string analysed;
    std::vector<ScoreCurve> curves;
    for (std::size_t i = 0; i < games->size(); ++i) {
        const std::string gameName = "Game " + std::to_string(i + 1);
        AnnotatedGame game =
            annotateGame((*games)[i], limits, [&](std::size_t done, std::size_t total) {
                if (!showProgress) return;
                progress = gameName + ": position " + std::to_string(done) + " of " +
                           std::to_string(total);
                out << '\r' << progress << std::flush;
            });
        // Blanks as long as the last progress text wipe it out, and the second return puts the
        // title at the start of the line.
        if (showProgress) out << '\r' << std::string(progress.size(), ' ') << '\r';
        out << gameName << ": " << game.curve.title << '\n'
            << scorePlotText(game.curve) << game.summary << "\n\n";
        analysed += writePgn(game.record);
        // The curve is moved away last, after its title and plot have been printed from it.
        curves.push_back(std::move(game.curve));
    }

    // The PGN goes first: if the SVG then fails, the status is 1 but the annotated games are
    // already on disk.
    for (const auto& [path, content] :
         {std::pair{request->output, analysed}, std::pair{plot, scorePlotSvg(curves)}}) {
        if (!writeTextFile(path, content, problem)) {
            err << "korvalen: cannot write " << path << ": " << problem << '\n';
            return 1;
        }
    }
    out << "The analysis is in " << request->output << ", the score's curve in " << plot << ".\n";
    return 0;
}

}  // namespace korvalen::app
