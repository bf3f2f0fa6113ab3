/*
 * Builds the text of a header that defines the weights as a constant table: a fixed opening, one
 * commented group of pairs per weight block, and a fixed close. The text is only returned, so
 * writing it anywhere is up to the caller.
 */
#include "weights_source.h"

namespace korvalen::tune {

namespace {

constexpr const char* HEADER =
    "#pragma once\n"
    "// The weights of the full evaluation, {middlegame, endgame} in centipawns, in the order of\n"
    "// evaluation_terms.h. Written by korvalen-tune (tools/tune), which fits them to the "
    "positions\n"
    "// of self-play games; a change by hand is refitted by the next run.\n"
    "#include \"engine/full/eval/evaluation_terms.h\"\n"
    "\n"
    "namespace korvalen::engine::full {\n"
    "\n"
    "// clang-format off\n"
    "inline constexpr EvalWeights EVAL_WEIGHTS = {{\n";

// Closes both braces that the header text leaves open after the table's name.
constexpr const char* FOOTER =
    "}};\n"
    "// clang-format on\n"
    "\n"
    "}  // namespace korvalen::engine::full\n";

}  // namespace

std::string weightsSource(const engine::full::EvalWeights& weights) {
    std::string source = HEADER;
    for (const engine::full::WeightBlock& block : engine::full::WEIGHT_BLOCKS) {
        source += "    // ";
        source += block.name;
        source += '\n';
        for (int i = 0; i < block.count; ++i) {
            // Pairs are written without an index, so the blocks must follow one another in weight
            // order for the table to read back correctly.
            const engine::full::EvalPair pair = weights[block.start + i];
            source += i % block.perLine == 0 ? "    " : " ";
            source += '{';
            source += std::to_string(pair.mg);
            source += ", ";
            source += std::to_string(pair.eg);
            source += "},";
            // The last pair of a block ends its line even when the row is short: 10 pairs at 8 per
            // line break after the 8th and the 10th.
            if (i % block.perLine == block.perLine - 1 || i == block.count - 1) source += "\n";
        }
    }
    return source + FOOTER;
}

}  // namespace korvalen::tune
