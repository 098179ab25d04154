#pragma once

#include <QString>
#include <QStringList>

// Where the user guide's Qt help collection is and the writable copy the help window opens.
// The program looks next to its install prefix (<bindir>/../share/parlevox/help), then in its
// build tree; PARLEVOX_HELP_DIR, when set, is looked at first.
class CHelpCollection {
public:
    static constexpr const char* kCollectionFile = "parlevox.qhc";
    static constexpr const char* kDocumentationFile = "parlevox.qch";

    // The folders looked in, in order.
    static QStringList SearchFolders();
    // The shipped collection file; empty when none is found.
    static QString Find();
    // Copies the collection and its documentation into workFolder unless the guide there is the
    // shipped one already; a new copy drops the old search index so it is built again. The search
    // index is kept beside the collection, so the shipped one (perhaps read-only) is never opened
    // for writing. Returns the copy's collection file, or empty when copying failed.
    static QString Prepare(const QString& shipped, const QString& workFolder);
    // The user's cache folder for the copy.
    static QString DefaultWorkFolder();
};
