/*
 * Shows message and input boxes through the Qt dialogs, or, in tests, answers them from a queue of
 * scripted steps while recording each one. qt_prompter builds a QMessageBox from the chosen
 * buttons and icon and maps the pressed button back to an answer. scripted_prompter matches each
 * incoming prompt against the front step of script_, which must be of the same kind. It reports
 * unscripted prompts, text mismatches and steps still queued at destruction through fail. Both
 * fill in the application title through box_title when a prompt names none.
 */
#include "platform/prompter.h"

#include "platform/window_tools.h"
#include "startup/startup_core.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace tamsel::ui {

QString box_title(const QString& title)
{
    return title.isEmpty() ? QString::fromUtf16(startup::kApplicationTitle) : title;
}

namespace {

// The answer used when no button maps to one, both for a box closed without a button and for an
// unscripted prompt: OK for an OK box, No for Yes/No, Cancel otherwise. The return after the
// switch covers a value outside the enum.
answer careful_answer(buttons choice)
{
    switch (choice) {
    case buttons::ok: return answer::ok;
    case buttons::yes_no: return answer::no;
    case buttons::ok_cancel:
    case buttons::yes_no_cancel: return answer::cancel;
    }
    return answer::cancel;
}

QString describe(const recorded_prompt& p)
{
    // Used only to build the failure descriptions.
    const char* what = p.what == recorded_prompt::kind::message ? "message box" : "input box";
    return QStringLiteral("%1 titled \"%2\": \"%3\"").arg(QLatin1String(what), p.title, p.text);
}

}  // namespace

answer qt_prompter::message(const QString& text, buttons choice, const QString& title,
                            box_icon icon)
{
    // The box's parent is the window keyboard_place::current() gives. Plain text format keeps a
    // message holding "<" from being read as rich text.
    QMessageBox box(keyboard_place::current().window());
    box.setWindowTitle(box_title(title));
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case box_icon::none: box.setIcon(QMessageBox::NoIcon); break;
    case box_icon::information: box.setIcon(QMessageBox::Information); break;
    case box_icon::question: box.setIcon(QMessageBox::Question); break;
    case box_icon::warning: box.setIcon(QMessageBox::Warning); break;
    case box_icon::critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (choice) {
    case buttons::ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case buttons::ok_cancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Enter presses the default button and Escape the escape button, so Escape in a Yes/No box
        // gives No and in a Yes/No/Cancel box gives Cancel.
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case buttons::yes_no:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case buttons::yes_no_cancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    const int pressed = exec_giving_keyboard_back(box);
    // Cancel is not matched here. It reaches the default, where careful_answer gives cancel for
    // the two button sets that have a Cancel button.
    switch (pressed) {
    case QMessageBox::Ok: return answer::ok;
    case QMessageBox::Yes: return answer::yes;
    case QMessageBox::No: return answer::no;
    default: return careful_answer(choice);
    }
}

std::optional<QString> qt_prompter::input(const QString& prompt, const QString& title,
                                          const QString& default_text)
{
    bool accepted = false;
    // The place is taken before the dialog opens and restored after it closes, whether the user
    // accepted or cancelled.
    const keyboard_place opened_from = keyboard_place::current();
    const QString text = QInputDialog::getText(opened_from.window(), box_title(title), prompt,
                                               QLineEdit::Normal, default_text, &accepted);
    opened_from.restore();
    // Only a cancel gives nullopt, so an accepted empty text still comes back as an empty string.
    if (!accepted)
        return std::nullopt;
    return text;
}

// With an empty handler, fail falls back to qFatal.
scripted_prompter::scripted_prompter(failure_handler on_failure)
    : on_failure_(std::move(on_failure))
{
}

scripted_prompter::~scripted_prompter()
{
    // With the default handler, leftover steps abort the program here, during destruction.
    if (!script_.isEmpty())
        fail(QStringLiteral("%1 scripted prompt(s) never came").arg(script_.size()));
}

void scripted_prompter::fail(const QString& description)
{
    if (on_failure_) {
        on_failure_(description);
        return;
    }
    qFatal("scripted_prompter: %s", qPrintable(description));
}

scripted_prompter& scripted_prompter::then_answer(answer reply, const QString& expected_text)
{
    // A message step leaves input_reply empty; only reply is used.
    script_.append(step{recorded_prompt::kind::message, reply, std::nullopt, expected_text});
    return *this;
}

scripted_prompter& scripted_prompter::then_input(std::optional<QString> reply,
                                                 const QString& expected_prompt)
{
    // An input step's answer::ok is never read; only input_reply is returned.
    script_.append(step{recorded_prompt::kind::input, answer::ok, std::move(reply), expected_prompt});
    return *this;
}

answer scripted_prompter::message(const QString& text, buttons choice, const QString& title,
                                  box_icon)
{
    // The prompt is recorded before the script is checked, so prompts() and transcript() include
    // unscripted prompts too. The icon is not recorded.
    recorded_prompt shown{recorded_prompt::kind::message, box_title(title), text, choice, {}};
    prompts_.append(shown);
    // A step of the other kind at the front is not consumed, so it stays queued for the next
    // prompt.
    if (script_.isEmpty() || script_.front().what != recorded_prompt::kind::message) {
        fail(QStringLiteral("unscripted ") + describe(shown));
        return careful_answer(choice);
    }
    const step next = script_.takeFirst();
    // A text mismatch is reported, but the step is still consumed and its scripted reply returned.
    if (!next.expected.isEmpty() && next.expected != text)
        fail(QStringLiteral("expected the text \"%1\", got the ").arg(next.expected) + describe(shown));
    return next.reply;
}

std::optional<QString> scripted_prompter::input(const QString& prompt, const QString& title,
                                                const QString& default_text)
{
    // Input prompts are recorded with ok_cancel as their choice and the default text they offered.
    recorded_prompt shown{recorded_prompt::kind::input, box_title(title), prompt, buttons::ok_cancel,
                          default_text};
    prompts_.append(shown);
    if (script_.isEmpty() || script_.front().what != recorded_prompt::kind::input) {
        fail(QStringLiteral("unscripted ") + describe(shown));
        return std::nullopt;
    }
    const step next = script_.takeFirst();
    if (!next.expected.isEmpty() && next.expected != prompt)
        fail(QStringLiteral("expected the prompt \"%1\", got the ").arg(next.expected) + describe(shown));
    return next.input_reply;
}

QStringList scripted_prompter::transcript() const
{
    QStringList lines;
    for (const auto& p : prompts_)
        lines.append(p.title + QLatin1Char('|') + p.text);
    return lines;
}

}  // namespace tamsel::ui
