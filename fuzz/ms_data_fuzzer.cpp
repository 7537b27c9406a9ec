// Two typed intensity columns (the input split at its first NUL byte) through
// the whole MS data calculation, with either decimal separator: a report or a
// CalculationError (a line that is no number, "please enter values!"), never a
// crash or an exception of another kind.
#include "calculation_error.h"
#include "ms_data.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view native = input.substr(0, split);
    const std::string_view labeled = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    for (const char separator : {'.', ','}) {
        try {
            const MsDataResult result = CalculateFromMsDataTexts(native, labeled, kMsRowCount, separator);
            if (result.report.rfind("% labeled species:", 0) != 0)
                __builtin_trap();
        } catch (const CalculationError&) {
        }
    }
    return 0;
}
