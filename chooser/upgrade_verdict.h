#pragma once
// The upgrade check without the network: where the version file and the
// download page live, which addresses may be fetched at all, what the saved
// "Version.txt" holds, and the verdict over the downloaded version.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace tamsel::pick_a_quiz {

inline constexpr auto kVersionPath = u"/Version.txt";
inline constexpr auto kDownloadPagePath = u"/eula.htm";
inline constexpr auto kVersionFileName = u"Version.txt";  // in the program folder

// A version file is one short line; anything longer is not one.
inline constexpr qint64 kVersionSizeCap = 16 * 1024;
inline constexpr int kUpgradeTimeoutMs = 15000;

inline constexpr auto kUpdateAvailableMessage = u"There is a update available.  Click OK to download";
inline constexpr auto kUpdateAvailableTitle = u"Update Available";
inline constexpr auto kLatestVersionMessage = u"You have the latest version.  Thank you for using Tamsel Software.";
inline constexpr auto kNoConnectionMessage =
    u"You will need to have an active connection to the Internet to check for updates.";

// The address of a path on the maker's site ("https://www.example.com" +
// "/Version.txt"). An empty or unparsable site gives an empty URL.
QUrl upgrade_url(const QString& site, QStringView path);

// Whether the check may fetch from (or be redirected to) the address: https
// to any host, or plain http to the loopback address only (127.0.0.0/8,
// ::1, "localhost"), so that a test can stand in for the maker's server.
// Every other address is refused before anything is sent.
bool upgrade_url_allowed(const QUrl& url);

// What "Version.txt" receives: the downloaded text written as one quoted
// item and a line end ("\"5.67\"\r\n").
QByteArray version_file_bytes(const QByteArray& downloaded);

// The version a downloaded or saved text names: its last line that is not
// empty once the double quotes and surrounding blanks are removed, read as a
// number. nullopt when there is no such line or it is not wholly a number
// (an error page, an empty answer).
std::optional<double> version_in(const QByteArray& text);

enum class upgrade_verdict {
    update_available,  // ask, then open the download page
    up_to_date,
    no_connection,     // no usable answer
};

// version: nullopt when the download failed or gave no version. release:
// the loaded test's release text, read by its leading number.
upgrade_verdict judge_upgrade(std::optional<double> version, const QString& release);

// The message of a verdict without a question (up to date, no connection).
QString verdict_message(upgrade_verdict verdict);

}  // namespace tamsel::pick_a_quiz
