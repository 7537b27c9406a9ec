/*
 * Checks isotope correction from tab-separated text to finished result. Measurement, metabolite
 * and derivative tables go into CorrectBatch, and what comes back is checked as a CorrectionBatch,
 * as a TSV or text report, or as the calls a CorrectionSink receives. Two kinds of failure are
 * kept apart: a bad row or definition fails the cluster that uses it and leaves a message with
 * file, line and column, while an unreadable table throws and gives no batch. The sink tests pin
 * the order in which clusters and rows are handed on, with and without a worker pool.
 * CorrectOneCluster is tested on typed values instead of a table.
 */
#include "correction_batch.h"

#include "calculation_error_matchers.h"
#include "correction_report.h"
#include "isotope_table.h"
#include "hcn_fixture.h"
#include "one_carbon_table.h"
#include "number_text.h"
#include "simulation.h"
#include "tsv_table.h"
#include "worker_pool.h"
#include "calculation_stop.h"

#include <gtest/gtest.h>

#include <map>
#include <span>
#include <sstream>
#include <stop_token>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::StrEq;

// Both molecules hold one carbon, so a cluster of either has two species and needs at least M+0
// and M+1. The note column is not one the batch asks for, and methanol leaves it empty: neither
// may disturb reading.
constexpr const char* kMetabolites = "name\tformula\tnote\nmethane\tCH4\tone carbon\nmethanol\tCH4O\t\n";
constexpr const char* kDerivatives = "name\tformula\nTMS\tSiH3\n";
constexpr const char* kHeader = "sample\tmetabolite\tderivative\tisotopologue\tarea\n";

// googletest builds a new fixture object for each test, so the isotope table is parsed afresh
// before every test body and no test sees another's state.
class BatchCorrection : public ::testing::Test {
protected:
    // Returns the whole batch at once, without a sink. The names t.txt, m.tsv, met.tsv and der.tsv
    // are labels for the messages, and the tests expect them there word for word. Passing
    // std::nullopt for the derivatives means that no such table was given, which fails with a
    // message of its own when a row names a derivative.
    CorrectionBatch correct(const std::string& measurements, std::string_view metabolites = kMetabolites,
                            std::optional<std::string_view> derivatives = kDerivatives)
    {
        return CorrectBatch(table_, "t.txt", {measurements, "m.tsv", metabolites, "met.tsv", derivatives,
                                                        "der.tsv"});
    }

    // Const, since the pool test corrects against it from several runs and threads.
    const IsotopeTable table_ = ParseIsotopeTable(OneCarbonTable(), "t.txt");
};

// Clusters are numbered by first appearance: cluster 0 is s1 with methane (rows 0, 2 and 4),
// cluster 1 is s2 (rows 1 and 3), cluster 2 is s1 with TMS (rows 5 and 6). Isotopologues are
// written both as "1" and as "M+1", and s2 gives M+1 before M+0, so values must be placed by
// position and not by row order.
TEST_F(BatchCorrection, CorrectsEveryClusterAndKeepsTheRowsInTheirOrder)
{
    const CorrectionBatch batch = correct(std::string(kHeader)
                                          + "s1\tmethane\t\t0\t3.07\n"
                                            "s2\tmethane\t\tM+1\t0.93\n"   // another sample: its own cluster
                                            "s1\tmethane\t\tM+1\t0.93\n"   // rows of a cluster need not stand together
                                            "s2\tmethane\t\t0\t3.07\n"
                                            "s1 \t methane\t\t2\t0\n"      // blanks around names do not count
                                            "s1\tmethane\tTMS\t0\t3.07\n"  // a derivative makes another cluster
                                            "s1\tmethane\tTMS\t1\t0.93\n");
    // The sizes are asserted, not just expected, because the lines below index into both vectors.
    ASSERT_EQ(batch.clusters.size(), 3u);
    ASSERT_EQ(batch.rows.size(), 7u);
    // Blanks are dropped when a row looks for its cluster but kept in the row itself, so a report
    // can show the field unchanged.
    EXPECT_EQ(batch.rows[4].sample, "s1 ");  // as written
    EXPECT_EQ(batch.rows[4].cluster, 0u);
    for (const BatchCluster& cluster : batch.clusters) {
        SCOPED_TRACE(cluster.sample + " " + cluster.derivative);
        ASSERT_EQ(cluster.outcome, ClusterOutcome::Corrected);
        EXPECT_TRUE(cluster.problems.empty());
    }
    // Hand figures for the plain clusters; the TMS group (one Si, three H of
    // one isotope each) changes no mass distribution.
    EXPECT_EQ(batch.clusters[0].measured, (std::vector<double>{3.07, 0.93, 0}));
    // All three clusters must give the same figures. The measured total 3.07 + 0.93 = 4 is shared
    // out as 3 unlabeled and 1 labeled, and with one carbon per molecule the mean enrichment is 1
    // / (3 + 1) = 0.25.
    for (const BatchCluster& cluster : batch.clusters) {
        EXPECT_NEAR(cluster.correction->amounts[0], 3, 1e-12);
        EXPECT_NEAR(cluster.correction->amounts[1], 1, 1e-12);
        EXPECT_NEAR(*cluster.correction->meanEnrichments.front(), 0.25, 1e-12);
    }
}

