/*
 * Paints one optional figure through the layout and painting functions shared with other code.
 * setContent stores the figure and schedules a repaint; paintEvent lays it out afresh for the
 * current size, so no layout is kept that a resize could outdate.
 */
#include "figure_view.h"

#include "figure_painter.h"

#include <QPainter>

#include <algorithm>

namespace {

// Half the figure files' default size, so that it fits beside the tables.
constexpr int kHintDivisor = 2;

}  // namespace

FigureView::FigureView(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(kSmallestFigureSide, kSmallestFigureSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FigureView::setContent(std::optional<FigureContent> content)
{
    content_ = std::move(content);
    update();
}

QSize FigureView::sizeHint() const
{
    return {kDefaultFigureSize.width / kHintDivisor, kDefaultFigureSize.height / kHintDivisor};
}

void FigureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!content_)
        return;
    // A widget larger than kLargestFigureSide still gets a layout within the limits.
    const FigureSize size{std::clamp(width(), kSmallestFigureSide, kLargestFigureSide),
                          std::clamp(height(), kSmallestFigureSide, kLargestFigureSide)};
    PaintFigure(painter, LayOutFigure(*content_, size, TextWidthOn(*this)), *content_);
}
