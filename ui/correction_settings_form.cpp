/*
 * Lays out the fields of a correction's settings and turns what they hold into a
 * CorrectionRequest. The constructor builds the rows; files set from outside, picked in a dialog
 * or typed all end up as text in the same line edits, and nothing is checked until request is
 * called. It then reads files, model and replicates in that order, and the first field that cannot
 * be used throws a CalculationError, whose message request returns in place of a request. List
 * choices are read by row number, so the order of items in a list and of the constants that
 * interpret it must agree.
 */
#include "correction_settings_form.h"

#include "calculation_error.h"
#include "file_dialogs.h"
#include "last_folder.h"
#include "locale_number.h"
#include "path_text.h"
#include "widget_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <array>

namespace {

// What the tracer list offers: the element whose atoms carry the label and the
// isotope table's symbol of a labeled atom. The symbol needs a line of its own
// in the table (the example table has X only).
struct TracerChoice {
    const char* caption;
    const char* element;
    const char* labelSymbol;
};
// Every tracer list is filled from this array in its order, and tracerChoice turns a row back into
// an entry by index. The first entry is what the first list starts with.
constexpr std::array<TracerChoice, 4> kTracerChoices = {{
    {"13C (C=X)", "C", "X"},
    {"15N (N=Z)", "N", "Z"},
    {"2H (H=D)", "H", "D"},
    {"18O (O=Q)", "O", "Q"},
}};

// The rows of the form's grid.
enum FormRow { kTableRow, kMeasurementsRow, kMetabolitesRow, kDerivativesRow, kTracerRow, kPurityRow, kResolutionRow,
               kNoiseRow };
// The resolution list: its rows, and the formulas as correct's --resolution-formula names them.
enum ResolutionChoice { kLowResolution, kHighResolution, kUltraResolution };
// The chosen text goes back through ParseResolutionFormula in modelToUse, so each entry must be a
// name which that function accepts.
constexpr std::array<const char*, 3> kResolutionFormulas = {"orbitrap", "ft-icr", "constant"};
// What asks for high resolution in the window, as a refusal names it.
constexpr const char* kHighResolutionChoice = "the resolution choice high";
// What needs the resolving power, its m/z and the charge, as a message names it.
constexpr const char* kHighResolutionSubject = "High resolution";
// Both the noise field's initial text and the word that replicatesToDraw compares with, so the two
// stay in step.
constexpr const char* kNoNoise = "none";
constexpr const char* kNoFurtherTracer = "none";
// The row must stay the first: tracersToUse subtracts 1 from the rows after it to reach
// kTracerChoices.
constexpr int kNoFurtherTracerRow = 0;
// The further tracers' lists as the window and its messages name them.
struct FurtherTracer {
    const char* name;
    const char* caption;
};
// Entry t describes the tracer with ordinal t + 1, as the first tracer has its own list. The size
// follows kMaxTracers: were that raised without adding entries here and to the ordinals, the
// missing ones would hold null pointers.
constexpr std::array<FurtherTracer, kMaxTracers - 1> kFurtherTracers = {{
    {"secondTracer", "second tracer"},
    {"thirdTracer", "third tracer"},
    {"fourthTracer", "fourth tracer"},
}};
// The tracers in a message: "The second tracer is the first".
constexpr std::array<const char*, kMaxTracers> kTracerOrdinals = {"first", "second", "third", "fourth"};
constexpr int kMaxFieldCharacters = 24;  // wide enough for 0.995 or 70000 with room

// What a field holds, without the blanks around it.
std::string fieldText(const QLineEdit& field) { return field.text().trimmed().toStdString(); }

// The decimal marks a number field is read with: the locale's, then a point.
std::string fieldMarks() { return {LocaleDecimalSeparator(), '.'}; }

// The value check gives; throws CalculationError saying what subject ("The seed") needs for none.
template <typename Value>
Value checked(const char* subject, const SettingCheck<Value>& check)
{
    // needs must read on from the subject, since the two are joined into one sentence with a full
    // stop added.
    if (!check.value)
        throw CalculationError(std::string(subject) + " " + check.needs + ".");
    return *check.value;
}

void limitWidth(std::initializer_list<QLineEdit*> fields)
{
    for (QLineEdit* field : fields)
        field->setMaximumWidth(field->fontMetrics().averageCharWidth() * kMaxFieldCharacters);
}

// A combo box with nothing selected reports row -1, which is read here as the first choice; a row
// past the end makes at() throw.
const TracerChoice& tracerChoice(int row) { return kTracerChoices.at(static_cast<std::size_t>(std::max(0, row))); }

}  // namespace

