#pragma once

#include <QString>
#include <QStyledItemDelegate>

// A cell's tooltip as rich text, which Qt wraps to lines of a readable width
// where a plain text stays one line however long (a fit warning's reaches
// 1,500 pixels); line breaks of the text are kept.
QString WrappedToolTip(const QString& plain);

// Shows the tooltips of a view's cells wrapped (WrappedToolTip); the model's
// tooltip texts stay plain.
class WrappedToolTipDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};
