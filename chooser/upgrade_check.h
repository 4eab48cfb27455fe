#pragma once
// Downloads the maker's version file for the upgrade check: one GET through
// QNetworkAccessManager, https only (plain http to the loopback address for
// a test server), redirects followed only to allowed addresses, a transfer
// timeout and a size cap. The answer is handed back once, by `finished`.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace tamsel::pick_a_quiz {

class upgrade_check final : public QObject {
    Q_OBJECT
public:
    explicit upgrade_check(QObject* parent = nullptr);
    ~upgrade_check() override;

    void set_timeout_ms(int milliseconds) { timeout_ms_ = milliseconds; }
    void set_size_cap(qint64 bytes) { size_cap_ = bytes; }

    // Starts the download. false (and no `finished`) when a download is
    // running already; an address that may not be fetched finishes at once
    // (from the event loop) as a failure, without anything being sent.
    bool fetch(const QUrl& url);
    bool running() const { return running_; }

signals:
    // ok: an HTTP 200 answer, received whole within the cap and the time.
    // Anything else (no connection, an error status, a refused address or
    // redirect, too large, timed out) is a failure with an empty body.
    void finished(bool ok, const QByteArray& body);

private:
    void on_ready_read();
    void on_finished();
    void fail_now();
    void finish(bool ok, const QByteArray& body);

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QByteArray body_;
    bool too_large_ = false;
    bool running_ = false;
    int timeout_ms_;
    qint64 size_cap_;
};

}  // namespace tamsel::pick_a_quiz
