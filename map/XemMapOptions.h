#pragma once
// The map control's published options. Every setter notifies the owning control, which
// re-applies its drawing settings and redraws.

#include <QString>

#include <cstdint>
#include <functional>

// Smoothing of the anti-aliasing back end; HighQuality and AntiAlias smooth edges, the others
// draw aliased (with alpha).
enum TXemSmoothingMode : int {
    xemSmoothingModeDefault = 0,
    xemSmoothingModeHighSpeed = 1,
    xemSmoothingModeHighQuality = 2,
    xemSmoothingModeNone = 3,
    xemSmoothingModeAntiAlias = 4,
};

// What ends an action of an instrument (measuring, drawing).
enum TXemCancelAction : int {
    xemRightButton = 0,
    xemDblClick = 1,
};

// How the measure instrument shows its lengths.
enum TXemMeasureType : int {
    xemMeasureLastSegment = 0,
    xemMeasureAllSegments = 1,
    xemMeasureHint = 2,
};

class TXemMapOptions
{
public:
    // Called after any option changed.
    std::function<void()> onChanged;

    // Grows by one with every change; the control compares it with the value it applied last.
    uint64_t changeCount() const { return m_changeCount; }

private:
    void changed()
    {
        ++m_changeCount;
        if (onChanged)
            onChanged();
    }
    uint64_t m_changeCount = 0;

// An option whose setter stores `Normalize(value)`: NORMALIZE is an expression of `value`.
#define XEM_OPTION_N(Type, Name, Default, NORMALIZE)                                                     \
public:                                                                                                  \
    Type Name() const { return m_##Name; }                                                               \
    void set##Name(const Type &value)                                                                    \
    {                                                                                                    \
        const Type stored = (NORMALIZE);                                                                 \
        if (m_##Name == stored)                                                                          \
            return;                                                                                      \
        m_##Name = stored;                                                                               \
        changed();                                                                                       \
    }                                                                                                    \
                                                                                                         \
private:                                                                                                 \
    Type m_##Name = Default;

#define XEM_OPTION(Type, Name, Default) XEM_OPTION_N(Type, Name, Default, value)

    // ---- Editing ----
    // Refuse changes to objects whose Locked byte is set.
    XEM_OPTION(bool, mpLocked, false)
    XEM_OPTION(bool, mpEdit, false)
    XEM_OPTION(bool, mpDelete, false)
    // After a load, fit the whole map into the view instead of restoring the saved scale.
    XEM_OPTION(bool, mpAllMapAfterLoad, false)
    XEM_OPTION(int, UndoLevels, 20)

    // ---- Fonts ----
    // Label font faces: text objects with font choice 1 use FontSystem1, all others FontSystem.
    XEM_OPTION(QString, FontSystem, QStringLiteral("Arial Cyr"))
    XEM_OPTION(QString, FontSystem1, QStringLiteral("Times New Roman Cyr"))

    // ---- Drawing back end ----
    // True: the anti-aliasing, alpha-capable back end; false: plain aliased drawing.
    XEM_OPTION(bool, UseGDIPlus, false)
    XEM_OPTION(TXemSmoothingMode, AntiAliasing, xemSmoothingModeAntiAlias)
    // Base opacity (0..255) multiplied with every object's own alpha.
    XEM_OPTION(uint8_t, AlphaBlending, 255)

    // ---- Culling ----
    // Objects whose box is at most this many pixels wide and high are not drawn.
    XEM_OPTION(int, ObjectView, 3)
    // Lines whose pen is thinner than this many pixels are not drawn (pen width x zoom).
    XEM_OPTION(float, mpLineWidthMin, 0.0001f)

    // ---- Background and decorations ----
    // Tile the control's Grass picture as the background instead of BackgroundColor.
    XEM_OPTION(bool, Texture, false)
    // Show the vertices of polygons and lines while drawing them (drawing instruments).
    XEM_OPTION(bool, ShowPointsObject, false)
    // Dotted guide lines every GuideStepX / GuideStepY pixels, in GuideColor (TColor).
    XEM_OPTION(bool, mpGuideLines, false)
    XEM_OPTION(int32_t, GuideColor, 12632256)
    XEM_OPTION_N(int, GuideStepX, 50, value < 1 ? 1 : value)
    XEM_OPTION_N(int, GuideStepY, 50, value < 1 ? 1 : value)

    // ---- 3D view ----
    XEM_OPTION(bool, View3D, false)
    // Direction of the roof shift in degrees; kept within -359..359 with the value's sign.
    XEM_OPTION_N(int, View3DAngle, 0, value % 360)
    // The 3D view applies only while Scale >= MinScale3D.
    XEM_OPTION(float, MinScale3D, 299.0f)

    // ---- Address labels and note icons ----
    XEM_OPTION(bool, mpNumberDom, false)
    // House numbers only while Scale > MinScaleAddress.
    XEM_OPTION(double, MinScaleAddress, 299.0)
    // Label font size in points; never below 6.
    XEM_OPTION_N(int, mpNumberDomSizeFont, 8, value < 6 ? 6 : value)
    XEM_OPTION(bool, mpNumberDomFill, true)
    XEM_OPTION(bool, mpNumberDomBorder, true)
    XEM_OPTION(int32_t, mpNumberDomBorderColor, 0xFFFFFF)
    XEM_OPTION(bool, mpNumberDomBold, false)
    // Notes (icons) only while Scale >= MinScaleIcon.
    XEM_OPTION(double, MinScaleIcon, 1.0)

    // ---- Movement ----
    // Refuse scroll steps that would take the view more than a third of its width off the map.
    XEM_OPTION(bool, LockScrollOutMap, false)
    // Pixel margins that widen the edge scroll zones.
    XEM_OPTION(int, BorderLeft, 0)
    XEM_OPTION(int, BorderRight, 0)
    XEM_OPTION(int, BorderTop, 0)
    XEM_OPTION(int, BorderBottom, 0)

    // ---- Instruments and input ----
    XEM_OPTION(int, ZoneScroll, 30)
    XEM_OPTION(int, StepScroll, 50)
    XEM_OPTION(int, DelayScroll, 50) // milliseconds
    XEM_OPTION(bool, mpNoScroll, false)
    // Zoom step of the zoom instrument in percent; values outside 0 <= x < 100 become 50.
    XEM_OPTION_N(double, StepLinza, 50.0, (value >= 0 && value < 100) ? value : 50.0)
    XEM_OPTION(bool, mpLinzaDouble, false)
    XEM_OPTION(int, WidthRectLinza, 3)
    XEM_OPTION(TXemCancelAction, CancelAction, xemRightButton)
    XEM_OPTION(TXemMeasureType, MeasureType, xemMeasureLastSegment)
    XEM_OPTION(bool, ShowMeasure, true)
    XEM_OPTION(int32_t, MeasureColor, 0x14C814) // RGB 20, 200, 20 as TColor
    XEM_OPTION(int32_t, MeasureHintColor, 0xFFFFFF)
    XEM_OPTION(int, MeasureFontSize, 12)
    // Pick tolerance for lines in pixels; negative values are ignored.
    XEM_OPTION_N(int, ZoneFindLine, 3, value < 0 ? m_ZoneFindLine : value)
    // Half-size of the selection handles in pixels.
    XEM_OPTION(int, SizeRect, 4)
    XEM_OPTION(bool, SystemPopUpMenu, true)

    // ---- Selection ----
    XEM_OPTION(bool, BorderSelectedObject, true)
    XEM_OPTION(bool, ShowRegion, true)

#undef XEM_OPTION
#undef XEM_OPTION_N
};
