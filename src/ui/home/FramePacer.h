#pragma once

namespace pelmar {

// Paces an animation that steps once per presented frame at the display's
// frame rate. Where presenting waits for the display (a GPU swap with vsync)
// the next frame is simply due at once; where it does not (a software
// backing store is flushed as fast as it is asked), the pacer holds the next
// step back until one display frame has passed since the last one.
class FramePacer
{
public:
    explicit FramePacer(double refreshRateHz = 60.0) { setRefreshRate(refreshRateHz); }

    // Rates of 1 Hz and below are not real displays: 60 Hz then.
    void setRefreshRate(double hz) { m_periodMs = 1000.0 / (hz > 1.0 ? hz : 60.0); }
    double periodMs() const { return m_periodMs; }

    // Milliseconds to wait at `nowMs` before the next step; 0 means now.
    double delayBeforeNextStep(double nowMs) const
    {
        if (!m_started)
            return 0;
        const double delay = m_dueMs - nowMs;
        // Within a millisecond of the slot is on time: timers cannot do better.
        return delay < 1.0 ? 0 : delay;
    }

    // Records a step taken at `nowMs`. The slots keep their rhythm; a step
    // later than one whole period starts the rhythm afresh rather than
    // hurrying to catch up.
    void stepTaken(double nowMs)
    {
        if (!m_started || nowMs - m_dueMs >= m_periodMs)
            m_dueMs = nowMs + m_periodMs;
        else
            m_dueMs += m_periodMs;
        if (m_dueMs <= nowMs)
            m_dueMs = nowMs + m_periodMs;
        m_started = true;
    }

    void reset() { m_started = false; }

private:
    double m_periodMs = 1000.0 / 60.0;
    double m_dueMs = 0;
    bool m_started = false;
};

} // namespace pelmar
