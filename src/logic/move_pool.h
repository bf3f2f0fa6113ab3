#pragma once
// The free-list pool that moves are allocated from. The search and perft make and delete
// moves by the million; a free list of equal blocks turns each into a couple of pointer moves.
// Memory given to the pool is never returned. Each thread keeps its own free list, so a move
// may be deleted on another thread than the one that made it.
//
// Under AddressSanitizer the pool steps aside and every move is a plain heap object, so leaks
// and uses after free stay visible.
#include <cstddef>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KORVALEN_PLAIN_MOVE_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVALEN_PLAIN_MOVE_ALLOCATION 1
#endif
#endif

namespace korvalen::logic::detail {

// Large enough for every move class; bigger requests go to the global heap.
inline constexpr std::size_t MOVE_BLOCK_SIZE = 48;

struct FreeBlock {
    FreeBlock* next;
};

inline thread_local FreeBlock* moveFreeList = nullptr;

// Carves a new chunk into blocks and returns one of them.
void* refillMovePool();

inline void* allocateMove(std::size_t size) {
#ifdef KORVALEN_PLAIN_MOVE_ALLOCATION
    return ::operator new(size);
#else
    if (size > MOVE_BLOCK_SIZE) return ::operator new(size);
    FreeBlock* block = moveFreeList;
    if (block == nullptr) return refillMovePool();
    moveFreeList = block->next;
    return block;
#endif
}

inline void releaseMove(void* memory, std::size_t size) {
#ifdef KORVALEN_PLAIN_MOVE_ALLOCATION
    ::operator delete(memory, size);
#else
    if (memory == nullptr) return;
    if (size > MOVE_BLOCK_SIZE) {
        ::operator delete(memory, size);
        return;
    }
    FreeBlock* block = static_cast<FreeBlock*>(memory);
    block->next = moveFreeList;
    moveFreeList = block;
#endif
}

}  // namespace korvalen::logic::detail