CorrectionSettingsForm::CorrectionSettingsForm(FileDialogs& dialogs, const std::filesystem::path& tablePath,
                                               QWidget* parent)
    : QWidget(parent), dialogs_(dialogs)
{
    // The grid has no parent while it is filled; setLayout at the end gives it and the widgets in
    // it to the form.
    auto* grid = new QGridLayout;
    tableFile_ = addFileRow(grid, kTableRow, "isotope table:", "tableFile", QString::fromUtf8(kTableFilter));
    measurementsFile_ = addFileRow(grid, kMeasurementsRow, "measurements:", "measurementsFile",
                                   QString::fromUtf8(kInputTableFilter));
    metabolitesFile_ = addFileRow(grid, kMetabolitesRow, "metabolites:", "metabolitesFile",
                                  QString::fromUtf8(kInputTableFilter));
    derivativesFile_ = addFileRow(grid, kDerivativesRow, "derivatives (optional):", "derivativesFile",
                                  QString::fromUtf8(kInputTableFilter));
    tableFile_->setText(PathText(tablePath));
    measurementsFile_->setPlaceholderText(QStringLiteral("choose a file, or drop one on the window"));
    addTracerRows(grid);
    addResolutionRow(grid);
    addNoiseRow(grid);
    grid->setContentsMargins(0, 0, 0, 0);
    setLayout(grid);
}

QLineEdit* CorrectionSettingsForm::addFileRow(QGridLayout* grid, int row, const char* caption, const char* name,
                                              const QString& filter)
{
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromUtf8(name));
    // The caption is also what chooseFile passes to the file dialog along with the filter, so
    // changing it changes both.
    field->setAccessibleName(QString::fromUtf8(caption));
    auto* choose = new QPushButton(QStringLiteral("Choose..."));
    // The button's name derives from the field's: "tableFile" gives "tableFileChoose".
    choose->setObjectName(QString::fromUtf8(name) + QStringLiteral("Choose"));
    // field and filter are captured by value because both parameters are gone by the time the
    // button is clicked.
    connect(choose, &QPushButton::clicked, this, [this, field, filter] { chooseFile(field, filter); });
    grid->addWidget(new QLabel(QString::fromUtf8(caption)), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(choose, row, 2);
    return field;
}

void CorrectionSettingsForm::addTracerRows(QGridLayout* grid)
{
    tracer_ = new QComboBox;
    tracer_->setObjectName(QStringLiteral("tracer"));
    for (const TracerChoice& choice : kTracerChoices)
        tracer_->addItem(QString::fromUtf8(choice.caption));
    tracer_->setToolTip(QStringLiteral("The element whose atoms carry the label, and the isotope table's symbol "
                                       "of a labeled atom: the table needs a line for that symbol."));
    grid->addWidget(new QLabel(QStringLiteral("tracer:")), kTracerRow, 0);
    std::vector<QWidget*> row{tracer_};
    for (std::size_t t = 0; t < kFurtherTracers.size(); ++t) {
        // A reference to the member's own pointer, so that the assignment below stores the new
        // list in furtherTracers_.
        QComboBox*& further = furtherTracers_[t];
        further = new QComboBox;
        further->setObjectName(QString::fromUtf8(kFurtherTracers[t].name));
        further->setAccessibleName(QString::fromUtf8(kFurtherTracers[t].caption));
        // The extra first item shifts the tracers down by one: 15N is row 1 in the first tracer's
        // list but row 2 here.
        further->addItem(QString::fromUtf8(kNoFurtherTracer));
        for (const TracerChoice& choice : kTracerChoices)
            further->addItem(QString::fromUtf8(choice.caption));
        further->setToolTip(QStringLiteral("A further label in the same molecules, as correct with one --tracer "
                                           "option per label: the isotopologue column then names each peak by its "
                                           "label counts (C2N1)."));
        row.push_back(CaptionLabel(kFurtherTracers[t].caption));
        row.push_back(further);
    }
    grid->addLayout(RowOf(row), kTracerRow, 1);

    purity_ = new QLineEdit;
    purity_->setObjectName(QStringLiteral("tracerPurity"));
    purity_->setAccessibleName(QStringLiteral("tracer purity"));
    purity_->setPlaceholderText(QStringLiteral("as in the isotope table"));
    purity_->setToolTip(QStringLiteral("The share of the heavy isotope in a labeled atom, above 0 and at most 1 "
                                       "(0.99 for 99 %); empty: the table's line for the labeled atom."));
    tracerNaturalAbundance_ = new QCheckBox(QStringLiteral("tracer natural abundance"));
    tracerNaturalAbundance_->setObjectName(QStringLiteral("tracerNaturalAbundance"));
    tracerNaturalAbundance_->setChecked(true);
    tracerNaturalAbundance_->setToolTip(QStringLiteral("Unchecked: the labelable atoms that carry no label are "
                                                       "taken as the lightest isotope alone."));
    grid->addWidget(new QLabel(QStringLiteral("tracer purity:")), kPurityRow, 0);
    grid->addLayout(RowOf({purity_, tracerNaturalAbundance_}), kPurityRow, 1);
}

