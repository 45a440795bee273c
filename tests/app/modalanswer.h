#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window once it is up: the callback gets it from the
// event loop the modal window runs.
inline void answerNextModal(std::function<void(QWidget *)> answer)
{
    QTimer::singleShot(0, qApp, [answer]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            answerNextModal(answer);
            return;
        }
        answer(modal);
    });
}
