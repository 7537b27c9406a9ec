/*
 * Fills two item models from a batch of corrected clusters: one with a row per cluster, one with
 * the peaks of a single cluster. Both rebuild the model from nothing and make their cells with the
 * same small helpers, which store a display text and, under the sort role, the value to sort by.
 * Confidence data is optional throughout: where it is absent, a cell falls back to the plain
 * percentage.
 */
#include "two_tracer_tables.h"

#include "correction_uncertainty.h"
#include "locale_number.h"

#include <QStringList>

#include <optional>

namespace {

QStandardItem* textItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    // Text cells carry the sort role too, so a view can sort every column by the same role.
    item->setData(text, kTwoTracerSortRole);
    item->setEditable(false);
    return item;
}

// A number shown as display gives it; none is an empty cell that sorts first.
template <typename Display>
QStandardItem* numberItem(const std::optional<double>& number, Display display)
{
    auto* item = new QStandardItem(number ? QString::fromStdString(display(*number)) : QString());
    // The number itself is stored, not its text, so 10 sorts after 9; a missing number leaves an
    // invalid QVariant.
    item->setData(number ? QVariant(*number) : QVariant(), kTwoTracerSortRole);
    item->setEditable(false);
    return item;
}

QStandardItem* percentItem(const std::optional<double>& fraction) { return numberItem(fraction, LocalePercentText); }

// A fraction with its confidence where it has one, sorted by the fraction.
QStandardItem* confidenceItem(const std::optional<double>& fraction, const Uncertainty* uncertainty)
{
    // A confidence without a fraction is ignored, and the cell stays empty.
    if (uncertainty == nullptr || !fraction)
        return percentItem(fraction);
    // The lambda ignores its argument because the uncertainty supplies the whole text. The
    // fraction still goes into the sort role, so cells with and without confidence sort together.
    return numberItem(fraction, [uncertainty](double) { return UncertaintyText(*uncertainty, LocaleDecimalSeparator()); });
}
QStandardItem* areaItem(const std::optional<double>& area) { return numberItem(area, LocaleAreaText); }

QString statusOf(const TwoTracerCluster& cluster)
{
    // A correction takes precedence: a cluster that has one reads "done" even if it also lists
    // problems. Without one, problems separate "failed" from "not detected".
    if (cluster.correction)
        return QStringLiteral("done");
    if (cluster.problems.empty())
        return QStringLiteral("not detected");
    return QStringLiteral("failed: ") + QString::fromStdString(cluster.problems.front());
}

}  // namespace

void FillTwoTracerResults(QStandardItemModel& model, const TwoTracerBatch& batch,
                          const std::array<TracerLabel, 2>& tracers,
                          const std::vector<TwoTracerClusterUncertainty>* uncertainties)
{
    // clear() drops the headers along with the rows, so they are set again on every fill.
    model.clear();
    QStringList headers = {QStringLiteral("sample"), QStringLiteral("metabolite"), QStringLiteral("derivative"),
                           QStringLiteral("status")};
    for (const TracerLabel& tracer : tracers)
        headers << QStringLiteral("mean enrichment %1").arg(QString::fromStdString(tracer.tracer.element));
    headers << QStringLiteral("misfit");
    model.setHorizontalHeaderLabels(headers);
    for (std::size_t c = 0; c < batch.clusters.size(); ++c) {
        const TwoTracerCluster& cluster = batch.clusters[c];
        // Estimates are matched to clusters by index. A null, empty or shorter list leaves the
        // remaining clusters without an estimate.
        const TwoTracerClusterUncertainty* estimate =
            uncertainties != nullptr && c < uncertainties->size() ? &(*uncertainties)[c] : nullptr;
        // An estimate may hold only a problem and no uncertainty; then sure is null and the
        // enrichments show without confidence.
        const TwoTracerUncertainty* sure = estimate != nullptr && estimate->uncertainty ? &*estimate->uncertainty
                                                                                          : nullptr;
        QList<QStandardItem*> row = {textItem(QString::fromStdString(cluster.sample)),
                                     textItem(QString::fromStdString(cluster.metabolite)),
                                     textItem(QString::fromStdString(cluster.derivative)), textItem(statusOf(cluster))};
        // The tooltip collects problems first, then warnings, then the reason for a missing
        // confidence, one per line.
        QStringList problems;
        for (const std::string& line : cluster.problems)
            problems << QString::fromStdString(line);
        for (const std::string& line : cluster.warnings)
            problems << QString::fromStdString(line);
        if (estimate != nullptr && !estimate->problem.empty())
            problems << QStringLiteral("no confidence: ") + QString::fromStdString(estimate->problem);
        // The status cell is the last one only at this point, so this must come before the
        // enrichment cells are appended.
        row.back()->setToolTip(problems.join(QLatin1Char('\n')));
        // Only problems colour the row, not warnings. The row holds just the first four cells
        // here, so the numbers added below keep their normal colour.
        if (!cluster.problems.empty())
            for (QStandardItem* item : row)
                item->setForeground(Qt::red);
        // The order must follow the headers: with two tracers a row has 4 + 2 + 1 = 7 cells.
        for (std::size_t t = 0; t < tracers.size(); ++t)
            row << confidenceItem(cluster.correction ? cluster.correction->meanEnrichment[t] : std::nullopt,
                                  sure != nullptr && sure->enrichments[t] ? &*sure->enrichments[t] : nullptr);
        // The misfit exists only with a correction; otherwise the cell is empty.
        row << percentItem(cluster.correction ? std::optional<double>(cluster.correction->misfit) : std::nullopt);
        // The model takes ownership of the items, which is why none are deleted here.
        model.appendRow(row);
    }
}

void FillTwoTracerPeaks(QStandardItemModel& model, const TwoTracerCluster* cluster,
                        const TwoTracerUncertainty* uncertainty)
{
    model.clear();
    model.setHorizontalHeaderLabels({QStringLiteral("isotopologue"), QStringLiteral("measured"),
                                     QStringLiteral("corrected"), QStringLiteral("fraction"),
                                     QStringLiteral("residuum")});
    // The headers are already set, so without a cluster the table is empty but labelled.
    if (cluster == nullptr)
        return;
    // Without both patterns and correction there is nothing to compare, so rows have two cells and
    // the last three columns stay blank.
    if (!cluster->patterns || !cluster->correction) {
        for (const auto& [name, area] : cluster->measured)
            model.appendRow({textItem(QString::fromStdString(name)), areaItem(area)});
        return;
    }
    const TwoTracerCorrection& correction = *cluster->correction;
    // Peak p indexes measured, amounts, fractions and residua alike, so each must hold at least as
    // many entries as there are peaks. Only the uncertainty's fractions may be shorter, as their
    // length is checked.
    for (std::size_t p = 0; p < cluster->patterns->peaks.size(); ++p)
        model.appendRow({textItem(QString::fromStdString(cluster->patterns->peaks[p].name)),
                         areaItem(correction.measured[p]), areaItem(correction.amounts[p]),
                         confidenceItem(correction.fractions[p], uncertainty != nullptr && p < uncertainty->fractions.size()
                                                                     ? &uncertainty->fractions[p]
                                                                     : nullptr),
                         percentItem(correction.residua[p])});
}