// The report has nine columns: 0 to 4 repeat the input row, 5 is the corrected amount, 6 the
// fraction, 7 the residuum and 8 the mean enrichment. Rows 0 to 2 belong to the corrected s1
// cluster, rows 3 and 4 to the all-0 one.
TEST_F(BatchCorrection, TsvReportGivesEveryRowItsResultsThatReadBackExactly)
{
    const CorrectionBatch batch = correct(std::string(kHeader)
                                          + "s1\tmethane\t\t0\t3.07\n"
                                            "s1\tmethane\t\t1\t0.93\n"
                                            "s1\tmethane\t\t2\t0\n"       // past n: no species of its own
                                            "s2\tmethanol\t\t0\t0\n"      // all 0: no result
                                            "s2\tmethanol\t\t1\t0\n");
    const std::string tsv = CorrectionTsv(batch);
    std::istringstream lines(tsv);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, kCorrectionTsvHeader);
    std::vector<std::vector<std::string>> rows;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Split by hand so that empty fields survive, the last one included. Reading with
        // std::getline up to each tab would drop an empty field after the final tab, and the rows
        // of the all-0 cluster end in one.
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        // Stops the test before the checks below index fields up to 8.
        ASSERT_EQ(fields.size(), 9u) << line;
        rows.push_back(fields);
    }
    ASSERT_EQ(rows.size(), 5u);
    // Refers into the batch and relies on cluster 0 having a correction; an empty optional must
    // not be dereferenced.
    const ClusterCorrection& result = *batch.clusters[0].correction;
    EXPECT_EQ(rows[0][0], "s1");
    EXPECT_EQ(rows[0][4], "3.07");
    // Compared for equality, without a tolerance: the report has to write enough digits for the
    // text to read back as the same double.
    EXPECT_EQ(TextToNumber(rows[0][5], '.'), result.amounts[0]);
    EXPECT_EQ(TextToNumber(rows[1][6], '.'), result.fractions[1]);
    EXPECT_EQ(TextToNumber(rows[1][7], '.'), result.residua[1]);
    // The mean enrichment belongs to the cluster, so it is expected even on the M+2 row, which has
    // no species and hence no amount or fraction.
    EXPECT_EQ(TextToNumber(rows[2][8], '.'), *result.meanEnrichments.front());
    EXPECT_EQ(rows[2][5], "");  // no species 2 in a one-carbon molecule
    EXPECT_EQ(rows[2][6], "");
    EXPECT_NE(rows[2][7], "");  // but a residuum at M+2
    for (std::size_t c = 5; c < 9; ++c)
        EXPECT_EQ(rows[3][c], "") << "column " << c << " of the all-0 cluster";
    // NoResult is an outcome apart from Failed: the rows are well formed, but a total of 0 leaves
    // nothing to take fractions of. The reason still stands in problems.
    EXPECT_EQ(batch.clusters[1].outcome, ClusterOutcome::NoResult);
    EXPECT_THAT(batch.clusters[1].problems.at(0), HasSubstr("every measured value is 0, so there is no result"));
}

// Each case puts one bad cluster before a good one. The bad cluster must still exist, be marked
// Failed and name the place of its trouble, while the good one is corrected as if it stood alone.
TEST_F(BatchCorrection, BadRowsFailTheirClusterOnlyAndSayWhere)
{
    struct Case {
        const char* why;
        const char* rows;  // after the header, which is line 1
        // Looked for as a part of the cluster's first problem, so a case may leave out the end of
        // a long message.
        const char* message;
    };
    const std::vector<Case> cases = {
        {"a bad number", "s1\tmethane\t\t0\t3,07\ns1\tmethane\t\t1\t0.93\n",
         "m.tsv, line 2, column 5 (area): \"3,07\" is not a number."},
        {"an area not measured that leaves too few", "s1\tmethane\t\t0\t\ns1\tmethane\t\t1\t0.93\n",
         "m.tsv, lines 2 to 3 (sample s1, metabolite methane): M+0 was not measured: the 1 measured cannot tell the 2 "
         "species apart, and the cluster lacks 1 position."},
        {"an area beyond a double", "s1\tmethane\t\t0\t3.07\ns1\tmethane\t\t1\t1e400\n",
         "m.tsv, line 3, column 5 (area): \"1e400\" is a number too large for a double"},
        {"a bad isotopologue", "s1\tmethane\t\tM-1\t3.07\ns1\tmethane\t\t1\t0.93\n",
         "m.tsv, line 2, column 4 (isotopologue): \"M-1\" is not an isotopologue"},
        {"an isotopologue beyond the last a cluster may have", "s1\tmethane\t\t0\t3.07\ns1\tmethane\t\tM+32768\t1\n",
         "m.tsv, line 3, column 4 (isotopologue): \"M+32768\" lies beyond M+32767, the last isotopologue a cluster "
         "may have."},
        {"an unknown metabolite", "s1\tmethan\t\t0\t3.07\ns1\tmethan\t\t1\t0.93\n",
         "m.tsv, line 2, column 2 (metabolite): the metabolite methan is not in met.tsv."},
        {"an unknown derivative", "s1\tmethane\tTBDMS\t0\t3.07\ns1\tmethane\tTBDMS\t1\t0.93\n",
         "m.tsv, line 2, column 3 (derivative): the derivative TBDMS is not in der.tsv."},
        {"a position given twice", "s1\tmethane\t\t0\t3.07\ns1\tmethane\t\t1\t0.93\ns1\tmethane\t\tM+1\t0.9\n",
         "m.tsv, line 4, column 4 (isotopologue): M+1 is given a second time for this cluster (first on line 3)."},
        {"a gap", "s1\tmethane\t\t0\t3.07\ns1\tmethane\t\t2\t0.93\n",
         "m.tsv, lines 2 to 3 (sample s1, metabolite methane): M+1 is missing"},
        {"too few positions", "s1\tmethane\t\t0\t3.07\n",
         "m.tsv, line 2 (sample s1, metabolite methane): Only M+0 was measured, but telling the 2 species"},
    };
    // Appended after the bad rows, so that those keep the line numbers from 2 on that the messages
    // expect and the good cluster gets index 1.
    const std::string good = "s9\tmethanol\t\t0\t3.07\ns9\tmethanol\t\t1\t0.93\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const CorrectionBatch batch = correct(std::string(kHeader) + c.rows + good);
        ASSERT_EQ(batch.clusters.size(), 2u);
        EXPECT_EQ(batch.clusters[0].outcome, ClusterOutcome::Failed);
        ASSERT_FALSE(batch.clusters[0].problems.empty());
        EXPECT_THAT(batch.clusters[0].problems.front(), HasSubstr(c.message));
        EXPECT_EQ(batch.clusters[1].outcome, ClusterOutcome::Corrected) << "the other cluster goes on";
    }
}

