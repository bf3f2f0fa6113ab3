#pragma once
// The Syzygy tables of tests/data/syzygy and the oracle beside them: positions of up to four
// men with their WDL and DTZ values, a DTZ-optimal move and the moves of the best root rank.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvalen::test {

inline const std::string SYZYGY_FOLDER = KORVALEN_SOURCE_DIR "/tests/data/syzygy";

struct OracleRow {
    std::string fen;
    int wdl = 0;
    int dtz = 0;
    std::string bestMove;  // "-" for none
    int men = 0;
    std::string table;
    std::string category;
    std::vector<std::string> topRank;  // empty when there is no legal move
};

inline std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);)
        parts.push_back(part);
    return parts;
}

// Every row; empty when the file cannot be read.
inline std::vector<OracleRow> oracleRows() {
    std::vector<OracleRow> rows;
    std::ifstream in(SYZYGY_FOLDER + "/oracle.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#' || line.rfind("fen\t", 0) == 0) continue;
        const std::vector<std::string> fields = splitAt(line, '\t');
        if (fields.size() != 8) continue;
        OracleRow row;
        row.fen = fields[0];
        row.wdl = std::stoi(fields[1]);
        row.dtz = std::stoi(fields[2]);
        row.bestMove = fields[3];
        row.men = std::stoi(fields[4]);
        row.table = fields[5];
        row.category = fields[6];
        if (fields[7] != "-") row.topRank = splitAt(fields[7], ',');
        rows.push_back(row);
    }
    return rows;
}

}  // namespace korvalen::test
