#pragma once
// A line of moves played on a board for a look ahead and taken back afterwards: each move text
// is played only when it names a legal move where it stands, and when the line goes out of
// scope every move is undone, last first, leaving the board as it was. The moves are not
// pushed on the history.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace korvalen::logic {

class Board;
class Move;

class PlayedLine {
public:
    explicit PlayedLine(Board& board);
    ~PlayedLine();
    PlayedLine(const PlayedLine&) = delete;
    PlayedLine& operator=(const PlayedLine&) = delete;

    // Plays the legal move that the text names (e2e4, e7e8q); false, with nothing played, when
    // there is none.
    bool play(const std::string& moveText);
    // Plays the texts in turn up to the first that is not legal; how many were played.
    std::size_t playWhileLegal(const std::vector<std::string>& moveTexts);

private:
    Board& board_;
    // Moves hold the pieces they captured, so each is undone before it is deleted.
    std::vector<std::unique_ptr<Move>> moves_;
};

// How many of the texts, from the first, are legal moves in turn from the board's position.
std::size_t legalLength(Board& board, const std::vector<std::string>& moveTexts);

}  // namespace korvalen::logic
