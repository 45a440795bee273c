/*
 * Both start() and an answer restart one quiet interval; nothing falls due by itself, so the owner
 * has to keep calling poll().
 */
#include "replywatch.h"

ReplyWatch::ReplyWatch(std::int64_t quietMs, int maxRetries)
    : m_quietMs(quietMs)
    , m_maxRetries(maxRetries)
{
}

void ReplyWatch::start(std::int64_t nowMs)
{
    m_waiting = true;
    heard(nowMs);
}

void ReplyWatch::heard(std::int64_t nowMs)
{
    m_sinceMs = nowMs;
    m_retries = 0;
    m_gaveUp = false;
}

ReplyWatch::Due ReplyWatch::poll(std::int64_t nowMs)
{
    if (!m_waiting || m_gaveUp || nowMs - m_sinceMs < m_quietMs)
        return Due::Nothing;
    if (m_retries < m_maxRetries) {
        ++m_retries;
        // Retries are spaced by the quiet time too: with quietMs 500 and two retries, it asks at
        // 500 and 1000 and gives up at 1500.
        m_sinceMs = nowMs;
        return Due::AskAgain;
    }
    m_gaveUp = true;
    return Due::GiveUp;
}
