#pragma once

#include <string>
#include <string_view>

class QPlainTextEdit;

// A multi-line box's text as the calculations read and write it: UTF-8, lines
// separated by CR LF, whatever break the widget keeps inside. Every line break
// that the box shows reads as CR LF; nothing else is changed.
std::string BoxText(const QPlainTextEdit& box);

// Replaces the box's whole text; each CR LF of text becomes a line break.
void SetBoxText(QPlainTextEdit& box, std::string_view text);
