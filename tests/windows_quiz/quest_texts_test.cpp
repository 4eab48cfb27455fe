// What the question window shows stays readable: the status line whole with
// the longest texts of the edition's banks and with a very long category
// name, and each answer row's input, letter and text on one line at the
// small and the large page font.

#include "banks/bank_registry.h"
#include "quest_window_fixture.h"
#include "windows_startup/window_fixture.h"

#include <QFontMetrics>
#include <QFrame>

namespace tamsel::testing {
namespace {

using quest_texts_test = quest_window_test;

// Why the status line cannot be read whole where it stands (cut, under a
// button, outside the window, under the page); empty when it can.
QString status_line_problem(const quiz_ui::quest* w)
{
    // Every problem found is collected and joined by "; ", so one failure message names all of
    // them; an empty list joins to the empty string that the tests compare against.
    QStringList problems;
    // unreadable_text returns a non-empty report when the label's text cannot be read whole, and
    // that report goes into the list as it is.
    if (const QString cut = unreadable_text(w->whatdoin); !cut.isEmpty())
        problems << cut;
    // Every push button found anywhere under frame2 is checked, and a button whose rectangle meets
    // the status line's rectangle is named in the report.
    const QRect line = w->whatdoin->geometry();
    for (const QPushButton* b : w->frame2->findChildren<QPushButton*>())
        if (line.intersects(b->geometry()))
            problems << QStringLiteral("under ") + b->objectName();
    // The panel must lie inside the window's height. bottom() is height() - 1 for a rectangle that
    // fills the window, so a bottom at height() or below counts as leaving it.
    const QRect panel = w->frame2->geometry();
    if (panel.top() < 0 || panel.bottom() >= w->height())
        problems << QStringLiteral("the bottom panel leaves the window");
    // The page has to end above the panel's first row, so sharing that row already counts as
    // covering the panel.
    if (w->WebBrowser1->geometry().bottom() >= panel.top())
        problems << QStringLiteral("the page covers the bottom panel");
    return problems.join(QStringLiteral("; "));
}

TEST_F(quest_texts_test, TheStatusLineOfEveryBankIsReadableWhole)
{
    // One question window is started once and reused for every bank; each bank load below refills
    // the shared tables that the status-line functions read.
    quiz_ui::quest* window = start_run({1});
    ASSERT_TRUE(window);
    // Category names go on with -1, the value has_categories is also expected to hold after each
    // bank load.
    settings.show_category_names = -1;
    for (const banks::bank_module& bank : banks::compiled_banks()) {
        // A load that returns a value has failed; an empty optional means the bank loaded.
        ASSERT_FALSE(bank.load_test_bank().has_value());
        // Each failure in this iteration carries the bank's test name.
        SCOPED_TRACE(test_header.test_name.toStdString());
        ASSERT_EQ(category_table.has_categories, -1);
        // quiz_choice values 1 and 6 each give their own load line and next line, so both are
        // checked for every bank.
        for (int choice : {1, 6}) {
            quiz_run.quiz_choice = static_cast<int16>(choice);
            QStringList lines{quiz_ui::load_status_line(), tamsel::quest::next_status_line()};
            // Categories are numbered 1 through count, and each adds its own status line, so the
            // bank's longest category name is among the lines tried.
            for (int c = 1; c <= category_table.count; ++c) {
                current_question.category = static_cast<int16>(c);
                lines << tamsel::quest::show_status_line();
            }
            for (const QString& line : lines) {
                // The line must be shown exactly as given, with nothing elided, and must then pass
                // every check in status_line_problem.
                window->set_status_line(line);
                EXPECT_EQ(window->whatdoin->text(), line);
                EXPECT_EQ(status_line_problem(window), QString()) << line.toStdString();
            }
        }
    }
}

TEST_F(quest_texts_test, ThePageScrollsOnlyWhenItOverflowsAndTheSidePanelKeepsAMargin)
{
    // Check boxes that fit, then a question with its diagram below.
    quiz_ui::quest* window = start_run({2, 1});
    ASSERT_TRUE(window);
    // This is true only when the document is taller than the page's visible area, that is, when a
    // scroll bar is needed.
    const QString overflows = QStringLiteral(
        "document.documentElement.scrollHeight > document.documentElement.clientHeight");
    EXPECT_FALSE(run_script(window->WebBrowser1, overflows).toBool()) << "a page that fits has a scroll bar";
    // cmd_buttons[0] is Next; the second page holds the diagram, which must overflow and scroll.
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    EXPECT_TRUE(run_script(window->WebBrowser1, overflows).toBool()) << "the diagram cannot be scrolled to";

    // The side panel's headings keep room to the window's right border.
    constexpr int kMargin = 4;
    for (const QLabel* heading : {window->Label3, window->Label2}) {
        SCOPED_TRACE(heading->text().toStdString());
        // This is the drawn width of the heading's text in its own font, which can be narrower
        // than the label.
        const int text = QFontMetrics(heading->font()).horizontalAdvance(heading->text());
        // Centred text starts halfway into the spare width: x 10, width 100 and text 60 give left
        // 30, so the text ends at 90. Any other alignment is taken to start at x.
        const int left = heading->alignment() & Qt::AlignHCenter ? heading->x() + (heading->width() - text) / 2
                                                                 : heading->x();
        // This is the room between the text's end and Frame1's right border: Frame1 width 100 with
        // text ending at 90 leaves 10, which meets the margin of 4.
        EXPECT_GE(window->Frame1->width() - (left + text), kMargin);
        EXPECT_LE(heading->geometry().right(), window->Frame1->width() - 1);
        // Frame1 must end at the window's last column, so room to Frame1's border is also room to
        // the window's border.
        EXPECT_EQ(window->Frame1->geometry().right(), window->width() - 1);
    }
}

TEST_F(quest_texts_test, AVeryLongCategoryNameStaysReadableAndTheButtonsComeBack)
{
    // The phrase is 28 characters long, so six copies give 168 characters, and the result is cut
    // to exactly 150.
    QString name;
    while (name.size() < 150)
        name += QStringLiteral("Configuring and Maintaining ");
    name.truncate(150);
    // Category 1 gets the long name; categories are indexed from 1.
    category_table.names[1] = name;
    category_table.has_categories = -1;
    settings.show_category_names = -1;
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    // Next's rectangle and the page height are taken while the status line is still short, to
    // compare against later.
    const QRect next_at = window->cmd_buttons[0]->geometry();
    const int page_height = window->WebBrowser1->height();

    // With a radio button checked, Next moves to position 2, whose status line carries the
    // category.
    check_radio(2);
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    // The text must end with the whole 150-character name, so nothing was elided.
    EXPECT_TRUE(window->whatdoin->text().endsWith(QStringLiteral(" Category: ") + name));
    EXPECT_EQ(status_line_problem(window), QString());
    // The longer line pushes Next down and shortens the page, because the bottom panel grows to
    // hold it.
    EXPECT_GT(window->cmd_buttons[0]->y(), next_at.y());
    EXPECT_LT(window->WebBrowser1->height(), page_height);

    // A short line again: the panel and the page as designed.
    window->set_status_line(tamsel::quest::next_status_line());
    // Setting a short line must put Next and the page back exactly where they were.
    EXPECT_EQ(window->cmd_buttons[0]->geometry(), next_at);
    EXPECT_EQ(window->WebBrowser1->height(), page_height);
    EXPECT_EQ(status_line_problem(window), QString());
}

// For each answer row of the page: [input left, top, right, bottom], the
// letter's line boxes as the same four values each, and the answer text's
// first line box.
const char* const kAnswerRowsScript = R"(
(function () {
  function box(r) { return [r.left, r.top, r.right, r.bottom]; }
  function lines(node) {
    var range = document.createRange();
    range.selectNodeContents(node);
    return Array.prototype.filter.call(range.getClientRects(), function (r) { return r.width > 0; }).map(box);
  }
  var rows = [];
  document.querySelectorAll("td[width='25']").forEach(function (cell) {
    var input = cell.querySelector('input');
    var letter = null;
    for (var n = input.nextSibling; n; n = n.nextSibling)
      if ((n.nodeType === 3 || n.nodeType === 1) && n.textContent.trim()) { letter = n; break; }
    rows.push({input: box(input.getBoundingClientRect()), letter: lines(letter),
               answer: lines(cell.nextElementSibling)[0]});
  });
  return rows;
})()
)";

TEST_F(quest_texts_test, InputLetterAndAnswerShareOneLineAtEverySize)
{
    quiz_ui::quest* window = start_run({1, 2});
    ASSERT_TRUE(window);
    // Position 1 is measured first; to reach position 2 a radio button is checked and Next pressed
    // once.
    for (int position : {1, 2}) {
        if (position == 2) {
            check_radio(2);
            window->cmd_buttons_Click(0);
            ASSERT_TRUE(wait_for_page(2));
        }
        for (int size_entry : {3, 6}) {  // sizes 12 and 20
            SCOPED_TRACE(QStringLiteral("position %1, size %2")
                             .arg(position)
                             .arg(quiz_ui::quest::kMenuSizes[size_entry])
                             .toStdString());
            // The page number is read before the size changes, so the wait below can tell the
            // rewritten page from the old one.
            const int page = window->WebBrowser1->page_number();
            window->menusize_Click(size_entry);
            ASSERT_TRUE(wait_until(
                [&] { return window->WebBrowser1->page_number() != page && page_shown(position); }));
            const QVariantList rows =
                run_script(window->WebBrowser1, QString::fromUtf8(kAnswerRowsScript)).toList();
            // The question at position 1 has four answer rows and the one at position 2 has five.
            ASSERT_EQ(rows.size(), position == 1 ? 4 : 5);
            for (const QVariant& row : rows) {
                const QVariantMap r = row.toMap();
                const QVariantList input = r[QStringLiteral("input")].toList();
                const QVariantList letters = r[QStringLiteral("letter")].toList();
                const QVariantList answer = r[QStringLiteral("answer")].toList();
                // Each box holds four numbers: left, top, right, bottom.
                ASSERT_EQ(input.size(), 4);
                // More than one line box means the letter has wrapped onto another line.
                ASSERT_EQ(letters.size(), 1) << "the letter is broken over lines";
                ASSERT_EQ(answer.size(), 4);
                const QVariantList letter = letters[0].toList();
                auto at = [](const QVariantList& b, int i) { return b[i].toDouble(); };
                // The letter beside its input, on the input's line.
                EXPECT_GE(at(letter, 0), at(input, 2) - 1);
                EXPECT_LT(at(letter, 1), at(input, 3));
                EXPECT_GT(at(letter, 3), at(input, 1));
                // The answer's first line beside the letter, aligned with it.
                EXPECT_GE(at(answer, 0), at(letter, 2) - 1);
                EXPECT_NEAR(at(answer, 1), at(letter, 1), 2);
                EXPECT_NEAR(at(answer, 3), at(letter, 3), 2);
            }
        }
    }
}

TEST_F(quest_texts_test, ThePagesButtonsAndTextsOfTheQuizWindowsHaveNames)
{
    // A wrong answer opens the answer window, so that window's controls can be checked too.
    quiz_ui::quest* window = start_run({1, 2}, {.show_answer_when_wrong = 1});
    ASSERT_TRUE(window);
    // unnamed_controls must return an empty list for the question window.
    EXPECT_EQ(unnamed_controls(window), QStringList());
    // These clicks open the Exhibit and Diagram windows, which are then looked up by name.
    window->exhibitbutton_Click(1);
    window->diagrambutton_Click(0);
    for (const char* name : {"Exhibit", "Diagram"}) {
        SCOPED_TRACE(name);
        QWidget* shown_window = windows.find(QString::fromLatin1(name));
        ASSERT_NE(shown_window, nullptr);
        EXPECT_EQ(unnamed_controls(shown_window), QStringList());
    }
    // This starts as a non-empty marker, so the test fails if the scheduled action never runs.
    QStringList answer_unnamed{QStringLiteral("not looked at")};
    check_radio(1);
    // Next waits inside a nested event loop while the answer window is open, so the check has to
    // be scheduled with when(). Once the answer window shows and its page is no longer loading,
    // its controls are listed and Closeb closes it, which lets Next finish.
    when(
        [&] {
            return shown(QStringLiteral("theanswer"))
                   && answer()->Text1->state() != quiz_ui::page_view::load_state::loading;
        },
        [&] {
            answer_unnamed = unnamed_controls(answer());
            answer()->Closeb->click();
        });
    window->cmd_buttons_Click(0);
    ASSERT_TRUE(wait_for_page(2));
    // Compared only after Next returns, because the scheduled action runs during that call.
    EXPECT_EQ(answer_unnamed, QStringList());
}

}  // namespace
}  // namespace tamsel::testing
