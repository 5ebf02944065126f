#pragma once
// The map control's published options. Every setter notifies the owning control, which
// re-applies its drawing settings and redraws.

#include <QString>

#include <functional>

class TXemMapOptions
{
public:
    // Called after any option changed.
    std::function<void()> onChanged;

#define XEM_OPTION(Type, Name, Default)                                                                  \
public:                                                                                                  \
    Type Name() const { return m_##Name; }                                                               \
    void set##Name(const Type &value)                                                                    \
    {                                                                                                    \
        if (m_##Name == value)                                                                           \
            return;                                                                                      \
        m_##Name = value;                                                                                \
        if (onChanged)                                                                                   \
            onChanged();                                                                                 \
    }                                                                                                    \
                                                                                                         \
private:                                                                                                 \
    Type m_##Name = Default;

    // Editing: refuse changes to objects whose Locked byte is set.
    XEM_OPTION(bool, mpLocked, false)
    XEM_OPTION(bool, mpEdit, false)
    XEM_OPTION(bool, mpDelete, false)
    // After a load, fit the whole map into the view instead of restoring the saved scale.
    XEM_OPTION(bool, mpAllMapAfterLoad, false)
    // Label font faces: text objects with font choice 1 use FontSystem1, all others FontSystem.
    XEM_OPTION(QString, FontSystem, QStringLiteral("Arial Cyr"))
    XEM_OPTION(QString, FontSystem1, QStringLiteral("Times New Roman Cyr"))
    XEM_OPTION(int, UndoLevels, 20)

#undef XEM_OPTION
};