void CorrectionSettingsForm::addResolutionRow(QGridLayout* grid)
{
    resolution_ = new QComboBox;
    resolution_->setObjectName(QStringLiteral("resolution"));
    // The items must stand in the order of ResolutionChoice, whose values are compared with the
    // current row.
    resolution_->addItems({QStringLiteral("low"), QStringLiteral("high"), QStringLiteral("ultra")});
    resolution_->setToolTip(QStringLiteral("Low: every mass at its nearest whole number. High: the peaks as an "
                                           "instrument of that resolving power separates them. Ultra: every "
                                           "isotopologue of another composition resolved, the tracer elements' own "
                                           "isotopes together."));
    resolvingPower_ = new QLineEdit;
    resolvingPower_->setObjectName(QStringLiteral("resolvingPower"));
    resolvingPower_->setAccessibleName(QStringLiteral("resolving power"));
    resolvingPower_->setPlaceholderText(QStringLiteral("R, e.g. 70000"));
    // 400 is real text and is read as the value if left alone, unlike the placeholder of the
    // resolving power, which counts as an empty field.
    resolutionAt_ = new QLineEdit(QStringLiteral("400"));
    resolutionAt_->setObjectName(QStringLiteral("resolutionAt"));
    resolutionAt_->setAccessibleName(QStringLiteral("at m/z"));
    // purity_ is created in addTracerRows, so that function has to run before this one.
    limitWidth({purity_, resolvingPower_, resolutionAt_});
    resolutionFormula_ = new QComboBox;
    resolutionFormula_->setObjectName(QStringLiteral("resolutionFormula"));
    for (const char* formula : kResolutionFormulas)
        resolutionFormula_->addItem(QString::fromUtf8(formula));
    charge_ = new QSpinBox;
    charge_->setObjectName(QStringLiteral("charge"));
    // The range runs through 0, so the spin box alone does not rule that charge out; modelToUse
    // passes the value to CheckCharge.
    charge_->setRange(-kMaxCharge, kMaxCharge);
    charge_->setValue(1);
    grid->addWidget(new QLabel(QStringLiteral("resolution:")), kResolutionRow, 0);
    grid->addLayout(RowOf({resolution_, resolvingPower_, CaptionLabel("at m/z"), resolutionAt_, resolutionFormula_,
                           CaptionLabel("charge"), charge_}),
                    kResolutionRow, 1);
    connect(resolution_, &QComboBox::currentIndexChanged, this, &CorrectionSettingsForm::showResolutionFields);
    // Adding the items selected the first one before the signal was connected, so this call sets
    // the initial state: low resolution, with the fields for high disabled.
    showResolutionFields();
}

