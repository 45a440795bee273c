#pragma once

class IMyDmm;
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

    // Replaces the file atomically where its folder is writable, so a failed
    // write leaves the old one; in a read-only folder it overwrites a writable
    // file in place. False when the file can not be written.
    bool save(const QString &path) const;
    // A missing or unreadable file restores nothing, silently.
    void restore(const QString &path) const;

    void write(QIODevice &device) const;
    // Applies the first non-blank text after each known start tag, in file
    // order, whatever the root or nesting; stops at the first XML error.
    void read(QIODevice &device) const;

private:
    void apply(const QString &element, const QString &text) const;

    QMainWindow &window;
    IMyDmm &settings;
};
