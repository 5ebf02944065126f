// gradnik-map print FILE -o OUT.pdf [--all] [--layout] [--scale N | --sheets N] [--page X,Y] [--numbers]
// Prints a map into a PDF file as the guide prints it on paper (A4): the whole map fitted around
// its centre at 1:N (the map's own scale number by default), or with --all the whole map cut into
// numbered pages (sheets with nothing of the map on them are left out), or with --layout the
// sheet that shows how the pages fall onto the map. --sheets N chooses the scale that fits the
// whole map on at most N sheets.

#include "Commands.h"
#include "MapFile.h"

#include "Kartoid.h"

#include <QPageSize>
#include <QPrinter>

namespace cli {

const char *const kPrintUsage =
    "print ФАЙЛ -o ФАЙЛ.pdf [--all] [--layout] [--scale N | --sheets N] [--page X,Y] [--numbers]\n"
    "                                   напечатать карту в PDF (A4): середину карты, всю карту по листам или макет;\n"
    "                                   --sheets N: масштаб, при котором вся карта уместится на N листах";

int runPrint(const QStringList &args)
{
    const QString usage = QStringLiteral("Использование: gradnik-map ") + QString::fromUtf8(kPrintUsage);
    QStringList files;
    QString output;
    bool all = false, layout = false, numbers = false;
    int scale = 0, sheets = 0, pageX = 0, pageY = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = true;
        if (arg == QLatin1String("-o")) {
            output = value;
            ok = !value.isEmpty();
            ++i;
        } else if (arg == QLatin1String("--scale")) {
            scale = value.toInt(&ok);
            ok = ok && scale > 0;
            ++i;
        } else if (arg == QLatin1String("--sheets")) {
            sheets = value.toInt(&ok);
            ok = ok && sheets > 0;
            ++i;
        } else if (arg == QLatin1String("--page")) {
            const QStringList parts = value.split(QLatin1Char(','));
            bool okY = false;
            pageX = parts.size() == 2 ? parts[0].toInt(&ok) : 0;
            pageY = parts.size() == 2 ? parts[1].toInt(&okY) : 0;
            ok = parts.size() == 2 && ok && okY && pageX >= 0 && pageY >= 0;
            ++i;
        } else if (arg == QLatin1String("--all")) {
            all = true;
        } else if (arg == QLatin1String("--layout")) {
            all = layout = true;
        } else if (arg == QLatin1String("--numbers")) {
            numbers = true;
        } else if (arg.startsWith(QLatin1String("-"))) {
            return usageError(QStringLiteral("неизвестный ключ \"%1\"").arg(arg), usage);
        } else {
            files << arg;
        }
        if (!ok)
            return usageError(QStringLiteral("неверное значение ключа %1").arg(arg), usage);
    }
    if (output.isEmpty())
        return usageError(QStringLiteral("не указан файл PDF (-o)"), usage);
    if (scale > 0 && sheets > 0)
        return usageError(QStringLiteral("ключи --scale и --sheets исключают друг друга"), usage);
    MapFile file;
    int exitCode = kExitOk;
    if (!readSingleMapFile(files, usage, file, exitCode))
        return exitCode;

    TKartoid map;
    map.LockPaint();
    map.resize(1280, 800);
    map.LoadFromStream(file.stream, false, 0);
    const TXemMapExtent e = map.MapExtent();
    map.ShowRect(e.MinX, e.MinY, e.MaxX, e.MaxY);
    map.Options().setmpNumberDom(numbers);
    tXemMapPrinterSettings &ps = map.PrinterSettings();
    ps.PrintRegion = all ? AllMap : CurrentEkran;
    ps.MashtabPrint = S_Custom;
    if (scale > 0)
        ps.CustomMashtab = scale;
    ps.Mashtab = true;
    ps.NumberDom = numbers;
    ps.PageX = pageX;
    ps.PageY = pageY;
    map.setPrintTitle(map.NameMap());

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(output);
    if (sheets > 0) {
        const int fitted = map.FitMashtab(printer, sheets);
        if (fitted <= 0) {
            printError(QStringLiteral("у карты нет масштаба или размеров, подобрать масштаб нельзя"));
            return kExitFailure;
        }
        ps.CustomMashtab = fitted;
    }
    if (!map.PrintPages(printer, layout)) {
        const QString why = map.PrintState().Failure;
        printError(QStringLiteral("не удалось напечатать %1%2").arg(output, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return kExitFailure;
    }
    printOut(QStringLiteral("%1: листов %2, масштаб 1:%3\n")
                 .arg(output)
                 .arg(map.PrintState().PagesPrinted)
                 .arg(ps.CustomMashtab));
    return kExitOk;
}

} // namespace cli
