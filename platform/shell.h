#pragma once
// Opening documents, folders, web pages and mail messages with the desktop's
// own handlers. Addresses are QUrls built from percent-encoded parts; no
// command line for a shell is ever written.

#include <QList>
#include <QString>
#include <QUrl>

namespace tamsel::ui {

// The show commands callers name (normal window, maximised; hidden for a
// mail message). The desktop handler decides how it shows itself; the value
// is kept for the record.
enum class show_command { hidden = 0, normal = 1, maximized = 3 };

class shell {
public:
    virtual ~shell() = default;
    // false: no handler took the address. Callers ignore the result unless
    // they say otherwise.
    virtual bool open(const QUrl& target, show_command show) = 0;
};

// QDesktopServices::openUrl.
class desktop_shell final : public shell {
public:
    bool open(const QUrl& target, show_command show) override;
};

// Records what would have been opened.
class recording_shell final : public shell {
public:
    struct opened {
        QUrl url;
        show_command show;
    };
    bool open(const QUrl& target, show_command show) override;
    const QList<opened>& history() const { return opened_; }
    // What open() returns from now on.
    void set_result(bool result) { result_ = result; }

private:
    QList<opened> opened_;
    bool result_ = true;
};

// The address of a shell target as the program's callers give it: a text
// beginning "http://", "https://", "mailto:" or "file:" (any letter case) is
// taken as that address; anything else names a local file or folder,
// relative to the current directory. An address that does not parse becomes
// an empty QUrl, which opens nothing.
QUrl shell_target(const QString& target);

}  // namespace tamsel::ui
