// Texts and addresses of the start-up windows: the About details, the
// support mail, the survey page, the author link, the splash label.

#include "startup/welcome_core.h"
#include "support/test_support.h"

#include <QUrlQuery>

using namespace tamsel::startup;

namespace {

TEST(AboutText, SixLinesWithTheirExactLabels)
{
    EXPECT_EQ(about_text("70123", "ZENK - HP-UX Test #1", "5.47", "zenk@example.com"),
              QStringLiteral("PRODUCT DETAILS:  (scroll down)\r\n"
                             "Part Number: 70123\r\n"
                             "Prod Name: ZENK - HP-UX Test #1\r\n"
                             "Version:   5.47\r\n"
                             "Test Name: ZENK - HP-UX Test #1\r\n"
                             "E-mail:    zenk@example.com\r\n"));
}

TEST(SupportMail, GoesToTheOemContactOnlyWhenOneIsNamed)
{
    struct row {
        int is_oem;
        const char* contact;
        const char* address;
    };
    const row rows[] = {
        {0, "", "support@example.com"},
        {1, "  help@reseller.example ", "help@reseller.example"},
        {1, "   ", "support@example.com"},
        {0, "help@reseller.example", "support@example.com"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.contact);
        EXPECT_EQ(support_address(r.is_oem, QString::fromLatin1(r.contact)), QString::fromLatin1(r.address));
    }
}

TEST(SupportMail, TheWholeTestNameArrivesDespiteItsHash)
{
    const QUrl link = support_mail_link(QStringLiteral("help+desk@example.com"),
                                        QStringLiteral("ZENK - HP-UX Test #1 & more"), QStringLiteral("5.47#b"),
                                        QStringLiteral("70123"));
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_FALSE(link.hasFragment());
    EXPECT_EQ(link.path(), QStringLiteral("help+desk@example.com"));
    const QUrlQuery query(link);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Assistance Requested"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded),
              QStringLiteral("Place question or comment here:\r\n\r\n\r\n\r\n\r\n\r\n"
                             "Test_Name=ZENK - HP-UX Test #1 & more\r\n"
                             "Version:   5.47#b   Check for new versions regularly.\r\n"
                             "Part_Number=70123\r\n"));
    // The fixed line breaks are written as the link always wrote them.
    EXPECT_TRUE(QString::fromLatin1(link.toEncoded()).contains(QStringLiteral("here:%0D%0A%0D%0A"),
                                                               Qt::CaseInsensitive));
}

TEST(SurveyPage, TypedAddressesCannotAddQueryKeys)
{
    const QUrl link = survey_link(QStringLiteral("https://www.example.com/survey/survey.asp"),
                                  QStringLiteral("70123"), QStringLiteral("me+x@example.com&prodid=1"),
                                  QStringLiteral("ZENK - HP-UX Test #1"));
    ASSERT_TRUE(link.isValid());
    EXPECT_FALSE(link.hasFragment());
    EXPECT_EQ(link.path(), QStringLiteral("/survey/survey.asp"));
    const QUrlQuery query(link);
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("prodid"), QStringLiteral("70123")));
    EXPECT_EQ(items[1], qMakePair(QStringLiteral("email"), QStringLiteral("me+x@example.com&prodid=1")));
    EXPECT_EQ(items[2], qMakePair(QStringLiteral("name"), QStringLiteral("ZENK - HP-UX Test #1")));
    // The name's "#" travels as "%23", as the survey page expects.
    EXPECT_TRUE(QString::fromLatin1(link.toEncoded()).endsWith(QStringLiteral("Test%20%231")));
}

TEST(AuthorLink, MailtoWithTheAddressOrNothing)
{
    EXPECT_EQ(mail_to_link(QStringLiteral("author@example.com")).toString(),
              QStringLiteral("mailto:author@example.com"));
    EXPECT_EQ(mail_to_link(QString()).toString(), QStringLiteral("mailto:"));
    // An address cannot smuggle in a subject or body.
    const QUrl odd = mail_to_link(QStringLiteral("a@example.com?body=x"));
    EXPECT_FALSE(odd.hasQuery());
}

TEST(Splash, TheLabelRunsThroughTheDots)
{
    const char* expected[] = {"", ".", "..", "...", "", ".", ".."};
    for (int tick = 0; tick <= 6; ++tick)
        EXPECT_EQ(splash_dots(tick), QString::fromLatin1(expected[tick])) << "tick " << tick;
}

}  // namespace
