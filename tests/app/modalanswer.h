#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// After a failed check the modal windows of the failed test are closed, each
// as it comes up, so that the code waiting in their exec() returns and the
// test reports its failure at once rather than at its time-out. The next test
// (or data row) starts unfailed, and its windows are its own.
inline void closeModalsOfFailedTest()
{
    QTimer::singleShot(0, qApp, [] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !QTest::currentTestFailed())
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject(); // also a message box without an Escape button
        else
            modal->close();
        closeModalsOfFailedTest();
    });
}

// Answers the next modal window once it is up: the callback gets it from the
// event loop the modal window runs. A check that fails in the callback
// closes the window.
inline void answerNextModal(std::function<void(QWidget *)> answer)
{
    QTimer::singleShot(0, qApp, [answer]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            answerNextModal(answer);
            return;
        }
        answer(modal);
        if (QTest::currentTestFailed())
            closeModalsOfFailedTest();
    });
}
