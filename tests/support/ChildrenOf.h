#pragma once
#include <QObject>

#include <vector>

// The windows of a class under a parent. Not findChild: the program's window classes have no
// meta-object of their own, so a cast by meta-object takes any widget for them.
template <class T>
std::vector<T*> ChildrenOf(const QObject& parent, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    std::vector<T*> found;
    for (QObject* child : parent.findChildren<QObject*>(QString(), options))
        if (auto* wanted = dynamic_cast<T*>(child))
            found.push_back(wanted);
    return found;
}

template <class T>
T* ChildOf(const QObject& parent)
{
    const std::vector<T*> found = ChildrenOf<T>(parent);
    return found.empty() ? nullptr : found.front();
}
