// View state of the map control: scale, the window onto the world, and the conversions.

#include "Kartoid.h"

#include <cmath>

void TKartoid::setScale(double scale)
{
    if (OnBeforeChangeScale)
        OnBeforeChangeScale(scale);
    if (!(scale > 0) || !std::isfinite(scale))
        return; // a scale is a divisor everywhere: keep the old one
    float cx = 0, cy = 0;
    GetCenter(cx, cy);
    m_scale = scale;
    if (OnChangeScale)
        OnChangeScale(this);
    m_viewWidth = float(width() * 100.0 / scale);
    m_viewHeight = float(height() * 100.0 / scale);
    m_xWind = cx - m_viewWidth / 2;
    m_yWind = cy - m_viewHeight / 2;
    m_zoomFactor = scale * 0.01;
    RedrawMap();
}

void TKartoid::setXWind(float x)
{
    m_xWind = x;
    RedrawMap();
}

void TKartoid::setYWind(float y)
{
    m_yWind = y;
    RedrawMap();
}

void TKartoid::GetCenter(float &x, float &y)
{
    m_viewWidth = float(width() * 100.0 / m_scale);
    m_viewHeight = float(height() * 100.0 / m_scale);
    x = m_xWind + m_viewWidth / 2;
    y = m_yWind + m_viewHeight / 2;
}

void TKartoid::ShowRect(float x1, float y1, float x2, float y2)
{
    double w = std::fabs(double(x2) - x1);
    double h = std::fabs(double(y2) - y1);
    if (w == 0)
        w = 1;
    if (h == 0)
        h = 1;
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    m_xWind = float(cx - width() * 100.0 / m_scale / 2);
    m_yWind = float(cy - height() * 100.0 / m_scale / 2);
    setScale(std::min(100.0 / (w / width()), 100.0 / (h / height())));
}

void TKartoid::RedrawMap()
{
    m_fullRedraw = true;
    update();
}
