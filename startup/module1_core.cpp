#include "startup/module1_core.h"

#include "model/run_state.h"
#include "platform/ini_reader.h"

namespace tamsel::Module1 {

namespace {
constexpr int kIniBuffer = 60;
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString read_ini_value(const QString& section, const QString& key, const QString& file, QString* problem)
{
    return profile_string(file, section, key, file, kIniBuffer, problem);
}

QString read_out_ini(const QString& section, const QString& key, const QString& program_folder)
{
    QString folder = program_folder;
    while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
        folder.chop(1);
    return read_ini_value(section, key, folder + QStringLiteral("/out.ini"));
}

bool is_two_part_exam(const QString& test_id)
{
    return test_id == u"50011" || test_id == u"50012" || test_id == u"50013"
           || test_id == u"56911";
}

bool is_two_part_exam()
{
    return is_two_part_exam(test_header.test_id);
}

std::optional<int16> two_part_question(int16 position)
{
    if (!is_two_part_exam() || category_table.category_mode != 0)
        return std::nullopt;
    const auto* list = settings.chosen_sub_exam == u"intro"  ? &quiz_run.intro_list
                       : settings.chosen_sub_exam == u"icnd" ? &quiz_run.icnd_list
                                                              : nullptr;
    if (!list || position < 0 || position >= kListSlots)
        return std::nullopt;
    const int index = quiz_run.quiz_start + (quiz_run.ask_order[position] - 1) * quiz_run.quiz_stride;
    if (index < 0 || index >= kListSlots)
        return std::nullopt;
    return (*list)[index];
}

bool uses_sub_exam_list()
{
    return category_table.category_mode == 0 && is_two_part_exam() && quiz_run.retake_missed != 1
           && (settings.chosen_sub_exam == u"intro" || settings.chosen_sub_exam == u"icnd");
}

std::optional<int16> entry_of_quiz_index(int quiz_index)
{
    const long n = static_cast<long>(quiz_run.quiz_start)
                   + (static_cast<long>(quiz_index) - 1) * quiz_run.quiz_stride;
    if (n < 0 || n > kMaxQuestions)
        return std::nullopt;
    if (!uses_sub_exam_list())
        return static_cast<int16>(n);
    const auto& list = settings.chosen_sub_exam == u"intro" ? quiz_run.intro_list : quiz_run.icnd_list;
    const int16 entry = list[static_cast<std::size_t>(n)];
    if (entry < 0 || entry > kMaxQuestions)
        return std::nullopt;
    return entry;
}

std::optional<int16> entry_of_position(int position)
{
    if (position < 0 || position > kMaxQuestions)
        return std::nullopt;
    return entry_of_quiz_index(quiz_run.ask_order[static_cast<std::size_t>(position)]);
}

QString page_guard_script()
{
    const QStringList lines{
        QStringLiteral("<script language=JavaScript>"),
        QStringLiteral("<!--"),
        QStringLiteral("// right-button and error guard"),
        QStringLiteral("var message=\"Function Disabled!\";"),
        QStringLiteral("function clickIE4(){ if (event.button==2){ return false; } }"),
        QStringLiteral("function clickNS4(e){ if (document.layers||document.getElementById&&!document.all){ if (e.which==2||e.which==3){ return false; } } }"),
        QStringLiteral("function ErrHandler(){ return true; }"),
        QStringLiteral("window.onerror = ErrHandler"),
        QStringLiteral("if (document.layers){ document.captureEvents(Event.MOUSEDOWN); document.onmousedown=clickNS4; }"),
        QStringLiteral("else if (document.all&&!document.getElementById){ document.onmousedown=clickIE4; }"),
        QStringLiteral("document.oncontextmenu=new Function('return false')"),
        QStringLiteral("// -->"),
        QStringLiteral("</script>"),
        QStringLiteral("<script language='JavaScript1.2'>"),
        QStringLiteral("// no text selection"),
        QStringLiteral("function disableselect(e){ return false }"),
        QStringLiteral("function reEnable(){ return true }"),
        QStringLiteral("document.onselectstart=new Function ('return false')"),
        QStringLiteral("if (window.sidebar){ document.onmousedown=disableselect; document.onclick=reEnable; }"),
        QStringLiteral("</script>"),
    };
    return lines.join(kCrLf) + kCrLf + kCrLf;
}

QString media_player_html(const QString& file)
{
    return QStringLiteral("<center>") + kCrLf
           + QStringLiteral(R"(<object classid="clsid:22D6F312-B0F6-11D0-94AB-0080C74C7E95" id="MediaPlayer1">)") + kCrLf
           + QStringLiteral(R"(  <param name="AutoStart" value="0">)") + kCrLf
           + QStringLiteral(R"(  <param name="Filename" value=")") + file + QStringLiteral(R"(">)") + kCrLf
           + QStringLiteral("</object>") + kCrLf
           + QStringLiteral("</center>") + kCrLf;
}

QString unopened_file_message(const QString& path)
{
    return QStringLiteral("The page could not be opened: no program on this computer is set up to show "
                          "it.\n\nYou can open it yourself; the file is:\n")
           + path;
}

QString unsent_mail_message(const QString& address)
{
    QString text = QStringLiteral("The mail could not be started: no mail program is set up on this computer.");
    if (!address.isEmpty())
        text += QStringLiteral("\n\nYou can write to this address with the mail program of your choice:\n") + address;
    return text;
}

QString play_media_command(const QString& name)
{
    return QStringLiteral("play ") + name + QStringLiteral("  ");
}

}  // namespace tamsel::Module1
