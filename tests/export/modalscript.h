#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// What a test saw of a modal dialog before answering it.
struct ModalSeen
{
    QString kind; // "file", "message", or the class name of anything else
    QString title;
    QString text; // the message, or the file dialog's name filters joined by ";;"
    QWidget *parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Answers the modal dialogs that come up while a test runs code that opens
// them, one answer per dialog in order, and keeps what it saw. Polls from a
// zero-delay timer, which fires inside each dialog's own event loop.
class ModalScript : public QObject
{
public:
    using Answer = std::function<void(QWidget *modal)>;

    explicit ModalScript(QList<Answer> answers);

    // Chooses fileName in a file dialog, or cancels it.
    static Answer chooseFile(const QString &fileName);
    static Answer cancel();
    // Presses a button of a message box.
    static Answer press(QMessageBox::StandardButton button = QMessageBox::Ok);

    int unanswered() const { return answers.size(); }
    QList<ModalSeen> seen;

private:
    void poll();

    QTimer timer;
    QList<Answer> answers;
    // A dialog answered before may be active again when one it opened closes.
    QList<QPointer<QWidget>> answered;
};
