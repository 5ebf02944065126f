/*
 * Checks the Windows-1251 conversion in both directions, what stands in for a letter or byte
 * without a counterpart, and the upper-casing of Russian text.
 */
#include "platform/Cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, RoundTripsEveryDefinedByte)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x98) // the one code the page leaves undefined
            all.append(char(b));
    EXPECT_EQ(cp1251::encode(cp1251::decode(all)), all);
}

TEST(Cp1251, KnownLettersAndFallbacks)
{
    EXPECT_EQ(cp1251::decode(QByteArray("\xC0\xFF\xA8\xB8", 4)), QStringLiteral("АяЁё"));
    // The literal is split because "\xB95" would be read as one hex escape.
    EXPECT_EQ(cp1251::encode(QStringLiteral("Ёлка №5")), QByteArray("\xA8\xEB\xEA\xE0 \xB9" "5"));
    EXPECT_EQ(cp1251::encode(QStringLiteral("日")), QByteArray("?"));
    EXPECT_EQ(cp1251::decode(QByteArray("\x98", 1)), QString(QChar(0xFFFD)));
}

TEST(Cp1251, UpperCaseFollowsCyrillicRules)
{
    EXPECT_EQ(cp1251::upper(QStringLiteral("ёлка улица ленина 5а")), QStringLiteral("ЁЛКА УЛИЦА ЛЕНИНА 5А"));
}
