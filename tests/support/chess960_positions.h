#pragma once
// Fischer random positions with their perft counts as Stockfish 15.1 gives them
// (UCI_Chess960, go perft): start positions, and middle games with castling left on both
// wings, king and rook side by side, a rook on the king's destination, a king that stays
// where it is while its rook moves, a rook that shields its king, castling through check.
#include <cstdint>
#include <vector>

namespace korvalen::test {

struct Chess960Perft {
    const char* fen;
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

inline const std::vector<Chess960Perft> CHESS960_PERFT = {
    // Start positions 0, 1, 100, 359, 700 and 959 (518 is standard chess).
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {20, 400, 9006, 201143, 4975808}},
    {"bqnbnrkr/pppppppp/8/8/8/8/PPPPPPPP/BQNBNRKR w HFhf - 0 1", {20, 400, 8948, 198393, 4863733}},
    {"qbbnrnkr/pppppppp/8/8/8/8/PPPPPPPP/QBBNRNKR w HEhe - 0 1", {20, 400, 9026, 201178, 4958510}},
    {"nrbkrqnb/pppppppp/8/8/8/8/PPPPPPPP/NRBKRQNB w EBeb - 0 1", {19, 361, 7695, 163422, 3891511}},
    {"rbqknnbr/pppppppp/8/8/8/8/PPPPPPPP/RBQKNNBR w HAha - 0 1", {20, 400, 8990, 201166, 4986684}},
    {"rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w CAca - 0 1", {20, 400, 9006, 201143, 4973573}},
    // Middle games of Fischer random openings.
    {"bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
     {21, 528, 12189, 326672, 8146062}},
    {"2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9",
     {21, 807, 18002, 667366, 16253601}},
    {"b1q1rrkb/pppppppp/3nn3/8/P7/1PPP4/4PPPP/BQNNRKRB w GE - 1 9",
     {20, 479, 10471, 273318, 6417013}},
    {"qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf - 0 9",
     {22, 593, 13440, 382958, 9183776}},
    {"1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9",
     {28, 1120, 31058, 1171749, 34030312}},
    // The rook on g1 stands on the king's destination; the long rook goes where the king was.
    {"1r1k2r1/pppppppp/8/8/8/8/PPPPPPPP/1R1K2R1 w GBgb - 0 1", {25, 625, 15131, 366277, 8671768}},
    {"1r1k2r1/p1pp1ppp/1p2p3/8/2b1n3/1P2PN2/P1PP1PPP/1R1K2R1 w GBgb - 0 1",
     {25, 990, 23416, 871124, 20910721}},
    // The king on g1 stays where it is when it castles short.
    {"r5kr/pppppppp/8/8/8/8/PPPPPPPP/R5KR w HAha - 0 1", {24, 576, 13542, 318326, 7387842}},
    {"r5kr/pp1b1ppp/2n1p3/2pp4/3P4/2NBPN2/PPP2PPP/R5KR b HAha - 0 1",
     {30, 1166, 33091, 1223701, 34206104}},
    // King and rook side by side on the b- and a-files.
    {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1", {24, 576, 13518, 317199, 7339295}},
    {"rk2q2r/pp1bbppp/2np1n2/2p1p3/2P1P3/2NP1N2/PP1BBPPP/RK2Q2R w HAha - 0 1",
     {34, 1156, 40736, 1430832, 51592597}},
    // The b1 rook shields its king from the rook on a1: castling long would leave it in check;
    // with the bishop on c3, castling short crosses an attacked e1.
    {"3k4/8/8/8/8/8/8/rRK4R w HB - 0 1", {17, 189, 4172, 57925, 1418586}},
    {"3k3r/8/8/8/8/2b5/8/rRK4R w HB - 0 1", {14, 361, 6103, 172567, 3492666}},
    // X-FEN: KQkq take the outermost rooks, here on e1 and a1.
    {"r1k1r2q/p1ppp1pp/8/8/8/8/P1PPP1PP/R1K1R2Q w KQkq - 0 1", {23, 522, 12333, 285754, 7096972}},
    {"r1k1r2q/p1p1p1pp/1pnp1b2/8/3PP3/1BN2N2/P1P3PP/R1K1R2Q w KQkq - 0 1",
     {39, 1175, 43175, 1283246, 46162131}},
    {"2r1kr2/8/8/8/8/8/8/1R2K1R1 w GBfc - 0 1", {22, 501, 11459, 264663, 6236222}},
    {"1rk3r1/3p4/8/8/8/8/3P4/1RK3R1 w GBgb - 0 1", {24, 493, 10980, 234214, 5323578}},
    // Standard chess in Shredder-FEN.
    {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", {26, 568, 13744, 314346, 7594526}},
};

}  // namespace korvalen::test