// A definition is judged through the cluster that uses it: the batch is still returned, with that
// cluster Failed, and the message points into met.tsv or der.tsv rather than at the measured row.
TEST_F(BatchCorrection, DefinitionsThatFailNameTheirLine)
{
    // Used when a case names no derivative; the loop below builds other rows for those that do.
    const std::string rows = std::string(kHeader) + "s1\tbad\t\t0\t1\ns1\tbad\t\t1\t1\n";
    struct Case {
        const char* why;
        const char* metabolites;
        std::optional<std::string_view> derivatives;
        // An empty text keeps the default rows. Otherwise the name goes into the derivative column
        // of both rows, so that the derivative's definition is looked up.
        const char* measuredDerivative;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"an incorrect formula", "name\tformula\nbad\tch4\n", kDerivatives, "",
         "met.tsv, line 2, column 2 (formula): ERROR: The formula is incorrect."},
        {"an empty formula", "name\tformula\nbad\t\n", kDerivatives, "", "met.tsv, line 2, column 2 (formula): the formula is empty."},
        {"a name defined twice", "name\tformula\nbad\tCH4\nbad\tCH4O\n", kDerivatives, "",
         "the metabolite bad is defined more than once in met.tsv, on lines 2 and 3."},
        {"a derivative without a derivatives table", "name\tformula\nbad\tCH4\n", std::nullopt, "TMS",
         "the derivative TMS is named, but no derivatives table was given."},
        {"an incorrect derivative formula", "name\tformula\nbad\tCH4\n", "name\tformula\nTMS\tsi\n", "TMS",
         "der.tsv, line 2, column 2 (formula): ERROR: The formula is incorrect."},
        {"an element of the derivative not in the table", "name\tformula\nbad\tCH4\n", "name\tformula\nTMS\tGe\n",
         "TMS", "met.tsv, line 2, column 2 (formula) with the derivative at der.tsv, line 2, column 2 (formula): The "
                "element Ge is not in the isotope table t.txt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string measurements = rows;
        if (*c.measuredDerivative != '\0')
            measurements = std::string(kHeader) + "s1\tbad\t" + c.measuredDerivative + "\t0\t1\ns1\tbad\t"
                           + c.measuredDerivative + "\t1\t1\n";
        const CorrectionBatch batch = correct(measurements, c.metabolites, c.derivatives);
        ASSERT_EQ(batch.clusters.size(), 1u);
        EXPECT_EQ(batch.clusters[0].outcome, ClusterOutcome::Failed);
        ASSERT_FALSE(batch.clusters[0].problems.empty());
        EXPECT_THAT(batch.clusters[0].problems.front(), HasSubstr(c.message));
    }
}

