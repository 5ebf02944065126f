// gradnik-publish: the publisher's tools for the online update.
//
//   gradnik-publish keygen KEYFILE
//   gradnik-publish diff OLD.dat NEW.dat --key KEYFILE --ini gradnik.ini --out FOLDER
//   gradnik-publish program FILE... --version X.Y.Z --key KEYFILE --ini gradnik.ini --out FOLDER [--date YYYYMMDD]
//   gradnik-publish index FOLDER --key KEYFILE

#include "ProgramVersion.h"
#include "Publish.h"
#include "UpdateList.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char *const kUsage
    = "Использование:\n"
      "  gradnik-publish keygen КЛЮЧ                 создаёт ключ издателя (КЛЮЧ и КЛЮЧ.pub)\n"
      "  gradnik-publish diff СТАРАЯ.dat НОВАЯ.dat --key КЛЮЧ --ini gradnik.ini --out ПАПКА\n"
      "                                              архив обновления данных с подписью в ПАПКА/update\n"
      "  gradnik-publish program ФАЙЛ... --version X.Y.Z --key КЛЮЧ --ini gradnik.ini --out ПАПКА [--date ГГГГММДД]\n"
      "                                              архив обновления программы версии X.Y.Z с подписью;\n"
      "                                              клиенты ставят его, только если их версия старше\n"
      "  gradnik-publish index ПАПКА --key КЛЮЧ      пишет ПАПКА/update/index.php, подписанный список архивов\n"
      "Пароль архивов — пароль базы из gradnik.ini (раздел [Database], ключ Password).\n";

// The commands share this one stream. It is buffered, and the rest of the text goes out when the
// static object is destroyed at exit.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Exit code 1 is for work that failed after the command line was understood. The help text is left
// out, so the message is not lost in it.
int failWith(const QString &message)
{
    QTextStream err(stderr);
    err << "gradnik-publish: " << message << "\n";
    return 1;
}

int usage(const QString &message)
{
    QTextStream err(stderr);
    err << "gradnik-publish: " << message << "\n" << QString::fromUtf8(kUsage);
    return 2;
}

// The command line after the command's name. A key that was not given leaves its string empty, and
// the commands test for that.
struct Options {
    QStringList positional;
    QString key, ini, outFolder, date, version;
};

// Sorts the arguments into keys with values and positional ones, which may be mixed in any order;
// a repeated key keeps its last value. It does not know the command, so main has to check what
// that command needs.
bool parse(const QStringList &args, Options &o, QString &error)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Picks the field that the next argument will fill. Null means that `a` is not one of the
        // known keys.
        QString *target = a == QLatin1String("--key") ? &o.key
            : a == QLatin1String("--ini")             ? &o.ini
            : a == QLatin1String("--out")             ? &o.outFolder
            : a == QLatin1String("--date")            ? &o.date
            : a == QLatin1String("--version")         ? &o.version
                                                      : nullptr;
        if (!target) {
            // Two dashes make an unknown key an error. An argument with a single dash passes as
            // positional, as a file name may look like that.
            if (a.startsWith(QLatin1String("--"))) {
                error = QStringLiteral("неизвестный ключ %1").arg(a);
                return false;
            }
            o.positional << a;
            continue;
        }
        // Checked before the increment, so a key at the very end does not read past the list. The
        // value itself is not examined: "--key --out" makes "--out" the key file.
        if (i + 1 >= args.size()) {
            error = QStringLiteral("ключ %1 требует значения").arg(a);
            return false;
        }
        *target = args[++i];
    }
    return true;
}

