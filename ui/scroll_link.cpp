#include "scroll_link.h"

#include <QPlainTextEdit>
#include <QScrollBar>

#include <vector>

void ScrollTogether(std::initializer_list<QPlainTextEdit*> boxes)
{
    const std::vector<QPlainTextEdit*> group(boxes);
    for (QPlainTextEdit* box : group) {
        // Lines do not wrap, so the bar's value is the top line's number. Setting
        // a bar to the value it has emits nothing, which ends the round.
        const auto follow = [group, box] {
            const int topLine = box->verticalScrollBar()->value();
            for (QPlainTextEdit* other : group)
                if (other != box)
                    other->verticalScrollBar()->setValue(topLine);
        };
        // The bar reports drags and the wheel; when the box scrolls to keep its
        // cursor in view it moves the bar silently and only reports the scroll.
        QObject::connect(box->verticalScrollBar(), &QScrollBar::valueChanged, box, follow);
        QObject::connect(box, &QPlainTextEdit::updateRequest, box, [follow](const QRect&, int dy) {
            if (dy != 0)
                follow();
        });
    }
}
