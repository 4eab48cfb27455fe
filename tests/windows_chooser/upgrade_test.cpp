// "Check for Upgrade" against a plain-http server on the loopback address
// standing in for the maker's web server.

#include "chooser_fixture.h"
#include "chooser/upgrade_verdict.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace tamsel::testing {
namespace {

using ui::answer;

// Answers every request with one status and body; records the paths asked
// for. A server told to stay silent accepts and never answers.
class version_server {
public:
    version_server()
    {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    request_ += socket->readAll();
                    const qsizetype end = request_.indexOf("\r\n\r\n");
                    if (end < 0 || silent)
                        return;
                    paths << QString::fromLatin1(request_.split(' ').value(1));
                    request_.clear();
                    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

    QByteArray status = "200 OK";
    QByteArray body;
    bool silent = false;
    QStringList paths;

private:
    QTcpServer server_;
    QByteArray request_;
};

class chooser_upgrade : public chooser_test {
protected:
    ui::pick_a_quiz* open(const QString& site, int timeout_ms = 5000)
    {
        services.upgrade_site = site;
        services.upgrade_timeout_ms = timeout_ms;
        return load();
    }
    // Runs the check and waits for its verdict.
    void check(ui::pick_a_quiz* w)
    {
        bool done = false;
        QObject::connect(w, &ui::pick_a_quiz::upgrade_check_done, w, [&done] { done = true; });
        w->mnu_check_upgrade->trigger();
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 10000)
            process_events_for(5);
        ASSERT_TRUE(done) << "no verdict";
    }
    QByteArray version_file() const
    {
        QFile file(program_path() + QStringLiteral("Version.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    version_server server;
};

const QString kLatest = QStringLiteral("You have the latest version.  Thank you for using Tamsel Software.");
const QString kNoConnection =
    QStringLiteral("You will need to have an active connection to the Internet to check for updates.");
const QString kUpdate = QStringLiteral("There is a update available.  Click OK to download");

TEST_F(chooser_upgrade, a_newer_version_offers_the_download_page)
{
    server.body = "9.99";
    ui::pick_a_quiz* w = open(server.site());
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok, kUpdate);
    check(w);
    EXPECT_EQ(server.paths, QStringList{QStringLiteral("/Version.txt")});
    EXPECT_EQ(prompts.prompts()[0].title, u"Update Available");
    EXPECT_EQ(prompts.prompts()[0].choice, ui::buttons::ok_cancel);
    ASSERT_EQ(desktop.history().size(), 1);
    EXPECT_EQ(desktop.history()[0].url, QUrl(server.site() + QStringLiteral("/eula.htm")));
    EXPECT_EQ(version_file(), "\"9.99\"\r\n");

    prompts.then_answer(answer::cancel, kUpdate);
    check(w);
    EXPECT_EQ(desktop.history().size(), 1);
}

struct verdict_case {
    const char* name;
    QByteArray status;
    QByteArray body;
    QString message;
};
void PrintTo(const verdict_case& c, std::ostream* os)
{
    *os << c.name;
}


class upgrade_verdicts : public chooser_upgrade, public ::testing::WithParamInterface<verdict_case> {};

TEST_P(upgrade_verdicts, show_their_message)
{
    const verdict_case& c = GetParam();
    server.status = c.status;
    server.body = c.body;
    write_file(program_path() + QStringLiteral("Version.txt"), "\"older\"\r\n");
    ui::pick_a_quiz* w = open(server.site());
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok, c.message);
    check(w);
    EXPECT_TRUE(desktop.history().isEmpty());
    // Only a whole answer replaces the saved copy.
    if (c.status.startsWith("200") && c.body.size() <= tamsel::pick_a_quiz::kVersionSizeCap)
        EXPECT_EQ(version_file(), "\"" + c.body + "\"\r\n");
    else
        EXPECT_EQ(version_file(), "\"older\"\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    , upgrade_verdicts,
    ::testing::Values(verdict_case{"same_release", "200 OK", "5.47", kLatest},
                      verdict_case{"trailing_line_end", "200 OK", "5.47\r\n", kLatest},
                      verdict_case{"quoted_with_blank_lines", "200 OK", "\"5.00\"\r\n\r\n  \n", kLatest},
                      verdict_case{"older", "200 OK", "4.1", kLatest},
                      verdict_case{"error_page", "404 Not Found", "<html><body>Not Found</body></html>", kNoConnection},
                      verdict_case{"page_with_status_200", "200 OK", "<html>\r\n<body>Welcome</body>\r\n</html>\r\n",
                                   kNoConnection},
                      verdict_case{"server_error", "500 Internal Server Error", "9.99", kNoConnection},
                      verdict_case{"empty", "200 OK", "", kNoConnection},
                      verdict_case{"huge", "200 OK", QByteArray(100 * 1024, '9'), kNoConnection}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(chooser_upgrade, an_unreachable_server_asks_for_a_connection)
{
    QString closed;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closed = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
    }
    ui::pick_a_quiz* w = open(closed);
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok, kNoConnection);
    check(w);
}

TEST_F(chooser_upgrade, a_server_that_never_answers_times_out)
{
    server.silent = true;
    ui::pick_a_quiz* w = open(server.site(), 300);
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok, kNoConnection);
    check(w);
}

TEST_F(chooser_upgrade, plain_http_beyond_the_loopback_address_is_never_fetched)
{
    ui::pick_a_quiz* w = open(QStringLiteral("http://www.example.com"));
    ASSERT_NE(w, nullptr);
    prompts.then_answer(answer::ok, kNoConnection);
    check(w);
    EXPECT_FALSE(tamsel::pick_a_quiz::upgrade_url_allowed(QUrl(QStringLiteral("http://10.0.0.1/Version.txt"))));
    EXPECT_FALSE(tamsel::pick_a_quiz::upgrade_url_allowed(QUrl(QStringLiteral("ftp://127.0.0.1/Version.txt"))));
    EXPECT_FALSE(tamsel::pick_a_quiz::upgrade_url_allowed(QUrl(QStringLiteral("http://127.0.0.1.example.com/"))));
    EXPECT_TRUE(tamsel::pick_a_quiz::upgrade_url_allowed(QUrl(QStringLiteral("https://www.example.com/Version.txt"))));
    EXPECT_TRUE(tamsel::pick_a_quiz::upgrade_url_allowed(QUrl(QStringLiteral("http://[::1]:8080/Version.txt"))));
}

}  // namespace
}  // namespace tamsel::testing
