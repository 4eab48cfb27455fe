#include "startup/utility_routines.h"

#include "model/blanks.h"
#include "platform/file_writes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <limits>

namespace tamsel {

int16 exhibit_tiled = 0;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

namespace Module1 {

// ---- Window tiling -------------------------------------------------------

double pixels_to_twips(int pixels, int dpi)
{
    if (dpi <= 0)
        return 0;
    return pixels * 1440.0 / dpi;
}

void tile_exhibit(window_place& question_window, window_place& exhibit_window,
                  double screen_width, double screen_height)
{
    const double half = screen_height / 2;
    question_window = window_place{0, 0, screen_width, half, window_state::normal};
    exhibit_window = window_place{0, half, screen_width, half, window_state::normal};
    exhibit_tiled = -1;
}

// ---- Display scaling -----------------------------------------------------

bool has_font_name(const control_place& control)
{
    return control.font_name.has_value() && !control.font_name->isEmpty();
}

void scale_for_dpi(form_layout& form, int dpi)
{
    if (dpi <= 0)
        return;
    const double ratio = dpi / 96.0;
    if (ratio == 1.0)
        return;
    for (control_place& c : form.controls) {
        switch (c.type) {
        case control_place::kind::combo_box:
            c.width /= ratio;
            c.left /= ratio;
            c.top /= ratio;
            break;
        case control_place::kind::line:
            c.x1 /= ratio;
            c.x2 /= ratio;
            c.y1 /= ratio;
            c.y2 /= ratio;
            break;
        case control_place::kind::other:
            if (form.window.state == window_state::normal) {
                c.left /= ratio;
                c.top /= ratio;
                c.width /= ratio;
                c.height /= ratio;
            }
            break;
        }
    }
    for (control_place& c : form.controls) {
        if (has_font_name(c) && c.font_size <= 8)
            c.font_name = QStringLiteral("Small Fonts");
        if (has_font_name(c))
            c.font_size /= ratio;
    }
    form.window.left /= ratio;
    form.window.top /= ratio;
    form.window.width /= ratio;
    form.window.height /= ratio;
}

// ---- Text helpers --------------------------------------------------------

QString cut_at_nul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return trim_blanks(nul < 0 ? text : text.left(nul));
}

std::int32_t trailing_number(const QString& text)
{
    const QString trimmed = trim_blanks(text);
    qsizetype start = trimmed.size();
    while (start > 0 && trimmed.at(start - 1) >= u'0' && trimmed.at(start - 1) <= u'9')
        --start;
    const QString digits = trimmed.mid(start);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    if (!ok || number > static_cast<qulonglong>(std::numeric_limits<std::int32_t>::max()))
        return 0;
    return static_cast<std::int32_t>(number);
}

bool is_valid_email(const QString& text)
{
    static const QString forbidden = QStringLiteral("!#$%^&*()=+{}[]|\\;:'/?>,< ");
    if (text.contains(u'"') || text.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : forbidden) {
        if (text.contains(c))
            return false;
    }
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || text.indexOf(u'@', at + 1) >= 0)
        return false;
    const QString domain = text.mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    return dot > 0 && dot < domain.size() - 1;
}

// ---- PDF page viewer -----------------------------------------------------

QString pdf_viewer_text(const QString& page, const QString& file)
{
    // The placeholders are put in one pass, so a file name holding
    // "ZZPAGENUM" (or a page holding "ZZFILE") stays as it is.
    return kCrLf + QStringLiteral("<html><head><title>") + QStringLiteral("PDF Viewer   </title></head>")
           + kCrLf
           + QStringLiteral("<body bgcolor='#FFFFFF'><OBJECT id=PDF height=100% width=100% "
                            "classid='clsid:CA8A9780-280D-11CF-A24D-444553540000'>")
           + kCrLf + QStringLiteral("<PARAM NAME='SRC' VALUE='") + file + QStringLiteral("'>") + kCrLf
           + QStringLiteral("</OBJECT> <script language=javascript>") + kCrLf
           + QStringLiteral("PDF.setLayoutMode('PDFLayoutOneColumn');") + kCrLf
           + QStringLiteral("PDF.setZoom('100');") + kCrLf
           + QStringLiteral("PDF.setShowScrollbars(true);") + kCrLf
           + QStringLiteral("PDF.setCurrentPage(") + trim_blanks(page) + QStringLiteral(");") + kCrLf
           + QStringLiteral("</script></body></html>") + kCrLf;
}

QString write_pdf_viewer(const QString& page, const QString& file)
{
    const QString path = file + QStringLiteral(".hta");
    if (!file_writes::write_whole(path, pdf_viewer_text(page, file).toUtf8()).ok())
        return {};
    return path;
}

namespace {

int open_local(const QString& file, const QString& folder, const QString& fragment,
               const url_opener& open_url)
{
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        return kShellPathNotFound;
    const QString path = folder.isEmpty() || QFileInfo(file).isAbsolute()
                             ? file
                             : QDir(folder).filePath(file);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return kShellPathNotFound;
    if (file.isEmpty() || !info.exists())
        return kShellFileNotFound;
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    if (!fragment.isEmpty())
        url.setFragment(fragment);
    if (!open_url || !open_url(url))
        return kShellNoAssociation;
    return kShellOpened;
}

}  // namespace

