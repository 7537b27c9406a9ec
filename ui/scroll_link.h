#pragma once

#include <initializer_list>

class QPlainTextEdit;

// Makes boxes scroll together: when one of them scrolls vertically (by its bar,
// the wheel or the cursor), the others move to the same top line, so line k of
// each stands side by side. A box shorter than the others stops at its end.
void ScrollTogether(std::initializer_list<QPlainTextEdit*> boxes);