// Reads the password that opens the databases and also encrypts the archives. QSettings gives an
// empty value for a file that does not exist, so a wrong path ends in the same message as a
// missing entry.
bool password(const Options &o, QString &value, QString &error)
{
    if (o.ini.isEmpty()) {
        error = QStringLiteral("нужен ключ --ini с паролем базы");
        return false;
    }
    value = QSettings(o.ini, QSettings::IniFormat).value(QStringLiteral("Database/Password")).toString();
    if (value.isEmpty()) {
        error = QStringLiteral("в %1 нет пароля базы (Database/Password)").arg(o.ini);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(QStringLiteral("не указана команда"));
    // The command has to be the first argument, before any key. Taking it off the list keeps parse
    // from counting it as positional.
    const QString command = args.takeFirst();
    Options o;
    QString error;
    if (!parse(args, o, error))
        return usage(error);

    if (command == QLatin1String("keygen")) {
        if (o.positional.size() != 1)
            return usage(QStringLiteral("keygen ждёт имя файла ключа"));
        const QString publicKey = publish::keygen(o.positional[0], &error);
        if (publicKey.isEmpty())
            return failWith(error);
        out() << "Открытый ключ для gradnik.ini (раздел [Update]):\nPublicKey=" << publicKey << "\n";
        return 0;
    }
    // The index needs the key but no password, since it reads the names and sizes of archives and
    // does not open them. That is why it is handled before the checks for --out and --ini.
    if (command == QLatin1String("index")) {
        if (o.positional.size() != 1)
            return usage(QStringLiteral("index ждёт папку публикации"));
        if (o.key.isEmpty())
            return usage(QStringLiteral("index ждёт ключ --key: список подписывается"));
        QStringList names;
        if (!publish::writeIndex(o.positional[0], o.key, &names, &error))
            return failWith(error);
        out() << "index.php: " << names.size() << " архив(ов)\n";
        for (const QString &n : names)
            out() << "  " << n << "\n";
        return 0;
    }
    // The other two commands have returned by now, so an unknown command is refused here, before
    // it is asked for keys. What follows holds for both diff and program, as each of them packs an
    // encrypted and signed archive.
    if (command != QLatin1String("diff") && command != QLatin1String("program"))
        return usage(QStringLiteral("неизвестная команда %1").arg(command));
    QString secret;
    if (o.key.isEmpty() || o.outFolder.isEmpty())
        return usage(QStringLiteral("нужны ключи --key и --out"));
    if (!password(o, secret, error))
        return usage(error);

    if (command == QLatin1String("diff")) {
        if (o.positional.size() != 2)
            return usage(QStringLiteral("diff ждёт две базы: старую и новую"));
        // Holds the update database until the archive is made and removes it on return, including
        // the returns on error.
        QTemporaryDir work;
        publish::DiffStats stats;
        const QString scratch = work.filePath(QStringLiteral("update.dat"));
        if (!publish::makeUpdateDatabase(o.positional[0], o.positional[1], secret, scratch, &stats, &error))
            return failWith(error);
        // The dates are known only after the comparison, so the check comes here, still before
        // anything is published. It is strict: two databases with the same DATE_PUBLIC are
        // refused, and so is a date that could not be read.
        if (!stats.DateFrom.isValid() || !stats.DateTo.isValid() || stats.DateTo <= stats.DateFrom)
            return failWith(QStringLiteral("дата DATE_PUBLIC новой базы (%1) должна быть позже, чем у старой (%2): "
                                           "иначе клиенты не сочтут обновление нужным")
                                .arg(stats.DateTo.toString(Qt::ISODate), stats.DateFrom.toString(Qt::ISODate)));
        const QString name = publish::archiveName(QLatin1Char('D'), stats.DateFrom, stats.DateTo);
        const QString database = work.filePath(updatelist::databaseName(name));
        // The archive entry takes the file's own name, so the database must bear its final name
        // before packing. That name derives from the dates, which were not known when the scratch
        // file was created.
        QFile::rename(scratch, database);
        if (!publish::publishArchive(o.outFolder, name, {database}, secret, o.key, &error))
            return failWith(error);
        out() << "update/" << name << ": изменено " << stats.Changed << ", удалено " << stats.Deleted
              << " записей\n";
        return 0;
    }
    // program
    if (o.positional.isEmpty())
        return usage(QStringLiteral("program ждёт файлы программы"));
    // Without --date the archive bears today's local date. A text that does not fit the pattern,
    // such as 20240230, gives an invalid date and is refused below.
    QDate date = o.date.isEmpty() ? QDate::currentDate() : QDate::fromString(o.date, QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return usage(QStringLiteral("--date ждёт дату ГГГГММДД"));
    const QVersionNumber version = programversion::fromText(o.version.toLatin1());
    // The version goes into both the archive's name and its VERSION file, so the command stops
    // here if the text gave none.
    if (version.isNull())
        return usage(QStringLiteral("program ждёт --version с номером версии вида 1.4.2"));
    QString name;
    if (!publish::publishProgram(o.outFolder, o.positional, version, date, secret, o.key, &name, &error))
        return failWith(error);
    out() << "update/" << name << "\n";
    return 0;
}
