/*
 * Checks the writing of several figures into one folder: the file names chosen, the progress
 * reported, and what happens when one file fails or a stop is requested. FigureFolderPaths gives
 * the paths, and WriteFigureFolder is expected to use the same ones, which lets a test block a
 * chosen figure beforehand. Progress calls are recorded as pairs of files done and files in total.
 */
#include "figure_folder.h"

#include "figure_content.h"
#include "temp_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <utility>

namespace {

using ::testing::HasSubstr;

// Three figures of methane titled "first" ... "third", the second's name the first's in other capitals.
std::vector<NamedFigure> methaneFigures()
{
    const NativeState methane = NativeStateOf({{16, 100}, {17, 1.1}}, 1, 0, '.');
    std::vector<NamedFigure> figures;
    // The stem becomes the file name and the title goes into the figure, so a written file can be
    // traced back to its figure by its title.
    for (const auto& [stem, title] : {std::pair{"S1_methane", "first"}, std::pair{"s1_METHANE", "second"},
                                      std::pair{"S2_methane", "third"}})
        figures.push_back({stem, NativeFigure(title, methane, PatternCalculation::Exact)});
    return figures;
}

using Steps = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(FigureFolder, EachFigureGetsAFileOfItsOwnAndAFailedOneStopsNoOther)
{
    const TempDir folder;
    const std::vector<NamedFigure> figures = methaneFigures();
    const std::vector<std::filesystem::path> paths = FigureFolderPaths(figures, FigureFormat::Svg, folder.path());
    // A file system that does not tell case apart would write the second over the first.
    EXPECT_EQ(paths, (std::vector<std::filesystem::path>{folder.path() / "S1_methane.svg",
                                                         folder.path() / "s1_METHANE-2.svg",
                                                         folder.path() / "S2_methane.svg"}));
    EXPECT_EQ(FigureFolderPaths(figures, FigureFormat::Png, folder.path()).back(), folder.path() / "S2_methane.png");

    // A directory at the second path makes just that figure fail, with one before it and one after
    // it that must still be written.
    std::filesystem::create_directory(paths[1]);
    Steps steps;
    const FigureFolderOutcome outcome =
        WriteFigureFolder(figures, kDefaultFigureSize, FigureFormat::Svg, folder.path(), {},
                          [&steps](std::size_t done, std::size_t total) { steps.emplace_back(done, total); });
    // Two written and one failed add up to the three steps reported.
    EXPECT_EQ(outcome.written, 2U);
    EXPECT_FALSE(outcome.stopped);
    ASSERT_EQ(outcome.failures.size(), 1U);
    EXPECT_THAT(outcome.failures.front(), HasSubstr("s1_METHANE-2.svg: it is a directory, not a regular file"));
    EXPECT_EQ(steps, (Steps{{1, 3}, {2, 3}, {3, 3}})) << "a failed file is a step too";
    EXPECT_THAT(FileContents(paths[0]), HasSubstr("<title>first</title>"));
    EXPECT_THAT(FileContents(paths[2]), HasSubstr("<title>third</title>"));
}

TEST(FigureFolder, AStopEndsTheWritingBetweenTwoFiles)
{
    const TempDir folder;
    std::stop_source stop;
    Steps steps;
    const FigureFolderOutcome outcome = WriteFigureFolder(
        methaneFigures(), kDefaultFigureSize, FigureFormat::Png, folder.path(), stop.get_token(),
        [&](std::size_t done, std::size_t total) {
            steps.emplace_back(done, total);
            // The request comes from inside the progress call for the first file, so it is in
            // place before the second begins and the result does not depend on timing.
            stop.request_stop();
        });
    EXPECT_EQ(outcome.written, 1U);
    // The run is marked as stopped and has no failures: the two figures not reached are not
    // counted as errors.
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.failures.empty());
    EXPECT_EQ(steps, (Steps{{1, 3}}));
    EXPECT_EQ(NamesIn(folder.path()), std::vector<std::string>{"S1_methane.png"}) << "written after the stop";
}

}  // namespace
