// What the question and answer pages lead to: exhibit links through the page
// click objects (and nothing from a page that has been replaced), the
// exhibit and diagram windows, missing files, the clue, printing, and the
// font menus that build the page again without losing a choice.

#include "quest_window_fixture.h"
#include "quiz/diagram_window.h"
#include "quiz/exhibit_window.h"
#include "startup/about1.h"
#include "windows_startup/window_fixture.h"

#include <QAccessible>
#include <QAction>
#include <QScrollArea>
#include <QScrollBar>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace tamsel::testing {
namespace {

using quest_pages_test = quest_window_test;

bool loaded(quiz_ui::page_view* page)
{
    return page->state() == quiz_ui::page_view::load_state::loaded;
}

TEST_F(quest_pages_test, ExhibitLinksOpenTheirExhibitAndAReplacedPageRunsNothing)
{
    quiz_ui::quest* window = start_run({1, 5}, {.show_answer_when_right = 1});
    ASSERT_TRUE(window);
    const QUrl routes = QUrl::fromLocalFile(data_folder() + QStringLiteral("routes.txt"));

    // Question 1 has exhibit 2 only: one link, "Exhibit2".
    EXPECT_EQ(window->WebBrowser1->click_objects().size(), 1);
    const int first_page = window->WebBrowser1->page_number();
    run_script(window->WebBrowser1, QStringLiteral("document.getElementById('Exhibit2').click(); true"));
    ASSERT_TRUE(wait_until([&] { return desktop.history().size() == 1; }));
    EXPECT_EQ(desktop.history()[0].url, routes);

    // The exhibit button shows the file line by line, each line ended by CR LF.
    window->exhibitbutton_Click(1);
    auto* exhibit = windows.find_as<quiz_ui::Exhibit>(QStringLiteral("Exhibit"));
    ASSERT_TRUE(exhibit);
    EXPECT_TRUE(shown(QStringLiteral("Exhibit")));
    EXPECT_EQ(exhibit->text(), u"R1  0.0.0.0/0     via 10.0.0.1\r\nR2  10.1.0.0/16   connected\r\n"
                               u"R3  10.2.0.0/16   via R2\r\n");

    window->diagrambutton_Click(0);
    auto* diagram = windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
    ASSERT_TRUE(diagram);
    EXPECT_TRUE(shown(QStringLiteral("Diagram")));
    EXPECT_EQ(diagram->picture(), data_folder() + QStringLiteral("net.gif"));
    EXPECT_EQ(diagram->picture_size(), QImage(data_folder() + QStringLiteral("net.gif")).size());
    EXPECT_FALSE(diagram->picture_size().isEmpty());

    // The answer page's link reaches the answer window's own handler.
    check_radio(2);
    when([&] { return shown(QStringLiteral("theanswer")) && loaded(answer()->Text1); },
         [&] {
             run_script(answer()->Text1, QStringLiteral("document.getElementById('Exhibit2').click(); true"));
             EXPECT_TRUE(wait_until([&] { return desktop.history().size() == 2; }));
             answer()->Closeb->click();
         });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    ASSERT_EQ(desktop.history().size(), 2);
    EXPECT_EQ(desktop.history()[1].url, routes);
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("Exhibit")));
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("Diagram")));

    // A click that comes late from the replaced page: nothing runs.
    EXPECT_FALSE(window->WebBrowser1->page_clicked(first_page, QStringLiteral("Exhibit2")));
    wait_until([] { return false; }, 100);
    EXPECT_EQ(desktop.history().size(), 2);

    // Question 5 names files that are not in the data folder.
    prompts.then_answer(ui::answer::ok, QStringLiteral("File Not Found: missing.txt"));
    window->exhibitbutton_Click(0);
    prompts.then_answer(ui::answer::ok, QStringLiteral("File Not Found: nothere.gif"));
    window->diagrambutton_Click(0);
    prompts.then_answer(ui::answer::ok, QStringLiteral("File Not Found: missing.txt"));
    run_script(window->WebBrowser1, QStringLiteral("document.getElementById('Exhibit1').click(); true"));
    ASSERT_TRUE(wait_until([&] { return prompts.prompts().size() == 3; }));
    EXPECT_EQ(desktop.history().size(), 2);

    EXPECT_TRUE(window->cluebutton->isVisibleTo(window));
    prompts.then_answer(ui::answer::ok, QStringLiteral("Follow the default route."));
    window->cluebutton->click();
    EXPECT_EQ(prompts.transcript().last(), u"Clue|Follow the default route.");
}