void CorrectionSettingsForm::addNoiseRow(QGridLayout* grid)
{
    noise_ = new QLineEdit(QString::fromUtf8(kNoNoise));
    noise_->setObjectName(QStringLiteral("noise"));
    noise_->setAccessibleName(QStringLiteral("noise"));
    noise_->setToolTip(QStringLiteral("The measurements' standard deviation: relative to each value (0.01 for 1 %) "
                                      "or absolute with abs (0.002abs, of the cluster's sum of 1); none: no "
                                      "confidence. Each cluster is corrected again that many times with that noise."));
    replicates_ = new QSpinBox;
    replicates_->setObjectName(QStringLiteral("replicates"));
    // The range has to be set before the value, because setValue clamps to the range in force,
    // which is 0 to 99 in a new spin box.
    replicates_->setRange(kMinReplicates, kMaxReplicates);
    replicates_->setGroupSeparatorShown(true);
    replicates_->setValue(kDefaultCorrectReplicates);
    seed_ = new QLineEdit(QString::number(kDefaultSeed));
    seed_->setObjectName(QStringLiteral("seed"));
    seed_->setAccessibleName(QStringLiteral("seed"));
    limitWidth({noise_, seed_});
    grid->addWidget(new QLabel(QStringLiteral("noise (confidence):")), kNoiseRow, 0);
    grid->addLayout(RowOf({noise_, CaptionLabel("replicates"), replicates_, CaptionLabel("seed"), seed_}), kNoiseRow, 1);
}

// This and the three setters below replace the text without checking it; a bad path shows up only
// later.
void CorrectionSettingsForm::setTableFile(const QString& path) { tableFile_->setText(path); }
void CorrectionSettingsForm::setMeasurementsFile(const QString& path) { measurementsFile_->setText(path); }
void CorrectionSettingsForm::setMetabolitesFile(const QString& path) { metabolitesFile_->setText(path); }
void CorrectionSettingsForm::setDerivativesFile(const QString& path) { derivativesFile_->setText(path); }

void CorrectionSettingsForm::chooseFile(QLineEdit* field, const QString& filter)
{
    const QString chosen = dialogs_.openFileName(window(), field->accessibleName(), LastFolder(), filter);
    // A cancelled dialog gives an empty string; the field then keeps its text and the remembered
    // folder stays as it was.
    if (chosen.isEmpty())
        return;
    field->setText(chosen);
    // The folder is shared by all file rows, so the next dialog starts from it whichever button
    // opens it.
    RememberFolderOf(chosen);
}

void CorrectionSettingsForm::showResolutionFields()
{
    // Disabled fields keep their text, so switching to low and back to high loses nothing;
    // modelToUse reads them for high alone.
    const bool high = resolution_->currentIndex() == kHighResolution;
    for (QWidget* field : std::initializer_list<QWidget*>{resolvingPower_, resolutionAt_, resolutionFormula_, charge_})
        field->setEnabled(high);
}

CorrectionFiles CorrectionSettingsForm::namedFiles() const
{
    // The paths are taken as the fields stand, blank ones included, and derivatives is given a
    // value even when its field is empty. filesToCorrect adds the checks.
    return {PathOf(tableFile_->text()), PathOf(measurementsFile_->text()), PathOf(metabolitesFile_->text()),
            PathOf(derivativesFile_->text())};
}

std::variant<CorrectionRequest, QString> CorrectionSettingsForm::request() const
{
    try {
        // The three parts are filled in order and the first failure ends the attempt, so the
        // caller gets one message at a time, files before model before replicates.
        CorrectionRequest request;
        request.files = filesToCorrect();
        request.model = modelToUse();
        request.replicates = replicatesToDraw();
        return request;
    } catch (const CalculationError& e) {
        return QString::fromStdString(e.what());
    }
}

CorrectionFiles CorrectionSettingsForm::filesToCorrect() const
{
    struct Required {
        QLineEdit* field;
        const char* what;
    };
    // Checked in the order of the form's rows. A field of blanks alone counts as empty, and the
    // message reads, for instance, "Choose an isotope table first."
    for (const Required& required : {Required{tableFile_, "an isotope table"},
                                     Required{measurementsFile_, "a measurements file"},
                                     Required{metabolitesFile_, "a metabolites file"}})
        if (required.field->text().trimmed().isEmpty())
            throw CalculationError(std::string("Choose ") + required.what + " first.");
    CorrectionFiles files = namedFiles();
    // namedFiles has put a path here even for an empty field; resetting it marks the derivatives
    // file as not given.
    if (derivativesFile_->text().trimmed().isEmpty())
        files.derivatives.reset();
    return files;
}

