#pragma once
// Message and input boxes. Windows ask through a prompter; the program uses
// the Qt dialogs, tests a scripted prompter that answers from a script and
// records every prompt.

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace tamsel::ui {

enum class buttons { ok, ok_cancel, yes_no, yes_no_cancel };
enum class answer { ok, cancel, yes, no };
enum class box_icon { none, information, question, warning, critical };

// The title a box shows: its own, or the application title
// "Tamsel Practice Zedud" when it names none.
QString box_title(const QString& title);

class prompter {
public:
    virtual ~prompter() = default;
    // A message box; returns the button pressed. Closing the box without a
    // button counts as Cancel (No for Yes/No boxes, OK for an OK box).
    virtual answer message(const QString& text, buttons choice = buttons::ok,
                           const QString& title = {}, box_icon icon = box_icon::none) = 0;
    // An input box; nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& prompt, const QString& title = {},
                                         const QString& default_text = {}) = 0;
};

// QMessageBox and QInputDialog, in front of the active window.
class qt_prompter final : public prompter {
public:
    answer message(const QString& text, buttons choice, const QString& title,
                   box_icon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& default_text) override;
};

struct recorded_prompt {
    enum class kind { message, input };
    kind what = kind::message;
    QString title;  // as shown: the application title when none was named
    QString text;   // message text or input prompt
    buttons choice = buttons::ok;
    QString default_text;
};

// Answers prompts from a script, in order, and records each prompt. A prompt
// that nobody scripted, or one whose text differs from the scripted text,
// is a failure: the failure handler gets a description (a test passes one
// that fails the test; the default aborts the program with the description,
// so that a test can never hang on a box). The unscripted prompt is then
// answered the careful way (Cancel, No, or nullopt). Scripts left over when
// the prompter goes are failures too.
class scripted_prompter final : public prompter {
public:
    using failure_handler = std::function<void(const QString& description)>;

    explicit scripted_prompter(failure_handler on_failure = {});
    ~scripted_prompter() override;

    // The next message box gets this answer; a non-empty expected_text must
    // equal the box's text.
    scripted_prompter& then_answer(answer reply, const QString& expected_text = {});
    // The next input box gets this reply (nullopt: Cancel).
    scripted_prompter& then_input(std::optional<QString> reply, const QString& expected_prompt = {});

    answer message(const QString& text, buttons choice, const QString& title,
                   box_icon icon) override;
    std::optional<QString> input(const QString& prompt, const QString& title,
                                 const QString& default_text) override;

    const QList<recorded_prompt>& prompts() const { return prompts_; }
    int pending() const { return static_cast<int>(script_.size()); }
    // Titles and texts of the prompts so far, "title|text" each.
    QStringList transcript() const;

private:
    struct step {
        recorded_prompt::kind what;
        answer reply = answer::ok;
        std::optional<QString> input_reply;
        QString expected;
    };
    void fail(const QString& description);

    failure_handler on_failure_;
    QList<step> script_;
    QList<recorded_prompt> prompts_;
};

}  // namespace tamsel::ui