// Without a readable header no row can be assigned to a cluster, so these calls throw instead of
// returning failed clusters. Each call is wrapped in a lambda because the matcher has to run it
// itself to catch the exception.
TEST_F(BatchCorrection, TablesWithoutTheirColumnsAreRefusedAsAWhole)
{
    EXPECT_THAT([&] { correct("sample\tmetabolite\tisotopologue\n"); },
                ThrowsCalculationError(
                    StrEq("m.tsv, line 1: the header has no column area. Read as separated by tabs, it holds 3 "
                          "columns: \"sample\", \"metabolite\", \"isotopologue\".")));
    // The measurements hold a header and no rows, yet the metabolites table is still checked: its
    // header is refused whether or not a cluster needs it.
    EXPECT_THAT([&] { correct(std::string(kHeader), "label\tformula\nmethane\tCH4\n"); },
                ThrowsCalculationError(HasSubstr("met.tsv, line 1: the header has no column name")));
    // Lines of nothing but blanks and tabs do not count as a header, so this text is as good as
    // empty.
    EXPECT_THAT([&] { correct("\n \t\n"); }, ThrowsCalculationError(HasSubstr("The table m.tsv is empty")));
    EXPECT_THAT([&] { correct("area\tsample\tmetabolite\tisotopologue\tarea\n"); },
                ThrowsCalculationError(HasSubstr("columns 1 and 5 are both named area")));
    // The inserted tabs put 16384 empty columns before the five real ones, 16389 in all, which is
    // over the limit although the needed names are present.
    EXPECT_THAT([&] { correct(std::string(kHeader).insert(0, kMaxTableColumns, '\t')); },
                ThrowsCalculationError(StrEq("m.tsv, line 1: the header has more than 16384 columns, more than a "
                                             "table may have (as many as a spreadsheet holds).")));
    // UTF-16, as spreadsheets save "Unicode text": with its byte order mark,
    // or without one, a zero byte beside every ASCII character.
    std::string utf16 = "\xFF\xFE";
    // Every byte is followed by a zero byte, which is little-endian UTF-16 for ASCII text. The
    // braces matter: they make a string of two characters, where parentheses would read c as a
    // count of zero bytes.
    for (const char c : std::string(kHeader) + "s1\tmethane\t\t0\t1\n")
        utf16 += std::string{c, '\0'};
    // Cutting off the first two bytes removes the byte order mark. Each form is tried as the
    // measurements and then as the metabolites, so that the message names the right table.
    for (const std::string& text : {utf16, utf16.substr(2)}) {
        EXPECT_THAT([&] { correct(text); }, ThrowsCalculationError(StartsWith("The table m.tsv is not UTF-8 text")));
        EXPECT_THAT([&] { correct(std::string(kHeader), text); },
                    ThrowsCalculationError(StartsWith("The table met.tsv is not UTF-8 text")));
    }
}

// The literal is split after the byte order mark because a hex escape takes in as many hex digits
// as follow, and the "a" of "area" is one.
TEST_F(BatchCorrection, ReadsWhatSpreadsheetsWrite)
{
    // A byte order mark, CR LF, columns in another order, an extra column,
    // a derivative column left out and blank lines.
    const CorrectionBatch batch = correct(
        "\xEF\xBB\xBF" "area\tisotopologue\tmetabolite\tsample\tcomment\r\n"
        "3.07\tM+0\tmethane\ts1\tfirst\r\n"
        "\r\n"
        "0.93\tM+1\tmethane\ts1\t\r\n"
        "\t\t\t\t\r\n");
    // One cluster from two rows: neither the line holding just CR LF nor the line of bare tabs may
    // become a row, since either would open a cluster with empty names.
    ASSERT_EQ(batch.clusters.size(), 1u);
    ASSERT_EQ(batch.clusters[0].outcome, ClusterOutcome::Corrected);
    EXPECT_NEAR(batch.clusters[0].correction->amounts[1], 1, 1e-12);
}

// A record keeps the fields of the header's columns only: a line of millions
// of empty fields costs its bytes, not a view of each field.
TEST(TsvTable, ARecordHoldsNoFieldBeyondTheHeader)
{
    // The first record has 100,002 fields under a header of two; the second, "3", has one. The
    // fields are string views, so the text is kept in a named string that lives until the end of
    // the test.
    const std::string content = "a\tb\n" + std::string("1\t2") + std::string(100'000, '\t') + "\n3\n";
    const TsvTable table(content, "m.tsv");
    const std::vector<TsvRecord> records = table.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fields, (std::vector<std::string_view>{"1", "2"}));
    // Reading goes through the table, not by indexing fields: the record "3" holds a single field,
    // and asking for column b has to give an empty text instead of reaching past its end.
    EXPECT_EQ(table.field(records[1], *table.findColumn("a")), "3");
    EXPECT_EQ(table.field(records[1], *table.findColumn("b")), "") << "a short record reads empty fields";
}

// Writes down what a batch hands on, in order: "cluster s2" before its rows,
// "row s2 M+1 1" with the amount of species 1 it came with ("-" for none).
class RecordingSink : public CorrectionSink {
public:
    // Whatever is not Corrected is written as failed, so a cluster with no result because its
    // values are all 0 looks the same here as one with a bad name.
    void cluster(const BatchCluster& cluster) override
    {
        events.push_back("cluster " + cluster.sample);
        if (cluster.outcome != ClusterOutcome::Corrected)
            events.back() += " failed";
    }
    // The amount is that of the cluster's species 1, not of the row's own position, so both rows
    // of a cluster show the same number. Six digits hide rounding in the last places, and "M+" is
    // put before the isotopologue as written, so the inputs must use plain numbers.
    void row(const BatchRow& row, const ClusterCorrection* correction) override
    {
        events.push_back("row " + row.sample + " M+" + row.isotopologue + " "
                         + (correction == nullptr ? "-" : NumberToText(correction->amounts[1], '.', 6)));
    }

