#pragma once
// GoogleTest prints a QStringList that a check compares as its texts.
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& list, std::ostream* os) { *os << "[" << list.join(" | ").toStdString() << "]"; }
QT_END_NAMESPACE
