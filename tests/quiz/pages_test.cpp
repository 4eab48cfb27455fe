// The question and answer pages as text: golden pages for every input kind
// and answer page variant, and the rules behind them.

#include "model/run_state.h"
#include "quiz/answer_page.h"
#include "quiz/grading.h"
#include "quiz/question_page.h"
#include "quiz/quest_driver.h"
#include "quiz_test_support.h"
#include "startup/module1_core.h"

#include <QUrlQuery>

using namespace tamsel;
using namespace tamsel::quest;
using tamsel::testing::expect_golden;

namespace {

class Pages : public tamsel::testing::quiz_test {
protected:
    void SetUp() override
    {
        quiz_test::SetUp();
        settings.data_folder = QStringLiteral("/opt/tamsel/kv/");
        category_table.has_categories = -1;
        settings.show_category_names = 1;
    }
    QString question_page(int entry, int16 position = 3)
    {
        show_entry(entry);
        quiz_run.current_position = position;
        return html_question::build_question_html(current_question);
    }
    // The answer page of entry after it was graded with the selections.
    QString answer_page_of(int entry)
    {
        quiz_run.current_entry = static_cast<int16>(entry);
        return show_answer_page().body;
    }
};

TEST_F(Pages, QuestionPageOfEveryInputKind)
{
    quiz_run.show_answer_count = 1;
    question_table[3].typed_answer = QStringLiteral("it's \"0-1023\"");
    struct row {
        int entry;
        const char* kind;
        const char* golden;
    } rows[] = {
        {1, "Radio_Button", "question_radio.html"},   {2, "Check_Box", "question_check_box.html"},
        {3, "Fill_In", "question_fill_in.html"},      {9, "WinSim", "question_winsim.html"},
        {6, "Drag_Drop", "question_drag_drop.html"},  {5, "Sim", "question_router_lab.html"},
        {7, "MS_Sim", "question_dialog_sim.html"},    {8, "MS_Sim2", "question_drag_drop_two.html"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.golden);
        const QString page = question_page(r.entry);
        EXPECT_EQ(settings.input_kind, QString::fromUtf8(r.kind));
        expect_golden(QString::fromUtf8(r.golden), page);
    }
}

// Each radio button and check box carries its letter and its answer's text,
// without the answer's markup, as the name a screen reader announces; the
// letter and text beside it stay on the page, hidden from the reader, which
// would otherwise read each answer again.
TEST_F(Pages, AnswerInputsAreNamedByTheirLetterAndText)
{
    struct row {
        const char* name;
        const char* answer;
        const char* named;
    } rows[] = {
        {"plain", "show vlan", "D. show vlan"},
        {"markup", "<b>show</b><br>vlan", "D. show vlan"},
        {"quotes", "say \"hi\"", "D. say &quot;hi&quot;"},
        {"a less-than sign of the text", "a < b", "D. a < b"},
        {"line breaks and blanks", " one\r\n  two ", "D. one two"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        question_table[1].answers[4] = QString::fromUtf8(r.answer);
        const QString page = question_page(1);
        EXPECT_TRUE(page.contains(QStringLiteral("value=V4 aria-label=\"%1\"><span aria-hidden=true>D.\t"
                                                 "</span></td><td aria-hidden=true>\r\n%2</option>")
                                      .arg(QString::fromUtf8(r.named), QString::fromUtf8(r.answer))))
            << page.toStdString();
    }
    const QString boxes = question_page(2);
    EXPECT_TRUE(boxes.contains(
        QStringLiteral(" name=ans1 value=1 aria-label=\"A. OSPF\"><span aria-hidden=true>A.\t</span>")))
        << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(
        QStringLiteral(" name=ans5 value=5 aria-label=\"E. BGP\"><span aria-hidden=true>E.\t</span>")))
        << boxes.toStdString();
    // The fill-in box is named by what to type into it: the page's
    // instruction, which a screen reader would not read out with the box.
    const QString fill_in = question_page(3);
    EXPECT_TRUE(fill_in.contains(
        QStringLiteral("name=txt_fill size=40 value=\"\" aria-label=\"Type the answer into the box\">")))
        << fill_in.toStdString();
    EXPECT_TRUE(
        fill_in.contains(QStringLiteral("<p align=center>Type the answer into the box<zzexplanation>")));
}

TEST_F(Pages, QuestionPageRules)
{
    // Fill-in box: quotes and apostrophes of the stored answer removed.
    question_table[3].typed_answer = QStringLiteral("it's \"0-1023\"");
    EXPECT_TRUE(question_page(3).contains(QStringLiteral("value=\"its 0-1023\" aria-label=")));

    // Instructions by the count option.
    quiz_run.show_answer_count = 1;
    EXPECT_TRUE(question_page(2).contains(QStringLiteral("Select the 2 best answers.")));
    EXPECT_TRUE(question_page(9).contains(QStringLiteral("Complete the Task Using the SimulatorSelect the 1 Best Answer.")));
    quiz_run.show_answer_count = 0;
    EXPECT_TRUE(question_page(2).contains(QStringLiteral("Select the correct answers.")));
    EXPECT_TRUE(question_page(1).contains(QStringLiteral("Select the correct answer.")));

    // A radio question shown again after Back marks the stored choice.
    question_table[1].selections = {0, 0, 1};
    EXPECT_TRUE(question_page(1).contains(
        QStringLiteral("<input checked type=radio accesskey=\"b\"  name=\"radio1\" value=V2 aria-label=\"B. show ip route\">")));
    EXPECT_TRUE(question_page(1).contains(
        QStringLiteral("<input  type=radio accesskey=\"a\"  name=\"radio1\" value=V1 aria-label=\"A. show running-config\">")));

    // Exhibit slot 2 alone gives one link, "Exhibit2".
    const QString two = question_page(2);
    EXPECT_TRUE(two.contains(QStringLiteral("id=\"Exhibit2\"onclick=myfunction()>Exhibit #  2 Click Here</a><br>")));
    EXPECT_FALSE(two.contains(QStringLiteral("id=\"Exhibit1\"")));
    EXPECT_TRUE(two.contains(QStringLiteral("Please Scroll Down to See Exhibits and/or Diagrams<zzexplanation>")));

    // A router lab with a configuration text in diagrams(2): no picture.
    const QString lab = question_page(5);
    EXPECT_FALSE(lab.contains(QStringLiteral("<img")));
    EXPECT_FALSE(lab.contains(QStringLiteral("Please Scroll Down")));

    // Font size 0 becomes 12, in the page and in the settings.
    settings.font_size = 0;
    EXPECT_TRUE(question_page(1).contains(QStringLiteral("BODY{font-size: 12 pt}")));
    EXPECT_EQ(settings.font_size, 12);
}

TEST_F(Pages, OnlyTheFirstPictureOfEachTextGetsTheDataFolder)
{
    const QString page = question_page(11);
    EXPECT_TRUE(page.contains(QStringLiteral("Look at <img src=\"/opt/tamsel/kv/topo.gif\"> and <img src=\"legend.gif\">")));
    EXPECT_EQ(current_question.explanation,
              QStringLiteral("The lowest bridge id wins: <img src=\"/opt/tamsel/kv/stp.gif\">"));
    EXPECT_EQ(current_question.answers[2], QStringLiteral("SW2 <img src=\"/opt/tamsel/kv/sw2.gif\">"));
    EXPECT_EQ(question_table[11].explanation, QStringLiteral("The lowest bridge id wins: <img src=\"stp.gif\">"))
        << "the bank entry keeps its own text";

    QString no_quote = QStringLiteral("<img src=topo.gif>");
    html_question::make_first_picture_absolute(no_quote, QStringLiteral("/x/"));
    EXPECT_EQ(no_quote, QStringLiteral("<img src=topo.gif>"));
    QString other_case = QStringLiteral("<IMG SRC=\"a.gif\">");
    html_question::make_first_picture_absolute(other_case, QStringLiteral("/x/"));
    EXPECT_EQ(other_case, QStringLiteral("<IMG SRC=\"a.gif\">"));
}

TEST_F(Pages, TutorClipAddressAndBlock)
{
    test_header.test_id = QStringLiteral("90042");
    struct row {
        const char* clip;
        const char* tail;
    } rows[] = {
        {"stp_intro", "90042/stp_intro.wmv"}, {"intro.MP3", "90042/intro.MP3"},
        {"intro.wav", "90042/intro.wav"},     {"intro.Wmv", "90042/intro.Wmv"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.clip);
        const QString address = html_question::tutor_clip_address(QString::fromUtf8(r.clip));
        EXPECT_TRUE(address.endsWith(QStringLiteral("/tamselTV/tests/") + QString::fromUtf8(r.tail))) << address.toStdString();
    }
    QString page = question_page(11);
    EXPECT_TRUE(page.contains(QStringLiteral("Please Scroll Down to See Online Tutor<zzexplanation>")));
    EXPECT_TRUE(page.contains(QStringLiteral("Click Here to View the Online Tutor</a>\r\n</BODY>")));
    settings.embed_media_player = 1;
    page = question_page(11);
    EXPECT_TRUE(page.contains(Module1::media_player_html(html_question::tutor_clip_address(QStringLiteral("stp_intro")))));
    EXPECT_TRUE(page.contains(QStringLiteral("Click Here</a> If You Cannot See the Online Tutor</p>\r\n</BODY>")));
}

TEST_F(Pages, PagePrefixIsReadLineByLine)
{
    struct row {
        const char* name;
        QByteArray contents;
        const char* text;
    } rows[] = {
        {"crlf", "<html>\r\n<body>\r\n<form name=frm>\r\n", "\r\n<html>\r\n<body>\r\n<form name=frm>"},
        {"lf and no last break", "<html>\n<form name=frm>", "\r\n<html>\r\n<form name=frm>"},
        {"blank line", "a\r\n\r\nb\r\n", "\r\na\r\n\r\nb"},
        {"empty", "", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        write_program_file(QStringLiteral("q_bottom.ini"), r.contents);
        EXPECT_EQ(html_question::read_page_prefix(program_folder()), std::optional<QString>(QString::fromUtf8(r.text)));
    }
    QFile::remove(program_dir.file(QStringLiteral("q_bottom.ini")));
    EXPECT_EQ(html_question::read_page_prefix(program_folder()), std::nullopt);
}

TEST_F(Pages, ShippedPagePrefixOpensTheAnswerForm)
{
    const auto prefix = html_question::read_page_prefix(QStringLiteral(TAMSEL_SOURCE_DIR "/data/program/"));
    ASSERT_TRUE(prefix.has_value());
    EXPECT_TRUE(prefix->contains(QStringLiteral("<body")));
    EXPECT_TRUE(prefix->contains(QStringLiteral("<form name=\"frm\"")));
    EXPECT_FALSE(prefix->contains(QStringLiteral("</form>")));
    EXPECT_FALSE(prefix->contains(QStringLiteral("</body>")));
}

TEST_F(Pages, BrowserIsPreparedOncePerWindow)
{
    settings.question_page_ready = 1;  // the window's Load
    EXPECT_TRUE(needs_browser_preparation());
    EXPECT_EQ(settings.page_guard_html, Module1::page_guard_script());
    EXPECT_FALSE(needs_browser_preparation());
    EXPECT_EQ(question_document(QStringLiteral("<p>x")), Module1::page_guard_script() + QStringLiteral("<p>x</body></html>"));
}

TEST_F(Pages, TabStripAndHelpers)
{
    EXPECT_EQ(manage_tabs::tab_strip_html(1), QStringLiteral("<tr><td align=top height=2></td></tr>"));
    EXPECT_EQ(manage_tabs::tab_strip_html(7), manage_tabs::tab_strip_html(1));
    EXPECT_EQ(html_question::highlight_span(QStringLiteral("x")),
              QStringLiteral("<span style=\"background-color: #00FF00\">x</span>"));
    EXPECT_EQ(html_question::font_size_paragraph(QStringLiteral("x"), 3),
              QStringLiteral("<p><font size=\" 3\">x</font></p>"));
    EXPECT_EQ(html_question::font_size_paragraph(QStringLiteral("x"), 8), QString());
    EXPECT_EQ(html_question::font_size_paragraph(QStringLiteral("x"), 0), QString());
    settings.data_folder = QStringLiteral("/opt/my tests/kv/");
    EXPECT_EQ(Wow_Stuff::qrw_url(QStringLiteral("a b.gif")), QStringLiteral("qrw:///opt/my%20tests/kv/a b.gif"));
    QString name = QStringLiteral("a b.gif");
    EXPECT_EQ(Wow_Stuff::x_qrw_url(name), QStringLiteral("x-qrw:///opt/my%20tests/kv/a%20b.gif"));
    EXPECT_EQ(name, QStringLiteral("a%20b.gif"));
    EXPECT_EQ(Wow_Stuff::exhibit_pre_html(QStringLiteral("x.txt")), QStringLiteral("<pre></pre>"));
    EXPECT_EQ(Wow_Stuff::data_file_path(QStringLiteral("Question.gif")), QStringLiteral("/opt/my tests/kv/Question.gif"));
    show_entry(2);
    EXPECT_EQ(manage_tabs::show_tab(3, QStringLiteral("P")),
              QStringLiteral("P<table border=0 cellpadding=0 cellspacing=0 width=100% height=100%><tr><td align=top "
                             "height=2></td></tr><tr><td valign=top><img align=top src=qrw:///opt/my%20tests/kv/"
                             "area1.gif></td></tr></table>"));
}

TEST_F(Pages, AnswerPageOfEveryVariant)
{
    test_header.test_id = QStringLiteral("90042");
    // A right multi-answer question, verdict on top.
    start_run({2, 1, 3, 5, 6, 11});
    show_entry(2);
    question_table[2].selections = {0, 1, 0, 1};
    check_answer(100);
    QString body = answer_page_of(2);
    expect_golden(QStringLiteral("answer_top.html"), body);
    expect_golden(QStringLiteral("answer_top_document.html"), theanswer::set_wow_explanation_html(body));

    // A wrong single-answer question, verdict at the bottom.
    program.verdict_position = QStringLiteral("bottom");
    show_entry(1);
    question_table[1].selections = {0, 0, 0, 1};
    check_answer(100);
    expect_golden(QStringLiteral("answer_bottom.html"), answer_page_of(1));

    // A fill-in answer typed with markup: shown escaped.
    program.verdict_position = QStringLiteral("top");
    show_entry(3);
    question_table[3].typed_answer = QStringLiteral("<b>0-1024</b> & more");
    check_answer(100);
    expect_golden(QStringLiteral("answer_fill_in.html"), answer_page_of(3));

    // Labs: no verdict.
    show_entry(5);
    check_answer(100);
    expect_golden(QStringLiteral("answer_router_lab.html"), answer_page_of(5));
    show_entry(6);
    check_answer(100);
    expect_golden(QStringLiteral("answer_drag_drop.html"), answer_page_of(6));

    // Pictures, tutor clip, category and QID in the document.
    settings.embed_media_player = 1;
    show_entry(11);
    question_table[11].selections = {0, 1};
    check_answer(100);
    body = answer_page_of(11);
    expect_golden(QStringLiteral("answer_tutor_document.html"), theanswer::set_wow_explanation_html(body));
}

TEST_F(Pages, VerdictFollowsTheQuestionsOwnState)
{
    start_run({1, 2});
    show_entry(1);
    question_table[1].selections = {0, 0, 1};
    check_answer(100);
    ASSERT_EQ(quiz_run.last_grade, 1);
    // Entry 2 was never graded: the last grading (right) must not speak for it.
    EXPECT_TRUE(answer_page_of(2).startsWith(QStringLiteral("Incorrect.  Your answer was: <br>The correct answer(s):  A C<br><br>")));
    EXPECT_EQ(quiz_run.last_grade, 1) << "an ungraded state leaves last_grade";
    EXPECT_TRUE(answer_page_of(1).startsWith(QStringLiteral("Correct.<br>The answer(s):  B<br><br>")));
    question_table[1].answer_state = kStateWrong;
    answer_page_of(1);
    EXPECT_EQ(quiz_run.last_grade, 99);
}

TEST_F(Pages, ReferenceAddressesBecomeLinks)
{
    struct row {
        const char* reference;
        const char* linked;
    } rows[] = {
        {"See http://a.example/x and https://b.example/y now",
         "See <a target='_blank' href='http://a.example/x'>http://a.example/x</a> and "
         "<a target='_blank' href='https://b.example/y'>https://b.example/y</a> now"},
        {"HTTP://A.EXAMPLE<br>next", "<a target='_blank' href='HTTP://A.EXAMPLE'>HTTP://A.EXAMPLE</a><br>next"},
        {"no address here", "no address here"},
        {"www.example.com", "www.example.com"},
        {"at the end http:", "at the end <a target='_blank' href='http:'>http:</a>"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.reference);
        EXPECT_EQ(reference_links(QString::fromUtf8(r.reference)), QString::fromUtf8(r.linked));
    }
}

TEST_F(Pages, WebLinkIsTheLastAddressOfThePage)
{
    start_run({2});
    quiz_run.current_entry = 2;
    EXPECT_EQ(show_answer_page().web_link, std::optional<QString>("https://www.example.com/isis"));
    question_table[2].reference = QStringLiteral("https://first.example/a then http://second.example/b");
    EXPECT_EQ(show_answer_page().web_link, std::optional<QString>("http://second.example/b"));
    question_table[2].reference = QStringLiteral("Routing basics");
    EXPECT_EQ(show_answer_page().web_link, std::nullopt);
}

TEST_F(Pages, FeedbackMailEncodesEveryVariableText)
{
    test_header.test_id = QStringLiteral("90042");
    test_header.test_name = QStringLiteral("CCNA Test #1 & more");
    test_header.test_release = QStringLiteral("2.1");
    test_header.author_email = QStringLiteral("writer@example.org");
    show_entry(2);
    EXPECT_EQ(theanswer::feedback_subject(), QStringLiteral("90042 CCNA Test #1 & more QuestionID=2  (v2.1) "));

    const QUrl mail = theanswer::feedback_mail(QStringLiteral("outlook"), {});
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), QStringLiteral("writer@example.org"));
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), theanswer::feedback_subject());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("cc"), QUrl::FullyDecoded), QStringLiteral("qc_kv@example.com"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded),
              QStringLiteral("Remember that answers are listed in random order."));
    EXPECT_TRUE(mail.fragment().isEmpty());

    // An in-house author: the test's feedback address instead.
    test_header.author_email = QStringLiteral("Editor@Example.com");
    EXPECT_EQ(theanswer::feedback_addressee(), QStringLiteral("test_90042@example.com"));

    // Web mail: "#" becomes "_", and the user's "&" adds no query key.
    const QUrl web = theanswer::feedback_mail(QStringLiteral("web"), QStringLiteral("me&admin=1@example.net"));
    EXPECT_TRUE(web.toString().startsWith(QStringLiteral("https://www.example.com/promo/email/tamselmail.asp?")));
    const QUrlQuery web_query(web);
    EXPECT_EQ(web_query.queryItems().size(), 3);
    EXPECT_EQ(web_query.queryItemValue(QStringLiteral("email"), QUrl::FullyDecoded),
              QStringLiteral("me&admin=1@example.net"));
    EXPECT_EQ(web_query.queryItemValue(QStringLiteral("subj"), QUrl::FullyDecoded),
              QStringLiteral("90042 CCNA Test _1 & more QuestionID=2  (v2.1) "));
    EXPECT_EQ(web_query.queryItemValue(QStringLiteral("author"), QUrl::FullyDecoded),
              QStringLiteral("test_90042@example.com"));
}

}  // namespace
