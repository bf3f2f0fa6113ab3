#pragma once
// A Polyglot book made in a test: entries keyed by the model's Polyglot key (or by a key given
// as it stands), written sorted by key as Polyglot books are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/book/polyglot_book.h"
#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::test {

class PolyglotWriter {
public:
    // Adds a book move, in Polyglot's text (castling as e1h1, promotion as e7e8q), for the
    // position reached by `line` from the initial position; a line that is not legal fails
    // the test.
    void add(const std::vector<std::string>& line, const std::string& move, int weight) {
        logic::Board board(nullptr, nullptr);
        std::vector<std::unique_ptr<logic::Move>> played;
        for (const std::string& text : line) {
            std::unique_ptr<logic::Move> next(board.findMoveByText(text));
            if (!next) {
                ADD_FAILURE() << text << " is not legal in " << board.toFen();
                break;
            }
            next->execute(board);
            played.push_back(std::move(next));
        }
        if (played.size() == line.size()) addKey(board.key(), move, weight);
        for (auto each = played.rbegin(); each != played.rend(); ++each)
            (*each)->undo(board);
    }

    void addKey(std::uint64_t key, const std::string& move, int weight) {
        entries_.push_back({key, encode(move), weight});
    }

    // The entries as the file holds them, followed by `tail`.
    void write(const std::filesystem::path& path, const std::string& tail = "") {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const Entry& a, const Entry& b) { return a.key < b.key; });
        std::ofstream out(path, std::ios::binary);
        for (const Entry& entry : entries_) {
            const auto bytes = engine::book::encodePolyglotEntry(
                {entry.key, static_cast<std::uint16_t>(entry.move),
                 static_cast<std::uint16_t>(entry.weight)});
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        out << tail;
    }

private:
    struct Entry {
        std::uint64_t key;
        int move;
        int weight;
    };
    static int encode(const std::string& text) {
        const int from = (text[0] - 'a') + 8 * (text[1] - '1');
        const int to = (text[2] - 'a') + 8 * (text[3] - '1');
        // Polyglot numbers the promotion pieces from 1: knight, bishop, rook, queen.
        const std::string pieces = "nbrq";
        const int promotion = text.size() > 4 ? static_cast<int>(pieces.find(text[4])) + 1 : 0;
        return to | (from << 6) | (promotion << 12);
    }
    std::vector<Entry> entries_;
};

}  // namespace korvalen::test
