/*
 * Checks how the example table and the README are found from a program's directory, once in a
 * made-up installation and once in the build tree. layOut creates the files and returns their
 * paths; the first test then alters that tree step by step, so its later expectations depend on
 * the earlier changes.
 */
#include "installed_files.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// An installation as cmake --install lays it out below prefix: the programs in
// bin/, the example table and the README under share/.
struct InstalledLayout {
    std::filesystem::path bin;
    std::filesystem::path table;
    std::filesystem::path readme;
};

InstalledLayout layOut(const std::filesystem::path& prefix)
{
    const InstalledLayout layout{prefix / "bin", prefix / "share" / "isotope-pattern-calculator" / "QOB_Isotopetable.txt",
                                 prefix / "share" / "doc" / "isotope-pattern-calculator" / "README.md"};
    // The parent directories come first because std::ofstream creates none and would fail without
    // a word.
    for (const std::filesystem::path& file : {layout.table, layout.readme}) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x\n";
    }
    std::filesystem::create_directories(layout.bin);
    return layout;
}

TEST(InstalledFiles, AreFoundFromTheProgramsDirectoryWhereTheyExist)
{
    TempDir directory;
    const InstalledLayout layout = layOut(directory.path() / "it's a prefix");
    // weakly_canonical resolves symbolic links, so a temporary directory reached through one still
    // compares equal.
    EXPECT_EQ(InstalledExampleTable(layout.bin), std::filesystem::weakly_canonical(layout.table));
    EXPECT_EQ(InstalledReadme(layout.bin), std::filesystem::weakly_canonical(layout.readme));

    std::filesystem::remove(layout.readme);
    EXPECT_TRUE(InstalledReadme(layout.bin).empty()) << "a build tree has no installed README";
    // The name is free only because the file was removed above. The table stays in place for the
    // last check.
    std::filesystem::create_directory(layout.readme);
    EXPECT_TRUE(InstalledReadme(layout.bin).empty()) << "a directory of that name is no README";
    EXPECT_TRUE(InstalledReadme({}).empty()) << "no program directory known";
    EXPECT_EQ(ExampleTableFor(layout.bin), std::filesystem::weakly_canonical(layout.table));
}

TEST(InstalledFiles, AProgramOfTheBuildTreeHasTheSourcesTable)
{
    const std::filesystem::path cli = std::filesystem::path(ISOTOPE_BINARY_DIR) / "cli";
    // With no installed table to be found from here, ExampleTableFor gives the one in the source
    // tree's data directory.
    EXPECT_TRUE(InstalledExampleTable(cli).empty());
    EXPECT_EQ(ExampleTableFor(cli),
              std::filesystem::weakly_canonical(std::filesystem::path(ISOTOPE_SOURCE_DIR) / "data" / "QOB_Isotopetable.txt"));
}

}  // namespace
