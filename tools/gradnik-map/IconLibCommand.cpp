// gradnik-map iconlib FILE: the name of an icon library and its icons.

#include "Commands.h"

#include "XemIconList.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace cli {

const char *const kIconLibUsage = "iconlib ФАЙЛ                    библиотека значков (.lib): название и список значков";

namespace {

// TColor as the library tool writes it: $BBGGRR.
QString tColorText(int32_t color)
{
    // The cast to unsigned keeps a negative value from printing with a minus sign. Six digits is a
    // minimum, not a limit: 255 gives $0000FF, while -1 gives $FFFFFFFF.
    return QStringLiteral("$%1").arg(quint32(color), 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Reads the whole library into memory, lets TXemIconList parse it, then builds the full listing in
// one string that is printed at the end. Damage that still lets the library load is reported as a
// warning within the listing, and the exit code stays kExitOk.
int runIconLib(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kIconLibUsage);
    for (const QString &arg : args)
        if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
    if (args.size() != 1)
        return usageError(args.isEmpty() ? QStringLiteral("не указан файл библиотеки") : QStringLiteral("укажите один файл библиотеки"), usage);

    const QString path = args.front();
    const QFileInfo info(path);
    if (!info.exists()) {
        printError(QStringLiteral("файл не найден: %1").arg(path));
        return kExitFailure;
    }
    QFile file(path);
    // A folder is ruled out before open() is tried, so the file object has no error text for it
    // and the message supplies its own.
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        printError(QStringLiteral("не удалось открыть файл %1: %2").arg(path, info.isDir() ? QStringLiteral("это папка") : file.errorString()));
        return kExitFailure;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got even when reading broke off, so only error() tells a short
    // read from a short file.
    if (file.error() != QFileDevice::NoError) {
        printError(QStringLiteral("не удалось прочитать файл %1: %2").arg(path, file.errorString()));
        return kExitFailure;
    }
    TXemIconList library;
    qint64 consumed = 0;
    if (!library.LoadFromStream(bytes.constData(), bytes.size(), &consumed)) {
        printError(QStringLiteral("%1: это не библиотека значков (нет заголовка или признак Valid не равен 1)").arg(path));
        return kExitFailure;
    }
    TXemIconLibHeader header;
    std::memcpy(&header, bytes.constData(), sizeof(header)); // a loaded library had the whole header
    // The header's count is what the file promises, Count() is what was really read. With 40
    // declared and 37 read the first warning appears. Leftover bytes are looked at only when the
    // counts agree: 5000 bytes consumed of 5012 gives a warning about 12.
    const int declared = header.IconCount;

    QString text = QStringLiteral("Библиотека: %1\nЗначков: %2\n").arg(library.HeaderName()).arg(library.Count());
    if (declared != library.Count())
        text += QStringLiteral("Внимание: в заголовке указано значков %1, прочитано %2 (файл обрезан или повреждён)\n")
                    .arg(declared)
                    .arg(library.Count());
    else if (consumed < bytes.size())
        text += QStringLiteral("Внимание: после последнего значка в файле лишние %1 байт\n").arg(bytes.size() - consumed);
    for (int i = 0; i < library.Count(); ++i) {
        const TXemIconEntry *entry = library.Entry(i);
        const TXemIconHead head = entry->Head;
        // An icon whose picture does not decode stays in the list, marked as not a BMP, so the
        // numbering and the count still match the library.
        const QImage picture = decodeIconBmp(entry->Picture);
        const QString size = picture.isNull() ? QStringLiteral("не BMP") : QStringLiteral("%1×%2").arg(picture.width()).arg(picture.height());
        // Negative widths align to the left, positive ones to the right. They only pad, so a name
        // longer than 30 characters is printed whole and shifts the rest of its row.
        text += QStringLiteral("  %1  %2  %3  %4 байт  прозрачный цвет %5%6\n")
                    .arg(i, 3)
                    .arg(library.Name(i), -30)
                    .arg(size, -9)
                    .arg(entry->Picture.size(), 6)
                    .arg(tColorText(head.TransparentColor), head.Transparent ? QStringLiteral(" (прозрачность включена)")
                                                                              : QStringLiteral(" (прозрачность выключена)"));
    }
    printOut(text);
    return kExitOk;
}

} // namespace cli