CorrectionModel CorrectionSettingsForm::modelToUse() const
{
    CorrectionModel model;
    model.tracers = tracersToUse();
    // An empty field leaves purity unset, which stands for the table's own value; text that is
    // present must pass the check.
    if (!purity_->text().trimmed().isEmpty())
        model.tracerOptions.purity = checked("The tracer purity", CheckTracerPurity(fieldText(*purity_), fieldMarks()));
    model.tracerOptions.tracerNaturalAbundance = tracerNaturalAbundance_->isChecked();
    model.ultraResolution = resolution_->currentIndex() == kUltraResolution;
    // Low and ultra both leave resolution unset and differ only in the flag above: low gives
    // false, ultra true. High gives false with resolution filled. Returning here also means that
    // leftovers in the disabled fields cannot cause an error.
    if (resolution_->currentIndex() != kHighResolution)
        return model;
    // Filled in place through the reference; if one of the checks below throws, the local model is
    // discarded, so no half-filled resolution gets out.
    Resolution& resolution = model.resolution.emplace();
    resolution.resolvingPower =
        checked(kHighResolutionSubject, CheckResolvingPower(fieldText(*resolvingPower_), fieldMarks()));
    resolution.referenceMz = checked(kHighResolutionSubject, CheckResolutionMz(fieldText(*resolutionAt_), fieldMarks()));
    resolution.charge = checked(kHighResolutionSubject, CheckCharge(charge_->value()));
    resolution.askedBy = kHighResolutionChoice;
    resolution.formula = ParseResolutionFormula(resolutionFormula_->currentText().toStdString());
    return model;
}

std::optional<ReplicateSetup> CorrectionSettingsForm::replicatesToDraw() const
{
    const std::string noise = fieldText(*noise_);
    // The comparison is exact after trimming, so "None" goes on to CheckNoise as if it were a
    // value. Without noise the seed is not looked at, and a bad one there does no harm.
    if (noise.empty() || noise == kNoNoise)
        return std::nullopt;
    // Braces evaluate their items from left to right, so when both are unusable the noise is
    // reported before the seed.
    return ReplicateSetup{checked("The noise", CheckNoise(noise, fieldMarks())), replicates_->value(),
                          checked("The seed", CheckSeed(fieldText(*seed_)))};
}

std::vector<Tracer> CorrectionSettingsForm::tracersToUse() const
{
    // Holds pointers into kTracerChoices, one for each tracer in use, so comparing addresses is
    // enough to find the same tracer chosen twice.
    std::vector<const TracerChoice*> chosen{&tracerChoice(tracer_->currentIndex())};
    // For each entry of chosen, the index of the list it came from. The two differ once a list is
    // left at none, and messages must name the list.
    std::vector<std::size_t> ordinals{0};
    for (std::size_t t = 0; t < furtherTracers_.size(); ++t) {
        if (furtherTracers_[t]->currentIndex() == kNoFurtherTracerRow)
            continue;
        // Row 0 is none, so row 2 is entry 1, 15N.
        const TracerChoice& choice = tracerChoice(furtherTracers_[t]->currentIndex() - 1);
        // With 13C first, the second list at none and 15N in both the third and fourth, chosen
        // holds two entries with ordinals 0 and 2 when the fourth is tested; it matches entry 1,
        // and the message says that the fourth tracer is the third.
        for (std::size_t earlier = 0; earlier < chosen.size(); ++earlier)
            if (chosen[earlier] == &choice)
                throw CalculationError(std::string("The ") + kTracerOrdinals[t + 1] + " tracer is the "
                                       + kTracerOrdinals[ordinals[earlier]] + ", " + choice.caption
                                       + ": choose another element, or none.");
        chosen.push_back(&choice);
        ordinals.push_back(t + 1);
    }
    // The tracers keep the order of the lists with the gaps closed up, and there is at least one,
    // since the first list has no none.
    std::vector<Tracer> tracers;
    for (const TracerChoice* choice : chosen)
        tracers.push_back({choice->element, choice->labelSymbol});
    return tracers;
}
