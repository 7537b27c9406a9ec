#pragma once

#include "correction.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a measured isotopologue may be named: for one tracer its position k as
// "k", "M+k" or "Mk"; for several its label counts per tracer element in the
// tracers' order ("C2N1", or a merged peak's "C0N1/C1N0"); and for any count
// of tracers as El-MAVEN and AccuCor name them: "C12 PARENT" for the
// unlabeled one, "C13-label-3", "N15-label-1", "D-label-2" (or "D2-label-2"),
// "O18-label-1" and "C13N15-label-2-1", one count per isotope named. Blanks
// around a name are allowed.

// The position that text names for one tracer: k of "k", "M+k", "Mk" ("m+k"
// alike), or the count of an El-MAVEN label of the tracer's element alone;
// nullopt for anything else or beyond kMaxPatternRows.
std::optional<std::size_t> TracerPosition(std::string_view text, const Tracer& tracer);

// The label counts per tracer that an El-MAVEN label ("C13N15-label-2-1",
// "C12 PARENT") gives, tracers missing from it at 0; nullopt for text that is
// no such label, and for a label of an element that is none of the tracers'
// (LabelTracersProblem says so).
std::optional<std::vector<int>> ElMavenLabelCounts(std::string_view text, const std::vector<Tracer>& tracers);

// Why an El-MAVEN label names an element none of the tracers is of: "the
// label \"N15-label-1\" counts atoms of N, which is no tracer of this
// correction (C): ..."; "" for any other text.
std::string LabelTracersProblem(std::string_view text, const std::vector<Tracer>& tracers);

// The name several tracers' peaks go by (PeakIndex reads it) for text: an
// El-MAVEN label written as its label counts ("C13N15-label-2-1" as "C2N1"),
// anything else without the blanks around it.
std::string PeakNameOf(std::string_view text, const std::vector<Tracer>& tracers);

// Whether text names a peak of several tracers: their label counts in the
// tracers' order ("C2N1", merged ones joined by "/"), or an El-MAVEN label of
// theirs.
bool NamesPeak(std::string_view text, const std::vector<Tracer>& tracers);

// Why text names no position of one tracer, for a message after its place:
// empty, beyond the last position, a label of another element, or no
// isotopologue name at all.
std::string PositionProblem(std::string_view text, const Tracer& tracer);

// Whether text is one or more of the digits 0 to 9 and nothing else.
bool AllDigits(std::string_view text);

// The tracers' elements for a message: "C, N".
std::string TracerElementList(const std::vector<Tracer>& tracers);
