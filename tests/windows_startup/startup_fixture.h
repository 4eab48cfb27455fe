#pragma once
// The start-up windows registered over the fixture banks: "90013" loads the
// 13-question fixture bank, "90007" the 7-question one; any other id is no
// test of the edition.

#include "fixture_13.h"
#include "fixture_7.h"
#include "startup/about1.h"
#include "startup/builtin_pictures.h"
#include "startup/edition.h"
#include "startup/module1_ui.h"
#include "startup/welcome.h"
#include "window_fixture.h"

#include <QFile>

namespace tamsel::testing {

inline aaa_kv::selection_result select_fixture_bank(const QString& command_line)
{
    program.data_file_name = QStringLiteral("kv.dat");
    aaa_kv::selection_result result;
    result.test_id = aaa_kv::test_id_from_command_line(command_line);
    settings.data_folder = aaa_kv::data_folder_for(settings.program_folder, program.data_file_name);
    if (result.test_id == u"90013") {
        result.outcome = aaa_kv::selection::loaded;
        result.bank_error = fixture_13::load_test_bank();
    } else if (result.test_id == u"90007") {
        result.outcome = aaa_kv::selection::loaded;
        result.bank_error = fixture_7::load_test_bank();
    }
    return result;
}

class startup_test : public ::testing::Test {
protected:
    startup_test()
    {
        startup::register_startup_windows(world.context);
        world.windows.add(QStringLiteral("Welcome"), ui::placement::child,
                          [this] { return new Welcome(world.context, &select_fixture_bank); });
        world.context.command_line = QStringLiteral("90013");
    }

    // Module1.Main on the command line.
    void start(const QString& command_line = QStringLiteral("90013"))
    {
        world.context.command_line = command_line;
        Module1::Main(world.context);
    }
    Welcome* welcome() const { return world.windows.find_as<Welcome>(QStringLiteral("Welcome")); }
    QStringList log_lines() const
    {
        QFile file(world.work.file(QStringLiteral("error.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // A small picture file, as a partner or OEM would install it.
    static QByteArray picture_bytes(QSize size, const char* format = "JPG");

    window_world world;
};

// A window standing in for one that another part of the program builds:
// it records its handlers.
class stand_in_window : public ui::managed_window {
public:
    stand_in_window(ui::window_registry& windows, QStringList& journal)
        : ui::managed_window(windows), journal_(journal)
    {
    }
    void form_load() override { journal_ << window_name() + QStringLiteral(" load"); }
    void form_unload() override { journal_ << window_name() + QStringLiteral(" unload"); }

private:
    QStringList& journal_;
};

}  // namespace tamsel::testing
