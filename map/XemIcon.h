#pragma once
// The icon library component: any number of named libraries (TXemIconList) handing out
// pictures by library name and icon name, the clients drawing from it, the built-in "Default"
// library and the fallback picture drawn for icons that cannot be found.

#include "XemIconList.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;

// Something that takes its pictures from a TXemIcon (a thumbnail picker, a map control).
class TXemIconClient
{
public:
    virtual ~TXemIconClient() = default;
    // Libraries were added, loaded or cleared: names, counts and pictures may have changed.
    virtual void iconLibrariesChanged() = 0;
    // The component is being destroyed; the client must drop its pointer and not detach.
    virtual void iconComponentDestroyed() = 0;
};

// Non-visual component holding icon libraries in creation order and the clients attached to it.
// Library and icon names are compared trimmed and without regard to case (CP1251 letter rules).
class TXemIcon : public QObject
{
    Q_OBJECT

public:
    explicit TXemIcon(QObject *parent = nullptr);
    ~TXemIcon() override;

    // Appends an empty library with that name (cut to 30 characters) and returns it.
    TXemIconList *AddLibrary(const QString &name);
    // Appends a library filled from the file; its look-up name is the library name stored in the
    // file's header. False, and nothing appended, when the file cannot be opened; false with an
    // empty library appended when the file holds no valid library.
    bool LoadLibraryFile(const QString &fileName);
    // Frees every library.
    void Clear();

    // Prepared picture of an icon, owned by the library's cache (the caller must not free it),
    // or nullptr for an unknown library or icon or an undecodable picture.
    const QImage *GetPicture(const QString &libName, const QString &iconName);
    const QImage *GetPictureByIndex(const QString &libName, int iconIndex);

    int IconCount(const QString &libName) const;
    int LibraryIndex(const QString &name) const;
    QString LibraryName(int index) const;
    int LibraryCount() const { return int(m_libraries.size()); }
    QString IconName(const QString &libName, int iconIndex) const;
    int IconIndex(const QString &libName, const QString &iconName) const;

    // Library by position or by name; nullptr when there is none.
    TXemIconList *Library(int index) const;
    TXemIconList *FindLibrary(const QString &name) const;

    // Registers a client once; further attaches of the same client are ignored.
    void AttachClient(TXemIconClient *client);
    void DetachClient(TXemIconClient *client);
    bool HasClient(const TXemIconClient *client) const;
    // Tells every client that the libraries changed (after icons were added to a library).
    void NotifyClients();

private:
    std::vector<std::unique_ptr<TXemIconList>> m_libraries;
    std::vector<TXemIconClient *> m_clients;
};

// Name of the built-in library.
inline constexpr const char *kBuiltinLibraryName = "Default";

// The built-in library stream (62 icons "0".."61"), as embedded in the program.
QByteArray builtinLibraryData();
// Appends the built-in library "Default" to `icons`; false when the resource is missing.
bool loadBuiltinLibrary(TXemIcon &icons);

// The 32 x 32 picture a map draws for an icon it cannot find: red, a white frame on the outer
// edge, a black frame inside it and "Error!" in yellow.
QImage errorIconPicture();

// TColor ($00BBGGRR; a high byte of $80 names a system colour) to QColor, and back.
QColor colorFromTColor(int32_t color);
int32_t tColorFromColor(const QColor &color);

// System colours the engine's controls use as defaults.
inline constexpr int32_t kClBtnFace = int32_t(0x8000000F);
inline constexpr int32_t kClBtnShadow = int32_t(0x80000010);
inline constexpr int32_t kClBtnHighlight = int32_t(0x80000014);
