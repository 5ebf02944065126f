// Blinking of the objects in the blink list, and the one-object refresh.
//
// The blink timer runs from the control's creation (750 ms by default). Every tick flips the
// phase; while the list holds objects the map is re-rendered, and the renderer draws each
// listed object in the "on" phase from a copy coloured by blinkColours.

#include "KartoidInputState.h"

#include <algorithm>

const std::vector<int> &TKartoid::BlinkList() const
{
    return m_input->blinkList;
}

bool TKartoid::BlinkPhase() const
{
    return m_input->blinkPhase;
}

bool TKartoid::isBlinking(int index) const
{
    const InputState &st = *m_input;
    if (!st.blinkPhase || st.blinkSorted.empty())
        return false;
    return std::binary_search(st.blinkSorted.begin(), st.blinkSorted.end(), index);
}

void TKartoid::blinkColours(TXemMapObjectMem &copy)
{
    if (m_input->blinkPhase)
        MapRenderEvents::blinkColours(copy);
}

const std::vector<int> *TKartoid::blinkingIndexes() const
{
    const InputState &st = *m_input;
    return st.blinkPhase && !st.blinkSorted.empty() ? &st.blinkSorted : nullptr;
}

void TKartoid::StartBlink(const std::vector<int> &indexes, int high)
{
    InputState &st = *m_input;
    const int n = std::clamp(high + 1, 0, int(indexes.size()));
    st.blinkList.assign(indexes.begin(), indexes.begin() + n);
    st.blinkSorted = st.blinkList;
    std::sort(st.blinkSorted.begin(), st.blinkSorted.end());
}

void TKartoid::StopBlink()
{
    InputState &st = *m_input;
    if (st.blinkList.empty())
        return;
    st.blinkList.clear();
    st.blinkSorted.clear();
    RedrawMap();
    update();
}

void TKartoid::BlinkTimer()
{
    InputState &st = *m_input;
    if (ObjectCount() == 0) {
        st.blinkList.clear();
        st.blinkSorted.clear();
        return;
    }
    st.blinkPhase = !st.blinkPhase;
    if (!st.blinkList.empty()) {
        RedrawMap();
        update();
    }
}

int TKartoid::TimerInterval() const
{
    return m_input->blinkTimer.interval();
}

void TKartoid::setTimerInterval(int milliseconds)
{
    // QTimer::setInterval restarts a running timer, so the new period applies at once.
    m_input->blinkTimer.setInterval(std::max(milliseconds, 0));
}

void TKartoid::RefreshObject(int index)
{
    if (ObjectCount() == 0 || index < 0 || index >= ObjectCount())
        return;
    SetViewRect(m_view.xWind(), m_view.yWind(), float(m_view.xWind() + width() * 100.0 / m_view.scale()),
                float(m_view.yWind() + height() * 100.0 / m_view.scale()));
    if (!IsObjectInView(ObjectList(), index))
        return;
    const QRect rect = objectRefreshRect(index);
    if (rect.isEmpty())
        return;
    RedrawRect(rect);
    update(rect);
}
