// Error reports: the body, the hint rules of the form, and a report sent to an endpoint on
// loopback that records what arrived.

#include "Cp1251.h"
#include "LoopbackServer.h"
#include "MessageHook.h"
#include "ReportBody.h"
#include "RequestThread.h"
#include "SendBugForm.h"
#include "SendDialogForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Decodes an application/x-www-form-urlencoded body of CP1251 values, keeping the field order.
std::vector<std::pair<QString, QString>> decodeForm(const QByteArray &body)
{
    // A list of pairs, not a map: the tests check positions, and a repeated field would stay
    // visible.
    std::vector<std::pair<QString, QString>> fields;
    for (const QByteArray &part : body.split('&')) {
        // Splitting an empty body still gives one empty part.
        if (part.isEmpty())
            continue;
        // Cuts at the first '='. One inside a value arrives as %3D and so cannot be taken for the
        // separator.
        const qsizetype eq = part.indexOf('=');
        QByteArray value = part.mid(eq + 1);
        // Must come before the percent decoding: a real plus, as in "+7 (495)", travels as %2B and
        // would otherwise turn into a space. CP1251 is decoded last, from the restored bytes.
        value.replace('+', ' ');
        fields.emplace_back(QString::fromLatin1(part.left(eq)), cp1251::decode(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

TReportInput sample()
{
    TReportInput in;
    in.FirmName = QStringLiteral("Рога & копыта = ООО");
    in.Checked = {true, false, false, true, false, false};
    in.Texts[0] = QStringLiteral("«Рога и копыта»");
    in.Texts[3] = QStringLiteral("+7 (495) 123-45-67 & доб. 5");
    in.Comment = QStringLiteral("Строка 1 a=b&c\nСтрока 2 %20");
    return in;
}

// Sends one report and waits for its end: the error code it gave (0: none) and whether an answer
// was handed on.
std::pair<int, bool> sendOnce(const QString &url, const QByteArray &body)
{
    // The handlers are set before start() so that no event is missed, and the loop runs until
    // OnRequestEnd. Starting values of 0 and false mean "no error" and "no answer".
    TRequestThread thread(url, body);
    int error = 0;
    bool responded = false;
    QEventLoop loop;
    thread.OnRequestError = [&](int code) { error = code; };
    thread.OnResponse = [&](const QByteArray &) { responded = true; };
    thread.OnRequestEnd = [&] { loop.quit(); };
    thread.start();
    loop.exec();
    return {error, responded};
}

} // namespace

TEST(ReportBody, ValuesArriveWholeInTheirFieldsAndOrder)
{
    const QByteArray body = reportbody::build(sample());
    const auto fields = decodeForm(body);
    // Five of the seven lines are unticked and give no field, which leaves the firm's name, two
    // lines and the comment.
    ASSERT_EQ(fields.size(), 4u) << body.toStdString();
    EXPECT_EQ(fields[0], std::make_pair(QStringLiteral("firmname"), sample().FirmName));
    EXPECT_EQ(fields[1], std::make_pair(QStringLiteral("errname"), sample().Texts[0]));
    EXPECT_EQ(fields[2], std::make_pair(QStringLiteral("errphone"), sample().Texts[3]));
    // The comment is wrapped in line breaks, and its single \n goes out as \r\n.
    EXPECT_EQ(fields[3],
        std::make_pair(QStringLiteral("info"), QStringLiteral("\r\nСтрока 1 a=b&c\r\nСтрока 2 %20\r\n")));
    // The bytes on the wire are CP1251: "Р" is C0 + 0x10.
    EXPECT_TRUE(body.startsWith("firmname=%D0%EE%E3%E0+%26+")) << body.toStdString();
}

TEST(ReportBody, WhatMaySend)
{
    TReportInput empty;
    EXPECT_FALSE(reportbody::canSend(empty));
    TReportInput comment;
    comment.Comment = QStringLiteral("x");
    EXPECT_TRUE(reportbody::canSend(comment));
    // firmname and info are sent even when empty, whereas an unticked line leaves no trace.
    EXPECT_EQ(reportbody::build(comment), QByteArray("firmname=&info=%0D%0Ax%0D%0A"));
    TReportInput ticked;
    // A tick is enough to send, even with no text beside it.
    ticked.Checked[5] = true;
    EXPECT_TRUE(reportbody::canSend(ticked));

    // Only an exact "OK" counts, read up to the first zero byte. The length 7 is given by hand
    // because the literal would otherwise end at that byte: two letters, the zero and "tail".
    const std::pair<QByteArray, bool> answers[] = {{"OK", true}, {"OK\n", false}, {"ok", false},
        {QByteArray("OK\0tail", 7), true}, {"", false}, {"NOT OK", false}};
    for (const auto &[answer, delivered] : answers)
        EXPECT_EQ(reportbody::delivered(answer), delivered) << answer.toStdString();
}

TEST(ReportForm, HintsComeAndGoWithTheFocus)
{
    QStringList shown;
    // Records each message and answers it at once, so no message box waits for a click. The lambda
    // refers to the local list, hence the reset at the end of the test.
    messages::setHook([&](messages::Kind, const QString &, const QString &text) {
        shown << text;
        return true;
    });
    TSendBugForm form {QString(), QString()};
    form.ReportFirmName = QStringLiteral("42");
    form.resetForm();
    form.show();
    QApplication::processEvents();
    QLineEdit *phone = form.Edits[3];
    // The hint is real text in the box, told apart from typed text by its grey colour.
    EXPECT_EQ(phone->text(), QStringLiteral("Укажите правильный телефон"));
    EXPECT_EQ(phone->palette().color(QPalette::Text), QColor(128, 128, 128));

    // Nothing ticked and no comment: the message, nothing sent.
    form.Send();
    EXPECT_EQ(shown, QStringList {QStringLiteral("Заполните одно из полей для отправки запроса.")});
    EXPECT_FALSE(form.Dialog->isVisible());

    // The focus events are sent by hand, so the result does not depend on whether the desktop
    // activates the window.
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    QApplication::sendEvent(phone, &in);
    // Entering the box ticks its line as well as clearing the hint. Leaving it empty brings the
    // hint back but keeps the tick.
    EXPECT_TRUE(form.Checks[3]->isChecked());
    EXPECT_TRUE(phone->text().isEmpty());
    EXPECT_EQ(phone->palette().color(QPalette::Text), QColor(Qt::black));
    QApplication::sendEvent(phone, &out);
    EXPECT_EQ(phone->text(), QStringLiteral("Укажите правильный телефон"));
    // A ticked line whose box holds the hint sends the hint.
    const TReportInput input = form.input();
    EXPECT_TRUE(input.Checked[3]);
    // Index 1 because only one line is ticked: it stands between firmname and info.
    EXPECT_EQ(decodeForm(reportbody::build(input))[1].second, QStringLiteral("Укажите правильный телефон"));
    messages::setHook({});
}

TEST(ReportRequest, EndpointReceivesTheReportAndAnswers)
{
    QTemporaryDir dir;
    struct Case {
        std::string answer;
        QStringList lines;
    };
    // The answer is handed on untouched, trailing line break included; judging it is left to
    // reportbody::delivered.
    const Case cases[] = {
        {"OK", {QStringLiteral("start"), QStringLiteral("response OK"), QStringLiteral("end")}},
        {"OK\r\n", {QStringLiteral("start"), QStringLiteral("response OK\r\n"), QStringLiteral("end")}},
    };
    for (const Case &c : cases) {
        // A new server for each case, so posts() starts from nothing and one request means a size
        // of 1.
        LoopbackServer server(dir.path());
        server.setPostAnswer(c.answer);
        QStringList lines;
        const QByteArray body = reportbody::build(sample());
        TRequestThread thread(server.url(QStringLiteral("2/index.php")), body);
        thread.OnRequestStart = [&] { lines << QStringLiteral("start"); };
        thread.OnResponse = [&](const QByteArray &text) { lines << QStringLiteral("response ") + QString::fromLatin1(text); };
        thread.OnRequestError = [&](int code) { lines << QStringLiteral("error %1").arg(code); };
        QEventLoop loop;
        thread.OnRequestEnd = [&] {
            lines << QStringLiteral("end");
            loop.quit();
        };
        thread.start();
        loop.exec();
        // The whole list is compared, so an unexpected error or a second "end" would fail as well
        // as a wrong order.
        EXPECT_EQ(lines, c.lines);
        // Guards the two front() calls below.
        ASSERT_EQ(server.posts().size(), 1u);
        EXPECT_EQ(server.posts().front(), body);
        const auto headers = server.postHeaders().front();
        EXPECT_EQ(headers.find("User-Agent")->second, "UrbAgent");
        EXPECT_EQ(headers.find("Content-Type")->second, "application/x-www-form-urlencoded");
    }
}

TEST(ReportRequest, NoServerGivesAnErrorCode)
{
    // A port nobody listens on: bind one and let it go.
    int port = 0;
    {
        // The port is left at 0, which lets the system pick a free one; getsockname then tells
        // which it was.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), length), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length), 0);
        port = ntohs(address.sin_port);
        ::close(fd); // never listened on: connections are refused
    }
    const auto [error, responded]
        = sendOnce(QStringLiteral("http://127.0.0.1:%1/2/index.php").arg(port), "firmname=&info=%0D%0A");
    // Any code but 0 will do, as the exact number is not fixed here.
    EXPECT_NE(error, 0);
    EXPECT_FALSE(responded);
}

namespace {

// A web site for the connection check that answers only when the test says so: each check's
// connection is accepted and held until answered, so "Отмена" can be pressed while it waits.
class HeldSite
{
public:
    // m_port is set only when bind, listen and getsockname all succeed; otherwise it stays 0 and
    // the address leads nowhere. The system completes connections while they queue, so a client
    // can connect before hold() accepts it.
    HeldSite()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~HeldSite() { ::close(m_fd); }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    // The next check's connection with its request read, or -1 when none came in time.
    int hold()
    {
        // Waits up to ten seconds, so a check that never connects fails the test instead of
        // hanging it.
        pollfd wait {m_fd, POLLIN, 0};
        if (::poll(&wait, 1, 10000) != 1)
            return -1;
        const int fd = ::accept(m_fd, nullptr, nullptr);
        QByteArray request;
        char buffer[1024];
        // The headers may come in several pieces, so it reads on to the blank line that ends them.
        // A timeout or a closed connection stops the reading, and the socket is still returned.
        // The caller then owns it and passes it to answer(), which closes it.
        while (fd >= 0 && !request.contains("\r\n\r\n")) {
            pollfd in {fd, POLLIN, 0};
            const ssize_t n = ::poll(&in, 1, 10000) == 1 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        return fd;
    }
    // The site is there: the check succeeds.
    static void answer(int fd)
    {
        const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        // The size less one leaves out the string's final zero byte. MSG_NOSIGNAL matters after a
        // cancel: writing to a connection the client has closed would otherwise raise SIGPIPE and
        // end the test program.
        [[maybe_unused]] const ssize_t sent = ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL);
        ::close(fd);
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Until the dialog's checks and requests have ended and their callbacks have run.
bool settled(TSendDialogForm &dialog)
{
    // Both conditions are needed: a check may be over while the request it started is still a
    // child of the dialog. qWaitFor runs the event loop meanwhile, which lets queued callbacks
    // arrive, and gives false after 20 seconds.
    return QTest::qWaitFor(
        [&] { return !dialog.CheckPending() && dialog.findChildren<TRequestThread *>().isEmpty(); }, 20000);
}

} // namespace

TEST(ReportDialog, CancelDuringTheCheckSendsNothingAndASecondSendSendsOnce)
{
    QTemporaryDir dir;
    LoopbackServer endpoint(dir.path());
    HeldSite site;
    TSendDialogForm dialog;
    // The check and the report go to different servers, so the endpoint's posts() counts reports
    // alone.
    dialog.SiteUrl = site.url();
    dialog.ReportUrl = endpoint.url(QStringLiteral("2/index.php"));
    dialog.Body = reportbody::build(sample());

    // "Отмена" while the check waits; the site answers afterwards.
    dialog.Start();
    // Once this returns, the check is connected and waiting, so the click below falls in the
    // middle of it.
    const int first = site.hold();
    ASSERT_GE(first, 0);
    dialog.Button->click();
    HeldSite::answer(first);
    ASSERT_TRUE(settled(dialog));
    EXPECT_TRUE(endpoint.posts().empty());
    // The memo holds just the line about the check: the late success added nothing.
    EXPECT_EQ(dialog.Memo->toPlainText(), QStringLiteral("Проверка соединения с интернет"));

    // Cancelled again, sent again while that check still waits: one report, from the last attempt.
    dialog.Start();
    const int second = site.hold();
    ASSERT_GE(second, 0);
    dialog.Button->click();
    dialog.Start();
    const int third = site.hold();
    ASSERT_GE(third, 0);
    // The live check is answered first and the cancelled one after it, so the stale success
    // arrives when a report is already under way and must not start another.
    HeldSite::answer(third);
    HeldSite::answer(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Delivered; }, 20000));
    // Waiting for Delivered alone could count the posts before the cancelled check's late answer
    // has been handled.
    ASSERT_TRUE(settled(dialog));
    EXPECT_EQ(endpoint.posts().size(), 1u);
    EXPECT_EQ(dialog.Memo->toPlainText().count(QStringLiteral("Отправляем запрос")), 1);
    EXPECT_EQ(dialog.Button->text(), QStringLiteral("Готово"));
}

TEST(ReportRequest, RedirectIsNotFollowedAndCountsAsNotDelivered)
{
    QTemporaryDir dir;
    // By the HTTP standard 307 and 308 repeat the POST with its body when followed, so a followed
    // one would show in other.posts(). A followed 302 is commonly turned into a GET, which the
    // comparison of error with the status would reveal.
    for (const int status : {302, 307, 308}) {
        SCOPED_TRACE(status);
        LoopbackServer other(dir.path());
        LoopbackServer endpoint(dir.path());
        endpoint.setPostRedirect(status, other.url(QStringLiteral("2/index.php")).toStdString());
        const auto [error, responded] = sendOnce(endpoint.url(QStringLiteral("2/index.php")), reportbody::build(sample()));
        EXPECT_EQ(endpoint.posts().size(), 1u);
        EXPECT_TRUE(other.posts().empty());
        // The redirect's own status is the error code, so 302 is reported as 302.
        EXPECT_EQ(error, status);
        EXPECT_FALSE(responded);
    }
}