    std::vector<std::string> events;
};

TEST_F(BatchCorrection, HandsEachClusterOnBeforeItsRowsAndTheRowsInTheirOrder)
{
    const std::string measurements = std::string(kHeader)
                                     + "s1\tmethane\t\t0\t3.07\n"  // s1 stands together
                                       "s1\tmethane\t\t1\t0.93\n"
                                       "s2\tmethane\t\t0\t3.07\n"  // s2 and s3 interleave
                                       "s3\tmethane\t\t0\t3.07\n"
                                       "s2\tmethane\t\t1\t0.93\n"
                                       "s4\tmethan\t\t0\t3.07\n"   // fails: still in its place
                                       "s3\tmethane\t\t1\t0.93\n"
                                       "s4\tmethan\t\t1\t0.93\n"
                                       "s5\tmethane\t\t0\t3.07\n"
                                       "s5\tmethane\t\t1\t0.93\n";
    RecordingSink sink;
    // The count returned includes s4, which failed: it tells how many clusters were handed on, not
    // how many were corrected.
    EXPECT_EQ(CorrectBatch(table_, "t.txt", {measurements, "m.tsv", kMetabolites, "met.tsv", kDerivatives,
                                                         "der.tsv"},
                           sink),
              5u);
    // The second s2 row comes after cluster s3 because the first s3 row stands before it in the
    // file. The rows of s4 come with a null correction, written as "-".
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "cluster s1", "row s1 M+0 1", "row s1 M+1 1",
                               "cluster s2", "row s2 M+0 1",
                               "cluster s3", "row s3 M+0 1", "row s2 M+1 1",
                               "cluster s4 failed", "row s4 M+0 -", "row s3 M+1 1", "row s4 M+1 -",
                               "cluster s5", "row s5 M+0 1", "row s5 M+1 1",
                           }));
}

// A batch on a pool hands on what it hands on one cluster at a time, in the
// same order, over blocks of clusters: some standing together, some whose
// rows lie a block or more apart, failed ones and all-0 ones between them;
// the sink has prepared each cluster, under its number, before it gets it.
TEST_F(BatchCorrection, OnAPoolTheBatchHandsOnWhatItDoesOneClusterAtATime)
{
    // Adds to the recorded events a check that prepare() saw a cluster before cluster() receives
    // it. The members have no lock, so the sink counts on being called by one thread at a time.
    class NumberingSink : public RecordingSink {
    public:
        // Keeps the sample under the cluster's number, to be compared when the cluster itself
        // arrives.
        void prepare(std::span<const NumberedCluster> clusters) override
        {
            for (const NumberedCluster& numbered : clusters)
                prepared.emplace(numbered.number, numbered.cluster->sample);
        }
        void cluster(const BatchCluster& cluster) override
        {
            // The handed count serves as the number of the cluster now arriving. That works
            // because numbers start at 0 and clusters are handed on in that order.
            const auto found = prepared.find(handed);
            EXPECT_TRUE(found != prepared.end() && found->second == cluster.sample)
                << "cluster " << handed << " (" << cluster.sample << ") was not prepared under its number";
            ++handed;
            RecordingSink::cluster(cluster);
        }
        std::map<std::size_t, std::string> prepared;
        std::size_t handed = 0;
    };

    constexpr int kClusters = 700;
    std::string measurements = kHeader;
    // Holds back the second rows of every third cluster, so that they land far from their first
    // rows.
    std::string apart;
    for (int i = 0; i < kClusters; ++i) {
        const std::string sample = "s" + std::to_string(i);
        // The test for methanol comes first: 3 and 197 give an unknown metabolite, but 100, which
        // also leaves 3 when divided by 97, is a multiple of 5 and gets methanol.
        const char* metabolite = i % 5 == 0 ? "methanol" : (i % 97 == 3 ? "unknown" : "methane");
        // Numbers such as 7 and 68 get 0 in both rows and so have no result. The others get an M+0
        // area from 1 to 13.
        const std::string area = i % 61 == 7 ? "0" : std::to_string(1 + i % 13);
        measurements += sample + "\t" + metabolite + "\t\t0\t" + area + "\n";
        const std::string second = sample + "\t" + metabolite + "\t\t1\t" + (i % 61 == 7 ? "0" : "0.93") + "\n";
        (i % 3 == 0 ? apart : measurements) += second;
        // Puts the held-back rows in after clusters 249 and 499. The second row of s0 thus follows
        // 250 first rows and 166 second rows, so s0 is complete only at row 417, and the clusters
        // behind it have to wait.
        if (i % 250 == 249) {
            measurements += apart;
            apart.clear();
        }
    }
    // The last flush in the loop is at 499, so the second rows still held, those of clusters 501
    // to 699, are added here. Without this they would have too few positions.
    measurements += apart;
    const CorrectionTables tables{measurements, "m.tsv", kMetabolites, "met.tsv", kDerivatives, "der.tsv"};
    // The run without a pool sets the standard for the pooled runs below.
    NumberingSink alone;
    ASSERT_EQ(CorrectBatch(table_, "t.txt", tables, alone), static_cast<std::size_t>(kClusters));
    ASSERT_EQ(alone.handed, static_cast<std::size_t>(kClusters));
    // One job checks the pooled path without concurrency; 3 and 8 let clusters finish out of
    // order, which must not show in the events.
    for (const int jobs : {1, 3, 8}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        WorkerPool pool(jobs);
        NumberingSink pooled;
        EXPECT_EQ(CorrectBatch(table_, "t.txt", tables, pooled, {}, {}, &pool), static_cast<std::size_t>(kClusters));
        EXPECT_EQ(pooled.events, alone.events);
    }

    // A stop asked for before the run ends it on the pool's threads too.
    WorkerPool pool(2);
    std::stop_source stop;
    stop.request_stop();
    // Makes the token the one in force while scope lives. It is declared after the pool, so the
    // pool's threads exist before the stop is set and have to learn of it from the run.
    const StopScope scope(stop.get_token());
    NumberingSink stopped;
    EXPECT_THROW(CorrectBatch(table_, "t.txt", tables, stopped, {}, {}, &pool), CalculationStopped);
    // The stop must come before the first hand-over, so that a sink does not get the beginning of
    // a batch that ends in an exception.
    EXPECT_TRUE(stopped.events.empty());
}

