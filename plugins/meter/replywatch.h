#pragma once

#include <cstdint>

// Notices a request that the instrument leaves unanswered: once nothing has
// been heard for quietMs since the request or the last answer, it is due to
// be asked again, up to maxRetries times in a row; after that the watch
// gives up, once, until an answer comes. Times are milliseconds of one
// monotonic clock.
class ReplyWatch
{
public:
    enum class Due { Nothing, AskAgain, GiveUp };

    ReplyWatch(std::int64_t quietMs, int maxRetries);

    // Waiting for an answer from nowMs on, with no retries made.
    void start(std::int64_t nowMs);
    void stop() { m_waiting = false; }
    bool waiting() const { return m_waiting; }
    // An answer came: the quiet time and the retries start again.
    void heard(std::int64_t nowMs);
    // What is due at nowMs; AskAgain counts as asked again now.
    Due poll(std::int64_t nowMs);

private:
    const std::int64_t m_quietMs;
    const int m_maxRetries;
    bool m_waiting = false;
    bool m_gaveUp = false;
    int m_retries = 0;
    std::int64_t m_sinceMs = 0;
};
