// Signed, password-protected archives: what is unpacked and what is refused.

#include "Signature.h"
#include "Zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

// Packs small files into ZIP archives, unpacks them again and signs a file, each test in a
// temporary folder of its own. Ordinary archives come from ziparchive::create, while rawArchive
// writes through libzip directly to get entry names and kinds chosen freely. The refusal tests
// look at the error text and at the target folder as well as the result, because a refused archive
// must leave nothing behind. writeFile makes missing parent folders and returns the path it was
// given, so a call can initialise a path variable.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// An archive whose entry names and kinds are chosen freely (as an attacker would make one).
void rawArchive(const QString &path, const std::vector<std::pair<std::string, bool>> &entries)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto &[name, link] : entries) {
        // Static because libzip does not copy the buffer and reads it only in zip_close, after
        // this loop has ended. The size passed below leaves out the terminating zero.
        static const char data[] = "payload";
        zip_source_t *source = zip_source_buffer(archive, data, sizeof data - 1, 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0);
        // For Unix entries the file mode sits in the upper 16 bits of the external attributes, so
        // S_IFLNK has to be shifted there to mark the entry as a symbolic link.
        if (link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    // libzip writes the archive to disk only on closing, so errors in writing the entries show up
    // here.
    ASSERT_EQ(zip_close(archive), 0);
}

} // namespace

TEST(Archive, PasswordProtectedRoundTrip)
{
    QTemporaryDir dir;
    // The different ending makes a cut-off or misplaced tail visible, which a run of equal bytes
    // alone would show only by its length.
    const QString a = writeFile(dir.filePath(QStringLiteral("in/U.DAT")), QByteArray(100000, 'x') + "end");
    const QString archive = dir.filePath(QStringLiteral("u.zip"));
    QString error;
    ASSERT_TRUE(ziparchive::create(archive, {{QStringLiteral("U.DAT"), a}}, QStringLiteral("Pa55word10"), &error))
        << error.toStdString();
    EXPECT_FALSE(ziparchive::extractAll(archive, QStringLiteral("wrong"), dir.filePath(QStringLiteral("bad")), nullptr, &error));
    QStringList written;
    ASSERT_TRUE(ziparchive::extractAll(archive, QStringLiteral("Pa55word10"), dir.filePath(QStringLiteral("out")), &written,
        &error))
        << error.toStdString();
    // Names are reported relative to the target folder, as they stand in the archive.
    EXPECT_EQ(written, QStringList {QStringLiteral("U.DAT")});
    QFile out(dir.filePath(QStringLiteral("out/U.DAT")));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray(100000, 'x') + "end");
}

TEST(Archive, ExecutableFilesStayExecutable)
{
    QTemporaryDir dir;
    const QString program = writeFile(dir.filePath(QStringLiteral("in/gradnik")), "#!/bin/sh\n");
    const QString data = writeFile(dir.filePath(QStringLiteral("in/Default.lib")), "icons");
    // The program gains the execute bit on top of its permissions, while the data file is set to
    // exactly read and write for its owner. Both sides are then known whatever the umask.
    ASSERT_TRUE(QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QString archive = dir.filePath(QStringLiteral("p.zip"));
    QString error;
    ASSERT_TRUE(ziparchive::create(archive, {{QStringLiteral("gradnik"), program}, {QStringLiteral("Default.lib"), data}},
        QStringLiteral("Pa55word10"), &error))
        << error.toStdString();
    ASSERT_TRUE(ziparchive::extractAll(archive, QStringLiteral("Pa55word10"), dir.filePath(QStringLiteral("out")),
        nullptr, &error))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("out/gradnik"))).isExecutable());
    // Guards against unpacking that simply marks each file as executable.
    EXPECT_FALSE(QFileInfo(dir.filePath(QStringLiteral("out/Default.lib"))).permissions() & QFileDevice::ExeOwner);
}