TEST_F(BatchCorrection, FindsThousandsOfClustersWhoseRowsStandApart)
{
    // Every cluster's M+0 first, then the M+1 rows backwards: s0, whose
    // rows stand farthest apart, is complete only with the last row.
    constexpr int kClusters = 3000;
    std::string measurements = kHeader;
    for (int i = 0; i < kClusters; ++i)
        measurements += "s" + std::to_string(i) + "\tmethane\t\t0\t3.07\n";
    // Counts down with a signed int, since the loop ends when i drops below 0. The rows of s2999
    // are neighbours, those of s0 are the first and the last of the table.
    for (int i = kClusters - 1; i >= 0; --i)
        measurements += "s" + std::to_string(i) + "\tmethane\t\t1\t0.93\n";
    const CorrectionBatch batch = correct(measurements);
    ASSERT_EQ(batch.clusters.size(), static_cast<std::size_t>(kClusters));
    ASSERT_EQ(batch.rows.size(), 2u * kClusters);
    for (int i = 0; i < kClusters; ++i) {
        SCOPED_TRACE(i);
        const BatchCluster& cluster = batch.clusters[static_cast<std::size_t>(i)];
        EXPECT_EQ(cluster.sample, "s" + std::to_string(i));
        ASSERT_EQ(cluster.outcome, ClusterOutcome::Corrected);
        EXPECT_NEAR(cluster.correction->amounts[1], 1, 1e-12);
        // Cluster i owns row i and, counted from the end, row 5999 - i: for s0 these are rows 0
        // and 5999, for s2999 rows 2999 and 3000.
        EXPECT_EQ(batch.rows[static_cast<std::size_t>(i)].cluster, static_cast<std::size_t>(i));
        EXPECT_EQ(batch.rows[static_cast<std::size_t>(2 * kClusters - 1 - i)].cluster, static_cast<std::size_t>(i));
    }
}

TEST_F(BatchCorrection, EachClusterNamesItsOwnRowsAndDefinitions)
{
    // ge1 and ge2 share a formula that fails (Ge is not in the table), so
    // they share its species patterns, but not where they are defined.
    const char* metabolites = "name\tformula\nmethane\tCH4\nge1\tCH3Ge\nge2\tCH3Ge\n";
    std::string measurements = kHeader;
    for (const char* cluster : {"s1\tunknown\t", "s2\tunknown\t", "s3\tmethane\tTBDMS", "s4\tmethane\tTBDMS",
                                "s5\tge1\t", "s6\tge2\t"})
        measurements += std::string(cluster) + "\t0\t3.07\n" + cluster + "\t1\t0.93\n";
    const CorrectionBatch batch = correct(measurements, metabolites);
    const std::vector<std::string> expected = {
        "m.tsv, line 2, column 2 (metabolite): the metabolite unknown is not in met.tsv.",
        "m.tsv, line 4, column 2 (metabolite): the metabolite unknown is not in met.tsv.",
        "m.tsv, line 6, column 3 (derivative): the derivative TBDMS is not in der.tsv.",
        "m.tsv, line 8, column 3 (derivative): the derivative TBDMS is not in der.tsv.",
        "met.tsv, line 3, column 2 (formula): The element Ge is not in the isotope table t.txt.",
        "met.tsv, line 4, column 2 (formula): The element Ge is not in the isotope table t.txt.",
    };
    ASSERT_EQ(batch.clusters.size(), expected.size());
    // The whole list is compared, so a cluster reports its trouble once even though both of its
    // rows carry the same unknown name.
    for (std::size_t c = 0; c < expected.size(); ++c) {
        SCOPED_TRACE(batch.clusters[c].sample);
        EXPECT_EQ(batch.clusters[c].problems, std::vector<std::string>{expected[c]});
    }
}

