// The signed update list: what is taken and what is refused, and the chain of data updates.

#include "Signature.h"
#include "SignedList.h"
#include "UpdateChain.h"

#include <gtest/gtest.h>

namespace {

// The signature covers the list's fixed name together with the text. The secret key is a parameter
// so that a case can sign with the wrong one.
QByteArray sigText(const QByteArray &secret, const QByteArray &text)
{
    return signature::toText(signature::signData(secret, signedlist::kListName, text)).toLatin1();
}

// Goes through the real line parser, so the chain gets entries as a list would yield them. A name
// that does not parse is reported with EXPECT, because ASSERT cannot be used in a function
// returning a value.
TDownloadFiles entry(const char *name)
{
    TDownloadFiles e;
    EXPECT_TRUE(updatelist::parseLine(QString::fromLatin1(name), e)) << name;
    return e;
}

} // namespace

TEST(SignedList, OnlyASignedWholeListNotOlderThanTheLastIsTaken)
{
    // The check is only given the public key of the first pair, so a well-formed signature from
    // the second must still be refused.
    const auto keys = signature::generateKeyPair();
    const auto stranger = signature::generateKeyPair();
    // Release 7 with two sizes; the expectations for accepted lists below rest on these numbers.
    const QByteArray good = signedlist::compose(7, {{QStringLiteral("D20261201_20261215.zip"), 1234},
                                                       {QStringLiteral("P20261210_99991231.zip"), 99}});
    struct Case {
        const char *name;
        QByteArray text, sig;
        // The last release already taken. With the list at release 7, a value of 7 still passes
        // and 8 is refused, so a repeat is allowed but a step back is not.
        qint64 last;
        const char *refusal; // empty: taken
    };
    // The altered texts keep a signature that does not fit them and fail on it. The malformed
    // lists are signed over their exact text with the right key, so their refusal has to come from
    // the content: a missing release, a missing size or a negative size.
    const std::vector<Case> cases = {
        {"as published", good, sigText(keys.SecretKey, good), 0, ""},
        {"the same release again", good, sigText(keys.SecretKey, good), 7, ""},
        {"unsigned", good, {}, 0, "нет подписи издателя"},
        {"signed by a stranger", good, sigText(stranger.SecretKey, good), 0, "подпись издателя неверна"},
        {"signature of another text", good, sigText(keys.SecretKey, good + "D20261215_20261220.zip\r\n"), 0,
            "подпись издателя неверна"},
        {"a line added", good + "D20261215_20261220.zip\r\n", sigText(keys.SecretKey, good), 0,
            "подпись издателя неверна"},
        {"older than the last taken", good, sigText(keys.SecretKey, good), 8, "выпуск 7 старше уже полученного выпуска 8"},
        {"no release", "#SIZE D20261201_20261215.zip 5\r\nD20261201_20261215.zip\r\n",
            sigText(keys.SecretKey, "#SIZE D20261201_20261215.zip 5\r\nD20261201_20261215.zip\r\n"), 0,
            "нет номера выпуска"},
        {"an archive without its size", "#GRADNIK-LIST 3\r\nD20261201_20261215.zip\r\n",
            sigText(keys.SecretKey, "#GRADNIK-LIST 3\r\nD20261201_20261215.zip\r\n"), 0, "не указан размер"},
        {"a size that is no number", "#GRADNIK-LIST 3\r\n#SIZE D20261201_20261215.zip -5\r\nD20261201_20261215.zip\r\n",
            sigText(keys.SecretKey, "#GRADNIK-LIST 3\r\n#SIZE D20261201_20261215.zip -5\r\nD20261201_20261215.zip\r\n"),
            0, "неверная строка размера"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const signedlist::TListCheck checked = signedlist::check(keys.PublicKey, c.text, c.sig, c.last);
        // An empty refusal string starts with the terminating zero, so !*c.refusal is true exactly
        // for the cases that should be accepted.
        EXPECT_EQ(checked.Ok, !*c.refusal) << checked.Error.toStdString();
        if (*c.refusal) {
            EXPECT_TRUE(checked.Error.startsWith(QStringLiteral("Список обновлений отклонён: ")));
            EXPECT_TRUE(checked.Error.contains(QString::fromUtf8(c.refusal))) << checked.Error.toStdString();
            continue;
        }
        // The entry lines as the list gives them; its own records are not among them.
        EXPECT_EQ(checked.List.Lines,
            (QStringList {QStringLiteral("D20261201_20261215.zip"), QStringLiteral("P20261210_99991231.zip")}));
        EXPECT_EQ(checked.List.Release, 7);
        EXPECT_EQ(checked.List.size(QStringLiteral("D20261201_20261215.zip")), 1234);
        // A name that is not in the list gives -1, which cannot be mistaken for a listed size.
        EXPECT_EQ(checked.List.size(QStringLiteral("D20990101_20990102.zip")), -1);
    }
    // Without a public key even a correctly signed list is refused.
    EXPECT_FALSE(signedlist::check({}, good, sigText(keys.SecretKey, good), 0).Ok); // no key in gradnik.ini
    // Reads the release from the text alone; neither key nor signature is passed.
    EXPECT_EQ(signedlist::releaseOf(good), 7);
}

// The first entry of a chain must begin on the installed date, and each further one on the day the
// previous one ends. A gap refuses the whole chain instead of returning the part that fits.
TEST(UpdateChain, DataUpdatesFollowOnFromTheInstalledDate)
{
    struct Case {
        const char *name;
        std::vector<const char *> needed;
        QDate installed;
        std::vector<const char *> chain; // empty with a refusal
        const char *refusal;
    };
    // With 1 December installed, the entries 1–10 and 1–20 both fit; the longer wins, and 10–20 is
    // dropped because 20 December is already reached. With 1–10 and 15–20 the chain stops at the
    // 10th, so the message names 10 to 15 December as the missing period. An entry from 25
    // November to 10 December covers the installed date but does not begin on it, so it is not
    // used.
    const std::vector<Case> cases = {
        {"one after another", {"D20261201_20261210.zip", "D20261210_20261220.zip"}, {2026, 12, 1},
            {"D20261201_20261210.zip", "D20261210_20261220.zip"}, ""},
        {"in date order whatever the letters", {"B20261210_20261220.zip", "D20261201_20261210.zip"}, {2026, 12, 1},
            {"D20261201_20261210.zip", "B20261210_20261220.zip"}, ""},
        {"program updates passed over", {"D20261201_20261210.zip", "P20261205_99991231.zip"}, {2026, 12, 1},
            {"D20261201_20261210.zip"}, ""},
        {"the longer of two from one day", {"D20261201_20261210.zip", "D20261201_20261220.zip", "D20261210_20261220.zip"},
            {2026, 12, 1}, {"D20261201_20261220.zip"}, ""},
        {"nothing needed", {}, {2026, 12, 1}, {}, ""},
        {"one left out", {"D20261201_20261210.zip", "D20261215_20261220.zip"}, {2026, 12, 1}, {},
            "за период с 10.12.2026 по 15.12.2026"},
        {"the first left out", {"D20261210_20261220.zip"}, {2026, 12, 1}, {}, "за период с 01.12.2026 по 10.12.2026"},
        {"only one begun earlier", {"D20261125_20261210.zip"}, {2026, 12, 1}, {}, "начинающегося с 01.12.2026"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TDownloadFiles> needed;
        for (const char *name : c.needed)
            needed.push_back(entry(name));
        const updatechain::TChain chain = updatechain::dataChain(needed, c.installed);
        EXPECT_EQ(chain.Ok, !*c.refusal);
        // Each text contains the empty string, so for an accepted chain the result rests on Ok and
        // on the names compared below.
        EXPECT_TRUE(chain.Error.contains(QString::fromUtf8(c.refusal))) << chain.Error.toStdString();
        QStringList names, expected;
        for (const TDownloadFiles &e : chain.Entries)
            names << e.FileName;
        for (const char *name : c.chain)
            expected << QString::fromLatin1(name);
        // Compares order as well as content; for a refused chain both lists must be empty.
        EXPECT_EQ(names, expected);
    }
}
