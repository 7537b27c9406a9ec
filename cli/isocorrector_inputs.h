#pragma once

#include "correction_batch.h"
#include "correction_options.h"
#include "correction_run.h"
#include "isocorrector_measurements.h"
#include "isotope_table.h"

#include <iosfwd>
#include <optional>
#include <string>

// correct's isotope table and, for a batch, its tables, read ahead; each of
// IsoCorrectoR's three files, told by its header, stands in for ours: the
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

// CorrectFromOptions with inputs read ahead, the tracers' line noted first and
// the messages' places in IsoCorrectoR's measurements those of the file.
std::size_t CorrectFromInputs(const CorrectionOptions& options, const CorrectionInputTexts& inputs, std::istream& in,
                              CorrectionSink& sink, std::string_view purpose, const ProgressReport& progress = {},
                              WorkerPool* pool = nullptr);

// Reads them for options, standard input from in; with an elements file sets
// options.model's tracers, to the elements the molecules' Lab terms name
// (those of options.model's tracers when none does). Throws CalculationError
// for a file that cannot be read, with the readers' messages, for several
// tracers below ultra-high resolution, for molecules whose Lab terms name an
// element that is no tracer's, and for --group-by with IsoCorrectoR's
// measurements, which have no such column (groupBy, correct's or plot's).
void ReadCorrectionInputs(CorrectionOptions& options, const std::optional<std::string>& groupBy, std::istream& in,
                          CorrectionInputTexts& inputs);
