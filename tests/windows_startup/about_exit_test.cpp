// The About window and its pseudo-modal wait, the frame's exit question and
// the unload order of exit_program.

#include "startup/mdi_main.h"
#include "startup_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>

using namespace tamsel;
using tamsel::testing::startup_test;
using tamsel::testing::stand_in_window;

namespace {

class AboutWindow : public startup_test {
protected:
    About1* about() const { return world.windows.find_as<About1>(QStringLiteral("About1")); }
};

TEST_F(AboutWindow, ShowsTheProductDetails)
{
    start();
    test_header.test_name = QStringLiteral("ZENK - HP-UX Test #1");
    ASSERT_NE(world.windows.show(QStringLiteral("About1")), nullptr);
    EXPECT_EQ(about()->windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about()->Text1->toPlainText(), QStringLiteral("PRODUCT DETAILS:  (scroll down)\n"
                                                            "Part Number: 90013\n"
                                                            "Prod Name: ZENK - HP-UX Test #1\n"
                                                            "Version:   1.13\n"
                                                            "Test Name: ZENK - HP-UX Test #1\n"
                                                            "E-mail:    author@example.com\n"));
    EXPECT_TRUE(about()->Command1->isDefault());
    EXPECT_EQ(about()->Command3->text(), QStringLiteral("&E-Mail Support"));
}

TEST_F(AboutWindow, TheDetailsShowTheirLastLineWhole)
{
    start();
    ASSERT_NE(world.windows.show(QStringLiteral("About1")), nullptr);
    tamsel::testing::process_events_for(20);
    QPlainTextEdit* details = about()->Text1;
    QTextCursor last(details->document()->findBlockByNumber(5));
    ASSERT_EQ(last.block().text(), QStringLiteral("E-mail:    author@example.com"));
    last.movePosition(QTextCursor::EndOfBlock);
    const QRect line = details->cursorRect(last);
    EXPECT_LE(line.bottom(), details->viewport()->height() - 1)
        << "the line ends at " << line.bottom() << " in a view of " << details->viewport()->height();
    // Nor does the box reach under the buttons.
    EXPECT_LT(details->geometry().bottom(), about()->Command3->geometry().top());
}

TEST_F(AboutWindow, ItsDetailsAndButtonsHaveNamesForScreenReaders)
{
    start();
    ASSERT_NE(world.windows.show(QStringLiteral("About1")), nullptr);
    EXPECT_EQ(tamsel::testing::unnamed_controls(about()), QStringList());
}

// The window opens with the keyboard on Close; Tab reaches the details,
// which the keys read but do not change, and goes on from them; Enter there
// still closes the window.
TEST_F(AboutWindow, TabReachesTheReadOnlyDetailsAndGoesOn)
{
    using tamsel::testing::keyboard_owner;
    using tamsel::testing::press_key;
    using tamsel::testing::process_events_until;
    start();
    world.windows.find(QStringLiteral("MDI_MAIN"))->activateWindow();
    ASSERT_NE(world.windows.show(QStringLiteral("About1")), nullptr);
    About1* w = about();
    ASSERT_TRUE(process_events_until([&] { return keyboard_owner() == w->Command1; }, 5000));

    QList<QWidget*> reached;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(press_key(Qt::Key_Tab));
        reached << keyboard_owner();
    }
    EXPECT_EQ(reached, (QList<QWidget*>{w->Text1, w->Command3, w->Command1}));
    ASSERT_TRUE(press_key(Qt::Key_Tab, Qt::ShiftModifier));
    ASSERT_TRUE(press_key(Qt::Key_Tab, Qt::ShiftModifier));
    ASSERT_EQ(keyboard_owner(), w->Text1);

    const QString details = w->Text1->toPlainText();
    const int start_at = w->Text1->textCursor().blockNumber();
    ASSERT_TRUE(press_key(Qt::Key_Down));
    EXPECT_EQ(w->Text1->textCursor().blockNumber(), start_at + 1) << "the arrows move through the lines";
    ASSERT_TRUE(press_key(Qt::Key_X));
    ASSERT_TRUE(press_key(Qt::Key_Delete));
    EXPECT_EQ(w->Text1->toPlainText(), details);
    EXPECT_TRUE(w->Text1->isReadOnly());

    ASSERT_TRUE(press_key(Qt::Key_Return));
    EXPECT_TRUE(process_events_until([&] { return !world.windows.is_loaded(QStringLiteral("About1")); }, 5000));
}

