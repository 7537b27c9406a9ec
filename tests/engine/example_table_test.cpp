#include "example_table.h"

#include "calculation_error.h"
#include "isotope_table.h"
#include "message_text.h"
#include "temp_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

TEST(ShellQuoted, GivesOneSafeWordOrNothing)
{
    struct Case {
        const char* text;
        // Empty when no quoted form is offered for the text.
        std::optional<std::string> quoted;
    };
    const Case cases[] = {
        {"/usr/share/table.txt", "'/usr/share/table.txt'"},
        {"/home/it's mine", "'/home/it'\\''s mine'"},  // the quote ends, \' stands for it, quotes again
        {"/a b/$HOME/`x`/*", "'/a b/$HOME/`x`/*'"},      // nothing is expanded inside single quotes
        {"/a\nb", std::nullopt},                          // a control character would break the message
        {"/a\x7f", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ShellQuoted(c.text), c.quoted);
    }
}

class MissingTable : public testing::Test {
protected:
    // Runs even after a failed ASSERT, so an example path never leaks into the next test; the
    // first test below depends on none being set.
    ~MissingTable() override { SetExampleTablePath({}); }

    // The message that a calculation shows for the missing table at path.
    static std::string messageFor(const std::filesystem::path& path)
    {
        try {
            LoadIsotopeTable(path);
        } catch (const CalculationError& error) {
            return error.what();
        }
        // Reached only if the load succeeds; the text matches no expected message, so the
        // comparison fails instead of passing unnoticed.
        return "no message";
    }

    TempDir directory_;
};

TEST_F(MissingTable, WithoutAnInstalledExampleTheMessageStaysAsItWas)
{
    const auto path = directory_.path() / "QOB_Isotopetable.txt";
    // Full equality also proves that no hint is appended when no example path is set.
    EXPECT_EQ(messageFor(path), "The isotope table " + path.string()
                                    + " is missing or cannot be read. Put the table there: one line per element, "
                                      "for example C,12,0.9893,13,0.0107");
}

TEST_F(MissingTable, TheMessageNamesTheExampleAndACommandThatCopiesIt)
{
    // A quote and a blank in the paths: the command must still be right.
    std::filesystem::create_directories(directory_.path() / "it's installed" / "share");
    std::filesystem::create_directories(directory_.path() / "my home");
    const auto example = directory_.write("it's installed/share/QOB_Isotopetable.txt", "C,12,0.9893,13,0.0107\n");
    const auto path = directory_.path() / "my home" / "QOB_Isotopetable.txt";
    SetExampleTablePath(example);

    const std::string message = messageFor(path);
    const std::string command = "cp " + *ShellQuoted(example.string()) + " " + *ShellQuoted(path.string());
    EXPECT_EQ(message, "The isotope table " + path.string()
                           + " is missing or cannot be read. Put the table there: one line per element, "
                             "for example C,12,0.9893,13,0.0107 The example table is at "
                           + PathForMessage(example) + ". Copy it into place with: " + command);

    const std::string marker = "Copy it into place with: ";
    ASSERT_EQ(std::system(message.substr(message.find(marker) + marker.size()).c_str()), 0);
    std::ifstream copied(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), std::istreambuf_iterator<char>()),
              "C,12,0.9893,13,0.0107\n")
        << "the command copied the example into place";
    EXPECT_NO_THROW(LoadIsotopeTable(path));
}

// A table of another name was named by the user: a mistyped path is said to be
// one, with no advice to put a table there.
TEST_F(MissingTable, AMistypedPathIsSaidToHoldNoFile)
{
    SetExampleTablePath(directory_.write("example.txt", "C,12,1\n"));
    const auto path = directory_.path() / "isotopes-13C.txt";
    EXPECT_EQ(messageFor(path), "The isotope table " + path.string()
                                    + " is missing or cannot be read. No file is there: check the path given.");
}

TEST_F(MissingTable, NoHintForAFileThatIsThereButUnreadable)
{
    // With an example set, an empty hint can only be due to the existing file.
    SetExampleTablePath(directory_.write("example.txt", "C,12,1\n"));
    // A file that exists is the user's: no command that would replace it.
    EXPECT_EQ(MissingTableHint(directory_.write("QOB_Isotopetable.txt", "C,12,1\n")), "");
}

TEST_F(MissingTable, APathThatNoShellWordHoldsGetsNoCommand)
{
    const auto example = directory_.write("example\ttable.txt", "C,12,1\n");
    SetExampleTablePath(example);
    const std::string hint = MissingTableHint(directory_.path() / "QOB_Isotopetable.txt");
    EXPECT_EQ(hint, " The example table is at " + PathForMessage(example) + ".");
}

}  // namespace
