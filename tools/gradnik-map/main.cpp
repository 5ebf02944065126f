// gradnik-map: inspects and converts map streams and icon libraries for the people who prepare
// the map data. A small dispatcher: the first argument names the subcommand, which gets the rest.

#include "Commands.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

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
    // The map control is a widget, so the tool needs a GUI application even without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QStringList args = QApplication::arguments();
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
