#pragma once

#include <QString>

// The document of the single-document window. It holds nothing: loading and storing read and
// write nothing, and it is never modified, so closing the window never asks to save.
class CGabbexDoc {
public:
    static QString Name() { return QStringLiteral("Parlevox"); }
    bool IsModified() const { return false; }
};
