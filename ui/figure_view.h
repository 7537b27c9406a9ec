#pragma once

#include "figure_layout.h"

#include <QWidget>

#include <optional>

// A figure drawn as the figure files draw it, laid out on the widget's size;
// white when it shows none.
class FigureView : public QWidget {
    Q_OBJECT

public:
    explicit FigureView(QWidget* parent = nullptr);

    void setContent(std::optional<FigureContent> content);
    const std::optional<FigureContent>& content() const { return content_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<FigureContent> content_;
};