TEST_F(AboutWindow, PartnerAndOemPicturesReplaceTheTopPicture)
{
    world.work.write(QStringLiteral("oem.oem"), QByteArray("vantry\nTAMSEL\n"));
    world.work.write(QStringLiteral("vantryoptions.jpg"), picture_bytes(QSize(21, 13)));
    start();
    world.windows.show(QStringLiteral("About1"));
    EXPECT_EQ(about()->Image1->pixmap().size(), QSize(21, 13));
    world.windows.unload(QStringLiteral("About1"));
    // Without the Vantry code, the OEM's GIF.
    oem_info.oem_code.clear();
    world.work.write(QStringLiteral("oemsplash.gif"), picture_bytes(QSize(17, 9), "GIF").isEmpty()
                                                          ? picture_bytes(QSize(17, 9), "PNG")
                                                          : picture_bytes(QSize(17, 9), "GIF"));
    world.windows.show(QStringLiteral("About1"));
    EXPECT_EQ(about()->Image1->pixmap().size(), QSize(17, 9));
}

TEST_F(AboutWindow, SupportMailGoesToTheMakerOrTheOemContact)
{
    struct row {
        const char* oem_file;
        const char* address;
    };
    const row rows[] = {
        {nullptr, "support@example.com"},
        {"ZIDUZIR\nhelp@reseller.example\n", "help@reseller.example"},
        {"ZIDUZIR\n   \n", "support@example.com"},
        {"ZIDUZIR\nTamsel\n", "support@example.com"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.address);
        QFile::remove(world.work.file(QStringLiteral("oem.oem")));
        if (r.oem_file)
            world.work.write(QStringLiteral("oem.oem"), QByteArray(r.oem_file));
        world.windows.unload(QStringLiteral("Welcome"));
        world.windows.show(QStringLiteral("Welcome"));
        world.windows.show(QStringLiteral("About1"));
        about()->Command3->click();
        ASSERT_FALSE(world.desktop.history().isEmpty());
        const QUrl mail = world.desktop.history().back().url;
        EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(mail.path(), QString::fromLatin1(r.address));
        EXPECT_TRUE(QUrlQuery(mail).queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded)
                        .contains(QStringLiteral("Test_Name=Fixture 13\r\n")));
        world.windows.unload(QStringLiteral("About1"));
    }
}

TEST_F(AboutWindow, TheWelcomeWindowWaitsForItAndComesBack)
{
    start();
    QTimer::singleShot(50, [&] {
        EXPECT_TRUE(world.windows.is_shown(QStringLiteral("About1")));
        EXPECT_FALSE(world.windows.is_shown(QStringLiteral("Welcome")));
        EXPECT_EQ(settings.return_form, QStringLiteral("welcome"));
        EXPECT_EQ(settings.modal_wait, -1);
        about()->Command1->click();
    });
    welcome()->About->click();
    EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("About1")));
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
    EXPECT_EQ(settings.modal_wait, 0);
    EXPECT_TRUE(settings.return_form.isEmpty());
    EXPECT_EQ(world.windows.running_waits(), 0);
}

// The About window by the keyboard, on a desktop without a window manager:
// Space on the welcome window's About opens it with the keyboard in it;
// Escape closes it, as Enter and Alt+C (its Close) do, and the keyboard is
// back on About, not on Start, so that the next Space opens it again.
TEST_F(AboutWindow, ClosedByTheKeyboardItGivesTheKeyboardBackToAbout)
{
    using tamsel::testing::keyboard_owner;
    using tamsel::testing::press_key;
    start();
    Welcome* w = welcome();
    ASSERT_NE(w, nullptr);
    QWidget* frame = world.windows.find(QStringLiteral("MDI_MAIN"));
    frame->activateWindow();
    w->About->setFocus();
    ASSERT_TRUE(tamsel::testing::process_events_until([&] { return keyboard_owner() == w->About; }, 5000));

    struct way {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
    };
    const way ways[] = {
        {"Escape", Qt::Key_Escape, Qt::NoModifier},
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Alt+C", Qt::Key_C, Qt::AltModifier},
    };
    for (const way& k : ways) {
        SCOPED_TRACE(k.name);
        // Once the About window has the keyboard, the key; a window that
        // stays open is closed by its Close after a while, so that the
        // welcome window's wait ends.
        bool pressed = false;
        bool stayed_open = false;
        QElapsedTimer open_for;
        QTimer closing;
        closing.setInterval(5);
        QObject::connect(&closing, &QTimer::timeout, [&] {
            About1* window = about();
            if (!window || !world.windows.is_shown(QStringLiteral("About1")))
                return;
            if (!open_for.isValid())
                open_for.start();
            const QWidget* owner = keyboard_owner();
            if (!pressed && owner && window->isAncestorOf(owner)) {
                pressed = true;
                press_key(k.key, k.modifiers);
            } else if (open_for.elapsed() > 2000 && !stayed_open) {
                stayed_open = true;
                window->Command1->click();
            }
        });
        closing.start();
        ASSERT_TRUE(press_key(Qt::Key_Space));
        closing.stop();
        EXPECT_TRUE(pressed) << "the About window never had the keyboard";
        EXPECT_FALSE(stayed_open);
        EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("About1")));
        EXPECT_TRUE(world.windows.is_shown(QStringLiteral("Welcome")));
        tamsel::testing::process_events_for(20);
        EXPECT_EQ(QApplication::activeWindow(), frame);
        EXPECT_EQ(keyboard_owner(), w->About)
            << (keyboard_owner() ? keyboard_owner()->objectName().toStdString() : "no control has the keyboard");
        if (HasFailure())
            return;
    }
}

