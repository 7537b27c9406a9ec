#pragma once

#include <sstream>
#include <string>
#include <vector>

// The rows of a command's TSV after its header, each split at its tabs (an
// empty last field is not split off).
inline std::vector<std::vector<std::string>> TsvRows(const std::string& tsv)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream stream(line);
        for (std::string cell; std::getline(stream, cell, '\t');)
            cells.push_back(cell);
        rows.push_back(std::move(cells));
    }
    return rows;
}

// words with more after them: a command line put together.
inline std::vector<std::string> Joined(std::vector<std::string> words, const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}
