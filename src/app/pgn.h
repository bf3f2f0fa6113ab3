#pragma once
// A game record in PGN: its tags, then the moves in SAN with their numbers, wrapped to lines
// shorter than 80 characters, ending with the result. An annotator's marks, comments and
// better lines are written after the moves they belong to.
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace korvalen::logic {
class Board;
}

namespace korvalen::app {

struct PgnTag {
    std::string name;
    std::string value;
};

// The header of a game played here.
struct PgnHeader {
    std::string white;
    std::string black;
    std::string date;    // as the Date tag writes it: 2007.05.03
    std::string result;  // 1-0, 0-1, 1/2-1/2 or *
};

// What an annotator writes after a move.
struct MoveNote {
    std::string mark;     // ?!, ? or ??; empty: none
    std::string comment;  // written in braces; empty: none
    // A better line from the position the move was played in, as move texts (e2e4, e7e8n),
    // written in parentheses after the comment; its own comment follows its first move.
    std::vector<std::string> variation;
    std::string variationComment;
};

struct PgnRecord {
    std::vector<PgnTag> tags;  // written in this order
    std::string startFen;      // empty: the initial position
    bool chess960 = false;
    std::vector<std::string> moves;  // move texts, from the start position
    std::vector<MoveNote> notes;     // for as many of the first moves as have one
    std::string result = "*";
};

// The record's start position on a board of its own; nullptr for a FEN that sets none up.
std::unique_ptr<logic::Board> startBoard(const PgnRecord& record);

// The seven tags every record has, for a game played here.
std::vector<PgnTag> gameTags(const PgnHeader& header);

// The record stops before the first move text that names no legal move.
std::string writePgn(const PgnRecord& record);
// The record of the game that `moveTexts` play from the initial position.
std::string writePgn(const PgnHeader& header, const std::vector<std::string>& moveTexts);

// The local date of `when` as the Date tag writes it.
std::string pgnDate(std::time_t when);

}  // namespace korvalen::app
