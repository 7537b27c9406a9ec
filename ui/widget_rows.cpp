/*
 * Builds captions and left-aligned rows for window layouts.
 */
#include "widget_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QString>

QLabel* CaptionLabel(const char* caption) { return new QLabel(QString::fromUtf8(caption)); }

QHBoxLayout* RowOf(std::initializer_list<QWidget*> widgets) { return RowOf(std::vector<QWidget*>(widgets)); }

QHBoxLayout* RowOf(const std::vector<QWidget*>& widgets)
{
    // Created without a parent: the caller has to place it in a layout or widget, which then owns
    // it.
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch();
    return row;
}
