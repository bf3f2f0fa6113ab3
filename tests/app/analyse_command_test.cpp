// `korvalen analyse` run as a user runs it: the fixture game with a hung queen annotated, the
// record read back, the picture of the score well-formed XML, the outputs beside the input by
// default, and every input it cannot use refused with a message. The searches stop at a small
// depth, so that the verdicts are the same on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "app/pgn_reader.h"
#include "support/chess_js.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;

const std::string HUNG_QUEEN = KORVALEN_SOURCE_DIR "/tests/data/hung-queen.pgn";
const std::string USAGE_LINE =
    "usage: korvalen [--help | --version | bench [DEPTH] | analyse GAME.pgn [OPTIONS]]\n";

test::ProgramResult analyse(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {"analyse"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return test::runProgram(KORVALEN_BINARY, "", all, 120s);
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// What is wrong with the XML document, or empty: elements nested and closed, attribute values
// quoted, no bare < or & in text.
std::string xmlFault(const std::string& text) {
    std::vector<std::string> open;
    std::size_t at = 0;
    int roots = 0;
    static const std::regex ENTITY("&(amp|lt|gt|quot|apos);");
    static const std::regex TAG(R"re(<(/?)([A-Za-z][\w:-]*)((\s+[\w:-]+="[^"<]*")*)\s*(/?)>)re");
    if (text.starts_with("<?xml")) at = text.find("?>") + 2;
    while (at < text.size()) {
        const std::size_t next = text.find('<', at);
        const std::string between = text.substr(at, next - at);
        for (std::size_t amp = between.find('&'); amp != std::string::npos;
             amp = between.find('&', amp + 1))
            if (!std::regex_search(between.substr(amp, 6), ENTITY,
                                   std::regex_constants::match_continuous))
                return "a bare & in: " + between;
        if (next == std::string::npos) break;
        std::smatch tag;
        const std::string rest = text.substr(next);
        if (!std::regex_search(rest, tag, TAG, std::regex_constants::match_continuous))
            return "no tag at: " + rest.substr(0, 40);
        const std::string name = tag[2];
        if (tag[1] == "/") {
            if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
            open.pop_back();
        } else if (tag[5] != "/") {
            if (open.empty()) ++roots;
            open.push_back(name);
        }
        at = next + tag.length(0);
    }
    if (!open.empty()) return "<" + open.back() + "> is not closed";
    return roots == 1 ? "" : "not one root element";
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(AnalyseCommand, TheHungQueenIsABlunderAndTheLineThatWinsItTheVariation) {
    test::TempFolder folder;
    const std::string out = folder / "hung.pgn";
    test::ProgramResult r = analyse({HUNG_QUEEN, "--depth", "8", "--out", out});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.ends_with("The analysis is in " + out + ", the score's curve in " +
                                folder / "hung.svg" + ".\n"))
        << r.out;
    // A retreat after the blunder may or may not count as an inaccuracy, as the network judges
    // it; the blunders are what the fixture is for.
    static const std::regex SUMMARY(R"re(White: [^;]*, 1 blunder; Black: [^;]*, 1 blunder\.\n)re");
    EXPECT_TRUE(std::regex_search(r.out, SUMMARY)) << r.out;

    const std::string pgn = test::fileContent(out);
    // The queen put where the bishop takes it, then left there: both marked, the second with
    // the bishop taking it as the better line.
    EXPECT_NE(pgn.find("2. Qg4?? {-"), std::string::npos) << pgn;
    static const std::regex LEFT_THERE(
        R"re(2\.\.\. a6\?\? \{[-+]?\d+\.\d\d/\d+\} \(2\.\.\. Bxg4 \{-\d+\.\d\d/\d+\})re");
    EXPECT_TRUE(std::regex_search(pgn, LEFT_THERE)) << pgn;
    EXPECT_NE(pgn.find("[Annotator \"KorVALEN 0.2b\"]\n"), std::string::npos) << pgn;
    EXPECT_NE(pgn.find("[White \"Careless\"]\n"), std::string::npos) << pgn;
    // Every move has its score; the sound opening moves are not marked, and no move but the two
    // is a blunder.
    static const std::regex SCORED_OPENING(R"re(1\. e4 \{[-+]?\d+\.\d\d/8\} 1\.\.\. d5 \{)re");
    EXPECT_TRUE(std::regex_search(pgn, SCORED_OPENING)) << pgn;
    EXPECT_GE(countOf(pgn, "/8}"), 6u + 2u) << pgn;
    const std::string movetext = pgn.substr(pgn.find("\n\n"));
    EXPECT_EQ(countOf(movetext, "??"), 2u) << pgn;

    // The record reads back as the same game.
    app::PgnError error;
    const auto games = app::readPgn(pgn, error);
    ASSERT_TRUE(games) << error.line << ": " << error.message << "\n" << pgn;
    ASSERT_EQ(games->size(), 1u);
    EXPECT_EQ(games->front().moves,
              (std::vector<std::string>{"e2e4", "d7d5", "d1g4", "a7a6", "g4d1", "d5e4"}));

    const std::string svg = test::fileContent(folder / "hung.svg");
    EXPECT_EQ(xmlFault(svg), "") << svg;
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_EQ(countOf(svg, "fill=\"#d62728\"><title>"), 2u) << svg;
    EXPECT_NE(svg.find("<title>2. Qg4?"
                       "?</title>"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("<title>2... a6?"
                       "?</title>"),
              std::string::npos)
        << svg;
}

TEST(AnalyseCommand, AnotherReaderAcceptsTheRecord) {
    // A game with every kind of move, analysed: scores, marks and variations on every side.
    test::TempFolder folder;
    const std::string game = folder / "game.pgn";
    writeFile(game,
              "1. e4 d5 2. e5 f5 3. exf6 Nc6 4. fxg7 Be6 5. gxh8=N Qd6 6. Nf3 O-O-O 7. d3 Qb4+ "
              "8. Nbd2 Bg4 9. Be2 e5 10. O-O *\n");
    test::ProgramResult r = analyse({game, "--depth", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    test::ReaderAnswer reader = test::readWithChessJs(folder / "game.analysed.pgn");
    ASSERT_TRUE(reader.available) << reader.detail;
    EXPECT_EQ(reader.fen, "2kr1bnN/ppp4p/2n5/3pp3/1q4b1/3P1N2/PPPNBPPP/R1BQ1RK1 b - - 1 10")
        << reader.detail << test::fileContent(folder / "game.analysed.pgn");
}

TEST(AnalyseCommand, TheOutputGoesBesideTheInputAndEveryGameIsAnalysed) {
    test::TempFolder folder;
    const std::string games = folder / "two games.pgn";
    writeFile(games,
              "[White \"A & B\"]\n[Black \"<C>\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n"
              "{no tags} 1. e4 e5 2. Nf3 *\n");
    test::ProgramResult r = analyse({games, "--depth", "4", "--time", "60000"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Game 1: A & B - <C>, 0-1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Game 2: ? - ?, *\n"), std::string::npos) << r.out;
    const std::string pgn = test::fileContent(folder / "two games.analysed.pgn");
    app::PgnError error;
    const auto read = app::readPgn(pgn, error);
    ASSERT_TRUE(read) << error.message << "\n" << pgn;
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ(read->at(0).result, "0-1");
    // The mate needs no score: the game ends there. (The movetext wraps where the scores'
    // lengths put the line ends.)
    std::string movetext = pgn;
    std::replace(movetext.begin(), movetext.end(), '\n', ' ');
    EXPECT_NE(movetext.find("2. g4?? {-M1/"), std::string::npos) << pgn;
    EXPECT_NE(movetext.find("2... Qh4# 0-1"), std::string::npos) << pgn;
    const std::string svg = test::fileContent(folder / "two games.analysed.svg");
    EXPECT_EQ(xmlFault(svg), "") << svg;
    EXPECT_EQ(countOf(svg, "<polyline "), 2u);
    EXPECT_NE(svg.find("A &amp; B - &lt;C&gt;, 0-1"), std::string::npos) << svg;
}

TEST(AnalyseCommand, AFileItCannotUseIsRefusedWithTheLine) {
    test::TempFolder folder;
    const std::string illegal = folder / "illegal.pgn";
    writeFile(illegal, "[Event \"x\"]\n\n1. e4 e5\n2. Ke3 Nc6 *\n");
    const std::string open = folder / "open.pgn";
    writeFile(open, "1. e4 (1. d4 d5\n2. c4 *\n");
    const std::string empty = folder / "empty.pgn";
    writeFile(empty, "");
    const std::string missing = folder / "missing.pgn";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{illegal}, "korvalen: " + illegal + ":4: \"Ke3\" is no legal move of white at move 2\n"},
        {{open}, "korvalen: " + open + ":1: the variation begun here is not closed\n"},
        {{empty}, "korvalen: " + empty + ": no game in it\n"},
        {{missing}, "korvalen: cannot read " + missing + ": No such file or directory\n"},
        {{HUNG_QUEEN, "--depth", "1", "--out", folder / "no/such/folder.pgn"},
         "korvalen: cannot write " + folder / "no/such/folder.pgn" +
             ": No such file or directory\n"},
    };
    for (const auto& [arguments, message] : cases) {
        test::ProgramResult r = analyse(arguments);
        EXPECT_EQ(r.exitCode, 1) << arguments.front();
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "") << arguments.front();
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "illegal.analysed.pgn"));
}

TEST(AnalyseCommand, ArgumentsItDoesNotUnderstandAreNamedBeforeTheUsage) {
    const std::pair<std::vector<std::string>, std::string> wrong[] = {
        {{}, "analyse needs a GAME.pgn"},
        {{"--time", "100"}, "analyse needs a GAME.pgn"},
        {{HUNG_QUEEN, "--time"}, "--time MS is a number from 1 to 86400000, not ''"},
        {{HUNG_QUEEN, "--time", "0"}, "--time MS is a number from 1 to 86400000, not '0'"},
        {{HUNG_QUEEN, "--time", "fast"}, "--time MS is a number from 1 to 86400000, not 'fast'"},
        {{HUNG_QUEEN, "--depth", "0"}, "--depth N is a number from 1 to 64, not '0'"},
        {{HUNG_QUEEN, "--depth", "65"}, "--depth N is a number from 1 to 64, not '65'"},
        {{HUNG_QUEEN, "--out", ""}, "--out needs a FILE"},
        {{HUNG_QUEEN, "--out"}, "--out needs a FILE"},
        {{HUNG_QUEEN, HUNG_QUEEN}, "unexpected argument '" + HUNG_QUEEN + "'"},
        {{HUNG_QUEEN, "--threads", "2"}, "unknown argument '--threads'"},
    };
    for (const auto& [arguments, named] : wrong) {
        test::ProgramResult r = analyse(arguments);
        EXPECT_EQ(r.exitCode, 2) << named;
        EXPECT_EQ(r.err, "korvalen: " + named + "\n" + USAGE_LINE);
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace korvalen