// The picture's text for screen readers: the description beside it, else
// its name; the picture's own name and the description of the view that
// takes the keyboard, each time a picture is shown.
TEST_F(quest_pages_test, DiagramGivesScreenReadersThePicturesDescriptionElseItsName)
{
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    struct description_case {
        const char* what;
        QByteArray beside;  // empty: none
        QString spoken;
    };
    const description_case cases[] = {
        {"none", {}, QStringLiteral("Diagram net.gif")},
        {"a description", "Routers R1 and R2 on a serial link.\n", QStringLiteral("Routers R1 and R2 on a serial link.")},
        {"taken away again", {}, QStringLiteral("Diagram net.gif")},
    };
    for (const description_case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(data_folder() + QStringLiteral("net.gif.alt.txt"));
        if (!c.beside.isEmpty()) {
            QFile file(data_folder() + QStringLiteral("net.gif.alt.txt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.beside);
        }
        window->diagrambutton_Click(0);
        auto* diagram = windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
        ASSERT_TRUE(diagram);
        EXPECT_EQ(diagram->picture(), data_folder() + QStringLiteral("net.gif"));
        EXPECT_FALSE(diagram->picture_size().isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(diagram->Picture)->text(QAccessible::Name), c.spoken);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(diagram->Image1)->text(QAccessible::Description), c.spoken);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(diagram->Image1)->text(QAccessible::Name), u"Diagram");
        diagram->Command1->click();
    }
}

