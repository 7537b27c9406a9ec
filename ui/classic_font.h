#pragma once

#include <QFont>

// "MS Sans Serif" at points (at 96 dpi), or the closest sans serif the system
// has. Sized in pixels like the window's layout, so that captions fit their
// controls whatever dpi the platform reports; Qt scales both on dense screens.
QFont ClassicSansFont(double points, bool bold = false);
