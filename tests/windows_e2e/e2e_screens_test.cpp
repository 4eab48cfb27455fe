// Pictures of what a new user meets, for a person to look at: the welcome
// window of each test of the edition and its first question page at the
// page fonts of 12 and 20 points; on the HP-UX test the welcome window with
// the author balloon, the About box, the question window's frames from
// Start Quiz on and the results window's overall chart; written into the
// build folder's "screenshots" folder. Each window picture is checked to
// show its window whole and not blank.

#include "e2e_fixture.h"
#include "chooser/finalscore_window.h"
#include "quiz/page_view.h"
#include "startup/ctooltip.h"
#include "startup/welcome.h"
#include "windows_startup/window_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTabWidget>
#include <QPixmap>
#include <QTimer>

using namespace tamsel;

namespace {

const QString kScreenshots = QStringLiteral(TAMSEL_BUILD_DIR "/screenshots");

// Saves a picture of the window; false when it is blank or not written.
bool save_picture(QWidget* window, const QString& name)
{
    const QImage picture = window->grab().toImage();
    if (picture.isNull() || picture.size() != window->size())
        return false;
    // A blank picture has one colour everywhere.
    const QRgb first = picture.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < picture.height() && !varied; y += 7)
        for (int x = 0; x < picture.width() && !varied; x += 7)
            varied = picture.pixel(x, y) != first;
    return varied && picture.save(kScreenshots + QLatin1Char('/') + name);
}

class Screens : public tamsel::testing::e2e_test, public ::testing::WithParamInterface<const char*> {};

TEST_P(Screens, WelcomeWindowAndAQuestionPageAtTwoFontSizes)
{
    ASSERT_TRUE(QDir().mkpath(kScreenshots));
    const QString id = QString::fromLatin1(GetParam());
    e2e::program_road& r = start_program(id);
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    // The welcome window painted as it stands on screen.
    tamsel::testing::process_events_for(50);
    EXPECT_TRUE(save_picture(r.welcome(), QStringLiteral("welcome_%1.png").arg(id)));

    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 1, 4})) << r.failure().toStdString();
    quiz_ui::quest* question = r.question();
    ASSERT_NE(question, nullptr);
    for (int entry : {3, 6}) {  // the size menu's 12 and 20 points
        const int size = quiz_ui::quest::kMenuSizes[static_cast<size_t>(entry)];
        SCOPED_TRACE(size);
        const int page = question->WebBrowser1->page_number();
        question->menusize_Click(entry);
        ASSERT_TRUE(
            r.wait_until([&] { return question->WebBrowser1->page_number() != page && r.page_shown(1); }));
        // The page is painted by the browser engine's own process.
        tamsel::testing::process_events_for(700);
        EXPECT_TRUE(save_picture(question, QStringLiteral("question_%1_size_%2.png").arg(id).arg(size)));
    }
}

INSTANTIATE_TEST_SUITE_P(EditionTests, Screens, ::testing::Values("70123", "70227", "70228", "70326"),
                         [](const auto& info) { return std::string(info.param); });

using ScreensOfTheFirstMinute = tamsel::testing::e2e_test;

// The welcome window with the author balloon over it, the About box, the
// question window frame by frame from Start Quiz until its first page
// stands, and the overall chart of the run, on the HP-UX test.
TEST_F(ScreensOfTheFirstMinute, BalloonAboutBoxAndTheFramesAfterStartQuiz)
{
    ASSERT_TRUE(QDir().mkpath(kScreenshots));
    e2e::program_road& r = start_program(QStringLiteral("70123"));
    ASSERT_TRUE(r.start()) << r.failure().toStdString();
    Welcome* welcome = r.welcome();
    ASSERT_NE(welcome, nullptr);

    // The balloon is a window of its own: drawn over the welcome window's
    // picture where it stands, through its shape.
    welcome->show_author_tip();
    tooltip_window* tip = welcome->balloon() ? welcome->balloon()->tip_window() : nullptr;
    ASSERT_NE(tip, nullptr);
    tip->adjustSize();
    tip->move(welcome->author_name2->mapToGlobal(QPoint(0, welcome->author_name2->height())));
    tip->show();
    tamsel::testing::process_events_for(50);
    QImage with_balloon = welcome->grab().toImage();
    {
        const QPoint at = welcome->mapFromGlobal(tip->pos());
        QImage picture(with_balloon.size().expandedTo(QSize(at.x() + tip->width(), at.y() + tip->height())),
                       QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter p(&picture);
        p.drawImage(0, 0, with_balloon);
        p.setClipRegion(tip->mask().translated(at));
        p.drawImage(at, tip->grab().toImage());
        p.end();
        with_balloon = picture;
    }
    EXPECT_TRUE(with_balloon.save(kScreenshots + QStringLiteral("/welcome_70123_balloon.png")));
    welcome->hide_author_tip();

    // The About box as the welcome window's About shows it.
    QWidget* about = r.windows.show(QStringLiteral("About1"));
    ASSERT_NE(about, nullptr);
    tamsel::testing::process_events_for(50);
    EXPECT_TRUE(save_picture(about, QStringLiteral("about_70123.png")));
    r.windows.unload(QStringLiteral("About1"));

    // From Start Quiz on, a picture of the question window every 40 ms for
    // two seconds; each picture that differs from the one before is kept,
    // named by the milliseconds since Start Quiz.
    ASSERT_TRUE(r.open_chooser()) << r.failure().toStdString();
    QList<std::pair<qint64, QImage>> frames;
    QElapsedTimer since_start;
    QTimer camera;
    camera.setInterval(40);
    QObject::connect(&camera, &QTimer::timeout, [&] {
        quiz_ui::quest* question = r.question();
        if (!question || !question->isVisible())
            return;
        const QImage frame = question->grab().toImage();
        if (frames.isEmpty() || frames.back().second != frame)
            frames.append({since_start.elapsed(), frame});
    });
    since_start.start();
    camera.start();
    ASSERT_TRUE(r.start_quiz({QStringLiteral("Pat"), 1, 4})) << r.failure().toStdString();
    r.wait_until([&] { return since_start.elapsed() > 2000; }, 5000);
    camera.stop();
    ASSERT_FALSE(frames.isEmpty());
    for (const auto& [when, frame] : frames)
        EXPECT_TRUE(frame.save(kScreenshots + QStringLiteral("/start_quiz_70123_at_%1ms.png")
                                                  .arg(when, 4, 10, QLatin1Char('0'))));

    // The run answered, and the results window's overall chart.
    ASSERT_TRUE(r.answer_run({e2e::reply::wrong, e2e::reply::right, e2e::reply::wrong, e2e::reply::right}, true))
        << r.failure().toStdString();
    finalscore_window* results = r.results();
    ASSERT_NE(results, nullptr);
    results->SSTab1->setCurrentIndex(1);
    tamsel::testing::process_events_for(900);  // the pie's animation
    EXPECT_TRUE(save_picture(results, QStringLiteral("results_70123_chart.png")));
}

}  // namespace