TEST_F(quest_pages_test, DiagramShowsThePictureAtItsSizeScrolledWithoutTheBrowserAndLogsAFileItCannotRead)
{
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    window->diagrambutton_Click(0);
    auto* diagram = windows.find_as<quiz_ui::Diagram>(QStringLiteral("Diagram"));
    ASSERT_TRUE(diagram);
    EXPECT_EQ(diagram->windowTitle(), u"Diagram");
    EXPECT_TRUE(diagram->Image1->isVisibleTo(diagram));
    EXPECT_EQ(diagram->Image1->findChildren<QWidget*>(QStringLiteral("engine_view")).size(), 0);

    // A picture larger than the window scrolls, at its own size.
    QImage large(2400, 1600, QImage::Format_RGB32);
    large.fill(Qt::darkGreen);
    ASSERT_TRUE(large.save(data_folder() + QStringLiteral("large.png")));
    diagram->show_picture(data_folder() + QStringLiteral("large.png"));
    QCoreApplication::processEvents();
    EXPECT_EQ(diagram->picture_size(), QSize(2400, 1600));
    EXPECT_GT(diagram->Image1->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(diagram->Image1->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(log_lines().isEmpty());

    // A file that is no picture: an empty window and a log line.
    diagram->show_picture(data_folder() + QStringLiteral("routes.txt"));
    EXPECT_TRUE(diagram->picture_size().isEmpty());
    ASSERT_EQ(log_lines().size(), 1);
    EXPECT_TRUE(log_lines()[0].contains(QStringLiteral("routes.txt"))) << log_lines()[0].toStdString();

    // Close hides the window.
    diagram->Command1->click();
    EXPECT_FALSE(shown(QStringLiteral("Diagram")));
}

TEST_F(quest_pages_test, PrintQuestionPrintsTheAnswerPageAndUnloadsTheAnswerWindow)
{
    quiz_ui::quest* window = start_run({2, 1});
    ASSERT_TRUE(window);
    window->menu_printquestion->trigger();
    EXPECT_EQ(printer.printed(), QList<QString>{QStringLiteral("theanswer")});
    EXPECT_FALSE(windows.is_loaded(QStringLiteral("theanswer")));
    EXPECT_TRUE(window->cmd_buttons[0]->isEnabled());
    EXPECT_EQ(program.print_mode, 1);


    printer.set_result(false);
    prompts.then_answer(ui::answer::ok, QStringLiteral("Printing Error - 15DEC02."));
    window->menu_printquestion->trigger();
    EXPECT_EQ(prompts.transcript(), QStringList{QStringLiteral("Printing Error|Printing Error - 15DEC02.")});
    EXPECT_EQ(printer.printed().size(), 2);
}

TEST_F(quest_pages_test, FontMenusBuildThePageAgainAndKeepTheChoiceMade)
{
    store.set(QStringLiteral("vozerovude"), QStringLiteral("stuff"), QStringLiteral("savedfont"), QStringLiteral("16"));
    store.set(QStringLiteral("vozerovude"), QStringLiteral("stuff"), QStringLiteral("savedfontname"),
              QStringLiteral("Courier New"));
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    // No size entry of 16 points; an unknown font falls back and is saved.
    EXPECT_EQ(settings.font_size, 16);
    for (int i = 1; i <= 6; ++i)
        EXPECT_FALSE(window->menusize[i]->isChecked()) << i;
    EXPECT_EQ(settings.font_name, u"Times New Roman");
    EXPECT_TRUE(window->menufont[1]->isChecked());
    EXPECT_EQ(store.get(QStringLiteral("vozerovude"), QStringLiteral("stuff"), QStringLiteral("savedfontname"), {}),
              u"Times New Roman");

    check_radio(3);
    const int before = window->WebBrowser1->page_number();
    window->menusize[5]->trigger();
    ASSERT_TRUE(wait_until([&] { return window->WebBrowser1->page_number() > before && page_shown(1); }));
    EXPECT_EQ(settings.font_size, 18);
    EXPECT_TRUE(window->menusize[5]->isChecked());
    EXPECT_EQ(store.get(QStringLiteral("vozerovude"), QStringLiteral("stuff"), QStringLiteral("savedfont"), {}), u"18");
    EXPECT_EQ(run_script(window->WebBrowser1, QStringLiteral("getComputedStyle(document.body).fontSize")).toString(),
              u"24px");
    EXPECT_TRUE(run_script(window->WebBrowser1,
                           QStringLiteral("document.querySelectorAll('input[name=\"radio1\"]')[2].checked"))
                    .toBool());
    EXPECT_EQ(quiz_run.current_position, 1);
}

TEST_F(quest_pages_test, WebLinksGoToTheDesktopBrowserAndThePageCannotBeLeft)
{
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    const int page = window->WebBrowser1->page_number();
    auto form_there = [&] {
        return run_script(window->WebBrowser1, QStringLiteral("!!document.forms['frm']")).toBool();
    };

    // A page script that goes elsewhere is refused; a web link goes to the
    // desktop browser instead.
    run_script(window->WebBrowser1, QStringLiteral("location.href = 'blank.htm'; true"));
    run_script(window->WebBrowser1, QStringLiteral("var a = document.createElement('a');"
                                                   "a.href = 'https://www.example.com/in-place';"
                                                   "document.body.appendChild(a); a.click(); true"));
    ASSERT_TRUE(wait_until([&] { return desktop.history().size() == 1; }));
    wait_until([] { return false; }, 300);
    EXPECT_EQ(desktop.history()[0].url, QUrl(QStringLiteral("https://www.example.com/in-place")));
    EXPECT_EQ(window->WebBrowser1->page_number(), page);
    EXPECT_TRUE(form_there());

    // The answer page's reference opens in a new window: the desktop browser.
    check_radio(1);
    when([&] { return shown(QStringLiteral("theanswer")) && loaded(answer()->Text1); },
         [&] {
             click_element(answer()->Text1, QStringLiteral("a[target='_blank']"));
             EXPECT_TRUE(wait_until([&] { return desktop.history().size() == 2; }));
             answer()->webcmd->click();
             answer()->Closeb->click();
         });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    ASSERT_EQ(desktop.history().size(), 3);
    EXPECT_EQ(desktop.history()[1].url, QUrl(QStringLiteral("https://www.example.com/routing")));
    EXPECT_EQ(desktop.history()[2].url, QUrl(QStringLiteral("https://www.example.com/routing")));
}

TEST_F(quest_pages_test, AboutHidesTheQuestionWindowUntilItCloses)
{
    quiz_ui::quest* window = start_run({1});
    ASSERT_TRUE(window);
    bool seen = false;
    when([&] { return shown(QStringLiteral("About1")); },
         [&] {
             seen = true;
             EXPECT_FALSE(shown(QStringLiteral("quest")));
             windows.find_as<About1>(QStringLiteral("About1"))->Command1_Click();
         });
    window->menu_about->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(shown(QStringLiteral("quest")));
    EXPECT_TRUE(settings.return_form.isEmpty());
}

TEST_F(quest_pages_test, WebMailCannotBeChosenWithoutAnAddress)
{
    quiz_ui::quest* window = start_run({1});
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->mnu_outlookexpress->isChecked());
    const QString prompt = QStringLiteral("Please Enter your Email Address.");
    prompts.then_input(std::nullopt, prompt).then_input(QString(), prompt).then_input(QStringLiteral("me@example.com"), prompt);
    window->mnu_webmail->trigger();
    EXPECT_EQ(prompts.prompts().size(), 3);
    EXPECT_EQ(prompts.prompts()[0].title, u"Web Based Mail");
    EXPECT_EQ(store.get(QStringLiteral("vozerovude"), QStringLiteral("order"), QStringLiteral("email"), {}),
              u"me@example.com");
    EXPECT_EQ(store.get(QStringLiteral("vozerovude"), QStringLiteral("stuff"), QStringLiteral("mailtype"), {}), u"web");
    EXPECT_EQ(program.mail_type, u"web");
    EXPECT_TRUE(window->mnu_webmail->isChecked());
    EXPECT_FALSE(window->mnu_outlookexpress->isChecked());

    // Cancel keeps the stored address.
    prompts.then_input(std::nullopt, prompt);
    window->mnu_changeemailadd->trigger();
    EXPECT_EQ(prompts.prompts().last().default_text, u"me@example.com");
    EXPECT_EQ(store.get(QStringLiteral("vozerovude"), QStringLiteral("order"), QStringLiteral("email"), {}),
              u"me@example.com");
}

// Ctrl+A in the typed-answer box selects what was typed, as in any text
// field: the page's own script keeps the rest of its text from being
// selected, not the box's. What is typed next takes the selection's place.
TEST_F(quest_pages_test, CtrlASelectsTheTypedAnswer)
{
    quiz_ui::quest* window = start_run_with_keyboard({3});
    ASSERT_TRUE(window);
    for (int tab = 0; tab < 8 && !keyboard_in_page(); ++tab)
        ASSERT_TRUE(press_key(Qt::Key_Tab));
    ASSERT_TRUE(keyboard_in_page());
    const QString box = QStringLiteral("document.forms['frm'].elements['txt_fill']");
    ASSERT_TRUE(wait_until([&] { return run_script(window->WebBrowser1, QStringLiteral("document.activeElement === %1").arg(box)).toBool(); }, 5000));
    for (const Qt::Key key : {Qt::Key_2, Qt::Key_5, Qt::Key_4})
        ASSERT_TRUE(press_key(key));
    const auto value = [&] { return run_script(window->WebBrowser1, box + QStringLiteral(".value")).toString(); };
    ASSERT_TRUE(wait_until([&] { return value() == u"254"; }, 5000)) << value().toStdString();

    ASSERT_TRUE(press_key(Qt::Key_A, Qt::ControlModifier));
    const auto selected = [&] {
        return run_script(window->WebBrowser1, QStringLiteral("%1.selectionStart + '-' + %1.selectionEnd").arg(box)).toString();
    };
    EXPECT_TRUE(wait_until([&] { return selected() == u"0-3"; }, 5000)) << selected().toStdString();
    ASSERT_TRUE(press_key(Qt::Key_7));
    EXPECT_TRUE(wait_until([&] { return value() == u"7"; }, 5000)) << value().toStdString();
    // The page's own text still cannot be selected.
    EXPECT_EQ(run_script(window->WebBrowser1,
                         QStringLiteral("document.body.dispatchEvent(new Event('selectstart', {bubbles: true, cancelable: true}))"))
                  .toBool(),
              false);
}

}  // namespace
}  // namespace tamsel::testing
