#include "form1.h"

#include "list_table.h"
#include "text_box.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace {

constexpr const char* kCopyAsTableCaption = "Copy as table";

}  // namespace

void Form1::addCopyAsTable(QPlainTextEdit* box, std::string (*asTable)(std::string_view))
{
    // The box's own context menu lists its actions after the standard ones;
    // the box's text and the normal copy stay as they are.
    auto* action = new QAction(QString::fromUtf8(kCopyAsTableCaption), box);
    action->setObjectName(QStringLiteral("actCopyAsTable"));
    action->setEnabled(false);
    connect(box, &QPlainTextEdit::textChanged, action,
            [box, action] { action->setEnabled(!box->document()->isEmpty()); });
    connect(action, &QAction::triggered, box, [box, asTable] {
        QGuiApplication::clipboard()->setText(QString::fromStdString(asTable(BoxText(*box))));
    });
    box->addAction(action);
}
