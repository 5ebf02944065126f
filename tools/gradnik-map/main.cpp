// gradnik-map: inspects and converts map streams and icon libraries for the people who prepare
// the map data. A small dispatcher: the first argument names the subcommand, which gets the rest.

#include "Commands.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct Command {
    const char *name;
    int (*run)(const QStringList &args);
    const char *const *usage;
};

const Command kCommands[] = {
    {"dump", cli::runDump, &cli::kDumpUsage},
    {"convert", cli::runConvert, &cli::kConvertUsage},
    {"iconlib", cli::runIconLib, &cli::kIconLibUsage},
    {"sample", cli::runSample, &cli::kSampleUsage},
    {"render", cli::runRender, &cli::kRenderUsage},
    {"check", cli::runCheck, &cli::kCheckUsage},
    {"print", cli::runPrint, &cli::kPrintUsage},
};

QString usageText()
{
    QString text = QStringLiteral("Использование: gradnik-map КОМАНДА [АРГУМЕНТЫ]\n\nКоманды:\n");
    for (const Command &c : kCommands)
        text += QStringLiteral("  ") + QString::fromUtf8(*c.usage) + QLatin1Char('\n');
    text += QStringLiteral("\nФАЙЛ карты может быть потоком карты любой версии (1..14) или его сжатым видом (raw deflate).\n");
    return text;
}

} // namespace

int main(int argc, char **argv)
{
    // Reading and drawing maps needs fonts and pictures (a GUI application) but no widget; only
    // the check and printing run the map control, which is one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool widgets = argc > 1 && (std::strcmp(argv[1], "check") == 0 || std::strcmp(argv[1], "print") == 0);
    const std::unique_ptr<QGuiApplication> app =
        widgets ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QGuiApplication>(argc, argv);

    QStringList args = QGuiApplication::arguments();
    args.removeFirst();
    if (args.isEmpty()) {
        std::fputs(usageText().toUtf8().constData(), stderr);
        return cli::kExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("-h") || name == QLatin1String("--help") || name == QLatin1String("help")) {
        cli::printOut(usageText());
        return cli::kExitOk;
    }
    for (const Command &c : kCommands)
        if (name == QLatin1String(c.name))
            return c.run(args);
    return cli::usageError(QStringLiteral("неизвестная команда \"%1\"").arg(name), usageText());
}
