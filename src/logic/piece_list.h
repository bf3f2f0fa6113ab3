#pragma once
// The ordered list of one side's pieces: insertion order, removal of a given piece keeps the
// order of the others. Fixed capacity, so bookkeeping inside the search never allocates.
#include <cassert>

namespace korvalen::logic {

class Piece;

class PieceList {
public:
    static constexpr int CAPACITY = 32;

    Piece* const* begin() const { return items_; }
    Piece* const* end() const { return items_ + count_; }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Piece* operator[](int index) const { return items_[index]; }
    Piece* back() const { return items_[count_ - 1]; }

    void append(Piece* piece) {
        assert(count_ < CAPACITY);
        items_[count_++] = piece;
    }
    void remove(Piece* piece) {
        int index = 0;
        while (index < count_ && items_[index] != piece)
            ++index;
        if (index == count_) return;
        for (; index + 1 < count_; ++index)
            items_[index] = items_[index + 1];
        --count_;
    }
    void clear() { count_ = 0; }

private:
    Piece* items_[CAPACITY] = {};
    int count_ = 0;
};

}  // namespace korvalen::logic