int shell_open_max(const QString& file, const QString& folder, const url_opener& open_url)
{
    return open_local(file, folder, {}, open_url);
}

int shell_open_hidden(const QString& file, const QString& folder, const url_opener& open_url)
{
    return open_local(file, folder, {}, open_url);
}

QString shell_error_text(int code)
{
    switch (code) {
    case 2: return QStringLiteral("File not found");
    case 3: return QStringLiteral("Path not found");
    case 5: return QStringLiteral("Access denied");
    case 8: return QStringLiteral("Out of memory");
    case 32: return QStringLiteral("DLL not found");
    case 26: return QStringLiteral("A sharing violation occurred");
    case 27: return QStringLiteral("Incomplete or invalid file association");
    case 28: return QStringLiteral("DDE Time out");
    case 29: return QStringLiteral("DDE transaction failed");
    case 30: return QStringLiteral("DDE busy");
    case kShellNoAssociation:
        return QStringLiteral("No program to view PDF files was found.  Please install a PDF reader "
                              "such as Adobe Acrobat Reader.");
    case 11: return QStringLiteral("Invalid EXE file or error in EXE image");
    // The codes below are never produced by this program's own opener;
    // each text keeps a code of its own.
    case 12: return QStringLiteral("The specified file was not found.");
    case 13: return QStringLiteral("The specified path was not found.");
    case 14:
        return QStringLiteral("The .exe file is invalid (non-Win32\u00ae .exe or error in .exe image).");
    default: return QStringLiteral("Unknown error");
    }
}

QString pdf_reader_download_page()
{
    return QStringLiteral("https://get.adobe.com/reader/");
}

void offer_pdf_reader(const pdf_actions& actions)
{
    if (!actions.ask_yes_no)
        return;
    if (!actions.ask_yes_no(QString::fromUtf16(kPdfReaderQuestion),
                            QString::fromUtf16(kPdfReaderTitle)))
        return;
    if (actions.open_url)
        actions.open_url(QUrl(pdf_reader_download_page()));
}

std::optional<int> checked_pdf_page(const QString& page)
{
    const QString trimmed = trim_blanks(page);
    if (trimmed.isEmpty() || trimmed.size() > 5)
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    const int number = trimmed.toInt();
    if (number < 1)
        return std::nullopt;
    return number;
}

int show_pdf_page(const QString& page, const QString& file, const pdf_actions& actions)
{
    const auto number = checked_pdf_page(page);
    const QString fragment = number ? QStringLiteral("page=%1").arg(*number) : QString();
    const int result = open_local(file, {}, fragment, actions.open_url);
    if (result == kShellNoAssociation)
        offer_pdf_reader(actions);
    else if (result <= 32 && actions.show_error)
        actions.show_error(shell_error_text(result), QStringLiteral("Error:"));
    return result;
}

}  // namespace Module1

// ---- Path and key-store helpers ------------------------------------------

QString app_path_slash(const QString& folder)
{
    if (folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

QString app_path_slash()
{
    // Without an application object there is no program folder to ask for;
    // the current directory stands in (tests and tools only).
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QDir::currentPath();
    return app_path_slash(folder);
}

QString short_path_name(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

QString long_path_name(const QString& path)
{
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

QString expand_env_strings(const QString& text)
{
    if (!text.contains(u'%'))
        return text;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    auto lookup = [&](const QString& name) -> std::optional<QString> {
        if (environment.contains(name))
            return environment.value(name);
        for (const QString& key : environment.keys()) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return environment.value(key);
        }
        return std::nullopt;
    };
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u'%', i);
        if (open < 0) {
            result += text.mid(i);
            break;
        }
        result += text.mid(i, open - i);
        const qsizetype close = text.indexOf(u'%', open + 1);
        if (close < 0) {
            result += text.mid(open);
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        const auto value = name.isEmpty() ? std::nullopt : lookup(name);
        if (value) {
            result += *value;
            i = close + 1;
        } else {
            // Not a reference: keep "%NAME" and let the closing "%" open the
            // next one.
            result += text.mid(open, close - open);
            i = close;
        }
    }
    return result;
}

QString strip_at_null(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

QString strip_quotes(const QString& text)
{
    const QString trimmed = trim_blanks(text);
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && trimmed.endsWith(u'"'))
        return trimmed.mid(1, trimmed.size() - 2);
    return trimmed;
}

QString reg_read_string(const registry_store& store, std::int32_t root, const QString& key_path,
                        const QString& value_name, const QString& default_value)
{
    registry_value value;
    if (store.query_value(root, key_path, value_name, value) != registry_status::success)
        return default_value;
    QString text = strip_at_null(QString::fromUtf8(value.data));
    if (value.type == registry_type::expand_text)
        text = strip_at_null(expand_env_strings(text));
    return text;
}

bool reg_default_equals(const registry_store& store, const QString& key_path, const QString& text)
{
    return reg_read_string(store, registry_root::classes_root, key_path, QString(), QString())
           == text;
}

}  // namespace tamsel