// Two ways of being too large, each with its own message, and a plain methane cluster after them
// that must still be corrected.
TEST_F(BatchCorrection, ClustersTooLargeToCorrectFailAlone)
{
    // One carbon more than the correction handles, so the limit itself is what fails.
    const std::string big = "C" + std::to_string(kMaxLabelableAtoms + 1) + "H4";
    const std::string metabolites = std::string(kMetabolites) + "big\t" + big + "\nhuge\tC10000H20002\n";
    std::string measurements = std::string(kHeader) + "s1\thuge\t\t0\t1\n";  // far too few positions
    // Runs to kMaxLabelableAtoms + 1 inclusive, which gives one position for each species of big,
    // from none labeled to all labeled. With fewer, the cluster could fail for missing positions
    // and the atom limit would go untested.
    for (int j = 0; j <= kMaxLabelableAtoms + 1; ++j)
        measurements += "s2\tbig\t\t" + std::to_string(j) + "\t1\n";
    measurements += "s3\tmethane\t\t0\t3.07\ns3\tmethane\t\t1\t0.93\n";
    const CorrectionBatch batch = correct(measurements, metabolites);
    ASSERT_EQ(batch.clusters.size(), 3u);
    // The 10000 carbons make 10001 species, since having no labeled atom counts as one. The
    // shortage of positions is what gets reported.
    EXPECT_THAT(batch.clusters[0].problems.at(0),
                StrEq("m.tsv, line 2 (sample s1, metabolite huge): Only M+0 was measured, but telling the 10001 "
                      "species with 0 to 10000 labeled atoms apart needs at least M+0 to M+10000."));
    EXPECT_THAT(batch.clusters[1].problems.at(0),
                HasSubstr(": " + std::to_string(kMaxLabelableAtoms + 1)
                          + " atoms of C can carry the label, more than the correction handles ("
                          + std::to_string(kMaxLabelableAtoms) + ")"));
    EXPECT_EQ(batch.clusters[2].outcome, ClusterOutcome::Corrected);
}

// Names come from the measured table as they are, and a raw escape sequence could clear or
// recolour a terminal that shows the report. The text therefore has to carry each control byte as
// visible characters.
TEST_F(BatchCorrection, TextReportShowsControlBytesInNamesEscaped)
{
    const CorrectionBatch batch = correct(std::string(kHeader)
                                          + "s\x1b[2J1\tmethane\t\t0\t3.07\n"
                                            "s\x1b[2J1\tmethane\t\t1\t0.93\n"
                                            "s2\tmeth\x07\t\t0\t1\n");  // unknown, so not corrected
    const std::string text = CorrectionText(batch);
    EXPECT_THAT(text, StartsWith("sample s\\x1b[2J1, metabolite methane (CH4): 1 of its 1 C atoms"));
    EXPECT_THAT(text, HasSubstr("\nsample s2, metabolite meth\\x07: not corrected\n"));
    // The cast is needed where char is signed: bytes of 0x80 and above would otherwise be negative
    // and be taken for control bytes. Line feed and tab are let through because the report itself
    // is laid out with them.
    for (const char c : text)
        EXPECT_TRUE(c == '\n' || c == '\t' || static_cast<unsigned char>(c) >= 0x20) << "a raw control byte";
}

// Typed values have no file, so messages count them from 1 and add the position, which counts from
// 0: the second value is M+1.
TEST(CorrectOneCluster, NamesABadValueByItsPlace)
{
    const IsotopeTable table = ParseIsotopeTable(OneCarbonTable(), "t.txt");
    EXPECT_THAT([&] { CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt}, PositionalValues({"3.07", "0.9x"})); },
                ThrowsCalculationError(
                    StrEq("Value 2 (M+1): \"0.9x\" is not a number. Numbers use '.' as the decimal mark.")));
    EXPECT_THAT([&] { CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt}, PositionalValues({"1e400", "1"})); },
                ThrowsCalculationError(StartsWith("Value 1 (M+0): \"1e400\" is a number too large for a double")));
    // The derivative is given here as a formula and not as a name to look up, so the message
    // quotes the formula.
    EXPECT_THAT([&] { CorrectOneCluster(table, "t.txt", {"CH4", "Si99999", std::nullopt}, PositionalValues({"3", "1"})); },
                ThrowsCalculationError(StartsWith("the derivative Si99999: The count after Si is too large")));
    // As many positions as a batch's cluster may have, and not one more.
    EXPECT_EQ(CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt},
                                PositionalValues(std::vector<std::string>(kMaxClusterPositions, "1")))
                  .clusters.front()
                  .outcome,
              ClusterOutcome::Corrected);
    // One value over the limit is refused by an exception, before there is a cluster that could
    // carry the problem.
    EXPECT_THAT([&] {
        CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt},
                          PositionalValues(std::vector<std::string>(kMaxClusterPositions + 1, "1")));
    },
                ThrowsCalculationError(
                    StrEq("32769 values were given, more than the 32768 (M+0 to M+32767) a cluster may have.")));
    // Values get their isotopologue from their place, so the third one becomes "2". The "-0" must
    // be shown as a plain 0 in the report.
    const CorrectionBatch batch =
        CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt}, PositionalValues({"3.07", "0.93", "-0"}));
    ASSERT_EQ(batch.clusters.size(), 1u);
    EXPECT_EQ(batch.rows.size(), 3u);
    EXPECT_EQ(batch.rows[2].isotopologue, "2");
    // M+2 lies past the last species of a one-carbon molecule, so its corrected area and fraction
    // are "-", but as it was measured it still has a residuum.
    EXPECT_THAT(CorrectionText(batch), StartsWith("CH4: 1 of its 1 C atoms can carry the label X\n"
                                                  "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n"
                                                  "M+0\t3.07\t3\t75 %\t0 %\n"
                                                  "M+1\t0.93\t1\t25 %\t0 %\n"
                                                  "M+2\t0\t-\t-\t0 %\n"
                                                  "mean enrichment: 25 %\n"));
}

