#pragma once

#include "correction_batch.h"
#include "correction_model.h"
#include "isocorrector_measurements.h"
#include "isotope_table.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The texts of a batch's tables as read; metabolites and derivatives are
// nullopt when no such table is given.
struct BatchTexts {
    std::string measurements;
    std::optional<std::string> metabolites;
    std::optional<std::string> derivatives;
};

// A correction's isotope table and, for a batch, its tables, read ahead; each
// of IsoCorrectoR's three files, told by its header, stands in for ours: the
// elements file for the isotope table, the molecules file for the metabolites
// table, its measurements file for the measurements.
struct CorrectionInputTexts {
    IsotopeTable table;
    BatchTexts texts;                        // a batch's
    std::optional<CorrectionTables> tables;  // a batch's, viewing texts
    // The report's line on the tracers an elements file gave; "" for none.
    std::string tracerNote;
    // IsoCorrectoR's measurements as the batch reads them, when given.
    std::optional<LongMeasurements> longMeasurements;
};

// Hands each cluster on to sink with the places in IsoCorrectoR's
// measurements that its messages name written as the file's (FilePlaces);
// everything else as it comes.
class FilePlaceSink : public CorrectionSink {
public:
    FilePlaceSink(const LongMeasurements& measurements, CorrectionSink& sink) : measurements_(measurements), sink_(sink)
    {
    }
    void cluster(const BatchCluster& cluster) override;
    void row(const BatchRow& row, const ClusterCorrection* correction) override { sink_.row(row, correction); }
    void clusterCount(std::size_t clusters) override { sink_.clusterCount(clusters); }
    void note(const std::string& line) override { sink_.note(line); }
    void prepare(std::span<const NumberedCluster> clusters) override { sink_.prepare(clusters); }
    void tandem() override { sink_.tandem(); }

private:
    const LongMeasurements& measurements_;
    CorrectionSink& sink_;
};

// Reads a batch's tables into the texts and returns them, named as messages
// name them; throws CalculationError for a file that cannot be read.
using BatchTablesReader = std::function<CorrectionTables(BatchTexts&)>;

// Reads the isotope table at table (named by PathForMessage) and then, with
// readBatch (none for one typed cluster), the batch's tables into inputs,
// converting IsoCorrectoR's files to ours; with an elements file sets model's
// tracers, to the elements the molecules' Lab terms name (those of model's
// tracers when none does). Throws CalculationError for a file that cannot be
// read, with the readers' messages, for several tracers below ultra-high
// resolution, for molecules whose Lab terms name an element that is no
// tracer's, and for groupBy (the column --group-by names, none where there is
// no such option) with IsoCorrectoR's measurements, which have no such column.
void ReadCorrectionInputs(const std::filesystem::path& table, const BatchTablesReader& readBatch,
                          const std::optional<std::string>& groupBy, CorrectionModel& model,
                          CorrectionInputTexts& inputs);

// Runs correct on the sink that inputs' clusters go to: the tracers' line
// noted to sink first, and the messages' places in IsoCorrectoR's
// measurements written as the file's. Returns what correct returns.
std::size_t CorrectWithInputs(const CorrectionInputTexts& inputs, CorrectionSink& sink,
                              const std::function<std::size_t(CorrectionSink&)>& correct);
