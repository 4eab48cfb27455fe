#pragma once
// Texts and addresses of the start-up windows that need no window: the
// About window's product details, the support mail, the feedback survey
// page, the author mail link, the splash label.

#include <QString>
#include <QUrl>

namespace tamsel::startup {

// Percent-encodes one variable part of an address: every byte of its UTF-8
// form except letters, digits and "-._~" (and the characters in `keep`).
// So a "#", "&", "+", "?" or line break in a test name or a typed address
// can never start a fragment or add a query key.
QString percent_encoded(const QString& text, const QByteArray& keep = {});

// "mailto:" followed by the address (the author link). An empty address
// gives "mailto:" alone.
QUrl mail_to_link(const QString& address);

// The About window's product details: six lines, each ending in CR LF.
QString about_text(const QString& test_id, const QString& test_name, const QString& release,
                   const QString& author_email);

// Where "E-Mail Support" writes to: the OEM's contact when the edition is an
// OEM's and names one (trimmed), else the maker's support address.
QString support_address(int is_oem, const QString& oem_contact);

// The support mail: subject "Assistance Requested" and a body with six line
// breaks, the test name, release and id. The address, test name, release and
// id are percent-encoded, so a "#" in the name does not cut the mail off.
QUrl support_mail_link(const QString& address, const QString& test_name, const QString& release,
                       const QString& test_id);

// The feedback survey page: page + "?prodid=" id, "&email=" address,
// "&name=" test name, each value percent-encoded ("#" in the name becomes
// "%23"), so that an "&" or "+" in a typed address cannot add or change keys.
QUrl survey_link(const QString& page, const QString& test_id, const QString& email,
                 const QString& test_name);

// The feedback link's question before the browser opens.
inline constexpr auto kSurveyQuestion =
    u"You will need a internet connection to do this.\nWe will now launch a web browser to connect to our site.";
inline constexpr auto kSurveyTitle = u"Submit Feedback";
inline constexpr auto kEmailPrompt = u"Please Enter your Email Address.";
inline constexpr auto kEmailTitle = u"Web Based Mail";
inline constexpr auto kExitQuestion = u"Are you sure you want to exit?";
inline constexpr auto kFrameCaption = u"Tamsel Practice Test";
inline constexpr auto kAuthorTipTitle = u"Author Biography";
inline constexpr auto kHelpTip = u"Need Further Assistance?";
inline constexpr auto kFeedbackCaption = u"Submit Feedback";

// The maker's legal notice line under the welcome and About windows.
QString legal_notice();

// The help document shipped in the program folder; it stands in for the
// help file "tamsel.chm".
inline constexpr auto kHelpDocument = u"tamsel-help.htm";

// The splash label at a tick count: the first (count mod 4) characters of
// "...".
QString splash_dots(int tick_count);

}  // namespace tamsel::startup
