#pragma once
// Small shared routines: text, number, path and mail-address helpers, the
// tiling of the question and exhibit windows, scaling for the display's
// resolution, the PDF page viewer and the key-store readers.
//
// Nothing here touches a window or the screen: the window layer passes the
// sizes and the resolution in and applies the places that come back. What a
// desktop action needs (opening a document, asking a question, showing a
// message) comes in as a function.

#include "model/question_record.h"
#include "startup/registry_store.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tamsel {

// -1 once Module1::tile_exhibit has tiled the two windows; 0 at start.
extern int16 exhibit_tiled;

namespace Module1 {

// ---- Window tiling -------------------------------------------------------

enum class window_state { normal, minimized, maximized };

// A window's place in twips (1440 to the inch).
struct window_place {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    window_state state = window_state::normal;
};

// Twips of a pixel count at a resolution (dots per inch). 0 for dpi <= 0.
double pixels_to_twips(int pixels, int dpi);

// Both windows normal, full screen width; the question window on the upper
// half of the screen, the exhibit window on the lower half. Sets
// exhibit_tiled. Screen sizes in twips.
void tile_exhibit(window_place& question_window, window_place& exhibit_window,
                  double screen_width, double screen_height);

// ---- Display scaling -----------------------------------------------------

// A control as the scaling sees it. Lines use x1..y2 only; a control without
// a font property has no font_name at all.
struct control_place {
    enum class kind { combo_box, line, other };
    kind type = kind::other;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    double x1 = 0;
    double x2 = 0;
    double y1 = 0;
    double y2 = 0;
    std::optional<QString> font_name;
    double font_size = 0;
};

struct form_layout {
    window_place window;
    std::vector<control_place> controls;
};

// True when the control has a font and its name is not empty.
bool has_font_name(const control_place& control);

// Shrinks a window laid out for 96 dots per inch to a display of dpi dots per
// inch: ratio dpi / 96; combo boxes get left, top and width divided; lines
// their end points; other controls (only while the window is normal) left,
// top, width and height; fonts of 8 points or less become "Small Fonts", and
// every font size is divided; last the window's own place. A ratio of 1
// changes nothing; so does a dpi of 0 or less, which no display reports.
void scale_for_dpi(form_layout& form, int dpi);

// ---- Text helpers --------------------------------------------------------

// The text before its first NUL, trimmed of blanks; the whole trimmed text
// when it has none.
QString cut_at_nul(const QString& text);

// The number formed by the digits that end the text (leading blanks do not
// matter). 0 when the text does not end in a digit or the number does not fit
// in 32 bits.
std::int32_t trailing_number(const QString& text);

// A plausible mail address: no double quote, no "..", none of
// "!#$%^&*()=+{}[]|\;:'/?>,< " (blank included), exactly one "@" and not as
// the first character, and a dot after it that is neither the first nor
// the last character of the part after the "@".
bool is_valid_email(const QString& text);

// ---- PDF page viewer -----------------------------------------------------

// The viewer page text for a document and a page: "ZZPAGENUM" becomes the
// trimmed page, "ZZFILE" the file name, both as given.
QString pdf_viewer_text(const QString& page, const QString& file);

// Writes pdf_viewer_text to file + ".hta" (whole, replacing it) and returns
// that path; the empty text when it cannot be written. Nothing opens this
// page: show_pdf_page opens the document itself.
QString write_pdf_viewer(const QString& page, const QString& file);

// Shell-style results: above 32 the document was opened.
inline constexpr int kShellOpened = 42;
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellPathNotFound = 3;
inline constexpr int kShellNoAssociation = 31;

// Opens a document with the desktop's program for it. file is taken relative
// to folder unless absolute; folder empty means the current directory.
// Returns kShellFileNotFound / kShellPathNotFound when it is missing,
// kShellNoAssociation when open_url fails, kShellOpened otherwise. The
// desktop has no maximised or hidden start for a document: both forms open
// it the same way.
using url_opener = std::function<bool(const QUrl&)>;
int shell_open_max(const QString& file, const QString& folder, const url_opener& open_url);
int shell_open_hidden(const QString& file, const QString& folder, const url_opener& open_url);

// The text for a shell failure code ("Unknown error" for codes without one).
QString shell_error_text(int code);

inline constexpr auto kPdfReaderQuestion =
    u"Adobe Acrobat Reader is required to view PDF files.  Would you like to visit Adobe to install Acrobat Reader?";
inline constexpr auto kPdfReaderTitle = u"Adobe Acrobat not Found";
QString pdf_reader_download_page();

// What show_pdf_page and offer_pdf_reader need from the desktop.
struct pdf_actions {
    url_opener open_url;
    // Asks a Yes/No question (text, title); true for Yes.
    std::function<bool(const QString&, const QString&)> ask_yes_no;
    // Shows an error box (text, title).
    std::function<void(const QString&, const QString&)> show_error;
};

// Asks whether to fetch the reader; Yes opens its download page.
void offer_pdf_reader(const pdf_actions& actions);

// The page when it is a whole number from 1 to 99999 (blanks around it
// allowed); nullopt otherwise.
std::optional<int> checked_pdf_page(const QString& page);

// Opens the document file through the desktop, asking for the page with a
// "#page=N" fragment when the page is a checked whole number (a viewer may
// ignore it; any other page text is left out). No program for the document
// offers the reader; any other failure shows shell_error_text titled
// "Error:". Returns the shell-style result.
int show_pdf_page(const QString& page, const QString& file, const pdf_actions& actions);

}  // namespace Module1

// ---- Path and key-store helpers ------------------------------------------

// The folder with "/" at its end (added when missing).
QString app_path_slash(const QString& folder);
// The running program's folder with "/" at its end.
QString app_path_slash();

// This platform has one form of a path: both give the path as it is when it
// names an existing file or folder, and the empty text when it does not (as
// the short and long forms of a missing path are empty).
QString short_path_name(const QString& path);
QString long_path_name(const QString& path);

// Replaces every %NAME% whose variable is set by its value (exact name first,
// then a name that differs only in letter case); references to unset
// variables, "%%" and a lone "%" stay as written. Expansion is done once: a
// value holding "%" is not expanded again.
QString expand_env_strings(const QString& text);

// The text before its first NUL, or the whole text.
QString strip_at_null(const QString& text);

// The trimmed text without its enclosing double quotes (when it has at least
// two characters and both ends are double quotes).
QString strip_quotes(const QString& text);

// A value of the key store as text: cut at its first NUL; a type-2 value
// expanded and cut again. A missing key or value gives default_value.
QString reg_read_string(const registry_store& store, std::int32_t root, const QString& key_path,
                        const QString& value_name, const QString& default_value);

// True when the default value of key_path under the classes root reads
// exactly as text (a missing one reads as the empty text).
bool reg_default_equals(const registry_store& store, const QString& key_path, const QString& text);

}  // namespace tamsel