TEST(Archive, EntriesLeavingTheFolderRefuseTheWholeArchive)
{
    // The refused entry stands last in each row. "sub/../../evil.txt" goes into one folder and up
    // two, so it ends above the target. The drive letter and the backslash must be refused on Unix
    // too, where they are ordinary characters in a name. "link" has a harmless name and is refused
    // for its kind.
    const std::vector<std::pair<std::string, bool>> bad[] = {
        {{"ok.txt", false}, {"../evil.txt", false}},
        {{"ok.txt", false}, {"sub/../../evil.txt", false}},
        {{"/tmp/evil.txt", false}},
        {{"C:/evil.txt", false}},
        {{"..\\evil.txt", false}},
        {{"ok.txt", false}, {"link", true}},
    };
    for (const auto &entries : bad) {
        SCOPED_TRACE(entries.back().first);
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        rawArchive(archive, entries);
        const QString target = dir.filePath(QStringLiteral("UPDATE"));
        QString error;
        EXPECT_FALSE(ziparchive::extractAll(archive, QString(), target, nullptr, &error));
        // The wording is checked so that a failure for another reason, such as an unreadable
        // archive, does not pass as a refusal.
        EXPECT_TRUE(error.contains(QStringLiteral("отклонён"))) << error.toStdString();
        // Nothing was written, not even the harmless entry before the bad one.
        EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        // The target is dir/UPDATE, so "../evil.txt" would have landed here.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
    }
}

TEST(Archive, TooManyEntriesOrTooManyBytesRefuseTheWholeArchive)
{
    QTemporaryDir dir;
    const QString big = writeFile(dir.filePath(QStringLiteral("in/U.DAT")), QByteArray(100000, 'x'));
    const QString small = writeFile(dir.filePath(QStringLiteral("in/a.txt")), "a");
    const QString archive = dir.filePath(QStringLiteral("u.zip"));
    QString error;
    ASSERT_TRUE(ziparchive::create(archive,
        {{QStringLiteral("U.DAT"), big}, {QStringLiteral("a.txt"), small}, {QStringLiteral("b.txt"), small}},
        QStringLiteral("Pa55word10"), &error));
    struct Case {
        const char *name;
        ziparchive::ExtractLimits limits;
        const char *refusal; // empty: unpacked
    };
    // The three entries hold 100000 + 1 + 1 = 100002 bytes, so the first case sits exactly on both
    // limits and shows that they are inclusive. The second leaves ample room for bytes, so only
    // the entry count can refuse it; the third is one byte short.
    const Case cases[] = {
        {"within the bounds", {.MaxEntries = 3, .MaxTotalBytes = 100002}, ""},
        {"one entry too many", {.MaxEntries = 2, .MaxTotalBytes = 1 << 20}, "допустимо не больше 2"},
        {"one byte too many", {.MaxEntries = 3, .MaxTotalBytes = 100001}, "больше чем в 100001 байт"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case unpacks into a folder of its own, so files from the accepted case cannot upset
        // the check for an empty folder in the others.
        const QString target = dir.filePath(QString::fromUtf8(c.name));
        QStringList written;
        const bool ok = ziparchive::extractAll(archive, QStringLiteral("Pa55word10"), target, &written, &error, c.limits);
        EXPECT_EQ(ok, !*c.refusal) << error.toStdString();
        if (*c.refusal) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
        } else {
            EXPECT_EQ(written.size(), 3);
        }
    }
}

TEST(Signature, OnlyTheUntouchedFileUnderItsNameVerifies)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath(QStringLiteral("D20261201_20261215.zip")), QByteArray(5000, 'a'));
    const auto keys = signature::generateKeyPair();
    const auto other = signature::generateKeyPair();
    const QString name = QStringLiteral("D20261201_20261215.zip");
    const QByteArray sig = signature::signFile(keys.SecretKey, name, file);
    ASSERT_EQ(sig.size(), 64);
    EXPECT_TRUE(signature::verifyFile(keys.PublicKey, name, file, sig));
    // The text form has to give back the same bytes, as verification works on the raw signature.
    EXPECT_EQ(signature::fromText(signature::toText(sig)), sig);
    EXPECT_FALSE(signature::verifyFile(other.PublicKey, name, file, sig));
    // The file is the same and only the name passed in differs, which shows that the signature
    // covers the name as well as the contents.
    EXPECT_FALSE(signature::verifyFile(keys.PublicKey, QStringLiteral("D20261201_20271215.zip"), file, sig));
    EXPECT_FALSE(signature::verifyFile(keys.PublicKey, name, file, QByteArray()));
    QFile tamper(file);
    // ReadWrite keeps the existing contents, where WriteOnly alone would empty the file and test
    // something else.
    ASSERT_TRUE(tamper.open(QIODevice::ReadWrite));
    // Changes one byte in the middle and leaves the length at 5000, so a check of size, beginning
    // or end alone would miss it.
    tamper.seek(2500);
    tamper.write("b");
    // Closing flushes the buffered byte to disk before verifyFile reads the file by its path.
    tamper.close();
    EXPECT_FALSE(signature::verifyFile(keys.PublicKey, name, file, sig));
}
