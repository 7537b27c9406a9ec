#include "isocorrector_measurements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Two samples of Ala_0, Ala_1: the long table holds S1's two values on its
// lines 2 and 3, S2's on 4 and 5, from the file's lines 2 and 3.
TEST(IsoCorrectoRMeasurements, MessagesNameTheFilesPlaces)
{
    const LongMeasurements measured = LongMeasurementsText("Measurements/Samples,S1,S2\nAla_0,1,2\nAla_1,3,4\n",
                                                           "m.csv", {true, {"Ala"}, false, {}}, {Tracer{}});
    EXPECT_EQ(measured.text, "sample\tmetabolite\tisotopologue\tarea\nS1\tAla\t0\t1\nS1\tAla\t1\t3\n"
                             "S2\tAla\t0\t2\nS2\tAla\t1\t4\n");
    const std::string name = LongMeasurementsName("m.csv");
    const struct {
        std::string message;
        std::string placed;
    } cases[] = {
        {name + ", lines 4 to 5 (sample S2): few", "m.csv, lines 2 to 3, column 3 (S2) (sample S2): few"},
        {name + ", line 3, column 4 (area): x", "m.csv, line 3, column 2 (S1): x"},
        // Not a place of the table: left as it is, never read past the message.
        {name + ", line", name + ", line"},
        {name + ", lines", name + ", lines"},
        {name + ", lines 4 to", name + ", lines 4 to"},
        {name + ", line 9", name + ", line 9"},
        {"no place", "no place"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilePlaces(c.message, measured), c.placed) << c.message;
}

}  // namespace
