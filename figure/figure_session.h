#pragma once

#include <memory>

class QGuiApplication;

// The Qt GUI application that writing a figure's text needs, for as long as
// the session lives; one per process. It runs on Qt's offscreen platform,
// whatever QT_QPA_PLATFORM says, so no display is needed. Qt's debug, info and
// warning messages are dropped meanwhile (a figure's failure is reported by
// WriteFigure); critical ones still reach standard error.
class FigureSession {
public:
    FigureSession();
    ~FigureSession();
    FigureSession(const FigureSession&) = delete;
    FigureSession& operator=(const FigureSession&) = delete;

private:
    std::unique_ptr<QGuiApplication> application_;  // none when the process already has one
};
