/*
 * Table-driven tests for the startup helpers: address checks, text trimming and quote stripping,
 * trailing-number parsing, environment expansion, path helpers, reads from a JSON-backed key
 * store, exhibit tiling, DPI scaling of form layouts, and PDF page opening through injected
 * callbacks. Most tests loop over a row table with SCOPED_TRACE, so a failure names the input that
 * broke. Tests that set environment variables or the shared exhibit_tiled flag reset them at the
 * end, so later tests see a clean state.
 */
#include "startup/utility_routines.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <set>

using namespace tamsel;
using namespace tamsel::Module1;

namespace {

// Each rejected row differs from a valid address in one way, so each one pins a single rule of
// is_valid_email.
TEST(MailAddress, PlausibleAddressesOnly)
{
    struct row {
        const char* text;
        bool valid;
    };
    const row rows[] = {
        {"a@b.c", true},
        {"first.last@mail.example.com", true},
        {"a@.bc", false},     // the part after "@" begins with its dot
        {"a@bc.", false},     // ... or ends with it
        {"a@bc", false},      // ... or has none
        {"a@b@c.d", false},   // a second "@"
        {"ab.cd", false},     // none
        {"@b.c", false},      // "@" first
        {"a b@c.d", false},   // a blank
        {"a@b..c", false},
        {"\"a\"@b.c", false},
        {"a!@b.c", false},
        {"a@b.c/d", false},
        {"a\\x@b.c", false},
        {"a'@b.c", false},
        {"", false},
    };
    for (const row& r : rows) {
        // Without the trace a failed row would show only true/false, not which address it was.
        SCOPED_TRACE(r.text);
        EXPECT_EQ(is_valid_email(QString::fromUtf8(r.text)), r.valid);
    }
}

// The expected values show that cut_at_nul both cuts and trims spaces, strip_at_null only cuts,
// and strip_quotes removes only a matching pair of outer quotes once outer blanks are gone.
TEST(TextHelpers, NulCutsAndQuotes)
{
    // A one-character string holding NUL, since a literal would end at it.
    const QString nul(QChar(0));
    struct row {
        const char* name;
        QString got;
        QString expected;
    };
    const row rows[] = {
        {"cut_at_nul: blanks before the NUL go", cut_at_nul(QStringLiteral("  abc  ") + nul + QStringLiteral("junk")),
         QStringLiteral("abc")},
        {"cut_at_nul: no NUL, trimmed", cut_at_nul(QStringLiteral(" abc ")), QStringLiteral("abc")},
        {"cut_at_nul: NUL first", cut_at_nul(nul + QStringLiteral("abc")), QString()},
        {"cut_at_nul: tabs are not blanks", cut_at_nul(QStringLiteral("\tabc")), QStringLiteral("\tabc")},
        {"strip_at_null: cut", strip_at_null(QStringLiteral(" ab") + nul + QStringLiteral("c")), QStringLiteral(" ab")},
        {"strip_at_null: whole", strip_at_null(QStringLiteral(" abc ")), QStringLiteral(" abc ")},
        {"strip_quotes: quoted", strip_quotes(QStringLiteral("  \"C:/x y\"  ")), QStringLiteral("C:/x y")},
        {"strip_quotes: single quote character", strip_quotes(QStringLiteral("\"")), QStringLiteral("\"")},
        {"strip_quotes: two quotes", strip_quotes(QStringLiteral("\"\"")), QString()},
        {"strip_quotes: one end only", strip_quotes(QStringLiteral("\"abc")), QStringLiteral("\"abc")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.got, r.expected);
    }
}

// Only the run of digits at the end counts: "1a2" gives 2, and a trailing blank is skipped, so "12
// " gives 12. A value that does not fit in a signed 32-bit integer gives 0 rather than wrapping;
// 2147483647 is the largest that passes.
TEST(TextHelpers, TrailingNumber)
{
    struct row {
        const char* text;
        std::int32_t number;
    };
    const row rows[] = {
        {"Question 12", 12}, {"  7", 7},         {"abc0042", 42},
        {"1a2", 2},          {"abc", 0},         {"", 0},
        {"x2147483647", 2147483647},             {"x2147483648", 0},  // beyond 32 bits
        {"x99999999999999999999999", 0},         {"12 ", 12},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(trailing_number(QString::fromUtf8(r.text)), r.number);
    }
}

// Names are matched regardless of case, an unset name or a lone "%" is left as written, and the
// result is not expanded a second time.
TEST(TextHelpers, EnvironmentExpansion)
{
    qputenv("TAMSEL_EXPAND_A", "alpha");
    // P's value holds another reference so the row for it can show that expansion stops after one
    // pass.
    qputenv("TAMSEL_EXPAND_P", "50%TAMSEL_EXPAND_A%");
    qunsetenv("TAMSEL_EXPAND_UNSET");
    struct row {
        const char* text;
        const char* expanded;
    };
    const row rows[] = {
        {"%TAMSEL_EXPAND_A%/x", "alpha/x"},
        {"%tamsel_expand_a%", "alpha"},  // letter case does not matter
        {"%TAMSEL_EXPAND_A%%TAMSEL_EXPAND_A%", "alphaalpha"},
        {"%TAMSEL_EXPAND_UNSET%", "%TAMSEL_EXPAND_UNSET%"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"%%TAMSEL_EXPAND_A%", "%alpha"},
        {"%TAMSEL_EXPAND_P%", "50%TAMSEL_EXPAND_A%"},  // expanded once
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(expand_env_strings(QString::fromUtf8(r.text)), QString::fromUtf8(r.expanded));
    }
    // Unset here so the variables cannot leak into other tests in the same process.
    qunsetenv("TAMSEL_EXPAND_A");
    qunsetenv("TAMSEL_EXPAND_P");
}

// app_path_slash adds a trailing slash only when one is missing, and with no argument it still
// ends in one.
TEST(PathHelpers, FoldersAndPaths)
{
    EXPECT_EQ(app_path_slash(QStringLiteral("/opt/tamsel")), QStringLiteral("/opt/tamsel/"));
    EXPECT_EQ(app_path_slash(QStringLiteral("/opt/tamsel/")), QStringLiteral("/opt/tamsel/"));
    EXPECT_TRUE(app_path_slash().endsWith(u'/'));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a file.txt"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // A space in the file name does not change it: on this platform both conversions give back an
    // existing path unchanged.
    EXPECT_EQ(short_path_name(file), file);
    EXPECT_EQ(long_path_name(file), file);
    // A path that does not exist gives an empty string, not the input.
    EXPECT_EQ(short_path_name(dir.filePath(QStringLiteral("missing"))), QString());
    EXPECT_EQ(long_path_name(dir.filePath(QStringLiteral("missing"))), QString());
}

// Each key-store value is written with raw bytes, so the test can check how the reader deals with
// embedded NULs and expandable text.
TEST(PathHelpers, KeyStoreReaders)
{
    QTemporaryDir dir;
    registry_store store(dir.filePath(QStringLiteral("keystore.json")));
    qputenv("TAMSEL_READ_TEST", "/srv");
    const auto classes = registry_root::classes_root;
    store.create_key(classes, QStringLiteral(".tmt"));
    // The explicit length 17 keeps the embedded NULs and the junk after them; the read below
    // expects only the text before the first NUL.
    store.set_value(classes, QStringLiteral(".tmt"), QString(), {registry_type::text, QByteArray("Tamsel.Test\0junk\0", 17)});
    // An expand_text value is expanded on read with the variable set above, giving "/srv/kv".
    store.set_value(classes, QStringLiteral(".tmt"), QStringLiteral("Path"),
                    {registry_type::expand_text, QByteArray("%TAMSEL_READ_TEST%/kv\0", 22)});
    // A value that exists but is empty reads as empty, not as the default "d".
    store.set_value(classes, QStringLiteral(".tmt"), QStringLiteral("Empty"), {registry_type::text, QByteArray()});

    EXPECT_EQ(reg_read_string(store, classes, QStringLiteral(".tmt"), QString(), QStringLiteral("d")),
              QStringLiteral("Tamsel.Test"));
    EXPECT_EQ(reg_read_string(store, classes, QStringLiteral(".tmt"), QStringLiteral("Path"), {}),
              QStringLiteral("/srv/kv"));
    EXPECT_EQ(reg_read_string(store, classes, QStringLiteral(".tmt"), QStringLiteral("Empty"), QStringLiteral("d")),
              QString());
    // The default comes back only when the value name or the key itself is missing.
    EXPECT_EQ(reg_read_string(store, classes, QStringLiteral(".tmt"), QStringLiteral("None"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(reg_read_string(store, classes, QStringLiteral(".none"), QString(), QStringLiteral("d")),
              QStringLiteral("d"));
    // The default-value comparison is case-sensitive and sees only the text before the NUL.
    EXPECT_TRUE(reg_default_equals(store, QStringLiteral(".tmt"), QStringLiteral("Tamsel.Test")));
    EXPECT_FALSE(reg_default_equals(store, QStringLiteral(".tmt"), QStringLiteral("tamsel.test")));
    // A missing key counts as equal to an empty string.
    EXPECT_TRUE(reg_default_equals(store, QStringLiteral(".none"), QString()));
    qunsetenv("TAMSEL_READ_TEST");
}

// One case worked through: 1024x768 pixels at 96 DPI is 15360x11520 twips (1024 × 15 = 15360), and
// tiling splits that height into two 5760-twip halves.
TEST(Tiling, ExhibitBelowTheQuestionOnA1024By768Screen)
{
    // exhibit_tiled is shared state; it is cleared first so the -1 checked below can only come
    // from this call.
    exhibit_tiled = 0;
    window_place question{100, 200, 300, 400, window_state::maximized};
    window_place exhibit{5, 5, 5, 5, window_state::minimized};
    const double width = pixels_to_twips(1024, 96);
    const double height = pixels_to_twips(768, 96);
    ASSERT_EQ(width, 15360);
    ASSERT_EQ(height, 11520);
    // Both windows are set to normal and span the full width, whatever their size and state were
    // before; the question takes the top half and the exhibit the bottom.
    tile_exhibit(question, exhibit, width, height);
    const window_place expected_question{0, 0, 15360, 5760, window_state::normal};
    const window_place expected_exhibit{0, 5760, 15360, 5760, window_state::normal};
    for (const auto& [got, want] : {std::pair{question, expected_question}, std::pair{exhibit, expected_exhibit}}) {
        EXPECT_EQ(got.left, want.left);
        EXPECT_EQ(got.top, want.top);
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.height, want.height);
        EXPECT_EQ(got.state, want.state);
    }
    EXPECT_EQ(exhibit_tiled, -1);
    exhibit_tiled = 0;
}

// Builds one form with a combo box, a line, a label and a control without a font, so a single DPI
// call covers each scaling path; all sizes are multiples of 240 so dividing by 1.25 gives whole
// twips.
form_layout sample_form(window_state state)
{
    form_layout form;
    form.window = {1200, 2400, 4800, 9600, state};
    control_place combo;
    combo.type = control_place::kind::combo_box;
    combo.left = combo.top = combo.width = combo.height = 240;
    combo.font_name = QStringLiteral("Arial");
    combo.font_size = 8;
    control_place line;
    line.type = control_place::kind::line;
    line.x1 = 120; line.x2 = 240; line.y1 = 360; line.y2 = 480;
    control_place label;
    label.left = label.top = label.width = label.height = 480;
    label.font_name = QStringLiteral("Arial");
    label.font_size = 12;
    // Only left is set, so has_font_name can be checked on a control with a default font name.
    control_place timer;  // no font at all
    timer.left = 960;
    form.controls = {combo, line, label, timer};
    return form;
}

TEST(DisplayScaling, ShrinksForLargerResolutions)
{
    form_layout form = sample_form(window_state::normal);
    // Sizes are divided by 120/96 = 1.25: 240 becomes 192, 480 becomes 384, 4800 becomes 3840, and
    // font size 8 becomes 6.4.
    scale_for_dpi(form, 120);  // ratio 1.25
    const auto& c = form.controls;
    EXPECT_EQ(c[0].left, 192);
    EXPECT_EQ(c[0].width, 192);
    // The combo box keeps its height and changes to the small-font face, while the label keeps its
    // own face and gets a smaller size.
    EXPECT_EQ(c[0].height, 240);  // a combo box keeps its height
    EXPECT_EQ(c[0].font_name, QStringLiteral("Small Fonts"));
    EXPECT_DOUBLE_EQ(c[0].font_size, 6.4);
    EXPECT_EQ(c[1].x1, 96);
    EXPECT_EQ(c[1].y2, 384);
    EXPECT_EQ(c[2].height, 384);
    EXPECT_EQ(c[2].font_name, QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(c[2].font_size, 9.6);
    EXPECT_EQ(c[3].left, 768);
    EXPECT_FALSE(has_font_name(c[3]));
    EXPECT_EQ(form.window.width, 3840);
    EXPECT_EQ(form.window.top, 1920);

    form_layout maximized = sample_form(window_state::maximized);
    scale_for_dpi(maximized, 120);
    // With a non-normal window the label keeps its left of 480, yet the combo still moves to 192,
    // so combo boxes are scaled in either state.
    EXPECT_EQ(maximized.controls[2].left, 480);  // other controls stay while not normal
    EXPECT_EQ(maximized.controls[0].left, 192);

    // 96 DPI gives a ratio of 1, and zero or negative DPI is ignored; in each case nothing
    // changes.
    for (const int dpi : {96, 0, -5}) {
        SCOPED_TRACE(dpi);
        form_layout same = sample_form(window_state::normal);
        scale_for_dpi(same, dpi);
        EXPECT_EQ(same.controls[2].left, 480);
        EXPECT_EQ(same.controls[0].font_name, QStringLiteral("Arial"));
        EXPECT_EQ(same.window.width, 4800);
    }

    control_place empty_font;
    empty_font.font_name = QString();
    EXPECT_FALSE(has_font_name(empty_font));
}

// The page number is trimmed ("  7 " becomes 7) and the text uses CRLF line ends; the count of 10
// pins the exact number of lines.
TEST(PdfViewer, PageTextAndItsFile)
{
    const QString text = pdf_viewer_text(QStringLiteral("  7 "), QStringLiteral("/docs/ZZPAGENUM.pdf"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n<html><head><title>PDF Viewer   </title></head>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("<PARAM NAME='SRC' VALUE='/docs/ZZPAGENUM.pdf'>\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nPDF.setCurrentPage(7);\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("</script></body></html>\r\n")));
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 10);

    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("guide.pdf"));
    // The page is written next to the document with ".hta" added, and its bytes match
    // pdf_viewer_text for the same inputs.
    const QString page = write_pdf_viewer(QStringLiteral("3"), doc);
    EXPECT_EQ(page, doc + QStringLiteral(".hta"));
    QFile written(page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(written.readAll()), pdf_viewer_text(QStringLiteral("3"), doc));
    // A missing folder makes the write fail and return an empty path.
    EXPECT_EQ(write_pdf_viewer(QStringLiteral("3"), dir.filePath(QStringLiteral("no/such/folder/x.pdf"))), QString());
}

// Fake platform actions that record every URL opened, every question asked and every error shown,
// so tests can check the calls without a desktop.
struct pdf_script {
    bool open_result = true;
    bool answer_yes = false;
    std::vector<QUrl> opened;
    std::vector<std::pair<QString, QString>> questions;
    std::vector<std::pair<QString, QString>> errors;

    pdf_actions actions()
    {
        return {
            [this](const QUrl& url) {
                opened.push_back(url);
                return url.scheme() == u"https" || open_result;
            },
            [this](const QString& text, const QString& title) {
                questions.emplace_back(text, title);
                return answer_yes;
            },
            [this](const QString& text, const QString& title) { errors.emplace_back(text, title); },
        };
    }
};

// Only a plain page number from 1 to a small bound is passed on as a "page=N" fragment; zero,
// negatives, extra characters, a six-digit value or an empty string open the document with no
// fragment.
TEST(PdfViewer, OpensTheDocumentItselfWithACheckedPage)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("guide.pdf"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    struct row {
        const char* page;
        QString fragment;
    };
    const row rows[] = {
        {" 12 ", QStringLiteral("page=12")},
        {"1", QStringLiteral("page=1")},
        {"0", QString()},
        {"-3", QString()},
        {"2);alert(1", QString()},
        {"123456", QString()},
        {"", QString()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.page);
        pdf_script script;
        // Every row still opens the document once with no error; a rejected page only drops the
        // fragment.
        EXPECT_EQ(show_pdf_page(QString::fromUtf8(r.page), doc, script.actions()), kShellOpened);
        ASSERT_EQ(script.opened.size(), 1u);
        EXPECT_TRUE(script.opened[0].isLocalFile());
        EXPECT_EQ(script.opened[0].toLocalFile(), doc);
        EXPECT_EQ(script.opened[0].fragment(), r.fragment);
        EXPECT_TRUE(script.errors.empty());
    }
    // This path opens the file directly, so no .hta page must be left in the folder.
    EXPECT_FALSE(QFile::exists(doc + QStringLiteral(".hta")));  // no script page is written
}

// A missing file and a missing folder each give their own shell code and one error box titled
// "Error:".
TEST(PdfViewer, FailuresOfferTheReaderOrShowTheError)
{
    QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("guide.pdf"));
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    pdf_script missing;
    EXPECT_EQ(show_pdf_page(QStringLiteral("1"), dir.filePath(QStringLiteral("none.pdf")), missing.actions()),
              kShellFileNotFound);
    EXPECT_TRUE(missing.opened.empty());
    ASSERT_EQ(missing.errors.size(), 1u);
    EXPECT_EQ(missing.errors[0], std::make_pair(QStringLiteral("File not found"), QStringLiteral("Error:")));

    pdf_script no_folder;
    EXPECT_EQ(show_pdf_page(QStringLiteral("1"), dir.filePath(QStringLiteral("x/none.pdf")), no_folder.actions()),
              kShellPathNotFound);
    ASSERT_EQ(no_folder.errors.size(), 1u);
    EXPECT_EQ(no_folder.errors[0].first, QStringLiteral("Path not found"));

    // When no viewer opens the file, the user is asked once; a Yes answer adds a second open of
    // the reader download page, and either answer still returns kShellNoAssociation.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        pdf_script no_viewer;
        no_viewer.open_result = false;
        no_viewer.answer_yes = yes;
        EXPECT_EQ(show_pdf_page(QStringLiteral("1"), doc, no_viewer.actions()), kShellNoAssociation);
        ASSERT_EQ(no_viewer.questions.size(), 1u);
        EXPECT_EQ(no_viewer.questions[0].second, QStringLiteral("Adobe Acrobat not Found"));
        EXPECT_TRUE(no_viewer.questions[0].first.startsWith(QStringLiteral("Adobe Acrobat Reader is required")));
        EXPECT_TRUE(no_viewer.errors.empty());
        ASSERT_EQ(no_viewer.opened.size(), yes ? 2u : 1u);
        if (yes) {
            EXPECT_EQ(no_viewer.opened[1], QUrl(pdf_reader_download_page()));
        }
    }
}

// A relative file name is resolved against the given folder before it is opened.
TEST(PdfViewer, ShellOpenResolvesAgainstTheFolder)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    pdf_script script;
    EXPECT_EQ(shell_open_max(QStringLiteral("a.txt"), dir.path(), script.actions().open_url), kShellOpened);
    EXPECT_EQ(shell_open_hidden(QStringLiteral("a.txt"), dir.path(), script.actions().open_url), kShellOpened);
    EXPECT_EQ(script.opened.at(0), QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.txt"))));
    EXPECT_EQ(shell_open_max(QStringLiteral("a.txt"), dir.filePath(QStringLiteral("nope")), script.actions().open_url),
              kShellPathNotFound);
    // A default-constructed url_opener cannot open anything, and that maps to kShellNoAssociation.
    EXPECT_EQ(shell_open_max(QStringLiteral("a.txt"), dir.path(), url_opener()), kShellNoAssociation);
}

// Codes 0 to 33 are scanned; exactly 15 give known texts, each used by only one code, and all
// others, including -1 and 42, give "Unknown error".
TEST(PdfViewer, EveryShellErrorTextHasOneCode)
{
    std::set<QString> texts;
    int known = 0;
    for (int code = 0; code <= 33; ++code) {
        const QString text = shell_error_text(code);
        if (text == u"Unknown error")
            continue;
        ++known;
        EXPECT_TRUE(texts.insert(text).second) << "text used twice: " << text.toStdString();
    }
    EXPECT_EQ(known, 15);
    EXPECT_EQ(shell_error_text(kShellFileNotFound), QStringLiteral("File not found"));
    EXPECT_EQ(shell_error_text(-1), QStringLiteral("Unknown error"));
    EXPECT_EQ(shell_error_text(42), QStringLiteral("Unknown error"));
}

}  // namespace