TEST_F(AboutWindow, FromTheChooserCloseAndTheCloseBoxBothBringItBack)
{
    QStringList journal;
    world.windows.add(QStringLiteral("pick_a_quiz"), ui::placement::child,
                      [&] { return new stand_in_window(world.windows, journal); });
    start();
    for (bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Close");
        world.windows.hide(QStringLiteral("pick_a_quiz"));
        settings.return_form = QStringLiteral("pick_a_quiz");
        world.windows.show(QStringLiteral("About1"));
        if (close_box)
            world.windows.sub_window(QStringLiteral("About1"))->close();
        else
            about()->Command1->click();
        EXPECT_FALSE(world.windows.is_loaded(QStringLiteral("About1")));
        EXPECT_TRUE(world.windows.is_shown(QStringLiteral("pick_a_quiz")));
        EXPECT_EQ(settings.modal_wait, 0);
    }
}

class ProgramExit : public startup_test {
protected:
    // Every window exit_program knows, standing in where the real one is
    // built elsewhere.
    void load_every_window()
    {
        for (const QString& name : Module1::exit_order()) {
            if (!world.windows.knows(name))
                world.windows.add(name, ui::placement::child,
                                  [this] { return new stand_in_window(world.windows, journal); });
        }
        start();
        for (const QString& name : QStringList{"theanswer", "pick_a_quiz", "Exhibit", "Security", "quest",
                                               "finalscore", "Diagram", "About1"})
            world.windows.load(name);
        journal.clear();
        QObject::connect(&world.windows, &ui::window_registry::window_unloaded,
                         [this](const QString& name) { unloaded << name; });
    }
    QStringList journal;
    QStringList unloaded;
};

TEST_F(ProgramExit, ClosingTheFrameAsksAndNoChangesNothing)
{
    load_every_window();
    const QStringList before = world.windows.loaded();
    world.prompts.then_answer(ui::answer::no, QStringLiteral("Are you sure you want to exit?"));
    world.windows.find(QStringLiteral("MDI_MAIN"))->close();
    EXPECT_EQ(world.prompts.transcript(), QStringList({"Tamsel Practice Zedud|Are you sure you want to exit?"}));
    EXPECT_EQ(world.windows.loaded(), before);
    EXPECT_TRUE(world.windows.is_shown(QStringLiteral("MDI_MAIN")));
    EXPECT_TRUE(unloaded.isEmpty());
    EXPECT_EQ(world.end_calls, 0);
}

TEST_F(ProgramExit, YesUnloadsEveryWindowInOrderAndEnds)
{
    load_every_window();
    world.prompts.then_answer(ui::answer::yes);
    world.windows.find(QStringLiteral("MDI_MAIN"))->close();
    EXPECT_EQ(unloaded, Module1::exit_order());
    EXPECT_EQ(journal, QStringList({"Diagram unload", "Exhibit unload", "finalscore unload", "pick_a_quiz unload",
                                    "quest unload", "Security unload", "theanswer unload"}));
    EXPECT_TRUE(world.windows.loaded().isEmpty());
    EXPECT_EQ(world.end_calls, 1);
}

TEST_F(ProgramExit, TheExitButtonAsksNothing)
{
    load_every_window();
    welcome()->Command1->click();
    EXPECT_EQ(unloaded, Module1::exit_order());
    EXPECT_TRUE(world.prompts.prompts().isEmpty());
    EXPECT_EQ(world.end_calls, 1);
}

}  // namespace
