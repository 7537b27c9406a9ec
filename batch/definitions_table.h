#pragma once

#include "calculation_error.h"
#include "message_text.h"
#include "number_text.h"
#include "tsv_table.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A name-and-formula table (metabolites or derivatives) by name.
class Definitions {
public:
    Definitions(std::string_view content, const std::string& fileName, std::string kind)
        : table_(content, fileName),
          kind_(std::move(kind)),
          name_(table_.column("name")),
          formula_(table_.column("formula")),
          records_(table_.records())
    {
        for (const TsvRecord& record : records_)
            byName_[TrimBlanks(table_.field(record, name_))].push_back(&record);
    }

    // The record that defines name; throws CalculationError, naming the field
    // that asks for it (line and column of asking), when none or more than
    // one does.
    const TsvRecord& find(std::string_view name, const TsvTable& asking, std::size_t line, std::size_t column) const
    {
        const TsvRecord* record = lookUp(name, asking, line, column);
        if (record == nullptr)
            throw CalculationError(asking.place(line, column),
                                   "the " + kind_ + " " + InputExcerpt(name) + " is not in " + table_.fileName() + ".");
        return *record;
    }

    // The same, nullptr where no record defines name.
    const TsvRecord* lookUp(std::string_view name, const TsvTable& asking, std::size_t line, std::size_t column) const
    {
        const auto found = byName_.find(name);
        const auto where = [&] { return asking.place(line, column); };
        if (found == byName_.end())
            return nullptr;
        const std::vector<const TsvRecord*>& records = found->second;
        if (records.size() > 1)
            throw CalculationError(where(), "the " + kind_ + " " + InputExcerpt(name) + " is defined more than once in "
                                                + table_.fileName() + ", on lines "
                                                + std::to_string(records[0]->lineNumber) + " and "
                                                + std::to_string(records[1]->lineNumber) + ".");
        return records.front();
    }

    bool hasColumn(std::string_view name) const { return table_.findColumn(name).has_value(); }
    // The field of column name in record, "" when the table has no such column.
    std::string text(const TsvRecord& record, std::string_view name) const
    {
        const std::optional<std::size_t> column = table_.findColumn(name);
        return column ? std::string(table_.field(record, *column)) : std::string();
    }
    const std::string& fileName() const { return table_.fileName(); }
    std::string formula(const TsvRecord& record) const { return std::string(table_.field(record, formula_)); }
    std::string formulaPlace(const TsvRecord& record) const { return table_.place(record, formula_); }
    // @pre the table has the column name
    std::string place(const TsvRecord& record, std::string_view name) const
    {
        return table_.place(record, *table_.findColumn(name));
    }

    // The whole number in column name of record, nullopt when the table has no
    // such column or the field is empty; throws CalculationError naming the
    // field for anything but a whole number in lowest .. highest.
    std::optional<int> wholeNumber(const TsvRecord& record, std::string_view name, int lowest, int highest,
                                   const std::string& meaning) const
    {
        const std::optional<std::size_t> column = table_.findColumn(name);
        if (!column)
            return std::nullopt;
        const std::string_view text = TrimBlanks(table_.field(record, *column));
        if (text.empty())
            return std::nullopt;
        int value = 0;
        const char* last = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), last, value);
        if (error != std::errc() || stop != last || value < lowest || value > highest)
            throw CalculationError(table_.place(record, *column) + ": " + QuotedExcerpt(text) + " is not " + meaning
                                   + ", a whole number from " + std::to_string(lowest) + " to "
                                   + std::to_string(highest) + ".");
        return value;
    }

private:
    TsvTable table_;
    std::string kind_;
    std::size_t name_;
    std::size_t formula_;
    std::vector<TsvRecord> records_;
    std::map<std::string_view, std::vector<const TsvRecord*>, std::less<>> byName_;
};