// NA typed for a value is a position not measured, as in a file: left out of
// the fit, the hand-worked 75 : 25 of CH4 unchanged, and said so.
TEST(CorrectOneCluster, ANaValueIsAPositionNotMeasured)
{
    const IsotopeTable table = ParseIsotopeTable(OneCarbonTable(), "t.txt");
    const CorrectionBatch batch =
        CorrectOneCluster(table, "t.txt", {"CH4", "", std::nullopt}, PositionalValues({"3.07", "0.93", "NA"}));
    ASSERT_EQ(batch.clusters.front().outcome, ClusterOutcome::Corrected);
    // Unlike a measured 0, which gives M+2 a residuum of 0 %, a value not measured has nothing to
    // compare with and shows "-". The two values left are still enough for the two species.
    EXPECT_THAT(CorrectionText(batch), StartsWith("CH4: 1 of its 1 C atoms can carry the label X\n"
                                                  "M+2 was not measured (NA or an empty field): left out of the fit.\n"
                                                  "isotopologue\tarea\tcorrected area\tfraction\tresiduum\n"
                                                  "M+0\t3.07\t3\t75 %\t0 %\n"
                                                  "M+1\t0.93\t1\t25 %\t0 %\n"
                                                  "M+2\tnot measured\t-\t-\t-\n"));
}

}  // namespace

namespace {

// Several tracers stream as one does: each cluster handed on once its rows
// are read, before its rows, which name their peaks; a row's position is the
// peak it names, whatever order the rows of a cluster come in; a cluster
// that waits for an earlier one comes with its patterns all the same.
TEST(SeveralTracerBatch, HandsEachClusterOnOnceItsRowsAreReadAndEachRowItsPeak)
{
    // HCN has one carbon and one nitrogen, so with both as tracers its species are C0N0, C0N1,
    // C1N0 and C1N1, the four peaks expected below.
    const IsotopeTable table = ParseIsotopeTable(kHcnFixture, "t.txt");
    const CorrectionModel model = HcnHighResolutionModel();
    // 10 unlabeled and 30 C1N0 molecules: 13 at C0N0, 27 at C1N0.
    const std::string measurements = "sample\tmetabolite\tisotopologue\tarea\n"
                                     "a\thcn\tC1N0\t27\na\thcn\tC0N0\t13\na\thcn\tC1N1\t0\na\thcn\tC0N1\t0\n"
                                     "b\thcn\tC0N0\t13\n"
                                     "c\thcn\tC0N0\t13\nc\thcn\tC0N1\t0\nc\thcn\tC1N0\t27\nc\thcn\tC1N1\t0\n"
                                     "b\thcn\tC0N1\t0\nb\thcn\tC1N0\t27\nb\thcn\tC2N0\t0\n";
    // Notes whether a cluster has a correction and how many peaks its patterns hold, which shows
    // that the patterns are still there when a cluster has waited or failed.
    struct Events : CorrectionSink {
        std::vector<std::string> events;
        void cluster(const BatchCluster& cluster) override
        {
            events.push_back("cluster " + cluster.sample + (cluster.correction ? "" : " failed")
                             + (cluster.modelled ? ", peaks " + std::to_string(cluster.modelled->patterns.peaks.size())
                                                 : std::string()));
        }
        // Looks the fraction up by the row's position and not by its order in the cluster. A
        // position may be absent, as for a peak the molecule does not have, so it is tested before
        // use.
        void row(const BatchRow& row, const ClusterCorrection* correction) override
        {
            events.push_back("row " + row.sample + " " + row.isotopologue + " "
                             + (correction == nullptr || !row.position
                                    ? std::string("-")
                                    : NumberToText(correction->fractions[*row.position], '.', 6)));
        }
    } sink;
    EXPECT_EQ(CorrectBatch(table, "t.txt", {measurements, "m.tsv", "name\tformula\nhcn\tHCN\n", "met.tsv",
                                            std::nullopt, ""},
                           sink, model),
              3U);
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "cluster a, peaks 4", "row a C1N0 0.75", "row a C0N0 0.25", "row a C1N1 0",
                               "row a C0N1 0",
                               // b's peak C2N0 is none of HCN's: b fails, c waits for it
                               "cluster b failed, peaks 4", "row b C0N0 -", "cluster c, peaks 4", "row c C0N0 0.25",
                               "row c C0N1 0", "row c C1N0 0.75", "row c C1N1 0", "row b C0N1 -", "row b C1N0 -",
                               "row b C2N0 -",
                           }));
}

}  // namespace
