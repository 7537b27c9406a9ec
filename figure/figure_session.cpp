#include "figure_session.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace {

constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kOffscreenPlatform = "offscreen";

// QGuiApplication keeps references to these for its whole life.
int applicationArgc = 1;
char applicationName[] = "isotope-pattern";
char* applicationArgv[] = {applicationName, nullptr};

QtMessageHandler previousHandler = nullptr;

void keepCriticalMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if ((type == QtCriticalMsg || type == QtFatalMsg) && previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

FigureSession::FigureSession()
{
    previousHandler = qInstallMessageHandler(keepCriticalMessages);
    if (QGuiApplication::instance())
        return;
    // A figure never needs a display: a platform that wants one (xcb without
    // DISPLAY) would end the process inside Qt.
    qputenv(kPlatformVariable, kOffscreenPlatform);
    application_ = std::make_unique<QGuiApplication>(applicationArgc, applicationArgv);
}

FigureSession::~FigureSession()
{
    application_.reset();
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}
