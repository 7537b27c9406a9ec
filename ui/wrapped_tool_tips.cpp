/*
 * Turns plain tooltip texts into rich text that Qt can wrap, and shows them for the cells of an
 * item view.
 */
#include "wrapped_tool_tips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

QString WrappedToolTip(const QString& plain)
{
    if (plain.isEmpty())
        return plain;
    // A paragraph per line: escaped, so that no text of the user's is read as markup.
    QString html;
    // "a", LF, "b" becomes <p>a</p><p>b</p>; an empty line still gets its own paragraph.
    for (const QString& line : plain.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

bool WrappedToolTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                       const QModelIndex& index)
{
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::ToolTipRole).toString();
    // Without hiding, the tip of the cell left before could stay over one that has none.
    if (text.isEmpty()) {
        QToolTip::hideText();
        return false;
    }
    // The cell's rectangle bounds the tip: it goes once the cursor leaves it.
    QToolTip::showText(event->globalPos(), WrappedToolTip(text), view, option.rect);
    return true;
}
