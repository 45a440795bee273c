#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QObject;

// Records the documents that the program asks the desktop to open, while it
// lives: on Linux through Qt's handler of file URLs, on Windows through a
// file association of .pdf with a recorder program, which the shell starts.
class OpenedDocuments
{
public:
    OpenedDocuments();
    ~OpenedDocuments();

    // True when recording could be set up.
    bool isRecording() const;
    // The opened documents' absolute paths, with forward slashes.
    QStringList paths() const;

private:
    QTemporaryDir folder;
    std::unique_ptr<QObject> urlHandler;
};
