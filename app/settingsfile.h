#pragma once

class IMyDmm;
class QByteArray;
class QIODevice;
class QMainWindow;
class QString;

// options.xml: the main window's geometry and dock arrangement and the four
// acquisition settings, as an XML document with the root options and the
// elements Geometry, State, SamplePoints, Infinite, SampleRate, SkipRepeat.
class SettingsFile
{
public:
    SettingsFile(QMainWindow &window, IMyDmm &settings);

    // Replaces the file atomically where its folder is writable; in a
    // read-only folder it overwrites a writable file in place. False when the
    // file can not be written, and then the old file is left as it was, a
    // full disk included.
    bool save(const QString &path) const;
    // A missing or unreadable file restores nothing, silently.
    void restore(const QString &path) const;

    // False when the device took not all of it.
    bool write(QIODevice &device) const;
    // Applies the first non-blank text after each known start tag, in file
    // order, whatever the root or nesting; stops at the first XML error.
    void read(QIODevice &device) const;

private:
    static bool overwriteInPlace(const QString &path, const QByteArray &document);
    void apply(const QString &element, const QString &text) const;

    QMainWindow &window;
    IMyDmm &settings;
};
