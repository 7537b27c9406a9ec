#pragma once

#include <initializer_list>
#include <vector>

class QHBoxLayout;
class QLabel;
class QWidget;

// A caption beside the fields of a row.
QLabel* CaptionLabel(const char* caption);

// widgets side by side from the left, the room left over at the right.
QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets);
QHBoxLayout* RowOf(const std::vector<QWidget*>& widgets);
