#include "chooser/upgrade_check.h"

#include "chooser/upgrade_verdict.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace tamsel::pick_a_quiz {

upgrade_check::upgrade_check(QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      timeout_ms_(kUpgradeTimeoutMs),
      size_cap_(kVersionSizeCap)
{
}

upgrade_check::~upgrade_check()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool upgrade_check::fetch(const QUrl& url)
{
    if (running_)
        return false;
    running_ = true;
    body_.clear();
    too_large_ = false;
    if (!upgrade_url_allowed(url)) {
        QTimer::singleShot(0, this, &upgrade_check::fail_now);
        return true;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(timeout_ms_);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    reply_ = network_->get(request);
    QNetworkReply* reply = reply_;
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (upgrade_url_allowed(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > size_cap_) {
            too_large_ = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &upgrade_check::on_ready_read);
    connect(reply, &QNetworkReply::finished, this, &upgrade_check::on_finished);
    return true;
}

void upgrade_check::on_ready_read()
{
    if (!reply_ || too_large_ || !reply_->isOpen())
        return;
    body_ += reply_->read(size_cap_ + 1 - body_.size());
    if (body_.size() > size_cap_ || reply_->bytesAvailable() > 0) {
        too_large_ = true;
        reply_->abort();
    }
}

void upgrade_check::on_finished()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    if (!too_large_)
        on_ready_read();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = !too_large_ && reply->error() == QNetworkReply::NoError && status == 200;
    reply->deleteLater();
    reply_.clear();
    finish(ok, ok ? body_ : QByteArray());
}

void upgrade_check::fail_now()
{
    finish(false, {});
}

void upgrade_check::finish(bool ok, const QByteArray& body)
{
    running_ = false;
    body_.clear();
    emit finished(ok, body);
}

}  // namespace tamsel::pick_a_quiz
