#pragma once

#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

// The child of parent (at any depth) of type Child whose objectName is name, as
// the window tests reach a window's widgets. Throws std::runtime_error naming
// it when there is none, so that a test fails where it looked rather than on a
// null pointer.
template <typename Child>
Child& NamedChild(const QObject& parent, const char* name)
{
    auto* found = parent.findChild<Child*>(QString::fromLatin1(name));
    if (found == nullptr)
        throw std::runtime_error(std::string("no ") + Child::staticMetaObject.className() + " named " + name);
    return *found;
}
