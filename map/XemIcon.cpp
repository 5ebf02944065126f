#include "XemIcon.h"

#include "platform/Fonts.h"

#include <QFile>
#include <QFont>
#include <QPainter>

#include <algorithm>

// The built-in library is compiled into the static map library; a static library's resources
// must be registered by hand before use.
static void registerIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace {

// Classic values of the Windows system colours, by COLOR_* index.
constexpr QRgb kSystemColors[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0xB5B5B5, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

QColor colorFromTColor(int32_t color)
{
    const auto value = quint32(color);
    if ((value >> 24) == 0x80) {
        const quint32 index = value & 0xFFFFFF;
        const QRgb rgb = index < std::size(kSystemColors) ? kSystemColors[index] : 0x000000;
        return QColor::fromRgb(rgb);
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

int32_t tColorFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return int32_t(rgb.red() | rgb.green() << 8 | rgb.blue() << 16);
}

TXemIcon::TXemIcon(QObject *parent)
    : QObject(parent)
{
}

TXemIcon::~TXemIcon()
{
    const std::vector<TXemIconClient *> clients = std::move(m_clients);
    m_clients.clear();
    for (TXemIconClient *client : clients)
        client->iconComponentDestroyed();
}

TXemIconList *TXemIcon::AddLibrary(const QString &name)
{
    m_libraries.push_back(std::make_unique<TXemIconList>(name));
    TXemIconList *library = m_libraries.back().get();
    NotifyClients();
    return library;
}

bool TXemIcon::LoadLibraryFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto library = std::make_unique<TXemIconList>();
    const bool ok = library->LoadFromStream(file);
    library->SetLibName(library->HeaderName());
    m_libraries.push_back(std::move(library));
    NotifyClients();
    return ok;
}

void TXemIcon::Clear()
{
    m_libraries.clear();
    NotifyClients();
}

TXemIconList *TXemIcon::Library(int index) const
{
    if (index < 0 || index >= LibraryCount())
        return nullptr;
    return m_libraries[size_t(index)].get();
}

int TXemIcon::LibraryIndex(const QString &name) const
{
    const QString key = iconKey(name);
    for (int i = 0; i < LibraryCount(); ++i) {
        if (iconKey(m_libraries[size_t(i)]->LibName()) == key)
            return i;
    }
    return -1;
}

TXemIconList *TXemIcon::FindLibrary(const QString &name) const
{
    return Library(LibraryIndex(name));
}

QString TXemIcon::LibraryName(int index) const
{
    const TXemIconList *library = Library(index);
    return library ? library->LibName() : QString();
}

const QImage *TXemIcon::GetPicture(const QString &libName, const QString &iconName)
{
    TXemIconList *library = FindLibrary(libName);
    return library ? library->GetPicture(iconName) : nullptr;
}

const QImage *TXemIcon::GetPictureByIndex(const QString &libName, int iconIndex)
{
    TXemIconList *library = FindLibrary(libName);
    return library ? library->GetPictureByIndex(iconIndex) : nullptr;
}

int TXemIcon::IconCount(const QString &libName) const
{
    const TXemIconList *library = FindLibrary(libName);
    return library ? library->Count() : 0;
}

QString TXemIcon::IconName(const QString &libName, int iconIndex) const
{
    const TXemIconList *library = FindLibrary(libName);
    return library ? library->Name(iconIndex) : QString();
}

int TXemIcon::IconIndex(const QString &libName, const QString &iconName) const
{
    const TXemIconList *library = FindLibrary(libName);
    return library ? library->IndexOf(iconName) : -1;
}

void TXemIcon::AttachClient(TXemIconClient *client)
{
    if (client && !HasClient(client))
        m_clients.push_back(client);
}

void TXemIcon::DetachClient(TXemIconClient *client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

bool TXemIcon::HasClient(const TXemIconClient *client) const
{
    return std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end();
}

void TXemIcon::NotifyClients()
{
    // A client may detach itself while being told.
    const std::vector<TXemIconClient *> clients = m_clients;
    for (TXemIconClient *client : clients) {
        if (HasClient(client))
            client->iconLibrariesChanged();
    }
}

QByteArray builtinLibraryData()
{
    registerIconResources();
    QFile file(QStringLiteral(":/icons/Default.lib"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool loadBuiltinLibrary(TXemIcon &icons)
{
    const QByteArray data = builtinLibraryData();
    if (data.isEmpty())
        return false;
    TXemIconList *library = icons.AddLibrary(QString::fromLatin1(kBuiltinLibraryName));
    const bool ok = library->LoadFromStream(data);
    icons.NotifyClients();
    return ok;
}

QImage errorIconPicture()
{
    fonts::installSubstitutions();
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 0));
    painter.drawRect(0, 0, 31, 31);
    painter.setPen(QPen(Qt::black, 0));
    painter.drawRect(1, 1, 29, 29);
    // "Arial" 8 points on a 96 dpi screen: 11 pixels.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(Qt::yellow);
    painter.drawText(QRect(3, 4, 29, 27), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, QStringLiteral("Error!"));
    return image;
}
